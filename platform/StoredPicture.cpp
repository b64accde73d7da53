#include "platform/StoredPicture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

namespace platform {

QImage ReadStoredPicture(const QString& path) {
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    // With the format named and detection off, the reader takes the built-in handler for
    // the format (or a plugin whose key is that very format) without trying every plugin.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QIcon StoredIcon(const QString& path) {
    return QIcon(QPixmap::fromImage(ReadStoredPicture(path)));
}

} // namespace platform
