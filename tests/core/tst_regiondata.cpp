// The "Mask2" region payload: reading, writing, refusing what the format does not describe,
// and the committed lettering resource that the splash window's definition uses.
#include "outline/RegionData.h"
#include "outline/StoredProperty.h"

#include <QFile>
#include <QTest>

#include <cstdint>
#include <limits>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using regiondata::Rect;
using regiondata::Region;

Q_DECLARE_METATYPE(Bytes)

namespace {

void Append(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

struct Header {
    std::uint32_t size = 32;
    std::uint32_t type = 1;
    std::uint32_t count = 0;
    std::uint32_t listSize = 0;
};

// A payload written field by field, so that each field can be made to lie.
Bytes Payload(std::int32_t length, Header header, const std::vector<Rect>& rects, Rect bound = {}) {
    Bytes out;
    Append(out, static_cast<std::uint32_t>(length));
    for (std::uint32_t field : {header.size, header.type, header.count, header.listSize}) {
        Append(out, field);
    }
    for (std::int32_t v : {bound.left, bound.top, bound.right, bound.bottom}) {
        Append(out, static_cast<std::uint32_t>(v));
    }
    for (const Rect& rect : rects) {
        for (std::int32_t v : {rect.left, rect.top, rect.right, rect.bottom}) {
            Append(out, static_cast<std::uint32_t>(v));
        }
    }
    return out;
}

// A well-formed payload for the rectangles, with its true bounds.
Bytes Payload(const std::vector<Rect>& rects) {
    const auto n = static_cast<std::uint32_t>(rects.size());
    return Payload(static_cast<std::int32_t>(32 + 16 * n), {32, 1, n, 16 * n}, rects,
                   regiondata::Bounds(Region{rects}));
}

const std::vector<Rect> kTwoBands = {{0, 0, 5, 1}, {7, 0, 9, 1}, {2, 3, 4, 7}};

Bytes ReadResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

} // namespace

class RegionDataTest : public QObject {
    Q_OBJECT

private slots:
    void readThenWriteGivesTheSameBytes_data() {
        QTest::addColumn<Bytes>("payload");
        QTest::addColumn<int>("rectangles");
        QTest::newRow("one rectangle") << Payload({{-3, -2, 4, 5}}) << 1;
        QTest::newRow("bands, touching in a band")
            << Payload({{0, 0, 5, 1}, {5, 0, 9, 1}, {1, 1, 2, 2}}) << 3;
        QTest::newRow("bands with gaps") << Payload(kTwoBands) << 3;
        QTest::newRow("empty region") << Payload({}) << 0;
    }
    void readThenWriteGivesTheSameBytes() {
        QFETCH(Bytes, payload);
        QFETCH(int, rectangles);
        const std::optional<Region> region = regiondata::ReadPayload(payload);
        QVERIFY(region);
        QCOMPARE(static_cast<int>(region->rects.size()), rectangles);
        QCOMPARE(regiondata::WritePayload(region), payload);
    }

    void noRegionIsFourZeroBytes() {
        QCOMPARE(regiondata::WritePayload(std::nullopt), Bytes(4, 0));
        QVERIFY(!regiondata::ReadPayload(Bytes(4, 0)));
    }

    void writeComputesTheHeader() {
        const Bytes bytes = regiondata::WritePayload(Region{kTwoBands});
        // Written from the header fields by hand: length, size, type, count, list size,
        // bounds 0,0 to 9,7.
        Bytes expected;
        for (std::uint32_t v : {80u, 32u, 1u, 3u, 48u, 0u, 0u, 9u, 7u}) {
            Append(expected, v);
        }
        QCOMPARE(Bytes(bytes.begin(), bytes.begin() + 36), expected);
        QCOMPARE(bytes.size(), std::size_t{4 + 32 + 48});
    }

    void boundsInTheHeaderAreNotTrusted() {
        // The bounds follow from the rectangles; a stale header bound is rewritten.
        const Bytes stale = Payload(48, {32, 1, 1, 16}, {{1, 2, 3, 4}}, {0, 0, 100, 100});
        const std::optional<Region> region = regiondata::ReadPayload(stale);
        QVERIFY(region);
        QCOMPARE(regiondata::Bounds(*region), (Rect{1, 2, 3, 4}));
    }

    void badInputGivesNoRegion_data() {
        QTest::addColumn<Bytes>("payload");
        const Rect one{0, 0, 1, 1};
        Bytes truncated = Payload(kTwoBands);
        truncated.pop_back();
        Bytes trailing = Payload(kTwoBands);
        trailing.push_back(0);

        QTest::newRow("shorter than the length field") << Bytes{0x30, 0, 0};
        QTest::newRow("negative length") << Payload(-48, {32, 1, 1, 16}, {one});
        QTest::newRow("length of int min")
            << Payload(std::numeric_limits<std::int32_t>::min(), {32, 1, 1, 16}, {one});
        QTest::newRow("length beyond the bytes present") << Payload(64, {32, 1, 1, 16}, {one});
        QTest::newRow("last byte missing") << truncated;
        QTest::newRow("bytes after the region") << trailing;
        QTest::newRow("length shorter than a header")
            << Bytes{16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("header size not 32") << Payload(48, {40, 1, 1, 16}, {one});
        QTest::newRow("type not rectangles") << Payload(48, {32, 2, 1, 16}, {one});
        QTest::newRow("count disagrees with list size") << Payload(48, {32, 1, 2, 16}, {one});
        QTest::newRow("list size disagrees with length") << Payload(48, {32, 1, 2, 32}, {one});
        // 16 × 0x10000001 wraps to 16 in 32 bits: only one rectangle is present.
        QTest::newRow("count that wraps the list size")
            << Payload(48, {32, 1, 0x10000001, 16}, {one});
        QTest::newRow("huge count, huge list size")
            << Payload(48, {32, 1, 0x0FFFFFFF, 0xFFFFFFF0}, {one});
        QTest::newRow("empty rectangle") << Payload({{0, 0, 0, 1}});
        QTest::newRow("inverted rectangle") << Payload({{5, 0, 1, 1}});
        QTest::newRow("overlap in a band") << Payload({{0, 0, 5, 1}, {4, 0, 9, 1}});
        QTest::newRow("band above the previous one") << Payload({{0, 5, 5, 6}, {0, 0, 5, 1}});
        QTest::newRow("bands that overlap") << Payload({{0, 0, 5, 3}, {7, 1, 9, 2}});
        QTest::newRow("coordinate out of range") << Payload({{0, 0, 1 << 27, 1}});
    }
    void badInputGivesNoRegion() {
        QFETCH(Bytes, payload);
        QVERIFY(!regiondata::ReadPayload(payload));
    }

    // The lettering resource that the splash window's definition uses: one framed "Mask2"
    // property whose payload is a well-formed region of one-pixel-high rows.
    void storedLetteringIsConsistent() {
        const Bytes framed =
            ReadResource(QFINDTESTDATA("../../resources/splash/ShapedForm1.Mask2"));
        QVERIFY(!framed.empty());
        const auto properties = stored::ReadBinaryProperties(framed);
        QVERIFY(properties);
        QCOMPARE(properties->size(), std::size_t{1});
        const stored::BinaryProperty& mask = properties->front();
        QCOMPARE(mask.name, std::string("Mask2"));
        const Bytes& payload = mask.bytes;

        const std::optional<Region> region = regiondata::ReadPayload(payload);
        QVERIFY(region);
        const std::size_t n = region->rects.size();
        auto field = [&payload](std::size_t offset) {
            return static_cast<std::int32_t>(payload[offset] | payload[offset + 1] << 8 |
                                             payload[offset + 2] << 16 | payload[offset + 3] << 24);
        };
        QCOMPARE(field(0), static_cast<std::int32_t>(32 + 16 * n));
        QCOMPARE(field(12), static_cast<std::int32_t>(n));
        QCOMPARE(field(16), static_cast<std::int32_t>(16 * n));
        const Rect bounds = regiondata::Bounds(*region);
        QCOMPARE((Rect{field(20), field(24), field(28), field(32)}), bounds);
        QCOMPARE(bounds, (Rect{14, 28, 617, 64}));

        // Rows one pixel high, every row from 28 to 63 present, left to right within a row.
        std::vector<int> rectanglesPerRow(64, 0);
        long pixels = 0;
        for (const Rect& rect : region->rects) {
            QCOMPARE(rect.bottom - rect.top, 1);
            ++rectanglesPerRow[static_cast<std::size_t>(rect.top)];
            pixels += rect.right - rect.left;
        }
        for (int row = 28; row < 64; ++row) {
            QVERIFY2(rectanglesPerRow[static_cast<std::size_t>(row)] > 0,
                     qPrintable(QString::number(row)));
        }
        // About the area of one line of bold lettering of that size.
        QVERIFY2(pixels > 5000 && pixels < 10000, qPrintable(QString::number(pixels)));
        QCOMPARE(regiondata::WritePayload(region), payload);
    }
};

QTEST_APPLESS_MAIN(RegionDataTest)
#include "tst_regiondata.moc"
