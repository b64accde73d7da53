// The palette-file and colour-list reader: GIMP palettes and plain lists line by line, the
// lines it refuses and why, and input that is long, binary, chunked or fails to be read.
#include "palettefiles/PaletteReader.h"

#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using palettefiles::PaletteReader;

namespace {

// Hands out `input` in pieces of at most `chunk` bytes, then ends (or fails, if asked).
palettefiles::ByteSource Source(QByteArray input, std::size_t chunk = 1 << 20,
                                bool failAtEnd = false) {
    return
        [input, chunk, failAtEnd, offset = std::size_t{0}](char* buffer, std::size_t size) mutable {
            const std::size_t left = static_cast<std::size_t>(input.size()) - offset;
            if (left == 0) {
                return failAtEnd ? std::ptrdiff_t{-1} : std::ptrdiff_t{0};
            }
            const std::size_t count = std::min({left, size, chunk});
            std::memcpy(buffer, input.constData() + offset, count);
            offset += count;
            return static_cast<std::ptrdiff_t>(count);
        };
}

// Everything a reader gives, one entry a string: "LINE #RRGGBB NAME" for a colour (the name
// in brackets), "LINE: REASON" for a refused line, and "failed" for a read error.
QStringList ReadAll(PaletteReader& reader) {
    QStringList entries;
    for (;;) {
        const palettefiles::Entry entry = reader.Next();
        if (const auto* color = std::get_if<palettefiles::PaletteColor>(&entry)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%02X%02X%02X", color->color.Red(),
                          color->color.Green(), color->color.Blue());
            entries << QStringLiteral("%1 %2 [%3]")
                           .arg(color->line)
                           .arg(QLatin1String(hex))
                           .arg(QString::fromStdString(color->name));
        } else if (const auto* error = std::get_if<palettefiles::LineError>(&entry)) {
            entries << QStringLiteral("%1: %2")
                           .arg(error->line)
                           .arg(QString::fromStdString(error->reason));
        } else if (std::holds_alternative<palettefiles::ReadFailed>(entry)) {
            entries << QStringLiteral("failed");
            break;
        } else {
            break;
        }
    }
    return entries;
}

QStringList ReadAll(const QByteArray& input, std::size_t chunk = 1 << 20) {
    PaletteReader reader(Source(input, chunk));
    return ReadAll(reader);
}

// A palette as GIMP 2.10 writes it on "Export as GIMP palette".
const QByteArray kGimpExport = "GIMP Palette\n"
                               "Name: Sunset\n"
                               "Columns: 4\n"
                               "#\n"
                               "255 128   0\tBurnt orange\n"
                               "  0   0   0\tUntitled\n"
                               "135 206 235\tSky blue (light)\n"
                               "102 102 102\tGrey 40%\n";

} // namespace

class TestPaletteReader : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void gimpExport();
    void chunksMakeNoDifference();
    void longLinesAreSkippedWithoutBeingKept();
    void readFailure();
    void numbers_data();
    void numbers();
};

void TestPaletteReader::lines_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("entries");

    const QString notAColour = QStringLiteral(" is not a colour: #RRGGBB, RRGGBB, R G B or R,G,B");

    // GIMP palettes.
    QTest::newRow("gimp: names with spaces and tabs, none, and a line of numbers only")
        << QByteArray("GIMP Palette\n255 0 0 Cadmium red  deep \n0\t255\t0\tLeaf\tgreen\n"
                      "0 0 255\n  1   2   3 4\n")
        << QStringList{"2 #FF0000 [Cadmium red  deep]", "3 #00FF00 [Leaf\tgreen]", "4 #0000FF []",
                       "5 #010203 [4]"};
    QTest::newRow("gimp: comments, Name, Columns and blank lines hold no colour")
        << QByteArray("GIMP Palette\nName: Mine\nColumns: 8\n# 255 0 0 not a colour\n\n"
                      "#\n\t\n10 20 30 x\n")
        << QStringList{"8 #0A141E [x]"};
    QTest::newRow("gimp: CRLF line ends and a byte-order mark")
        << QByteArray("\xEF\xBB\xBFGIMP Palette\r\nName: Windows\r\n1 2 3 Crimson\r\n")
        << QStringList{"3 #010203 [Crimson]"};
    QTest::newRow("gimp: refused lines")
        << QByteArray("GIMP Palette\n256 0 0 Too red\n0 -1 0\n10 20\nred green blue\n"
                      "1.5 0 0\n0 0 0x10\n#FF8000\nCMYK 1 2 3\n7 8 9 Fine\n")
        << QStringList{"2: channel '256' is out of range 0..255",
                       "3: channel '-1' is out of range 0..255",
                       "4: '10 20' is not a colour line: it needs three numbers R G B and an "
                       "optional name",
                       "5: channel 'red' is not a whole number 0..255",
                       "6: channel '1.5' is not a whole number 0..255",
                       "7: channel '0x10' is not a whole number 0..255",
                       "9: channel 'CMYK' is not a whole number 0..255",
                       "10 #070809 [Fine]"};
    QTest::newRow("gimp: only the first line makes a palette")
        << QByteArray("\nGIMP Palette\n1 2 3\n")
        << QStringList{"2: 'GIMP Palette' is not a colour: #RRGGBB, RRGGBB, R G B or R,G,B",
                       "3 #010203 []"};

    // Plain lists.
    QTest::newRow("list: every form, comments and blank lines")
        << QByteArray("# my colours\n#ff8000\nFF8000\n255 128 0\n255,128,0\n"
                      "\t255 , 128 ,0 \n\n#comment\n# 123456\n#123456\n")
        << QStringList{"2 #FF8000 []", "3 #FF8000 []", "4 #FF8000 []",
                       "5 #FF8000 []", "6 #FF8000 []", "10 #123456 []"};
    QTest::newRow("list: CRLF, a byte-order mark and a last line without its end")
        << QByteArray("\xEF\xBB\xBF#010203\r\n4 5 6\r\n\r\n7,8,9")
        << QStringList{"1 #010203 []", "2 #040506 []", "4 #070809 []"};
    QTest::newRow("list: a byte-order mark before a comment")
        << QByteArray("\xEF\xBB\xBF# x\n") << QStringList{};
    QTest::newRow("list: hexadecimal of the wrong length")
        << QByteArray("#FF800\n#FF80000\nFF800\nFF80000\nABC\n#abc\n")
        << QStringList{"1: '#FF800' is not of the form #RRGGBB: it has 5 hexadecimal digits",
                       "2: '#FF80000' is not of the form #RRGGBB: it has 7 hexadecimal digits",
                       "3: 'FF800' is not of the form RRGGBB: it has 5 hexadecimal digits",
                       "4: 'FF80000' is not of the form RRGGBB: it has 7 hexadecimal digits",
                       "5: 'ABC' is not of the form RRGGBB: it has 3 hexadecimal digits",
                       "6: '#abc' is not of the form #RRGGBB: it has 3 hexadecimal digits"};
    QTest::newRow("list: too few numbers, out of range, not numbers")
        << QByteArray("255 128\n255,128\n255\n256 0 0\n0,0,-1\n0,0,\n+1 2 3\nGG8000\n")
        << QStringList{"1: '255 128'" + notAColour,
                       "2: '255,128'" + notAColour,
                       "3: '255'" + notAColour,
                       "4: channel '256' is out of range 0..255",
                       "5: channel '-1' is out of range 0..255",
                       "6: channel '' is not a whole number 0..255",
                       "7: channel '+1' is not a whole number 0..255",
                       "8: 'GG8000'" + notAColour};
    QTest::newRow("list: text after the colour")
        << QByteArray("255 128 0 orange\n1,2,3,4\n#FF8000 orange\n")
        << QStringList{"1: unexpected text 'orange' after the colour (names need a GIMP palette)",
                       "2: unexpected text ',4' after the colour (names need a GIMP palette)",
                       "3: unexpected text 'orange' after the colour"};
    QTest::newRow("binary: a NUL byte, and a long quote is cut")
        << QByteArray("1 2 3\0 name\n", 12) + QByteArray(40, 'x') + "\n4 5 6\n"
        << QStringList{"1: line holds a NUL byte: not text",
                       "2: '" + QString(32, 'x') + "...'" + notAColour, "3 #040506 []"};
    QTest::newRow("empty input") << QByteArray() << QStringList{};
}

void TestPaletteReader::lines() {
    QFETCH(QByteArray, input);
    QFETCH(QStringList, entries);
    PaletteReader reader(Source(input));
    QCOMPARE(ReadAll(reader), entries);
    // The end stays the end.
    QVERIFY(std::holds_alternative<palettefiles::EndOfInput>(reader.Next()));
}

void TestPaletteReader::gimpExport() {
    PaletteReader reader(Source(kGimpExport));
    QCOMPARE(ReadAll(reader),
             (QStringList{"5 #FF8000 [Burnt orange]", "6 #000000 [Untitled]",
                          "7 #87CEEB [Sky blue (light)]", "8 #666666 [Grey 40%]"}));
    QVERIFY(reader.IsGimpPalette());
}

// Lines that cross the reader's buffer, or arrive a byte at a time from a pipe, read the same.
void TestPaletteReader::chunksMakeNoDifference() {
    QByteArray input = kGimpExport;
    for (int i = 0; i < 20000; ++i) {
        input += QByteArray::number(i % 256) + " 1 2 colour " + QByteArray::number(i) + "\r\n";
    }
    const QStringList whole = ReadAll(input);
    QCOMPARE(whole.size(), 20004);
    QCOMPARE(whole.last(), QStringLiteral("20008 #1F0102 [colour 19999]"));
    QCOMPARE(ReadAll(input, 1), whole);
    QCOMPARE(ReadAll(input, 4099), whole);
}

// A line of 100 MB is reported once and skipped; the lines around it are read. The source
// makes the bytes as they are asked for, so only the reader could hold them.
void TestPaletteReader::longLinesAreSkippedWithoutBeingKept() {
    const std::size_t longLength = std::size_t{100} << 20;
    const std::string before = "1 2 3\n";
    const std::string after = "\n4 5 6\n" + std::string(palettefiles::kMaxLineLength, '#') + "\n" +
                              std::string(palettefiles::kMaxLineLength + 1, ' ');
    std::size_t offset = 0;
    const std::size_t total = before.size() + longLength + after.size();
    PaletteReader reader([&](char* buffer, std::size_t size) {
        const std::size_t count = std::min(size, total - offset);
        for (std::size_t i = 0; i < count; ++i, ++offset) {
            buffer[i] = offset < before.size() ? before[offset]
                        : offset < before.size() + longLength
                            ? '7'
                            : after[offset - before.size() - longLength];
        }
        return static_cast<std::ptrdiff_t>(count);
    });
    const QString tooLong =
        QStringLiteral(": line longer than %1 bytes; skipped").arg(palettefiles::kMaxLineLength);
    // A line of exactly the longest length is read (here a comment); one byte more is not.
    QCOMPARE(ReadAll(reader),
             (QStringList{"1 #010203 []", "2" + tooLong, "3 #040506 []", "5" + tooLong}));
    QCOMPARE(offset, total);
}

void TestPaletteReader::readFailure() {
    PaletteReader reader(Source("1 2 3\n4 5", 4, /*failAtEnd=*/true));
    QCOMPARE(ReadAll(reader), (QStringList{"1 #010203 []", "failed"}));
    QVERIFY(std::holds_alternative<palettefiles::ReadFailed>(reader.Next()));
}

void TestPaletteReader::numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("value");
    using palettefiles::NumberStatus;
    const auto row = [](const char* text, NumberStatus status, int value = 0) {
        QTest::newRow(*text ? text : "empty")
            << QString::fromLatin1(text) << static_cast<int>(status) << value;
    };
    row("0", NumberStatus::Ok);
    row("255", NumberStatus::Ok, 255);
    row("000255", NumberStatus::Ok, 255);
    row("256", NumberStatus::OutOfRange);
    row("-0", NumberStatus::Ok);
    row("-1", NumberStatus::OutOfRange);
    row("99999999999999999999", NumberStatus::OutOfRange);
    row("", NumberStatus::NotWhole);
    row("+1", NumberStatus::NotWhole);
    row("1.0", NumberStatus::NotWhole);
    row(" 1", NumberStatus::NotWhole);
    row("1e2", NumberStatus::NotWhole);
}

void TestPaletteReader::numbers() {
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(int, value);
    const std::string bytes = text.toStdString();
    const palettefiles::WholeNumber number = palettefiles::ReadWholeNumber(bytes, 0, 255);
    QCOMPARE(static_cast<int>(number.status), status);
    QCOMPARE(number.value, value);
}

QTEST_APPLESS_MAIN(TestPaletteReader)
#include "tst_palettereader.moc"
