// The colours of a large JPEG opened to the bitmap, against the same JPEG decoded at full size
// and scaled down with a triangle (bilinear area) filter: what a painter should see of it. A
// reduced decode must not move colours where saturated detail is finer than a block, the case
// that subsampled chroma makes hardest.
#include "JpegSamples.h"
#include "SamplePictures.h"
#include "pictures/EncodedChecks.h"
#include "pictures/Picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A photo-like picture with fine saturated detail: a field of flowers. Gradients and slow
// waves of light with noise, and over them small saturated dots (red, yellow, magenta, blue:
// one to four pixels across, one every 20 × 20 pixels on average) and thin green stems, each
// far finer than an 8 × 8 block (or 16 × 16 where the chroma is subsampled). Placed at random
// (a fixed seed), not in a grid, so that no filter meets a pattern of one period.
QImage FineDetail(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    quint32 state = 0x2545F491u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const int w = size.width();
    const int h = size.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double wave = 30 * std::sin(6.0 * x / w) * std::cos(4.0 * y / h);
            const int r = int(90 + 100 * x / w + wave) + int(next() % 13) - 6;
            const int g = int(120 + 60 * y / h - wave) + int(next() % 13) - 6;
            const int b = int(160 - 80 * x / w + wave / 2) + int(next() % 13) - 6;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    const QRgb petals[] = {qRgb(235, 20, 30), qRgb(245, 215, 10), qRgb(220, 20, 200),
                           qRgb(25, 40, 225)};
    const auto put = [&image](int x, int y, QRgb colour) {
        if (image.valid(x, y)) {
            image.setPixel(x, y, colour);
        }
    };
    for (qint64 n = qint64{w} * h / 400; n > 0; --n) {
        const int x = int(next() % quint32(w));
        const int y = int(next() % quint32(h));
        const int side = 1 + int(next() % 4);
        const QRgb colour = petals[next() % 4];
        for (int dy = 0; dy < side; ++dy) {
            for (int dx = 0; dx < side; ++dx) {
                put(x + dx, y + dy, colour);
            }
        }
    }
    for (qint64 n = qint64{w} * h / 8000; n > 0; --n) {
        const int x = int(next() % quint32(w));
        const int y = int(next() % quint32(h));
        const int length = 10 + int(next() % 40);
        const int slant = int(next() % 5) - 2;
        for (int k = 0; k < length; ++k) {
            put(x + slant * k / 4, y + k, qRgb(30, 170, 20));
        }
    }
    return image;
}

// Weights of a triangle filter for scaling `from` samples down to `to`: each output sample
// takes the input samples within one output spacing of its centre, weighted by distance.
struct Taps {
    int first = 0;
    std::vector<double> weights;
};

std::vector<Taps> TriangleTaps(int from, int to) {
    const double scale = double(from) / to;
    std::vector<Taps> taps(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5) * scale;
        const int first = std::max(0, int(std::floor(centre - scale)));
        const int last = std::min(from - 1, int(std::ceil(centre + scale)));
        Taps& t = taps[static_cast<std::size_t>(i)];
        t.first = first;
        double total = 0;
        for (int x = first; x <= last; ++x) {
            const double weight = std::max(0.0, 1.0 - std::abs(x + 0.5 - centre) / scale);
            t.weights.push_back(weight);
            total += weight;
        }
        for (double& weight : t.weights) {
            weight /= total;
        }
    }
    return taps;
}

// The picture scaled down to `size` with a triangle filter, one direction after the other.
QImage TriangleScaled(const QImage& source, QSize size) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const std::vector<Taps> across = TriangleTaps(image.width(), size.width());
    const std::vector<Taps> down = TriangleTaps(image.height(), size.height());
    const auto width = static_cast<std::size_t>(size.width());
    std::vector<double> rows(static_cast<std::size_t>(image.height()) * width * 3);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (std::size_t i = 0; i < width; ++i) {
            double sum[3] = {};
            for (std::size_t k = 0; k < across[i].weights.size(); ++k) {
                const QRgb pixel = line[across[i].first + int(k)];
                const double weight = across[i].weights[k];
                sum[0] += weight * qRed(pixel);
                sum[1] += weight * qGreen(pixel);
                sum[2] += weight * qBlue(pixel);
            }
            std::copy(sum, sum + 3, rows.begin() + std::ptrdiff_t((y * width + i) * 3));
        }
    }
    QImage scaled(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        const Taps& t = down[static_cast<std::size_t>(y)];
        for (std::size_t i = 0; i < width; ++i) {
            double sum[3] = {};
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const std::size_t at = ((std::size_t(t.first) + k) * width + i) * 3;
                for (int c = 0; c < 3; ++c) {
                    sum[c] += t.weights[k] * rows[at + std::size_t(c)];
                }
            }
            const auto channel = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
            scaled.setPixel(int(i), y, qRgb(channel(sum[0]), channel(sum[1]), channel(sum[2])));
        }
    }
    return scaled;
}

QImage FullDecode(const QByteArray& jpeg) {
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "jpeg").read();
}

} // namespace

class TestJpegColours : public QObject {
    Q_OBJECT

private slots:
    // The size libjpeg is asked to decode at, from the components' sampling: the luma's
    // eighths, and more where a component's samples would otherwise be coarser than the
    // shown pixels (libjpeg keeps 4:2:0's chroma whole at one eighth, not 4:2:2's).
    void decodeScale_data() {
        QTest::addColumn<QList<int>>("sampling"); // h, v of each component
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<qint64>("maxPixels");
        QTest::addColumn<int>("lumaEighths");
        QTest::addColumn<int>("eighths");
        const QSize photo(6000, 4000);
        const qint64 plenty = 1'000'000'000;
        QTest::newRow("greyscale") << QList<int>{1, 1} << photo << plenty << 1 << 1;
        QTest::newRow("4:4:4") << QList<int>{1, 1, 1, 1, 1, 1} << photo << plenty << 1 << 1;
        QTest::newRow("4:2:0") << QList<int>{2, 2, 1, 1, 1, 1} << photo << plenty << 1 << 1;
        QTest::newRow("4:2:2") << QList<int>{2, 1, 1, 1, 1, 1} << photo << plenty << 1 << 2;
        QTest::newRow("4:4:0") << QList<int>{1, 2, 1, 1, 1, 1} << photo << plenty << 1 << 2;
        QTest::newRow("4:1:1") << QList<int>{4, 1, 1, 1, 1, 1} << photo << plenty << 1 << 3;
        // Shown 17.5 times smaller: 4:2:2's chroma at one eighth, a sample every 16 pixels,
        // still has one for each shown pixel.
        QTest::newRow("4:2:2, very large")
            << QList<int>{2, 1, 1, 1, 1, 1} << QSize(9000, 6000) << plenty << 1 << 1;
        QTest::newRow("4:2:0, shown at half its size")
            << QList<int>{2, 2, 1, 1, 1, 1} << QSize(1030, 686) << plenty << 4 << 4;
        QTest::newRow("4:1:1, the larger decode over the memory limit")
            << QList<int>{4, 1, 1, 1, 1, 1} << photo << qint64{1'000'000} << 1 << 1;
    }

    void decodeScale() {
        QFETCH(QList<int>, sampling);
        QFETCH(QSize, stored);
        QFETCH(qint64, maxPixels);
        QFETCH(int, lumaEighths);
        QFETCH(int, eighths);
        pictures::JpegLayout layout;
        layout.width = stored.width();
        layout.height = stored.height();
        layout.componentCount = int(sampling.size() / 2);
        for (int i = 0; i < layout.componentCount; ++i) {
            layout.sampling[std::size_t(i)] = {sampling[2 * i], sampling[2 * i + 1]};
        }
        const QSize shown = pictures::FittedSize(stored);
        const pictures::JpegScale scale =
            pictures::JpegDecodeScale(layout, shown.width(), shown.height(), maxPixels);
        QCOMPARE(scale.lumaEighths, lumaEighths);
        QCOMPARE(scale.eighths, eighths);
    }

    // Each kind of JPEG a camera or an editor writes, large enough to be decoded at one
    // eighth (the first rows) or at a quarter and a half of its size.
    void likeFullDecode_data() {
        QTest::addColumn<QByteArray>("jpeg");
        const QImage eighth = FineDetail({4400, 2480});
        QTest::newRow("4:2:0, at one eighth") << samples::LibjpegEncoded(eighth, {});
        QTest::newRow("4:2:2, at a quarter for its chroma")
            << samples::LibjpegEncoded(eighth, {.lumaH = 2, .lumaV = 1});
        QTest::newRow("4:4:0, at a quarter for its chroma")
            << samples::LibjpegEncoded(eighth, {.lumaH = 1, .lumaV = 2});
        QTest::newRow("4:4:4, at one eighth")
            << samples::LibjpegEncoded(eighth, {.lumaH = 1, .lumaV = 1});
        QTest::newRow("greyscale, at one eighth")
            << samples::LibjpegEncoded(eighth, {.space = JCS_GRAYSCALE});
        QTest::newRow("progressive 4:2:0, at one eighth")
            << samples::LibjpegEncoded(eighth, {.progressive = true});
        QTest::newRow("restart markers every 5 MCUs, 4:2:0, at one eighth")
            << samples::LibjpegEncoded(eighth, {.restartInterval = 5});
        QTest::newRow("4:2:0, at a quarter")
            << samples::LibjpegEncoded(FineDetail({2200, 1240}), {});
        QTest::newRow("4:2:0, at a half") << samples::LibjpegEncoded(FineDetail({1100, 620}), {});
    }

    void likeFullDecode() {
        QFETCH(QByteArray, jpeg);
        const pictures::OpenedPicture opened = pictures::OpenPictureBytes(jpeg);
        QVERIFY2(opened.reason.isEmpty(), qPrintable(opened.reason));
        const QImage full = FullDecode(jpeg);
        QVERIFY(!full.isNull());
        const QSize fitted = pictures::FittedSize(full.size());
        const QImage expected = TriangleScaled(full, fitted);

        qint64 total = 0;
        qint64 farOff = 0;
        for (int y = 0; y < fitted.height(); ++y) {
            for (int x = 0; x < fitted.width(); ++x) {
                const QRgb seen = opened.bitmap.pixel(x, y);
                const QRgb wanted = expected.pixel(x, y);
                const int differences[] = {std::abs(qRed(seen) - qRed(wanted)),
                                           std::abs(qGreen(seen) - qGreen(wanted)),
                                           std::abs(qBlue(seen) - qBlue(wanted))};
                total += differences[0] + differences[1] + differences[2];
                farOff += *std::max_element(differences, differences + 3) > 10 ? 1 : 0;
            }
        }
        const double pixels = double(fitted.width()) * fitted.height();
        const double mean = double(total) / (3 * pixels);
        const double farPercent = 100.0 * double(farOff) / pixels;
        const QString figures =
            QStringLiteral("mean difference %1, %2 % of pixels more than 10 off")
                .arg(mean, 0, 'f', 2)
                .arg(farPercent, 0, 'f', 2);
        qInfo("%s", qPrintable(figures));
        QVERIFY2(mean <= 1.5 && farPercent <= 3.0, qPrintable(figures));
    }
};

QTEST_GUILESS_MAIN(TestJpegColours)
#include "tst_jpegcolours.moc"
