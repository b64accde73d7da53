// The palette-file and colour-list reader: GIMP palettes and plain lists line by line, the
// lines it refuses and why, the binary formats of Adobe's programs, input that is not a
// palette at all, and input that is long, chunked or fails to be read.
#include "palettefiles/PaletteReader.h"

#include <QTest>

#include <algorithm>
#include <bit>
#include <cstdint>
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
        } else if (const auto* notPalette = std::get_if<palettefiles::NotAPalette>(&entry)) {
            entries << "not a palette: " + QString::fromStdString(notPalette->reason);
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

// Big-endian numbers and UTF-16 names, as Adobe's swatch files hold them.
QByteArray Be16(int value) {
    const char bytes[] = {static_cast<char>(value >> 8 & 0xFF), static_cast<char>(value & 0xFF)};
    return QByteArray(bytes, 2);
}

QByteArray Be32(std::uint32_t value) {
    return Be16(static_cast<int>(value >> 16)) + Be16(static_cast<int>(value & 0xFFFF));
}

QByteArray BeFloat(float value) {
    return Be32(std::bit_cast<std::uint32_t>(value));
}

QByteArray Utf16Name(const QString& name) {
    QByteArray bytes;
    for (const QChar c : name) {
        bytes += Be16(c.unicode());
    }
    return bytes + Be16(0);
}

// One colour block of an Adobe Swatch Exchange file.
QByteArray AseColor(const QString& name, const char (&model)[5],
                    std::initializer_list<float> values, int type = 2) {
    QByteArray data = Be16(static_cast<int>(name.size() + 1)) + Utf16Name(name) + model;
    for (const float value : values) {
        data += BeFloat(value);
    }
    data += Be16(type);
    return Be16(0x0001) + Be32(static_cast<std::uint32_t>(data.size())) + data;
}

QByteArray Ase(int blocks, const QByteArray& body) {
    return "ASEF" + Be16(1) + Be16(0) + Be32(static_cast<std::uint32_t>(blocks)) + body;
}

// A Photoshop swatch entry: colour space and four 16-bit values.
QByteArray AcoEntry(int space, int w, int x, int y, int z = 0) {
    return Be16(space) + Be16(w) + Be16(x) + Be16(y) + Be16(z);
}

QByteArray AcoNamed(const QByteArray& entry, const QString& name) {
    return entry + Be32(static_cast<std::uint32_t>(name.size() + 1)) + Utf16Name(name);
}

// An Adobe colour table: `colours` RGB triples, padded with black to 256.
QByteArray Act(const QByteArray& colours) {
    return colours + QByteArray(768 - colours.size(), '\0');
}

} // namespace

class TestPaletteReader : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void binaryFormats_data();
    void binaryFormats();
    void notPalettes_data();
    void notPalettes();
    void containersAreHandedOn();
    void gimpExport();
    void chunksMakeNoDifference();
    void longLinesAreSkippedWithoutBeingKept();
    void readFailure();
    void linesOrSwatches();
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
    QTest::newRow("gimp: Aseprite's RGBA channels, the alpha set aside")
        << QByteArray("GIMP Palette\nChannels: RGBA\n#\n  0   0   0 255\tUntitled\n"
                      "255 128 0 128 Half orange\n1 2 3\n1 2 3 256 x\n7 8 9 0\n")
        << QStringList{"4 #000000 [Untitled]", "5 #FF8000 [Half orange]",
                       "6: '1 2 3' is not a colour line: it needs four numbers R G B A and an "
                       "optional name",
                       "7: alpha '256' is out of range 0..255", "8 #070809 []"};
    QTest::newRow("gimp: channels other than RGB and RGBA")
        << QByteArray("GIMP Palette\nChannels: CMYK\n1 2 3 x\nChannels: RGB\n4 5 6 7\n")
        << QStringList{"2: channels 'CMYK' are not RGB or RGBA: the colours are read as RGB",
                       "3 #010203 [x]", "5 #040506 [7]"};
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
        << QByteArray("#FF800\n#FF80000\nFF800\nFF80000\nABC\n#abcd\n")
        << QStringList{"1: '#FF800' is not of the form #RRGGBB: it has 5 hexadecimal digits",
                       "2: '#FF80000' is not of the form #RRGGBB: it has 7 hexadecimal digits",
                       "3: 'FF800' is not of the form RRGGBB: it has 5 hexadecimal digits",
                       "4: 'FF80000' is not of the form RRGGBB: it has 7 hexadecimal digits",
                       "5: 'ABC' is not of the form RRGGBB: it has 3 hexadecimal digits",
                       "6: '#abcd' is not of the form #RRGGBB: it has 4 hexadecimal digits"};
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
    QTest::newRow("list: named colours as in rgb.txt, and text after other forms")
        << QByteArray("! $Xorg: rgb.txt\n255 250 250\t\tsnow\n  0   0 128\tnavy blue\n"
                      "1,2,3,4\n#FF8000 orange\n")
        << QStringList{"2 #FFFAFA [snow]", "3 #000080 [navy blue]",
                       "4: '1,2,3,4' is not a colour: 4 numbers are not R G B (CMYK and RGBA "
                       "colours are not read)",
                       "5: unexpected text 'orange' after the colour"};
    // A colour of four numbers is CMYK or RGBA: not a colour with a name.
    const QString notRgb = QStringLiteral(" numbers are not R G B (CMYK and RGBA colours are not "
                                          "read)");
    QTest::newRow("list: four numbers and more")
        << QByteArray("0 100 100 0\n0.2 0.5 0 0.1 Teal\n1 , 2 , 3 , 4.5\n1 2 3 4 5\n"
                      "255 250 250 4ever\n1,2,3,x\n")
        << QStringList{"1: '0 100 100 0' is not a colour: 4" + notRgb,
                       "2: '0.2 0.5 0 0.1 Teal' is not a colour: 4" + notRgb,
                       "3: '1 , 2 , 3 , 4.5' is not a colour: 4" + notRgb,
                       "4: '1 2 3 4 5' is not a colour: 5" + notRgb,
                       "5 #FFFAFA [4ever]",
                       "6: unexpected text ',x' after the colour"};
    QTest::newRow("list: #RGB, and Paint.NET's AARRGGBB with its ; comments")
        << QByteArray("; paint.net Palette File\n;\n#abc\n#F00\nFF112233\n80FFFFFF\n")
        << QStringList{"3 #AABBCC []", "4 #FF0000 []", "5 #112233 []", "6 #FFFFFF []"};
    QTest::newRow("list: a NUL byte after the first 4 KiB, and a long quote is cut")
        << QByteArray(4200, '\n') + QByteArray("1 2 3\0 name\n", 12) + QByteArray(40, 'x') +
               "\n4 5 6\n"
        << QStringList{"4201: line holds a NUL byte: not text",
                       "4202: '" + QString(32, 'x') + "...'" + notAColour, "4203 #040506 []"};
    // The recipes' CSV that tintavo-mix --csv and the mixing sheet write: each record's hex
    // and name, the name as it was before the CSV kept it from reading as a formula.
    const QByteArray columns = "name,hex,red,green,blue,quality,primary_paint,primary_parts,"
                               "secondary_paint,secondary_parts,black_parts,only_black,white_parts";
    QTest::newRow("recipes' CSV: quotes, commas, formulas and a lone minus")
        << columns +
               "\r\n"
               "\"my \"\"ochre\"\", warm\",#C86432,200,100,50,10,red,4,yellow,2,0.71,false,2\r\n"
               "\"'=HYPERLINK(1)\",#0A141E,10,20,30,10,,,,,10,true,\r\n"
               "\"'@sum\",#0A141F,10,20,31,10,,,,,10,true,\r\n"
               "\"-\",#000000,0,0,0,10,,,,,10,true,\r\n"
               "\"'x\",#000001,0,0,1,10,,,,,10,true,\r\n"
               "\"\",#FFFFFF,255,255,255,10,,,,,,false,10\r\n"
        << QStringList{"2 #C86432 [my \"ochre\", warm]",
                       "3 #0A141E [=HYPERLINK(1)]",
                       "4 #0A141F [@sum]",
                       "5 #000000 [-]",
                       "6 #000001 ['x]",
                       "7 #FFFFFF []"};
    QTest::newRow("recipes' CSV: a file column first, real paints' columns after")
        << "file," + columns +
               ",paint_set,tube_1,parts_1\n"
               "\"a.gpl\",\"Sky\",#87CEEB,135,206,235,10,,,,,,false,10,acrylics,"
               "white,9\n"
        << QStringList{"2 #87CEEB [Sky]"};
    QTest::newRow("recipes' CSV: records that are not")
        << columns + "\n\"open,#010203\n\"a\"b,#010203\n\"a\",#01020\n\"fine\",#010203,1\n"
        << QStringList{"2: '\"open,#010203' is not a record of the recipes' CSV: it needs the "
                       "name and hex fields",
                       "3: '\"a\"b,#010203' is not a record of the recipes' CSV: it needs the "
                       "name and hex fields",
                       "4: hex field '#01020' is not of the form #RRGGBB", "5 #010203 [fine]"};
    QTest::newRow("a quote is cut between characters")
        << QByteArray(31, 'x') + "\xC3\xA9yy\n"
        << QStringList{"1: '" + QString(31, 'x') + "...'" + notAColour};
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

void TestPaletteReader::binaryFormats_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("entries");

    // Adobe Swatch Exchange: RGB, Lab (pure sRGB red, as Lab D50) and grey are converted,
    // CMYK is named and skipped; groups hold swatches but no colour of their own.
    const QByteArray group = Be16(0xC001) + Be32(8) + Be16(3) + Utf16Name("Ab");
    const QByteArray groupEnd = Be16(0xC002) + Be32(0);
    QTest::newRow("ase: every colour model, in a group")
        << Ase(7, group + AseColor("Orange", "RGB ", {1.0f, 0.5f, 0.0f}) +
                      AseColor("Lab red", "LAB ", {0.5425f, 80.81f, 69.89f}) +
                      AseColor("Grey", "Gray", {0.4f}) +
                      AseColor("Process cyan", "CMYK", {1, 0, 0, 0}, 1) +
                      AseColor(QString::fromUtf8("Caf\u00e9 \U0001F3A8"), "RGB ", {0, 0, 1}) +
                      groupEnd)
        << QStringList{"1 #FF8000 [Orange]", "2 #FF0000 [Lab red]", "3 #666666 [Grey]",
                       "4: swatch 'Process cyan' is CMYK: skipped (converting it needs the "
                       "printer's colour profile)",
                       QString::fromUtf8("5 #0000FF [Caf\u00e9 \U0001F3A8]")};
    // A name is one line, whatever the file puts in it.
    QTest::newRow("ase: line ends in a name")
        << Ase(1, AseColor(QStringLiteral("Two\nlines\r\n"), "RGB ", {0, 0, 0}))
        << QStringList{"1 #000000 [Two lines  ]"};
    QTest::newRow("ase: a block claiming more than the file holds")
        << Ase(2, AseColor("A", "RGB ", {0, 0, 0}) + Be16(1) + Be32(0x7FFFFFFF) + "xx")
        << QStringList{"1 #000000 [A]", "2: a swatch of 2147483647 bytes, more than a swatch can "
                                        "hold: skipped"};
    QTest::newRow("ase: a name running past its block, and a file cut short")
        << Ase(3, Be16(1) + Be32(4) + Be16(100) + "xx" + AseColor("B", "RGB ", {1, 1, 1}))
        << QStringList{"1: a swatch whose name runs past its end: skipped", "2 #FFFFFF [B]",
                       "3: the file ends before its last block"};

    // Photoshop's swatches: version 1 alone, and version 1 followed by version 2 (the names).
    QTest::newRow("aco: version 1")
        << Be16(1) + Be16(2) + AcoEntry(0, 0xFFFF, 0x8080, 0) + AcoEntry(2, 0, 0, 0)
        << QStringList{"1 #FF8000 []", "2: swatch 2 is CMYK: skipped (only RGB swatches are read)"};
    QTest::newRow("aco: versions 1 and 2, names from version 2")
        << Be16(1) + Be16(2) + AcoEntry(0, 0xFFFF, 0, 0) + AcoEntry(7, 0, 0, 0) + Be16(2) +
               Be16(2) + AcoNamed(AcoEntry(0, 0, 0xFFFF, 0), "Leaf") +
               AcoNamed(AcoEntry(7, 5000, 0, 0), "Mid grey")
        << QStringList{"1 #00FF00 [Leaf]",
                       "2: swatch 'Mid grey' is Lab: skipped (only RGB swatches are read)"};
    QTest::newRow("aco: a name cut short")
        << Be16(2) + Be16(1) + AcoEntry(0, 0, 0, 0) + Be32(0xFFFFFFFF) + "ab"
        << QStringList{"1: the file ends inside this swatch's name"};

    // Adobe colour tables: 256 colours, or the number the 4-byte ending gives, without the
    // transparent one.
    QTest::newRow("act: 768 bytes") << Act(QByteArray("\xFF\x80\x00\x01\x02\x03", 6)) << [] {
        QStringList all{"1 #FF8000 []", "2 #010203 []"};
        for (int i = 3; i <= 256; ++i) {
            all << QStringLiteral("%1 #000000 []").arg(i);
        }
        return all;
    }();
    QTest::newRow("act: 772 bytes, three colours, the second transparent")
        << Act(QByteArray("\xFF\x80\x00\x01\x02\x03\x0A\x0B\x0C", 9)) + Be16(3) + Be16(1)
        << QStringList{"1 #FF8000 []", "3 #0A0B0C []"};
}

// The binary formats read the same whole or a byte at a time.
void TestPaletteReader::binaryFormats() {
    QFETCH(QByteArray, input);
    QFETCH(QStringList, entries);
    QCOMPARE(ReadAll(input), entries);
    QCOMPARE(ReadAll(input, 1), entries);
}

void TestPaletteReader::notPalettes_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("entries");
    const QString binary = QStringLiteral("not a palette: it looks like binary data, not text");

    QTest::newRow("NUL bytes") << QByteArray(100000, '\0') << QStringList{binary};
    QTest::newRow("control characters and invalid UTF-8 in the first 4 KiB")
        << QByteArray("#FF8000\n") + QByteArray(4000, 'x') + "\x01\xFF\n"
        << QStringList{binary};

    // Text in another encoding is refused as such, wherever it shows: as a whole until a
    // colour has been handed out, then by a last line.
    const QStringList latin1{"not a palette: not UTF-8 text (it looks like Latin-1)"};
    const QStringList utf16Refused{"not a palette: not UTF-8 text (it looks like UTF-16)"};
    QTest::newRow("Latin-1 in the first 4 KiB")
        << QByteArray("#FF8000\n") + QByteArray(4000, 'x') + "\xFF\n"
        << latin1;
    QTest::newRow("Latin-1 beyond the first 4 KiB, before any colour")
        << QByteArray(4200, '\n') + "GIMP Palette\n1 2 3 Caf\xE9\n4 5 6\n"
        << QStringList{"4201: 'GIMP Palette' is not a colour: #RRGGBB, RRGGBB, R G B or R,G,B",
                       latin1[0]};
    QTest::newRow("Latin-1 after a colour")
        << QByteArray("GIMP Palette\n1 2 3 a\n") + QByteArray("#\n").repeated(2100) +
               "4 5 6 Caf\xE9\n7 8 9 b\n"
        << QStringList{"2 #010203 [a]", "2103: not UTF-8 text (it looks like Latin-1); nothing "
                                        "after this is read"};
    QTest::newRow("a character cut within a line after a colour")
        << QByteArray("1 2 3 a\n") + QByteArray(4200, '\n') + "4 5 6 \xC3\r\n7 8 9\n"
        << QStringList{"1 #010203 [a]", "4202: not UTF-8 text (it looks like Latin-1); nothing "
                                        "after this is read"};
    QTest::newRow("control characters and invalid UTF-8 in a line beyond the first 4 KiB")
        << QByteArray("1 2 3 a\n") + QByteArray(4200, '\n') + "\x01\xFF\n4 5 6\n"
        << QStringList{"1 #010203 [a]",
                       "4202: line holds control characters and bytes that are not UTF-8: not "
                       "text",
                       "4203 #040506 []"};
    const auto utf16 = [](const QString& text, bool littleEndian, bool mark) {
        QByteArray bytes = mark ? QByteArray(littleEndian ? "\xFF\xFE" : "\xFE\xFF") : QByteArray();
        for (const QChar c : text) {
            const char high = static_cast<char>(c.unicode() >> 8);
            const char low = static_cast<char>(c.unicode() & 0xFF);
            bytes += littleEndian ? QByteArray(1, low) + QByteArray(1, high)
                                  : QByteArray(1, high) + QByteArray(1, low);
        }
        return bytes;
    };
    const QString gimp = QString::fromUtf8("GIMP Palette\r\n1 2 3 Caf\u00e9\r\n");
    QTest::newRow("UTF-16, little-endian, with a byte-order mark")
        << utf16(gimp, true, true) << utf16Refused;
    QTest::newRow("UTF-16, big-endian, without one") << utf16(gimp, false, false) << utf16Refused;
    QTest::newRow("a character cut by the 4 KiB is no fault")
        << QByteArray(4095, '\n') + "\xC3\xA9\n#FF8000\n"
        << QStringList{"4096: '\u00e9' is not a colour: #RRGGBB, RRGGBB, R G B or R,G,B",
                       "4097 #FF8000 []"};
    QTest::newRow("769 bytes are not a colour table")
        << Act({}) + QByteArray(1, '\0') << QStringList{binary};
    // JSON is told by what follows its first bracket: a text of [sections] starts alike.
    const QStringList json{"not a palette: it looks like JSON"};
    QTest::newRow("JSON: an object") << QByteArray("\xEF\xBB\xBF\n  {\"colors\": []}") << json;
    QTest::newRow("JSON: arrays of objects, strings, numbers, literals, nothing")
        << QByteArray("[\n  {\"hex\": \"#FF8000\"}]") + "\n[\"#FF8000\"]\n[-1]\n[ null ]\n[]"
        << json;
    for (const char* text : {"[\"#FF8000\"]", "[ 255, 128, 0 ]", "[]", "[true, false]", "["}) {
        QTest::newRow(text) << QByteArray(text) << json;
    }
    const QStringList sections{"not a palette: it looks like an INI-style file with [sections]"};
    QTest::newRow("KDE colour scheme")
        << QByteArray("[ColorEffects:Disabled]\nColor=56,56,56\n[Colors:Button]\n"
                      "BackgroundNormal=49,54,59\n")
        << sections;
    QTest::newRow("a [Palette] section after a byte-order mark and a blank line")
        << QByteArray("\xEF\xBB\xBF\n[Palette] \r\ncolor1=#FF0000\r\n") << sections;
    QTest::newRow("a bracket that opens neither is a line of a list")
        << QByteArray("[FF8000\n#FF8000\n")
        << QStringList{"1: '[FF8000' is not a colour: #RRGGBB, RRGGBB, R G B or R,G,B",
                       "2 #FF8000 []"};
    QTest::newRow("XML without a container reader")
        << QByteArray("<?xml version=\"1.0\"?>\n<a/>")
        << QStringList{"not a palette: it looks like XML"};
    QTest::newRow("ZIP without a container reader")
        << QByteArray("PK\x03\x04\x14\x00")
        << QStringList{"not a palette: it looks like a ZIP archive"};
    QStringList tooMany;
    QByteArray bad;
    for (int i = 1; i < 100; ++i) {
        bad += "nope\n";
        tooMany
            << QStringLiteral("%1: 'nope' is not a colour: #RRGGBB, RRGGBB, R G B or R,G,B").arg(i);
    }
    QTest::newRow("99 bad lines, then a colour")
        << bad + "\n#FF8000\nnope\n"
        << tooMany + QStringList{"101 #FF8000 []",
                                 "102: 'nope' is not a colour: #RRGGBB, RRGGBB, R G B or R,G,B"};
    QTest::newRow("100 bad lines are given up")
        << bad + "nope\n#FF8000\n"
        << tooMany + QStringList{"not a palette: its first 100 lines are not colours; given up"};
}

void TestPaletteReader::notPalettes() {
    QFETCH(QByteArray, input);
    QFETCH(QStringList, entries);
    PaletteReader reader(Source(input));
    QCOMPARE(ReadAll(reader), entries);
    QVERIFY(std::holds_alternative<palettefiles::EndOfInput>(reader.Next()));
}

// The entries a fake container reader gives.
class ListedEntries : public palettefiles::ContainerEntries {
public:
    explicit ListedEntries(std::vector<palettefiles::Entry> entries)
        : entries_(std::move(entries)) {}
    palettefiles::Entry Next() override {
        return next_ < entries_.size() ? entries_[next_++] : palettefiles::EndOfInput{};
    }

private:
    std::vector<palettefiles::Entry> entries_;
    std::size_t next_ = 0;
};

// A ZIP or XML file goes to the container reader as a stream from its first byte (the bytes
// the reader looked at, then the rest of the source), and the entries come out in order
// until one ends them. Given a source that seeks, the container reader may read it again from
// anywhere, and learn its size.
void TestPaletteReader::containersAreHandedOn() {
    struct Handed {
        palettefiles::ContainerKind kind;
        std::string bytes;
        bool seekable = false;
        std::int64_t size = -1;
        std::string fromThird; // read again from its fourth byte, after a seek
    };
    std::vector<Handed> handed;
    const auto readAll = [](palettefiles::ByteSource& read) {
        std::string bytes;
        char piece[5];
        for (std::ptrdiff_t count; (count = read(piece, sizeof piece)) > 0;) {
            bytes.append(piece, static_cast<std::size_t>(count));
        }
        return bytes;
    };
    const auto containers = [&](palettefiles::ContainerKind kind, palettefiles::ByteSource read,
                                palettefiles::SeekFunction seek) {
        Handed taken{kind, readAll(read), false, -1, {}};
        if (seek) {
            taken.seekable = true;
            taken.size = seek(0, palettefiles::SeekFrom::End);
            if (seek(3, palettefiles::SeekFrom::Start) == 3) {
                taken.fromThird = readAll(read);
            }
        }
        handed.push_back(taken);
        return std::make_unique<ListedEntries>(std::vector<palettefiles::Entry>{
            palettefiles::PaletteColor{1, TColor::FromRgb(1, 2, 3), "a"},
            palettefiles::LineError{2, "skipped"}, palettefiles::NotAPalette{"no more"},
            palettefiles::PaletteColor{3, TColor::FromRgb(4, 5, 6), "never"}});
    };
    const QByteArray xml = "  <?xml version=\"1.0\"?><office:color-table/>\n";
    PaletteReader fromXml(Source(xml, 7), containers);
    QCOMPARE(ReadAll(fromXml),
             (QStringList{"1 #010203 [a]", "2: skipped", "not a palette: no more"}));

    // A ZIP from a source that seeks, larger than the reader's buffer.
    QByteArray zip = "PK\x03\x04";
    for (int i = 0; zip.size() < 100000; ++i) {
        zip += QByteArray::number(i);
    }
    std::size_t offset = 0;
    PaletteReader fromZip(
        [&](char* buffer, std::size_t size) {
            const std::size_t count =
                std::min({size, std::size_t{1000}, static_cast<std::size_t>(zip.size()) - offset});
            std::memcpy(buffer, zip.constData() + offset, count);
            offset += count;
            return static_cast<std::ptrdiff_t>(count);
        },
        containers,
        [&](std::int64_t to, palettefiles::SeekFrom from) {
            offset = static_cast<std::size_t>(
                from == palettefiles::SeekFrom::Start ? to : zip.size() + to);
            return static_cast<std::int64_t>(offset);
        });
    ReadAll(fromZip);

    // XML in another encoding goes on too: its parser reads the encoding it declares.
    const QByteArray latin1Xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<color-table>"
                                 "<color name=\"Caf\xE9\" color=\"#FF8000\"/></color-table>\n";
    const QByteArray utf16Xml("\xFF\xFE<\0?\0x\0m\0l\0", 12);
    for (const QByteArray& other : {latin1Xml, utf16Xml}) {
        PaletteReader reader(Source(other), containers);
        QCOMPARE(ReadAll(reader).size(), 3);
    }

    QCOMPARE(handed.size(), std::size_t{4});
    QVERIFY(handed[0].kind == palettefiles::ContainerKind::Xml);
    QCOMPARE(QByteArray::fromStdString(handed[0].bytes), xml);
    QVERIFY(!handed[0].seekable);
    QVERIFY(handed[1].kind == palettefiles::ContainerKind::Zip);
    QCOMPARE(QByteArray::fromStdString(handed[1].bytes), zip);
    QCOMPARE(handed[1].size, static_cast<std::int64_t>(zip.size()));
    QCOMPARE(QByteArray::fromStdString(handed[1].fromThird), zip.mid(3));
    QVERIFY(handed[2].kind == palettefiles::ContainerKind::Xml);
    QCOMPARE(QByteArray::fromStdString(handed[2].bytes), latin1Xml);
    QVERIFY(handed[3].kind == palettefiles::ContainerKind::Xml);
    QCOMPARE(QByteArray::fromStdString(handed[3].bytes), utf16Xml);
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

    // The format is told from the first 4 KiB, whether more has arrived by then or not.
    for (const QByteArray& start :
         {"[" + QByteArray(5000, 'x') + "]\n#FF8000\n", QByteArray(5000, ' ') + "<a/>\n#FF8000\n",
          "[" + QByteArray(5000, '\n') + "#FF8000\n"}) {
        QCOMPARE(ReadAll(start, 1), ReadAll(start));
    }
}

// A line of 100 MB is reported once and skipped; the lines around it are read. The source
// makes the bytes as they are asked for, so only the reader could hold them.
void TestPaletteReader::longLinesAreSkippedWithoutBeingKept() {
    const std::size_t longLength = std::size_t{100} << 20;
    const std::string before = "1 2 3\n";
    const std::string after = "\n4 5 6\n" + std::string(palettefiles::kMaxLineLength, '#') +
                              "\r\n" + std::string(palettefiles::kMaxLineLength + 1, ' ');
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
    // A line of exactly the longest length is read (here a comment, ended by CR LF, which
    // does not count); one byte more is not.
    QCOMPARE(ReadAll(reader),
             (QStringList{"1 #010203 []", "2" + tooLong, "3 #040506 []", "5" + tooLong}));
    QCOMPARE(offset, total);
}

// Binary palettes count swatches, texts lines, and their messages say which; a container
// reader says what its entries count.
void TestPaletteReader::linesOrSwatches() {
    using palettefiles::Counting;
    const auto counts = [](const QByteArray& input, palettefiles::ContainerReader containers = {}) {
        PaletteReader reader(Source(input), std::move(containers));
        reader.Next();
        return reader.Counts();
    };
    QVERIFY(counts(kGimpExport) == Counting::Lines);
    QVERIFY(counts("#FF8000\n") == Counting::Lines);
    QVERIFY(counts(Ase(1, AseColor("A", "RGB ", {0, 0, 0}))) == Counting::Swatches);
    QVERIFY(counts(Be16(1) + Be16(1) + AcoEntry(2, 0, 0, 0)) == Counting::Swatches);
    QVERIFY(counts(Act({})) == Counting::Swatches);
    class Swatches : public ListedEntries {
    public:
        Swatches() : ListedEntries({}) {}
        Counting Counts() const override { return Counting::Swatches; }
    };
    QVERIFY(counts("PK\x03\x04", [](auto, auto, auto) { return std::make_unique<Swatches>(); }) ==
            Counting::Swatches);

    QCOMPARE(palettefiles::EntryPlace(Counting::Lines, 12), std::string(":12: "));
    QCOMPARE(palettefiles::EntryPlace(Counting::Swatches, 12), std::string(": "));
    QCOMPARE(palettefiles::NotShownCount(Counting::Lines, 480, 500),
             std::string("480 more lines that are not colours, not shown (500 in all)"));
    QCOMPARE(palettefiles::NotShownCount(Counting::Swatches, 1, 21),
             std::string("1 more swatch skipped, not shown (21 in all)"));
    QCOMPARE(palettefiles::NotShownCount(Counting::Swatches, 30, 50),
             std::string("30 more swatches skipped, not shown (50 in all)"));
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
