// The names of picture formats a decoder may lack, told by their first bytes
// (common/PictureFormats.h): the desktop names them when Qt's plugins cannot read a file, the
// web edition when the browser cannot.
#include "common/PictureFormats.h"

#include <QtTest>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies by iterator, so zero bytes inside the text survive. That holds only if the string knows
// its length, hence the s suffix on literals with zeros in them: a plain char pointer would end at
// the first one.
Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The type box of an ISO media file of `brands` (the major brand, then the compatible ones),
// followed by a box the brands do not reach into.
Bytes TypeBox(const std::vector<std::string>& brands) {
    // Needs at least one brand, since front() is taken unchecked. The four zeros are the minor
    // version, which stands between the major brand and the compatible ones.
    std::string box = "ftyp" + brands.front() + "\0\0\0\0"s;
    for (std::size_t i = 1; i < brands.size(); ++i) {
        box += brands[i];
    }
    // The size counts its own four bytes: for mif1 and miaf it is 4 + 4 + 4 + 4 + 4 = 20. Being
    // written as one byte, it holds for boxes under 256 bytes.
    const auto size = static_cast<char>(4 + box.size());
    // The second box is 16 bytes long and holds "heicavif", so a search that ran past the type box
    // would name even the MP4 row.
    return BytesOf("\0\0\0"s + size + box +
                   "\0\0\0\x10"
                   "mdatheicavif"s);
}

} // namespace

class TestPictureFormats : public QObject {
    Q_OBJECT

private slots:
    void names_data() {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("HEIC") << TypeBox({"heic", "mif1", "heic"}) << "HEIF (HEIC)";
        QTest::newRow("HEIF image") << TypeBox({"mif1", "miaf"}) << "HEIF (HEIC)";
        // The major brand mif1 alone would give HEIF, so the answer cannot be settled by the first
        // brand that matches.
        QTest::newRow("AVIF, listing HEIF's brands too")
            << TypeBox({"mif1", "avif", "miaf"}) << "AVIF";
        QTest::newRow("an MP4 video") << TypeBox({"isom", "iso2", "mp41"}) << "";
        // The 20 bytes put heic at offset 12, the minor version's place. The literal is split
        // because \x14 followed by f would be read as one longer hex escape.
        QTest::newRow("a brand only as the minor version") << BytesOf("\0\0\0\x14"
                                                                      "ftypisomheic"
                                                                      "mp41"s)
                                                           << "";
        // The declared 16 bytes end after the minor version, leaving heic at offset 16 outside the
        // box.
        QTest::newRow("a brand past the type box's end") << BytesOf("\0\0\0\x10"
                                                                    "ftypisom\0\0\0\0"
                                                                    "heic"s)
                                                         << "";
        // The box claims 24 bytes but 10 are present, so the declared size cannot be used as a
        // reading limit by itself.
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
        // The 21-byte declaration and 4096 spaces put the element at offset 4117.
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
        const std::string_view told = pictureformats::PictureFormatName(bytes);
        // A string_view need not end in a zero byte, so its length is passed along. An empty name
        // stands for a format that is not told.
        QCOMPARE(QString::fromUtf8(told.data(), qsizetype(told.size())), name);
    }

    // Each brand of HEIF and AVIF names its format, as the major brand and as a compatible one.
    void everyBrand() {
        for (const char* brand :
             {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis"}) {
            const std::string expected =
                std::string_view(brand).starts_with("avi") ? "AVIF" : "HEIF (HEIC)";
            // As isom names no format, the answer here must come from the compatible brand, and in
            // the next check from the major one.
            QCOMPARE(std::string(pictureformats::PictureFormatName(TypeBox({"isom", brand}))),
                     expected);
            QCOMPARE(std::string(pictureformats::PictureFormatName(TypeBox({brand, "isom"}))),
                     expected);
        }
    }
};

QTEST_APPLESS_MAIN(TestPictureFormats)
#include "tst_pictureformats.moc"
