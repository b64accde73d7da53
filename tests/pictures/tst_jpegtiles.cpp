// The full-size pixels of a JPEG read a part at a time (pictures::JpegTiles) against the whole
// picture decoded at full size, for each kind of JPEG and orientation, and the bounded cache of
// tiles decoded on a thread pool (pictures::TileCache).
#include "JpegSamples.h"
#include "SamplePictures.h"
#include "pictures/JpegTiles.h"
#include "pictures/Picture.h"

#include <QColorSpace>
#include <QFile>
#include <QThreadPool>
#include <QtTest>

#include <atomic>

using pictures::JpegTiles;
using pictures::TileCache;

namespace {

// Fine detail in every channel, different at every position, so that a pixel taken from the
// wrong place, a chroma sample upsampled from the wrong neighbour or a block decoded at the
// wrong offset shows.
QImage Detailed(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 27);
            image.setPixel(x, y,
                           qRgb((x * 3 + grain) % 256, (y * 2 + x / 7 * 40 + grain) % 256,
                                ((x ^ y) * 5 + grain) % 256));
        }
    }
    return image;
}

// The picture as the program decodes it whole at full size today: opened, then read at full
// size from the encoded bytes.
QImage WholeDecode(const QByteArray& encoded) {
    const pictures::OpenedPicture opened = pictures::OpenPictureBytes(encoded);
    if (opened.bitmap.isNull()) {
        return {};
    }
    return opened.decoded.size() == opened.full ? opened.decoded : pictures::ReadFullSize(encoded);
}

QByteArray CmykJpeg(QSize size) {
    std::vector<JSAMPLE> inks(std::size_t(size.width()) * size.height() * 4);
    for (std::size_t i = 0; i < inks.size(); ++i) {
        inks[i] = JSAMPLE((i * 37 + (i / 4) % 13 * 11) % 256);
    }
    QFile file(QStringLiteral(TINTAVO_CMYK_PROFILE));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray profile = file.readAll();
    return samples::LibjpegCmykEncoded(inks, size.width(), size.height(), profile);
}

// Rectangles at the corners, edges and inside, not on any block's boundary, and the whole.
QList<QRect> Parts(QSize size) {
    return {QRect(QPoint(0, 0), size),
            QRect(0, 0, 17, 9),
            QRect(size.width() - 23, size.height() - 31, 23, 31),
            QRect(37, 45, 101, 67),
            QRect(size.width() / 2 - 1, 3, 2, size.height() - 5),
            QRect(1, size.height() / 2 + 3, size.width() - 1, 1)};
}

} // namespace

class TestJpegTiles : public QObject {
    Q_OBJECT

private slots:
    void partsAsTheWholeDecode_data() {
        QTest::addColumn<QByteArray>("encoded");
        const QImage picture = Detailed({301, 203});
        const QByteArray qt = samples::Encoded(picture, "jpg", 90);
        QTest::newRow("4:2:0 (Qt's writer)") << qt;
        QTest::newRow("4:2:2") << samples::LibjpegEncoded(picture, {.lumaH = 2, .lumaV = 1});
        QTest::newRow("4:4:0") << samples::LibjpegEncoded(picture, {.lumaH = 1, .lumaV = 2});
        QTest::newRow("4:4:4") << samples::LibjpegEncoded(picture, {.lumaH = 1, .lumaV = 1});
        QTest::newRow("4:1:1") << samples::LibjpegEncoded(picture, {.lumaH = 4, .lumaV = 1});
        QTest::newRow("grey") << samples::LibjpegEncoded(picture, {.space = JCS_GRAYSCALE});
        QTest::newRow("RGB") << samples::LibjpegEncoded(picture, {.space = JCS_RGB});
        QTest::newRow("progressive") << samples::LibjpegEncoded(picture, {.progressive = true});
        QTest::newRow("restart markers")
            << samples::LibjpegEncoded(picture, {.restartInterval = 3});
        for (int orientation = 2; orientation <= 8; ++orientation) {
            QTest::addRow("EXIF orientation %d", orientation)
                << samples::WithExifOrientation(qt, orientation);
        }
        QImage wide = picture;
        wide.setColorSpace(QColorSpace::DisplayP3);
        QTest::newRow("Display P3 profile") << samples::Encoded(wide, "jpg", 90);
        QTest::newRow("CMYK with a profile") << CmykJpeg({203, 157});
        QTest::newRow("CMYK without a profile")
            << samples::LibjpegEncoded(picture, {.space = JCS_CMYK});
    }
    // Every part is exactly the whole decode's pixels there: the same libjpeg output, the same
    // colour conversion, the same orientation; a band-by-band read of the stored picture too.
    void partsAsTheWholeDecode() {
        QFETCH(QByteArray, encoded);
        const QImage whole = WholeDecode(encoded);
        QVERIFY(!whole.isNull());
        const std::shared_ptr<const JpegTiles> tiles = JpegTiles::Open(encoded);
        QVERIFY(tiles);
        QCOMPARE(tiles->Size(), whole.size());
        for (const QRect& part : Parts(whole.size())) {
            const QImage read = tiles->Read(part);
            QCOMPARE(read.format(), QImage::Format_RGB888);
            QVERIFY2(read == whole.copy(part), qPrintable(QStringLiteral("part %1,%2 %3 x %4")
                                                              .arg(part.x())
                                                              .arg(part.y())
                                                              .arg(part.width())
                                                              .arg(part.height())));
        }
        QImage stored(tiles->StoredSize(), QImage::Format_RGB888);
        int bands = 0;
        QVERIFY(tiles->ReadStoredBands(40, 27, [&](const QImage& band, int top) {
            QCOMPARE(top, bands == 0 ? 0 : 27 + 40 * (bands - 1));
            QCOMPARE(band.height(), std::min(bands == 0 ? 27 : 40, stored.height() - top));
            for (int y = 0; y < band.height(); ++y) {
                std::memcpy(stored.scanLine(top + y), band.constScanLine(y),
                            std::size_t(band.bytesPerLine()));
            }
            ++bands;
        }));
        QCOMPARE(bands, 1 + (stored.height() - 27 + 39) / 40);
        // The bands carry the profile's conversion; the assembled copy's pixels are compared.
        stored.setColorSpace(whole.colorSpace());
        QVERIFY(tiles->ToUpright(stored) == whole);
    }

    // The stored axes that run backwards upright, which a reduced copy made from the stored
    // rows aligns its blocks by: told by where the whole decode puts the first stored pixel.
    void reversedAxes() {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(Qt::white);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    picture.setPixel(x, y, qRgb(0, 0, 0));
                }
            }
            const QByteArray jpeg =
                samples::WithExifOrientation(samples::Encoded(picture, "jpg", 100), orientation);
            const auto tiles = JpegTiles::Open(jpeg);
            QVERIFY(tiles);
            const QImage whole = WholeDecode(jpeg);
            const bool turned = whole.width() == 48;
            const bool right = qGray(whole.pixel(whole.width() - 1, 0)) < 128 ||
                               qGray(whole.pixel(whole.width() - 1, whole.height() - 1)) < 128;
            const bool bottom = qGray(whole.pixel(0, whole.height() - 1)) < 128 ||
                                qGray(whole.pixel(whole.width() - 1, whole.height() - 1)) < 128;
            // Stored x runs along upright x, or along upright y once turned.
            QCOMPARE(tiles->StoredXReversed(), turned ? bottom : right);
            QCOMPARE(tiles->StoredYReversed(), turned ? right : bottom);
        }
    }

    void refusesWhatItCannotRead() {
        QVERIFY(!JpegTiles::Open(QByteArray()));
        QVERIFY(!JpegTiles::Open(samples::Encoded(Detailed({40, 30}), "png")));
        static const char kNotJpeg[] = "\xFF\xD8\xFF\xE0 not a JPEG at all";
        QVERIFY(!JpegTiles::Open(QByteArray(kNotJpeg, sizeof kNotJpeg - 1)));
        // Cut short after its header: the parts past the data are refused, nothing crashes.
        const QByteArray jpeg = samples::Encoded(Detailed({301, 203}), "jpg", 90);
        const auto tiles = JpegTiles::Open(jpeg.left(jpeg.size() / 3));
        QVERIFY(tiles);
        QVERIFY(tiles->Read(QRect(0, 190, 50, 13)).isNull() ||
                tiles->Read(QRect(0, 190, 50, 13)).size() == QSize(50, 13));
        QVERIFY(tiles->Read(QRect(400, 400, 10, 10)).isNull());
    }

    // Tiles come from the pool and are then there; a region is put together from them exactly.
    void cacheDecodesOnThePool() {
        const QByteArray jpeg = samples::Encoded(Detailed({700, 600}), "jpg", 90);
        const auto tiles = JpegTiles::Open(jpeg);
        QThreadPool pool;
        pool.setMaxThreadCount(2);
        TileCache cache(tiles, 64 << 20, &pool);
        std::atomic<int> arrivals = 0;
        cache.SetArrived([&arrivals] { ++arrivals; });
        const QRect region(200, 100, 400, 300); // over six tiles
        QVERIFY(cache.Region(region).isNull());
        pool.waitForDone();
        // Each row of tiles in one read.
        QVERIFY(arrivals.load() >= 1 && arrivals.load() <= 2);
        QCOMPARE(cache.Count(), 6);
        QCOMPARE(cache.Region(region), tiles->Read(region));
        QCOMPARE(cache.RegionNow(QRect(650, 550, 80, 80)), tiles->Read(QRect(650, 550, 50, 50)));
        QCOMPARE(cache.Count(), 7);
    }

    // However many tiles are asked for, the cache holds no more than its bound, the least
    // recently used given up; tiles asked for only in an earlier round are not decoded.
    void cacheStaysWithinItsBound() {
        const QByteArray jpeg = samples::Encoded(Detailed({1024, 1024}), "jpg", 90);
        const auto tiles = JpegTiles::Open(jpeg);
        constexpr int kTileBytes = TileCache::kSide * TileCache::kSide * 3;
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        TileCache cache(tiles, 3 * kTileBytes, &pool);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                QVERIFY(!cache
                             .RegionNow(QRect(column * TileCache::kSide, row * TileCache::kSide,
                                              TileCache::kSide, TileCache::kSide))
                             .isNull());
                QVERIFY(cache.Bytes() <= cache.MaxBytes());
            }
        }
        QCOMPARE(cache.Count(), 3);
        // The last three are kept; the first is decoded again when asked for.
        QVERIFY(!cache.Region(QRect(768, 768, 256, 256)).isNull());
        QVERIFY(cache.Region(QRect(0, 0, 10, 10)).isNull());

        // Asked for while the pool is busy, then the view moves on: only what is asked for in
        // the latest round is decoded.
        TileCache later(tiles, 64 << 20, &pool);
        pool.setMaxThreadCount(0);
        QVERIFY(later.Region(QRect(0, 0, 512, 10)).isNull()); // two tiles
        later.NextRound();
        QVERIFY(later.Region(QRect(300, 0, 10, 10)).isNull()); // the second, again
        pool.setMaxThreadCount(1);
        pool.waitForDone();
        QCOMPARE(later.Count(), 1);
        QVERIFY(!later.Region(QRect(300, 0, 10, 10)).isNull());
    }
};

QTEST_GUILESS_MAIN(TestJpegTiles)
#include "tst_jpegtiles.moc"
