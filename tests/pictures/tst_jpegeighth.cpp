// The decoder of JPEGs at one eighth of their size, against libjpeg's own decode at one eighth
// (through Qt), for each kind it takes; and the kinds and damaged data it must decline.
#include "JpegSamples.h"
#include "SamplePictures.h"
#include "pictures/JpegEighth.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using pictures::DecodeJpegEighth;
using pictures::EighthImage;

namespace {

std::optional<EighthImage> Decode(const QByteArray& bytes) {
    return DecodeJpegEighth(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())));
}

// Gradients in each channel with noise of their own, and a dark bar: what a photo's blocks
// hold, without the sharp colour edges where one eighth of the chroma cannot agree.
QImage Photo(QSize size) {
    QImage photo(size, QImage::Format_RGB32);
    quint32 state = 12345;
    const auto noise = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>(state % 25) - 12;
    };
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int bar = x > size.width() / 3 && x < size.width() / 2 ? 60 : 0;
            photo.setPixel(x, y,
                           qRgb(std::clamp(40 + 160 * x / size.width() + noise() - bar, 0, 255),
                                std::clamp(60 + 120 * y / size.height() + noise() - bar, 0, 255),
                                std::clamp(200 - 100 * x / size.width() + noise(), 0, 255)));
        }
    }
    return photo;
}

// libjpeg's decode at one eighth, through Qt.
QImage LibjpegEighth(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    const QSize size = reader.size();
    reader.setScaledSize({(size.width() + 7) / 8, (size.height() + 7) / 8});
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// The largest difference allowed in a channel where the chroma is subsampled.
constexpr int kColourTolerance = 24;

} // namespace

class TestJpegEighth : public QObject {
    Q_OBJECT

private slots:
    // The luma is what libjpeg gives exactly; the chroma is upsampled from one value a block
    // where libjpeg computes 2 × 2 from the lowest frequencies, so colours differ a little,
    // and most where the dark bar's edges cross a block.
    void matchesLibjpeg_data() {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<int>("maxDifference");
        const QImage photo = Photo({800, 600});
        QTest::newRow("Qt's writer: 4:2:0")
            << samples::Encoded(photo, "jpeg", 90) << kColourTolerance;
        QTest::newRow("4:4:4") << samples::LibjpegEncoded(photo, {.lumaH = 1, .lumaV = 1})
                               << kColourTolerance;
        QTest::newRow("4:2:2") << samples::LibjpegEncoded(photo, {.lumaH = 2, .lumaV = 1})
                               << kColourTolerance;
        QTest::newRow("4:4:0") << samples::LibjpegEncoded(photo, {.lumaH = 1, .lumaV = 2})
                               << kColourTolerance;
        QTest::newRow("greyscale: exact")
            << samples::LibjpegEncoded(photo, {.space = JCS_GRAYSCALE}) << 0;
        QTest::newRow("restart every 7 MCUs")
            << samples::LibjpegEncoded(photo, {.restartInterval = 7}) << kColourTolerance;
        QTest::newRow("restart every MCU, greyscale")
            << samples::LibjpegEncoded(photo, {.restartInterval = 1, .space = JCS_GRAYSCALE}) << 0;
        QTest::newRow("sides not a multiple of 16")
            << samples::LibjpegEncoded(Photo({1001, 603}), {}) << kColourTolerance;
        QTest::newRow("one pixel")
            << samples::LibjpegEncoded(Photo({1, 1}), {}) << kColourTolerance;
        QTest::newRow("quality 100: long codes")
            << samples::LibjpegEncoded(photo, {.quality = 100}) << kColourTolerance;
    }

    void matchesLibjpeg() {
        QFETCH(QByteArray, jpeg);
        QFETCH(int, maxDifference);
        const std::optional<EighthImage> eighth = Decode(jpeg);
        QVERIFY(eighth.has_value());
        const QImage expected = LibjpegEighth(jpeg);
        QCOMPARE(QSize(eighth->width, eighth->height), expected.size());
        QCOMPARE(eighth->pixels.size(), std::size_t(expected.width()) * expected.height());
        qint64 total = 0;
        int largest = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb seen = eighth->pixels[std::size_t(y) * expected.width() + x];
                const QRgb wanted = expected.pixel(x, y);
                for (const int difference :
                     {std::abs(qRed(seen) - qRed(wanted)), std::abs(qGreen(seen) - qGreen(wanted)),
                      std::abs(qBlue(seen) - qBlue(wanted))}) {
                    total += difference;
                    largest = std::max(largest, difference);
                }
            }
        }
        const double mean = double(total) / (3.0 * expected.width() * expected.height());
        QVERIFY2(largest <= maxDifference && mean <= 1.5,
                 qPrintable(QStringLiteral("largest difference %1, mean %2")
                                .arg(largest)
                                .arg(mean, 0, 'f', 2)));
    }

    void colourProfileKept() {
        QImage photo = Photo({64, 64});
        photo.setColorSpace(QColorSpace::DisplayP3);
        const QByteArray jpeg = samples::Encoded(photo, "jpeg", 90);
        QVERIFY2(jpeg.contains("ICC_PROFILE"), "Qt's writer must embed the profile");
        const std::optional<EighthImage> eighth = Decode(jpeg);
        QVERIFY(eighth.has_value());
        const QByteArray profile(reinterpret_cast<const char*>(eighth->iccProfile.data()),
                                 qsizetype(eighth->iccProfile.size()));
        QCOMPARE(QColorSpace::fromIccProfile(profile), QColorSpace(QColorSpace::DisplayP3));
    }

    // What it does not take, it declines, and the opener gives it to libjpeg.
    void declines_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QImage photo = Photo({160, 120});
        const QByteArray good = samples::Encoded(photo, "jpeg", 90);
        const qsizetype scan = good.indexOf("\xFF\xDA");
        QVERIFY(scan > 0);
        const qsizetype data = scan + 2 + ((uchar(good[scan + 2]) << 8) | uchar(good[scan + 3]));
        QTest::newRow("progressive") << samples::Encoded(photo, "jpeg", 90, true);
        QTest::newRow("arithmetic coding") << samples::LibjpegEncoded(photo, {.arithmetic = true});
        QTest::newRow("RGB (Adobe)") << samples::LibjpegEncoded(photo, {.space = JCS_RGB});
        QTest::newRow("CMYK") << samples::LibjpegEncoded(photo, {.space = JCS_CMYK});
        QTest::newRow("4:1:1") << samples::LibjpegEncoded(photo, {.lumaH = 4, .lumaV = 1});
        QTest::newRow("cut short in the scan") << good.left(data + (good.size() - data) / 2);
        QTest::newRow("no end marker") << good.left(good.size() - 2);
        QByteArray noCode = good.left(data);
        for (int i = 0; i < 200; ++i) {
            noCode.append("\xFF\x00", 2); // all ones: no code of the standard tables
        }
        noCode.append("\xFF\xD9");
        QTest::newRow("data no table decodes") << noCode;
        // Three codes of one bit: more than a prefix code can have (the fuzz target's find;
        // the sanitizers see the table written out of bounds).
        QByteArray tooManyCodes = good;
        const qsizetype table = good.indexOf("\xFF\xC4");
        QVERIFY(table > 0);
        char* counts = tooManyCodes.data() + table + 5;
        for (int length = 16; length >= 2; --length) {
            if (counts[length - 1] >= 3) {
                counts[length - 1] = char(counts[length - 1] - 3);
                counts[0] = char(counts[0] + 3);
                break;
            }
        }
        QVERIFY(counts[0] >= 3);
        QTest::newRow("a Huffman table with too many short codes") << tooManyCodes;
        QTest::newRow("a PNG") << samples::Encoded(photo, "png");
        QTest::newRow("empty") << QByteArray();
    }

    void declines() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!Decode(bytes).has_value());
    }
};

QTEST_GUILESS_MAIN(TestJpegEighth)
#include "tst_jpegeighth.moc"
