#pragma once

// What a PDF shows, read back for the tests of the pages the program writes.
#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <utility>

// The text a PDF that QPdfWriter made shows, a run of text (one drawText) a line: its content
// streams inflated, and each glyph of their Tj operators mapped back to its character through
// its font's ToUnicode table.
inline QString PdfText(const QByteArray& pdf) {
    const QString document = QString::fromLatin1(pdf);
    // Every object's dictionary and stream, by its number.
    std::map<int, std::pair<QString, QByteArray>> objects;
    const QRegularExpression object(QStringLiteral("(\\d+) 0 obj(.*?)endobj"),
                                    QRegularExpression::DotMatchesEverythingOption);
    for (auto it = object.globalMatch(document); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString body = match.captured(2);
        const qsizetype stream = body.indexOf(QStringLiteral("stream"));
        QByteArray data;
        if (stream >= 0) {
            qsizetype start = stream + 6;
            start += body.mid(start, 2) == QStringLiteral("\r\n") ? 2 : 1;
            data =
                body.mid(start, body.lastIndexOf(QStringLiteral("endstream")) - start).toLatin1();
            if (body.left(stream).contains(QStringLiteral("/FlateDecode"))) {
                // qUncompress takes a zlib stream after its expected size (a guess it grows).
                QByteArray sized(4, '\0');
                sized[1] = 0x10;
                data = qUncompress(sized + data);
            }
        }
        objects[match.captured(1).toInt()] = {stream >= 0 ? body.left(stream) : body, data};
    }
    // Each font's glyphs (four hex digits) to characters.
    std::map<QString, std::map<QString, QString>> fonts;
    const QRegularExpression fontEntry(QStringLiteral("/(F\\d+) (\\d+) 0 R"));
    const QRegularExpression toUnicode(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    for (const auto& [number, item] : objects) {
        for (auto it = fontEntry.globalMatch(item.first); it.hasNext();) {
            const QRegularExpressionMatch entry = it.next();
            const QRegularExpressionMatch table =
                toUnicode.match(objects[entry.captured(2).toInt()].first);
            if (!table.hasMatch()) {
                continue;
            }
            std::map<QString, QString>& glyphs = fonts[entry.captured(1)];
            const QString cmap = QString::fromLatin1(objects[table.captured(1).toInt()].second);
            // "<first> <last> [<char> …]" and "<first> <last> <char>" lines.
            for (const QString& line : cmap.split(u'\n')) {
                QStringList codes;
                for (auto h = hex.globalMatch(line); h.hasNext();) {
                    codes.append(h.next().captured(1));
                }
                if (codes.size() < 3) {
                    continue;
                }
                const int first = codes[0].toInt(nullptr, 16);
                const int last = codes[1].toInt(nullptr, 16);
                for (int code = first; code <= last; ++code) {
                    const int unicode = line.contains(u'[')
                                            ? codes.value(2 + code - first).toInt(nullptr, 16)
                                            : codes[2].toInt(nullptr, 16) + code - first;
                    const QChar character = unicode == '\t' ? QChar(u' ') : QChar(unicode);
                    glyphs[QStringLiteral("%1").arg(code, 4, 16, QChar(u'0')).toUpper()] =
                        character;
                }
            }
        }
    }
    QStringList runs;
    const QRegularExpression page(QStringLiteral("/Contents (\\d+) 0 R"));
    const QRegularExpression operation(
        QStringLiteral("/(F\\d+) [\\d.]+ Tf|<([0-9A-F]+)> Tj|\\bET\\b"));
    for (const auto& [number, item] : objects) {
        const QRegularExpressionMatch contents = page.match(item.first);
        if (!contents.hasMatch()) {
            continue;
        }
        QString font, run;
        const QString stream = QString::fromLatin1(objects[contents.captured(1).toInt()].second);
        for (auto it = operation.globalMatch(stream); it.hasNext();) {
            const QRegularExpressionMatch op = it.next();
            if (!op.captured(1).isEmpty()) {
                font = op.captured(1);
            } else if (!op.captured(2).isEmpty()) {
                const QString glyphs = op.captured(2).toUpper();
                for (qsizetype g = 0; g + 4 <= glyphs.size(); g += 4) {
                    run += fonts[font][glyphs.mid(g, 4)];
                }
            } else {
                runs.append(run);
                run.clear();
            }
        }
    }
    return runs.join(u'\n');
}
