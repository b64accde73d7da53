#pragma once

#include <QFile>
#include <QString>

// The text of a stored text resource, for a text box: one line of the box per line of the
// file. The file ends its last line with a newline, as text files do; that newline does not
// open another, empty line in the box.
inline QString StoredText(const QString& resourcePath) {
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(u'\n')) {
        text.chop(1);
    }
    return text;
}
