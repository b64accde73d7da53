#include "windows/Website.h"

#include <QDesktopServices>

namespace website {

QString Address() {
    return QUrl(QString::fromLatin1(kUrl)).host();
}

QString LinkCaption(QStringView after) {
    return QStringLiteral("    Click here to visit   ") + Address() + after.toString() +
           QStringLiteral("      ");
}

void Open() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kUrl)));
}

} // namespace website
