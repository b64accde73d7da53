// The web edition's names of picture formats (web/wasm/PictureFormat.cpp) against the
// desktop's (pictures::UnreadableFormatName): the same format for the same bytes, but for
// TIFF, which only the web names (the desktop reads it), and HEIF, which the web calls by its
// phones' name too.
#include "pictures/EncodedChecks.h"
#include "web/wasm/PictureFormat.h"

#include <QtTest>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The type box of an ISO media file of `brands` (the major brand, then the compatible ones),
// followed by a box the brands do not reach into.
Bytes TypeBox(const std::vector<std::string>& brands) {
    std::string box = "ftyp" + brands.front() + "\0\0\0\0"s;
    for (std::size_t i = 1; i < brands.size(); ++i) {
        box += brands[i];
    }
    const auto size = static_cast<char>(4 + box.size());
    return BytesOf("\0\0\0"s + size + box +
                   "\0\0\0\x10"
                   "mdatheicavif"s);
}

// What the desktop's name stands for on the web.
std::string OnTheWeb(std::string_view desktop) {
    return desktop == "HEIF" ? "HEIF (HEIC)" : std::string(desktop);
}

} // namespace

class TestPictureFormat : public QObject {
    Q_OBJECT

private slots:
    void names_data() {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("HEIC") << TypeBox({"heic", "mif1", "heic"}) << "HEIF (HEIC)";
        QTest::newRow("HEIF image") << TypeBox({"mif1", "miaf"}) << "HEIF (HEIC)";
        QTest::newRow("AVIF, listing HEIF's brands too")
            << TypeBox({"mif1", "avif", "miaf"}) << "AVIF";
        QTest::newRow("an MP4 video") << TypeBox({"isom", "iso2", "mp41"}) << "";
        QTest::newRow("a brand only as the minor version") << BytesOf("\0\0\0\x14"
                                                                      "ftypisomheic"
                                                                      "mp41"s)
                                                           << "";
        QTest::newRow("a brand past the type box's end") << BytesOf("\0\0\0\x10"
                                                                    "ftypisom\0\0\0\0"
                                                                    "heic"s)
                                                         << "";
        QTest::newRow("a type box cut short") << BytesOf("\0\0\0\x18"
                                                         "ftyphe"s)
                                              << "";
        QTest::newRow("JPEG XL codestream") << BytesOf("\xFF\x0A\xFA\x7F"s) << "JPEG XL";
        QTest::newRow("JPEG XL container") << BytesOf("\0\0\0\x0CJXL \r\n\x87\n\0\0"s) << "JPEG XL";
        QTest::newRow("JPEG 2000 file") << BytesOf("\0\0\0\x0CjP  \r\n\x87\n"s) << "JPEG 2000";
        QTest::newRow("JPEG 2000 codestream") << BytesOf("\xFF\x4F\xFF\x51\0\x2F"s) << "JPEG 2000";
        QTest::newRow("Photoshop") << BytesOf("8BPS\0\x01"s) << "Photoshop";
        QTest::newRow("TIFF, little-endian") << BytesOf("II*\0\x08\0\0\0"s) << "TIFF";
        QTest::newRow("TIFF, big-endian") << BytesOf("MM\0*\0\0\0\x08"s) << "TIFF";
        QTest::newRow("SVG after a byte-order mark and white space")
            << BytesOf("\xEF\xBB\xBF\n  <?xml version=\"1.0\"?>\n<svg width=\"4\"/>"s) << "SVG";
        QTest::newRow("an SVG element past the first 4 KiB")
            << BytesOf("<?xml version=\"1.0\"?>" + std::string(4096, ' ') + "<svg/>") << "";
        QTest::newRow("HTML") << BytesOf("<!doctype html><p>no picture</p>"s) << "";
        QTest::newRow("JPEG, which browsers decode") << BytesOf("\xFF\xD8\xFF\xE0"s) << "";
        QTest::newRow("PNG") << BytesOf("\x89PNG\r\n\x1A\n"s) << "";
        QTest::newRow("nothing") << Bytes{} << "";
    }

    void names() {
        QFETCH(Bytes, bytes);
        QFETCH(QString, name);
        const std::string_view web = webpictures::PictureFormatName(bytes);
        QCOMPARE(QString::fromUtf8(web.data(), qsizetype(web.size())), name);
        if (name != "TIFF") {
            QCOMPARE(OnTheWeb(pictures::UnreadableFormatName(bytes)), std::string(web));
        }
    }

    // Every row's bytes with some of their first bytes changed at random, seeded: the two
    // still agree, however the signatures are broken or made.
    void agreesOnChangedBytes() {
        const std::vector<Bytes> starts = {
            TypeBox({"heic", "mif1"}),
            TypeBox({"mif1", "avif"}),
            BytesOf("\0\0\0\x0CJXL \r\n\x87\n"s),
            BytesOf("\0\0\0\x0CjP  \r\n\x87\n"s),
            BytesOf("\xFF\x4F\xFF\x51\xFF\x0A"s),
            BytesOf("8BPS"s),
            BytesOf(" <svg/>"s),
        };
        // Each brand either side names, as the major brand and as a compatible one.
        for (const char* brand :
             {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis"}) {
            QVERIFY(!webpictures::PictureFormatName(TypeBox({"isom", brand})).empty());
            QCOMPARE(OnTheWeb(pictures::UnreadableFormatName(TypeBox({brand, "isom"}))),
                     std::string(webpictures::PictureFormatName(TypeBox({brand, "isom"}))));
        }
        std::mt19937 random(20270103);
        int named = 0;
        for (const Bytes& start : starts) {
            for (int round = 0; round < 20000; ++round) {
                Bytes bytes = start;
                const int changes = 1 + int(random() % 3);
                for (int i = 0; i < changes; ++i) {
                    const std::size_t at = random() % bytes.size();
                    bytes[at] = static_cast<std::uint8_t>(
                        random() % 4 == 0 ? "\0<ftyp"[random() % 6] : random());
                }
                bytes.resize(random() % 8 == 0 ? random() % (bytes.size() + 1) : bytes.size());
                const std::string_view web = webpictures::PictureFormatName(bytes);
                if (web == "TIFF") {
                    QVERIFY(pictures::UnreadableFormatName(bytes).empty());
                    continue;
                }
                QCOMPARE(OnTheWeb(pictures::UnreadableFormatName(bytes)), std::string(web));
                named += web.empty() ? 0 : 1;
            }
        }
        // Both sides of the comparison were met: changed bytes that still name a format, and
        // bytes that no longer do.
        QVERIFY(named > 1000);
        QVERIFY(named < int(starts.size()) * 20000 - 1000);
    }
};

QTEST_APPLESS_MAIN(TestPictureFormat)
#include "tst_pictureformat.moc"
