// The readers of palettes in containers, read as streams: Krita's and Procreate's ZIPs and
// LibreOffice's XML, from a file that can seek and from a pipe, palettes larger than a piece,
// values cut by the edge of a piece, a file that breaks before or after the first piece, the
// bounds on what a file may claim, and the quirks of each format.
#include "palettecontainers/ContainerReader.h"
#include "palettefiles/ColorConversions.h"

#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using palettefiles::ContainerKind;

Q_DECLARE_METATYPE(ContainerKind)

namespace {

// The size of the pieces the readers parse (StreamedEntries::kPieceSize).
constexpr std::size_t kPiece = 64 * 1024;

// A file in memory, handed out in pieces of at most `pieces` bytes; it can seek when asked to,
// and fails once it has handed out `failAfter` bytes.
struct Input {
    std::string bytes;
    std::size_t pieces = std::size_t(-1);
    std::size_t failAfter = std::size_t(-1);
    std::size_t offset = 0;
    std::size_t handedOut = 0; // bytes handed out, whatever the seeks

    palettefiles::ByteSource Source() {
        return [this](char* buffer, std::size_t size) -> std::ptrdiff_t {
            if (handedOut >= failAfter) {
                return -1;
            }
            const std::size_t count =
                std::min({size, pieces, bytes.size() - offset, failAfter - handedOut});
            std::memcpy(buffer, bytes.data() + offset, count);
            offset += count;
            handedOut += count;
            return static_cast<std::ptrdiff_t>(count);
        };
    }

    palettefiles::SeekFunction Seek() {
        return [this](std::int64_t to, palettefiles::SeekFrom from) {
            const std::int64_t at = from == palettefiles::SeekFrom::Start
                                        ? to
                                        : static_cast<std::int64_t>(bytes.size()) + to;
            if (at < 0 || at > static_cast<std::int64_t>(bytes.size())) {
                return std::int64_t{-1};
            }
            offset = static_cast<std::size_t>(at);
            return at;
        };
    }
};

// Every entry as a string: "LINE #RRGGBB [NAME]" for a colour, "LINE: REASON" for a skipped
// swatch, "not a palette: REASON" and "failed".
QStringList ReadAll(ContainerKind kind, Input& input, bool seekable) {
    const auto entries =
        palettecontainers::OpenContainer(kind, input.Source(), seekable ? input.Seek() : nullptr);
    QStringList read;
    for (;;) {
        const palettefiles::Entry entry = entries->Next();
        if (const auto* color = std::get_if<palettefiles::PaletteColor>(&entry)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%02X%02X%02X", color->color.Red(),
                          color->color.Green(), color->color.Blue());
            read << QStringLiteral("%1 %2 [%3]")
                        .arg(color->line)
                        .arg(QLatin1String(hex))
                        .arg(QString::fromStdString(color->name));
        } else if (const auto* error = std::get_if<palettefiles::LineError>(&entry)) {
            read << QStringLiteral("%1: %2")
                        .arg(error->line)
                        .arg(QString::fromStdString(error->reason));
        } else if (const auto* refusal = std::get_if<palettefiles::NotAPalette>(&entry)) {
            read << "not a palette: " + QString::fromStdString(refusal->reason);
            break;
        } else if (std::holds_alternative<palettefiles::ReadFailed>(entry)) {
            read << QStringLiteral("failed");
            break;
        } else {
            break;
        }
    }
    return read;
}

QStringList ReadAll(ContainerKind kind, const std::string& bytes, bool seekable = true) {
    Input input{bytes};
    return ReadAll(kind, input, seekable);
}

// A ZIP archive of one member, made by libzip (stored rather than deflated when asked).
std::string Zipped(const char* member, const std::string& content, bool stored = false) {
    QTemporaryDir directory;
    const std::string path = directory.filePath(QStringLiteral("palette.zip")).toStdString();
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, member, source, 0);
    if (!archive || !source || index < 0 ||
        (stored && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE,
                                            0) != 0) ||
        zip_close(archive) != 0) {
        qFatal("libzip could not write the archive");
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Channel `which` of colour `i`: spread over the cube.
int Channel(int i, int which) {
    return (i * (which == 0 ? 37 : which == 1 ? 91 : 151) + which * 11) & 0xFF;
}

QString Hex(int i) {
    return QStringLiteral("#%1%2%3")
        .arg(Channel(i, 0), 2, 16, QLatin1Char('0'))
        .arg(Channel(i, 1), 2, 16, QLatin1Char('0'))
        .arg(Channel(i, 2), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Palettes of `count` colours as each program writes them, and the entries they read as: the
// colour i on line i + 3 (the XML) or as swatch i + 1 (Procreate's).
const std::string kSocStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:color-table "
                              "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                              "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\">\n";

std::string SocColor(int i) {
    return "  <draw:color draw:name=\"Colour " + std::to_string(i) + "\" draw:color=\"" +
           Hex(i).toStdString() + "\"/>\n";
}

std::string Soc(int count) {
    std::string text = kSocStart;
    for (int i = 0; i < count; ++i) {
        text += SocColor(i);
    }
    return text + "</office:color-table>\n";
}

const std::string kKritaStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<ColorSet version=\"1.0\" name=\"T\" columns=\"16\">\n";

std::string KritaColor(int i) {
    char rgb[96];
    std::snprintf(rgb, sizeof rgb, "<RGB r=\"%.6f\" g=\"%.6f\" b=\"%.6f\" space=\"sRGB\"/>",
                  Channel(i, 0) / 255.0, Channel(i, 1) / 255.0, Channel(i, 2) / 255.0);
    return " <ColorSetEntry name=\"Colour " + std::to_string(i) + "\" id=\"" + std::to_string(i) +
           "\" spot=\"false\" bitdepth=\"U8\">" + rgb + "<Position column=\"" +
           std::to_string(i % 16) + "\" row=\"" + std::to_string(i / 16) + "\"/></ColorSetEntry>\n";
}

std::string KritaXml(int count) {
    std::string text = kKritaStart;
    for (int i = 0; i < count; ++i) {
        text += KritaColor(i);
    }
    return text + "</ColorSet>\n";
}

const std::string kProcreateStart = "[{\"name\":\"P\",\"swatches\":[";

std::string ProcreateSwatch(int i) {
    char swatch[160];
    std::snprintf(swatch, sizeof swatch,
                  "{\"hue\":%.6f,\"saturation\":%.6f,\"brightness\":%.6f,\"alpha\":1,"
                  "\"colorSpace\":0}",
                  Channel(i, 0) / 255.0, Channel(i, 1) / 255.0, Channel(i, 2) / 255.0);
    return swatch;
}

std::string ProcreateJson(int count) {
    // Appended piece by piece: GCC 12 at -O3 takes operator+ on temporaries for an
    // overlapping copy (-Werror=restrict, GCC bug 105329).
    std::string text = kProcreateStart;
    for (int i = 0; i < count; ++i) {
        text.append(i ? "," : "").append(ProcreateSwatch(i));
    }
    text.append("]}]");
    return text;
}

// The colour Procreate's swatch i reads as: its HSB values as written, converted.
QString ProcreateHex(int i) {
    const auto unit = [&](int which) {
        char text[16];
        std::snprintf(text, sizeof text, "%.6f", Channel(i, which) / 255.0);
        return std::strtod(text, nullptr);
    };
    const TColor color = palettefiles::HsbToRgb(unit(0), unit(1), unit(2));
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", color.Red(), color.Green(), color.Blue());
    return QLatin1String(hex);
}

QStringList Expected(const char* format, int count, int firstLine = 3) {
    QStringList entries;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(format, "swatches") == 0) {
            entries << QStringLiteral("%1 %2 []").arg(i + 1).arg(ProcreateHex(i));
        } else {
            entries << QStringLiteral("%1 %2 [Colour %3]").arg(firstLine + i).arg(Hex(i)).arg(i);
        }
    }
    return entries;
}

} // namespace

class TestPaletteContainers : public QObject {
    Q_OBJECT

private slots:
    void largePalettes_data();
    void largePalettes();
    void valuesCutBetweenPieces_data();
    void valuesCutBetweenPieces();
    void breaks_data();
    void breaks();
    void bounds_data();
    void bounds();
    void readFailure();
    void swatches_data();
    void swatches();
};

// Palettes of several pieces read alike from a file that seeks and from a pipe that hands
// the bytes over one at a time or in odd sizes, and in memory that holds one piece.
void TestPaletteContainers::largePalettes_data() {
    QTest::addColumn<ContainerKind>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    // What the entries' line counts: XML's lines, or Procreate's swatches.
    QTest::addColumn<bool>("swatches");
    constexpr int kCount = 3000;
    QTest::newRow("LibreOffice") << ContainerKind::Xml << QByteArray::fromStdString(Soc(kCount))
                                 << Expected("soc", kCount) << false;
    QTest::newRow("Krita") << ContainerKind::Zip
                           << QByteArray::fromStdString(Zipped("colorset.xml", KritaXml(kCount)))
                           << Expected("kpl", kCount) << false;
    QTest::newRow("Procreate") << ContainerKind::Zip
                               << QByteArray::fromStdString(
                                      Zipped("Swatches.json", ProcreateJson(kCount)))
                               << Expected("swatches", kCount) << true;
}

void TestPaletteContainers::largePalettes() {
    QFETCH(ContainerKind, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QFETCH(bool, swatches);
    for (const bool seekable : {true, false}) {
        for (const std::size_t pieces : {std::size_t(-1), std::size_t{1}, std::size_t{4099}}) {
            Input input{bytes.toStdString(), pieces};
            QCOMPARE(ReadAll(kind, input, seekable), expected);
        }
    }
    Input input{bytes.toStdString()};
    const auto entries = palettecontainers::OpenContainer(kind, input.Source(), input.Seek());
    QCOMPARE(entries->Counts() == palettefiles::Counting::Swatches, swatches);
}

// A value that the edge of a piece cuts in two reads as a whole: the text is padded so that
// the edge falls `into` bytes after the start of `cut`, in the swatch after the padding. The
// padding of the XML is line ends, which the line numbers count.
void TestPaletteContainers::valuesCutBetweenPieces_data() {
    QTest::addColumn<ContainerKind>("kind");
    QTest::addColumn<QByteArray>("before"); // the text up to the padding
    QTest::addColumn<QByteArray>("swatch");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("cut");
    QTest::addColumn<int>("into");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char* name, ContainerKind kind, const std::string& before,
                        const std::string& swatch, const std::string& after, const char* cut,
                        int into, const QString& expected) {
        QTest::newRow(name) << kind << QByteArray::fromStdString(before)
                            << QByteArray::fromStdString(swatch) << QByteArray::fromStdString(after)
                            << QByteArray(cut) << into << expected;
    };
    const QString hue = QStringLiteral("1 %1 []").arg(ProcreateHex(7));
    const std::string swatch = ProcreateSwatch(7);
    row("a JSON number", ContainerKind::Zip, kProcreateStart, swatch, "]}]", "0.", 4, hue);
    row("a JSON key", ContainerKind::Zip, kProcreateStart, swatch, "]}]", "\"brightness", 5, hue);
    row("a JSON number's exponent", ContainerKind::Zip, kProcreateStart,
        "{\"hue\":0.5,\"saturation\":0,\"brightness\":25e-2}", "]}]", "25e-2", 3, "1 #404040 []");
    // The padded line ends put the swatch on line 2 + 65536 - (its offset).
    row("an XML attribute", ContainerKind::Xml, kSocStart, SocColor(7), "</office:color-table>",
        "#", 4, "LINE " + Hex(7) + " [Colour 7]");
    row("an XML element's name", ContainerKind::Xml, kSocStart, SocColor(7),
        "</office:color-table>", "draw:color ", 6, "LINE " + Hex(7) + " [Colour 7]");
    row("a Krita number", ContainerKind::Zip, kKritaStart, KritaColor(7), "</ColorSet>", "g=\"", 5,
        "LINE " + Hex(7) + " [Colour 7]");
}

void TestPaletteContainers::valuesCutBetweenPieces() {
    QFETCH(ContainerKind, kind);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, swatch);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, cut);
    QFETCH(int, into);
    QFETCH(QString, expected);
    const qsizetype at = swatch.indexOf(cut);
    QVERIFY(at >= 0);
    const qsizetype padding = static_cast<qsizetype>(kPiece) - before.size() - at - into;
    QVERIFY(padding > 0);
    const bool xml = before.startsWith("<?xml");
    const std::string text =
        (before + QByteArray(padding, xml ? '\n' : ' ') + swatch + after).toStdString();
    QCOMPARE(text.substr(kPiece - static_cast<std::size_t>(into), static_cast<std::size_t>(into)),
             swatch.mid(at, into).toStdString());
    // The line of the swatch: the lines of the text before it, and the padding.
    const qsizetype line = before.count('\n') + padding + 1;
    expected.replace(QStringLiteral("LINE"), QString::number(line));
    const bool krita = before == QByteArray::fromStdString(kKritaStart);
    const std::string bytes = kind == ContainerKind::Xml ? text
                              : krita                    ? Zipped("colorset.xml", text)
                                                         : Zipped("Swatches.json", text);
    for (const bool seekable : {true, false}) {
        QCOMPARE(ReadAll(kind, bytes, seekable), QStringList{expected});
    }
}

// A file that breaks after the first piece keeps the colours read before, and says in a last
// line why nothing more is read; one that breaks within its first piece is refused whole, as
// if it had been read whole.
void TestPaletteContainers::breaks_data() {
    QTest::addColumn<ContainerKind>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("colours");
    QTest::addColumn<QString>("last");
    const auto cutShort = [](std::string text) { return text.substr(0, text.size() - 8); };
    // A stored member whose last byte is changed: read to its end before its CRC is wrong.
    const auto damaged = [](const char* member, const std::string& text) {
        std::string zip = Zipped(member, text, /*stored=*/true);
        const std::size_t at = zip.find(text.substr(text.size() - 16));
        zip[at + 15] = zip[at + 15] == '\n' ? ' ' : '\n';
        return QByteArray::fromStdString(zip);
    };
    QTest::newRow("LibreOffice cut short")
        << ContainerKind::Xml << QByteArray::fromStdString(cutShort(Soc(3000))) << 3000
        << "3003: it is XML that cannot be read: expected '>'; nothing after this is read";
    QTest::newRow("LibreOffice cut short, one piece")
        << ContainerKind::Xml << QByteArray::fromStdString(cutShort(Soc(100))) << 0
        << "not a palette: it is XML that cannot be read: expected '>'";
    QTest::newRow("Krita cut short")
        << ContainerKind::Zip
        << QByteArray::fromStdString(Zipped("colorset.xml", cutShort(KritaXml(1000)))) << 1000
        << "1003: its colorset.xml is XML that cannot be read: expected '>'; nothing after this "
           "is read";
    QTest::newRow("Procreate cut short")
        << ContainerKind::Zip
        << QByteArray::fromStdString(Zipped("Swatches.json", cutShort(ProcreateJson(1000)))) << 999
        << "1000: its Swatches.json is not JSON; nothing after this is read";
    QTest::newRow("Procreate cut short, one piece")
        << ContainerKind::Zip
        << QByteArray::fromStdString(Zipped("Swatches.json", cutShort(ProcreateJson(100)))) << 0
        << "not a palette: its Swatches.json is not JSON";
    QTest::newRow("Krita, a damaged member")
        << ContainerKind::Zip << damaged("colorset.xml", KritaXml(1000)) << 1000
        << "1003: its colorset.xml cannot be read: CRC error; nothing after this is read";
    QTest::newRow("Krita, a damaged member, one piece")
        << ContainerKind::Zip << damaged("colorset.xml", KritaXml(100)) << 0
        << "not a palette: its colorset.xml cannot be read: CRC error";
    // An archive cut short loses the directory at its end; one whose end points elsewhere
    // has a directory that does not match.
    const std::string krita = Zipped("colorset.xml", KritaXml(100));
    QTest::newRow("Krita, the archive cut short")
        << ContainerKind::Zip << QByteArray::fromStdString(krita.substr(0, krita.size() - 30)) << 0
        << "not a palette: it is a ZIP archive that is cut short or damaged: the directory at its "
           "end is missing";
    std::string pointsElsewhere = krita;
    pointsElsewhere[pointsElsewhere.rfind("PK\x05\x06") + 16] ^= 0x70; // the directory's offset
    QTest::newRow("Krita, the archive's end damaged")
        << ContainerKind::Zip << QByteArray::fromStdString(pointsElsewhere) << 0
        << "not a palette: it is a ZIP archive that is cut short or damaged: its directory does "
           "not match its contents";
}

void TestPaletteContainers::breaks() {
    QFETCH(ContainerKind, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(int, colours);
    QFETCH(QString, last);
    for (const bool seekable : {true, false}) {
        const QStringList read = ReadAll(kind, bytes.toStdString(), seekable);
        QCOMPARE(read.size(), colours + 1);
        QCOMPARE(read.last(), last);
        QCOMPARE(read.mid(0, colours), Expected(kind == ContainerKind::Xml       ? "soc"
                                                : bytes.contains("colorset.xml") ? "kpl"
                                                                                 : "swatches",
                                                colours));
    }
}

// What a file may claim is bounded: a container of more than 16 MiB is refused (without being
// read when its size is known), a member that says it unpacks to more is refused before it is
// unpacked and one that unpacks to more than it says is stopped there, and nesting is bounded.
void TestPaletteContainers::bounds_data() {
    QTest::addColumn<ContainerKind>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("seekable");
    QTest::addColumn<QStringList>("expected");
    // The most bytes the reader may take from the input; -1: not counted.
    QTest::addColumn<int>("mostHandedOut");
    const QString tooLarge =
        QStringLiteral("it is larger than 16 MiB, more than a palette of this kind holds");
    const std::size_t bound = palettefiles::kMaxContainerSize;
    const QByteArray largeXml =
        QByteArray::fromStdString(kSocStart + SocColor(1)) + QByteArray(bound, ' ');
    QTest::newRow("XML beyond the bound, from a file")
        << ContainerKind::Xml << largeXml << true << QStringList{"not a palette: " + tooLarge} << 0;
    QTest::newRow("XML beyond the bound, from a pipe")
        << ContainerKind::Xml << largeXml << false
        << QStringList{"3 " + Hex(1) + " [Colour 1]",
                       "4: " + tooLarge + "; nothing after this is read"}
        << static_cast<int>(bound + kPiece);
    const QByteArray largeZip = "PK\x03\x04" + QByteArray(bound, '\0');
    QTest::newRow("ZIP beyond the bound, from a file")
        << ContainerKind::Zip << largeZip << true << QStringList{"not a palette: " + tooLarge} << 0;
    QTest::newRow("ZIP beyond the bound, from a pipe")
        << ContainerKind::Zip << largeZip << false << QStringList{"not a palette: " + tooLarge}
        << static_cast<int>(bound + kPiece);
    // 20 MiB of spaces deflate to about 20 KiB: the directory says how large it is.
    const QByteArray bomb =
        QByteArray::fromStdString(Zipped("colorset.xml", std::string("<").append(20 << 20, ' ')));
    QTest::newRow("a member that says it is too large")
        << ContainerKind::Zip << bomb << true
        << QStringList{"not a palette: its colorset.xml is larger than 16 MiB"} << -1;
    // A member of 20 MiB of elements, its unpacked size in the local header and the directory
    // made 1 byte.
    std::string elements = "<a>";
    while (elements.size() < (20 << 20)) {
        elements += "<b/>";
    }
    QByteArray lying = QByteArray::fromStdString(Zipped("colorset.xml", elements));
    const auto patchSize = [&](qsizetype at) {
        lying[at] = 1;
        lying[at + 1] = lying[at + 2] = lying[at + 3] = 0;
    };
    patchSize(22);
    patchSize(lying.lastIndexOf("PK\x01\x02") + 24);
    QTest::newRow("a member that unpacks to more than it says")
        << ContainerKind::Zip << lying << true
        << QStringList{"not a palette: its colorset.xml is larger than 16 MiB"} << -1;
    std::string deepXml;
    for (int i = 0; i < 300; ++i) {
        deepXml += "<a>";
    }
    QTest::newRow("XML nested 300 deep")
        << ContainerKind::Xml << QByteArray::fromStdString(deepXml) << true
        << QStringList{"not a palette: it is XML nested deeper than 256 elements"} << -1;
    const QByteArray deepJson = QByteArray::fromStdString(
        Zipped("Swatches.json", std::string(300, '[') + std::string(300, ']')));
    QTest::newRow("JSON nested 300 deep")
        << ContainerKind::Zip << deepJson << true
        << QStringList{"not a palette: its Swatches.json nests deeper than 256 levels"} << -1;
}

void TestPaletteContainers::bounds() {
    QFETCH(ContainerKind, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, seekable);
    QFETCH(QStringList, expected);
    QFETCH(int, mostHandedOut);
    Input input{bytes.toStdString()};
    QCOMPARE(ReadAll(kind, input, seekable), expected);
    if (mostHandedOut >= 0) {
        QVERIFY2(input.handedOut <= static_cast<std::size_t>(mostHandedOut),
                 qPrintable(QString::number(input.handedOut)));
    }
}

// An input that fails is a read failure, not a palette to refuse, however far it got: a ZIP
// that fails as its directory is read, or (from a file) as its member is unpacked.
void TestPaletteContainers::readFailure() {
    const std::string soc = Soc(3000);
    const std::string zip = Zipped("colorset.xml", KritaXml(3000));
    for (const bool seekable : {true, false}) {
        Input xml{soc, std::size_t(-1), soc.size() - 100};
        const QStringList fromXml = ReadAll(ContainerKind::Xml, xml, seekable);
        QVERIFY(fromXml.size() > 1);
        QCOMPARE(fromXml.last(), QStringLiteral("failed"));

        Input whole{zip};
        QCOMPARE(ReadAll(ContainerKind::Zip, whole, seekable).size(), 3000);
        for (const std::size_t failAfter : {std::size_t{100}, whole.handedOut - 100}) {
            Input archive{zip, std::size_t(-1), failAfter};
            const QStringList fromZip = ReadAll(ContainerKind::Zip, archive, seekable);
            QCOMPARE(fromZip.last(), QStringLiteral("failed"));
            // From a file, the member is read last: colours came before the failure.
            QCOMPARE(fromZip.size() > 1, seekable && failAfter > 100);
        }
    }
}

// What each format holds besides plain colours, read as the program that writes it means.
void TestPaletteContainers::swatches_data() {
    QTest::addColumn<ContainerKind>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    const auto krita = [](const std::string& entries) {
        return QByteArray::fromStdString(
            Zipped("colorset.xml", kKritaStart + entries + "</ColorSet>"));
    };
    const auto procreate = [](const std::string& json) {
        return QByteArray::fromStdString(Zipped("Swatches.json", json));
    };
    QTest::newRow("Krita, an entry within another's Position goes after it")
        << ContainerKind::Zip
        << krita("<ColorSetEntry name=\"Outer\"><Position><ColorSetEntry name=\"Inner\">"
                 "<Gray g=\"0\"/></ColorSetEntry></Position>\n<Lab L=\"100\" a=\"0\" b=\"0\"/>"
                 "</ColorSetEntry>\n<ColorSetEntry name=\"Next\"><RGB r=\"1\" g=\"1\" b=\"1\"/>"
                 "</ColorSetEntry>")
        << QStringList{"3 #FFFFFF [Outer]", "3 #000000 [Inner]", "5 #FFFFFF [Next]"};
    QTest::newRow("Krita, an entry whose colour is another entry")
        << ContainerKind::Zip
        << krita("<ColorSetEntry name=\"A\"><ColorSetEntry name=\"B\"><Gray g=\"1\"/>"
                 "</ColorSetEntry></ColorSetEntry><ColorSetEntry/>")
        << QStringList{"3: swatch 'A' is in the model 'ColorSetEntry': skipped", "3 #FFFFFF [B]",
                       "3: swatch 3 has no colour: skipped"};
    QTest::newRow("Krita, a start tag over several lines counts from its first")
        << ContainerKind::Zip
        << krita("\n<ColorSetEntry\n  name=\"Tall\"\n  id=\"1\">\n<k:RGB xmlns:k=\"urn:k\" r=\"1\" "
                 "g=\"1\" b=\"1\"/>\n</ColorSetEntry>")
        << QStringList{"4: swatch 'Tall' is in the model 'k:RGB': skipped"};
    QTest::newRow("Krita, numbers as strtod reads them")
        << ContainerKind::Zip
        << krita(
               "<ColorSetEntry name=\"a\"><RGB r=\" 1\" g=\"+0.5\" b=\"0x0.8p0\"/></ColorSetEntry>"
               "<ColorSetEntry name=\"b\"><RGB r=\"1e500\" g=\"1e-500\" b=\"inf\"/></ColorSetEntry>"
               "<ColorSetEntry name=\"c\"><RGB r=\"nan\" g=\"0\" b=\"0\"/></ColorSetEntry>"
               "<ColorSetEntry name=\"d\"><RGB r=\"0.5 \" g=\"0\" b=\"0\"/></ColorSetEntry>"
               "<ColorSetEntry name=\"e\"><RGB r=\"1,5\" g=\"0\" b=\"0\"/></ColorSetEntry>")
        << QStringList{"3 #FF8080 [a]", "3 #FF00FF [b]",
                       "3: swatch 'c' lacks a number of r, g and b: skipped",
                       "3: swatch 'd' lacks a number of r, g and b: skipped",
                       "3: swatch 'e' lacks a number of r, g and b: skipped"};
    QTest::newRow("Krita, a document that holds no entry")
        << ContainerKind::Zip << krita("") << QStringList{};
    QTest::newRow("LibreOffice, another root, and a document that cannot be read")
        << ContainerKind::Xml << QByteArray("<html><body/></html>")
        << QStringList{"not a palette: it is XML, but not a LibreOffice palette: its root is "
                       "'html'"};
    QTest::newRow("LibreOffice, another root that cannot be read says so first")
        << ContainerKind::Xml << QByteArray("<h:html xmlns:h=\"urn:h\"><body></h:html>")
        << QStringList{"not a palette: it is XML that cannot be read: Opening and ending tag "
                       "mismatch: body line 1 and h:html"};
    QTest::newRow("LibreOffice, names and colours in any namespace, the last one counting")
        << ContainerKind::Xml
        << QByteArray("<color-table>\n<color name=\"A &amp; B\" color=\"#00ff00\" "
                      "x:color=\"#0000FF\"/>\n<color/>\n</color-table>")
        << QStringList{"2 #0000FF [A & B]",
                       "3: colour '' of swatch 2 is not of the form #RRGGBB: skipped"};
    QTest::newRow("LibreOffice, entities that are declared are not expanded")
        << ContainerKind::Xml
        << QByteArray("<!DOCTYPE t [<!ENTITY e \"#FF0000\">]><color-table><color color=\"&e;\"/>"
                      "</color-table>")
        << QStringList{"not a palette: it is XML that cannot be read: Entity 'e' not defined"};
    QTest::newRow("LibreOffice, an empty document")
        << ContainerKind::Xml << QByteArray("<?xml version=\"1.0\"?>\n")
        << QStringList{"not a palette: it is XML that cannot be read: Document is empty"};
    // The encoding an XML file declares is the one its names are read in, beyond its first
    // piece too.
    QTest::newRow("LibreOffice, ISO-8859-1 as it declares, a name beyond the first piece")
        << ContainerKind::Xml
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- ") +
               QByteArray(70000, '\xE9') +
               " -->\n<color-table><color name=\"Caf\xE9 cr\xE8me\" color=\"#FF8000\"/>"
               "</color-table>"
        << QStringList{QString::fromUtf8("3 #FF8000 [Caf\u00e9 cr\u00e8me]")};
    QTest::newRow("LibreOffice, a long name is cut between characters")
        << ContainerKind::Xml
        << QByteArray("<color-table><color name=\"") + QByteArray(4095, 'x') +
               "\xC3\xA9\" color=\"#FF8000\"/></color-table>"
        << QStringList{"1 #FF8000 [" + QString(4095, 'x') + "]"};
    QTest::newRow("Krita, windows-1252 as it declares")
        << ContainerKind::Zip
        << QByteArray::fromStdString(Zipped(
               "colorset.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<ColorSet>"
                               "<ColorSetEntry name=\"\x93Noir\x94 \x97 \xE9"
                               "b\xE8ne\"><Gray g=\"0\"/>"
                               "</ColorSetEntry></ColorSet>"))
        << QStringList{QString::fromUtf8("2 #000000 [\u201cNoir\u201d \u2014 \u00e9b\u00e8ne]")};
    QTest::newRow("Procreate, one palette with a byte-order mark, values of other kinds")
        << ContainerKind::Zip
        << procreate(
               "\xEF\xBB\xBF{\"swatches\":[null,{\"hue\":0,\"saturation\":0,\"brightness\":1},"
               "\"x\",true,3,[1],{\"hue\":0,\"saturation\":1,\"brightness\":1,\"colorSpace\":"
               "1},{\"hue\":0}]}")
        << QStringList{"2 #FFFFFF []",
                       "3: swatch 3 lacks its hue, saturation or brightness: skipped",
                       "4: swatch 4 lacks its hue, saturation or brightness: skipped",
                       "5: swatch 5 lacks its hue, saturation or brightness: skipped",
                       "6: swatch 6 is in a colour space other than sRGB: skipped",
                       "7: swatch 7 lacks its hue, saturation or brightness: skipped"};
    QTest::newRow("Procreate, every palette of a list, a long key passed over")
        << ContainerKind::Zip
        << procreate("[{\"swatches\":[{\"hue\":0,\"saturation\":0,\"brightness\":0,\"" +
                     std::string(100, 'k') +
                     "\":1}]},{\"swatches\":[{\"hue\":0,\"saturation\":0,"
                     "\"brightness\":1}]}]")
        << QStringList{"1 #000000 []", "2 #FFFFFF []"};
    QTest::newRow("Procreate, text after the JSON")
        << ContainerKind::Zip << procreate("[] x")
        << QStringList{"not a palette: its Swatches.json is not JSON"};
    QTest::newRow("Procreate, JSON that holds no palette")
        << ContainerKind::Zip << procreate("{\"name\":\"P\"}")
        << QStringList{"not a palette: its Swatches.json holds no palette"};
}

void TestPaletteContainers::swatches() {
    QFETCH(ContainerKind, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QCOMPARE(ReadAll(kind, bytes.toStdString()), expected);
}

QTEST_APPLESS_MAIN(TestPaletteContainers)
#include "tst_palettecontainers.moc"
