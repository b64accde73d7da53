#include "windows/Website.h"

#include <QDesktopServices>

namespace website {

QString Address() {
    return QString::fromLatin1(Host().data(), static_cast<qsizetype>(Host().size()));
}

QString LinkCaption(QStringView after) {
    return QStringLiteral("    Click here to visit   ") + Address() + after.toString() +
           QStringLiteral("      ");
}

void Open() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kUrl)));
}

} // namespace website
