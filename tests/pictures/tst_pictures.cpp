// Opening pictures into the 515 × 515 bitmap: where and at what size the picture lands, its
// orientation, transparency and colour profile, the formats this build reads, and the files
// that cannot be opened, each with its reason.
#include "JpegSamples.h"
#include "SamplePictures.h"
#include "pictures/Picture.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <grp.h>
#include <lcms2.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using pictures::OpenedPicture;
using pictures::OpenPictureBytes;
using pictures::OpenPictureFile;
using pictures::OpenPictureImage;

namespace {

constexpr int kSide = palette::kBitmapSize;
const QRgb kWhite = qRgb(255, 255, 255);

// A picture with no white pixel, different at every position.
QImage Pattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 7 % 200, y * 5 % 200, (x + y) % 200));
        }
    }
    return image;
}

// One-pixel columns of black and light grey: a smooth scale to half the width averages them
// to a middle grey, where picking pixels would keep black or light grey.
QImage Stripes(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x) {
        const int value = x % 2 == 0 ? 0 : 200;
        for (int y = 0; y < size.height(); ++y) {
            image.setPixel(x, y, qRgb(value, value, value));
        }
    }
    return image;
}

// Four solid quarters: red, green, blue, dark yellow.
QImage Quarters(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(220, 20, 20), qRgb(20, 200, 20), qRgb(20, 20, 220),
                            qRgb(160, 160, 0)};
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int quarter = (x < size.width() / 2 ? 0 : 1) + (y < size.height() / 2 ? 0 : 2);
            image.setPixel(x, y, colours[quarter]);
        }
    }
    return image;
}

bool Near(QRgb a, QRgb b, int tolerance) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString Text(QRgb c) {
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// The bitmap is the 515 × 515 RGB888 picture, with the picture, which has no white pixel,
// filling exactly `fitted` at the top left and white everywhere else.
void VerifyPlacement(const OpenedPicture& opened, QSize fitted) {
    QVERIFY2(opened.reason.isEmpty(), qPrintable(opened.reason));
    const QImage& bitmap = opened.bitmap;
    QCOMPARE(bitmap.size(), QSize(kSide, kSide));
    QCOMPARE(bitmap.format(), QImage::Format_RGB888);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool inside = x < fitted.width() && y < fitted.height();
            const bool white = bitmap.pixel(x, y) == kWhite;
            if (inside == white) {
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, %4 the picture")
                                     .arg(x)
                                     .arg(y)
                                     .arg(Text(bitmap.pixel(x, y)))
                                     .arg(inside ? "inside" : "outside")));
            }
        }
    }
}

// The PNG chunk checksum, to make a header that claims another size.
quint32 Crc32(const char* data, qsizetype size) {
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray PngClaiming(QSize size, QImage::Format format = QImage::Format_RGB32) {
    QByteArray png = samples::Encoded(Pattern({8, 8}).convertToFormat(format), "png");
    // The IHDR chunk: length at 8, type at 12, width and height at 16 and 20, CRC at 29.
    qToBigEndian<quint32>(quint32(size.width()), png.data() + 16);
    qToBigEndian<quint32>(quint32(size.height()), png.data() + 20);
    qToBigEndian<quint32>(Crc32(png.constData() + 12, 17), png.data() + 29);
    return png;
}

// The JPEG with the size in its start-of-frame header changed.
QByteArray JpegClaiming(QByteArray jpeg, QSize size) {
    for (qsizetype at = 2; at + 9 < jpeg.size(); ++at) {
        const quint8 code = quint8(jpeg[at + 1]);
        if (quint8(jpeg[at]) == 0xFF && (code == 0xC0 || code == 0xC2)) {
            qToBigEndian<quint16>(quint16(size.height()), jpeg.data() + at + 5);
            qToBigEndian<quint16>(quint16(size.width()), jpeg.data() + at + 7);
            return jpeg;
        }
    }
    return {};
}

QByteArray BmpClaiming(QSize size) {
    QByteArray bmp = samples::Encoded(Pattern({8, 8}), "bmp");
    qToLittleEndian<qint32>(size.width(), bmp.data() + 18);
    qToLittleEndian<qint32>(size.height(), bmp.data() + 22);
    return bmp;
}

// The JPEG with an EXIF segment that carries a thumbnail, a whole JPEG with its own end marker,
// as cameras write it.
QByteArray WithThumbnail(const QByteArray& jpeg, const QByteArray& thumbnail) {
    QByteArray segment("\xFF\xE1\0\0Exif\0\0", 10);
    segment += thumbnail;
    qToBigEndian<quint16>(quint16(segment.size() - 2), segment.data() + 2);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray FirstHalf(const QByteArray& bytes) {
    return bytes.left(bytes.size() / 2);
}

// The reason OpenPictureFile gives for `path` in a child process that runs as the unprivileged
// user nobody (uid and gid 65534), or a description of what went wrong instead.
QString ReasonOpenedAsNobody(const QString& path) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
        return QStringLiteral("pipe failed");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 ||
            ::geteuid() == 0) {
            ::_exit(3);
        }
        const OpenedPicture opened = OpenPictureFile(path);
        const QByteArray reason =
            opened.bitmap.isNull() ? opened.reason.toUtf8() : QByteArray("(opened)");
        const bool written =
            ::write(pipe_ends[1], reason.constData(), size_t(reason.size())) == reason.size();
        ::_exit(written ? 0 : 4);
    }
    ::close(pipe_ends[1]);
    QByteArray reason;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        reason.append(buffer, got);
    }
    ::close(pipe_ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return QStringLiteral("the unprivileged child failed (status %1)").arg(status);
    }
    return QString::fromUtf8(reason);
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void fit_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("fitted");
        QTest::addColumn<QImage>("exact");  // pixel for pixel, or null
        QTest::addColumn<bool>("averaged"); // the stripes come out a middle grey
        const QImage small = Pattern({200, 100});
        const QImage square = Pattern({kSide, kSide});
        QTest::newRow("smaller: pixel for pixel")
            << samples::Encoded(small, "png") << QSize(200, 100) << small << false;
        QTest::newRow("exactly 515 × 515")
            << samples::Encoded(square, "png") << QSize(kSide, kSide) << square << false;
        QTest::newRow("larger: scaled down smoothly")
            << samples::Encoded(Stripes({1030, 600}), "png") << QSize(515, 300) << QImage() << true;
        QTest::newRow("larger JPEG: reduced decode, scaled smoothly")
            << samples::Encoded(Stripes({3000, 2000}), "jpeg", 95) << QSize(515, 343) << QImage()
            << true;
        QTest::newRow("JPEG over eight times larger: decoded at one eighth, scaled smoothly")
            << samples::Encoded(Stripes({4400, 2400}), "jpeg", 95) << QSize(515, 281) << QImage()
            << true;
        QTest::newRow("proportions rounded") << samples::Encoded(Pattern({1030, 515}), "png")
                                             << QSize(515, 258) << QImage() << false;
        QTest::newRow("very wide")
            << samples::Encoded(Pattern({5000, 3}), "png") << QSize(515, 1) << QImage() << false;
        QTest::newRow("very tall")
            << samples::Encoded(Pattern({3, 5000}), "png") << QSize(1, 515) << QImage() << false;
    }

    void fit() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, fitted);
        QFETCH(QImage, exact);
        QFETCH(bool, averaged);
        const OpenedPicture opened = OpenPictureBytes(bytes);
        VerifyPlacement(opened, fitted);
        if (QTest::currentTestFailed()) {
            return;
        }
        if (!exact.isNull()) {
            QCOMPARE(opened.bitmap.copy(0, 0, fitted.width(), fitted.height()),
                     exact.convertToFormat(QImage::Format_RGB888));
        }
        if (averaged) {
            for (int y = 0; y < fitted.height(); ++y) {
                for (int x = 1; x < fitted.width() - 1; ++x) {
                    const int grey = qGreen(opened.bitmap.pixel(x, y));
                    if (grey < 70 || grey > 130) {
                        QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, not averaged")
                                             .arg(x)
                                             .arg(y)
                                             .arg(grey)));
                    }
                }
            }
        }
    }

    // The stored picture has a red quarter at its top left; its EXIF orientation says where
    // that corner belongs once the picture is upright.
    void orientation_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("fitted");
        QTest::addColumn<QPoint>("redCorner"); // 0 or 1 for left/right, top/bottom
        const struct {
            const char* name;
            QPoint redCorner;
        } orientations[] = {{"upright", {0, 0}},     {"mirrored", {1, 0}},
                            {"upside down", {1, 1}}, {"mirrored upside down", {0, 1}},
                            {"transposed", {0, 0}},  {"turned right", {1, 0}},
                            {"transversed", {1, 1}}, {"turned left", {0, 1}}};
        // Pixel for pixel, and large enough to be decoded at one eighth.
        const struct {
            const char* name;
            QSize landscape;
            QSize fittedLandscape;
        } sizes[] = {{"", {64, 32}, {64, 32}},
                     {", decoded at one eighth", {4400, 2200}, {515, 258}}};
        for (const auto& size : sizes) {
            for (int orientation = 1; orientation <= 8; ++orientation) {
                const auto& o = orientations[orientation - 1];
                const bool turned = orientation >= 5;
                QTest::addRow("%d %s%s", orientation, o.name, size.name)
                    << orientation << size.landscape
                    << (turned ? size.fittedLandscape.transposed() : size.fittedLandscape)
                    << o.redCorner;
            }
        }
        // Reduced decode of a turned photo: the decoder's scaled size is the stored one.
        QTest::newRow("6, larger than the bitmap")
            << 6 << QSize(2000, 1000) << QSize(258, 515) << QPoint(1, 0);
    }

    void orientation() {
        QFETCH(int, orientation);
        QFETCH(QSize, stored);
        QFETCH(QSize, fitted);
        QFETCH(QPoint, redCorner);
        QImage picture(stored, QImage::Format_RGB32);
        picture.fill(qRgb(20, 20, 200));
        const QRgb red = qRgb(220, 20, 20);
        picture.fill(qRgb(20, 20, 200));
        for (int y = 0; y < stored.height() / 4; ++y) {
            for (int x = 0; x < stored.width() / 4; ++x) {
                picture.setPixel(x, y, red);
            }
        }
        const QByteArray jpeg =
            samples::WithExifOrientation(samples::Encoded(picture, "jpeg", 95), orientation);
        const OpenedPicture opened = OpenPictureBytes(jpeg);
        VerifyPlacement(opened, fitted);
        if (QTest::currentTestFailed()) {
            return;
        }
        // The middle of each corner's quarter-size block: red only in the one expected.
        for (int cornerY = 0; cornerY < 2; ++cornerY) {
            for (int cornerX = 0; cornerX < 2; ++cornerX) {
                const int x = cornerX == 0 ? fitted.width() / 8 : fitted.width() * 7 / 8;
                const int y = cornerY == 0 ? fitted.height() / 8 : fitted.height() * 7 / 8;
                const QRgb seen = opened.bitmap.pixel(x, y);
                const bool expectRed = QPoint(cornerX, cornerY) == redCorner;
                QVERIFY2(
                    Near(seen, red, 30) == expectRed,
                    qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(Text(seen))));
            }
        }
    }

    void alphaOverWhite_data() {
        QTest::addColumn<bool>("encoded");
        QTest::newRow("PNG") << true;
        QTest::newRow("pasted image") << false;
    }

    void alphaOverWhite() {
        QFETCH(bool, encoded);
        QImage picture(4, 1, QImage::Format_ARGB32);
        picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
        picture.setPixel(1, 0, qRgba(255, 0, 0, 128));
        picture.setPixel(2, 0, qRgba(0, 0, 255, 255));
        picture.setPixel(3, 0, qRgba(0, 255, 0, 0));
        const OpenedPicture opened = encoded ? OpenPictureBytes(samples::Encoded(picture, "png"))
                                             : OpenPictureImage(picture);
        QVERIFY2(opened.reason.isEmpty(), qPrintable(opened.reason));
        const QRgb expected[] = {kWhite, qRgb(255, 127, 127), qRgb(0, 0, 255), kWhite};
        for (int x = 0; x < 4; ++x) {
            QVERIFY2(Near(opened.bitmap.pixel(x, 0), expected[x], 1),
                     qPrintable(QStringLiteral("pixel %1 is %2, not %3")
                                    .arg(x)
                                    .arg(Text(opened.bitmap.pixel(x, 0)))
                                    .arg(Text(expected[x]))));
        }
        QCOMPARE(opened.bitmap.pixel(4, 0), kWhite);
    }

    // Scaled down, a transparent picture must not show the colour its transparent pixels keep
    // (as scaling with alpha dropped, or not weighted by it, would).
    void transparentStaysWhiteWhenScaled() {
        QImage picture(1030, 1030, QImage::Format_ARGB32);
        picture.fill(qRgba(0, 255, 0, 0));
        const OpenedPicture opened = OpenPictureBytes(samples::Encoded(picture, "png"));
        QVERIFY2(opened.reason.isEmpty(), qPrintable(opened.reason));
        QImage white(kSide, kSide, QImage::Format_RGB888);
        white.fill(Qt::white);
        QCOMPARE(opened.bitmap, white);
    }

    void colourProfileConverted_data() {
        QTest::addColumn<QString>("kind"); // "png", "jpeg" or "pasted"
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("PNG with a Display P3 profile") << "png" << QSize(4, 4) << 1;
        QTest::newRow("pasted Display P3 image") << "pasted" << QSize(4, 4) << 1;
        // Compression may move a flat colour by a level or two.
        QTest::newRow("large JPEG with a Display P3 profile, decoded at one eighth")
            << "jpeg" << QSize(4400, 4400) << 3;
    }

    void colourProfileConverted() {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(int, tolerance);
        const QRgb raw = qRgb(200, 100, 50);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(raw);
        picture.setColorSpace(QColorSpace::DisplayP3);
        QImage inSrgb = picture.copy(0, 0, 1, 1);
        inSrgb.convertToColorSpace(QColorSpace::SRgb);
        const QRgb expected = inSrgb.pixel(0, 0);
        QVERIFY2(!Near(expected, raw, 4 + tolerance),
                 "the test colour must change between the spaces");
        const QByteArray encoded = kind == QLatin1String("pasted")
                                       ? QByteArray()
                                       : samples::Encoded(picture, qPrintable(kind),
                                                          kind == QLatin1String("jpeg") ? 95 : -1);
        if (!encoded.isEmpty()) {
            QCOMPARE(QImage::fromData(encoded).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        }

        const OpenedPicture opened =
            encoded.isEmpty() ? OpenPictureImage(picture) : OpenPictureBytes(encoded);
        QVERIFY2(opened.reason.isEmpty(), qPrintable(opened.reason));
        const QRgb seen = opened.bitmap.pixel(2, 2);
        QVERIFY2(Near(seen, expected, tolerance),
                 qPrintable(QStringLiteral("%1, expected %2").arg(Text(seen), Text(expected))));
    }

    void cmykJpegThroughItsProfile_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("at its own size") << QSize(64, 48);
        QTest::newRow("large, decoded at a reduced size") << QSize(1600, 1200);
        QTest::newRow("tall") << QSize(300, 700);
    }

    // A CMYK JPEG whose inks were made from sRGB colours through a press profile, which it
    // carries, opens as a profile-aware decode shows it (LittleCMS's conversion of its inks,
    // worked out here), and near the colours it was made from; its inks read by plain
    // arithmetic would be far off.
    void cmykJpegThroughItsProfile() {
        QFETCH(QSize, size);
        QFile profileFile(QStringLiteral(TINTAVO_CMYK_PROFILE));
        QVERIFY2(profileFile.open(QIODevice::ReadOnly), TINTAVO_CMYK_PROFILE);
        const QByteArray profile = profileFile.readAll();
        // Colours a painter meets, within what a press prints.
        const QRgb colours[] = {qRgb(190, 120, 70), qRgb(70, 120, 170), qRgb(120, 150, 80),
                                qRgb(200, 100, 50)};
        const auto colourAt = [&](int x, int y) {
            return colours[(x < size.width() / 2 ? 0 : 1) + (y < size.height() / 2 ? 0 : 2)];
        };

        cmsHPROFILE press = cmsOpenProfileFromMem(profile.constData(),
                                                  static_cast<cmsUInt32Number>(profile.size()));
        QVERIFY(press);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // Adobe's programs store inks inverted (255 is no ink), with the Adobe marker.
        cmsHTRANSFORM toInks =
            cmsCreateTransform(srgb, TYPE_RGB_8, press, TYPE_CMYK_8_REV, INTENT_PERCEPTUAL, 0);
        cmsHTRANSFORM fromInks =
            cmsCreateTransform(press, TYPE_CMYK_8_REV, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
        QVERIFY(toInks && fromInks);
        std::vector<JSAMPLE> inks(static_cast<std::size_t>(size.width() * size.height()) * 4);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb c = colourAt(x, y);
                const std::uint8_t rgb[] = {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)),
                                            std::uint8_t(qBlue(c))};
                cmsDoTransform(toInks, rgb,
                               &inks[static_cast<std::size_t>(y * size.width() + x) * 4], 1);
            }
        }
        const auto profileAware = [&](int x, int y) {
            std::uint8_t rgb[3];
            cmsDoTransform(fromInks, &inks[static_cast<std::size_t>(y * size.width() + x) * 4], rgb,
                           1);
            return qRgb(rgb[0], rgb[1], rgb[2]);
        };
        const QByteArray jpeg =
            samples::LibjpegCmykEncoded(inks, size.width(), size.height(), profile);

        const OpenedPicture opened = OpenPictureBytes(jpeg);
        QVERIFY2(opened.reason.isEmpty(), qPrintable(opened.reason));
        const QSize fitted = pictures::FittedSize(size);
        QCOMPARE(opened.shown, fitted);
        const QImage naive = QImage::fromData(jpeg).scaled(fitted);
        // The middle of each quarter.
        for (const QPoint quarter : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3)}) {
            const QPoint shown(fitted.width() * quarter.x() / 4, fitted.height() * quarter.y() / 4);
            const QPoint source(size.width() * quarter.x() / 4, size.height() * quarter.y() / 4);
            const QRgb expected = profileAware(source.x(), source.y());
            const QRgb seen = opened.bitmap.pixel(shown);
            QVERIFY2(Near(seen, expected, 2),
                     qPrintable(QStringLiteral("%1, expected %2").arg(Text(seen), Text(expected))));
            // A perceptual round trip through a press profile moves a colour a little.
            QVERIFY2(Near(seen, colourAt(source.x(), source.y()), 12), qPrintable(Text(seen)));
            QVERIFY2(
                !Near(naive.pixel(shown), expected, 12),
                qPrintable(
                    QStringLiteral("plain arithmetic gives %1 too").arg(Text(naive.pixel(shown)))));
        }
        // White beyond the picture, right of it or below it.
        QCOMPARE(fitted.width() < kSide ? opened.bitmap.pixel(fitted.width(), 0)
                                        : opened.bitmap.pixel(0, fitted.height()),
                 kWhite);
        cmsDeleteTransform(fromInks);
        cmsDeleteTransform(toInks);
        cmsCloseProfile(srgb);
        cmsCloseProfile(press);
    }

    // Each format this build reads, through the file path as the dialog gives it.
    void formats_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tolerance");
        const QImage picture = Quarters({40, 30});
        const QByteArray jpeg = samples::Encoded(picture, "jpeg", 90);
        QTest::newRow("PNG") << samples::Encoded(picture, "png") << 0;
        QTest::newRow("JPEG") << jpeg << 12;
        QTest::newRow("progressive JPEG") << samples::Encoded(picture, "jpeg", 90, true) << 12;
        // A phone's motion photo carries a video after the JPEG's end.
        QTest::newRow("JPEG with data after its end") << jpeg + QByteArray(5000, '\x42') << 12;
        QTest::newRow("JPEG with a thumbnail")
            << WithThumbnail(jpeg, samples::Encoded(Pattern({16, 12}), "jpeg")) << 12;
        QTest::newRow("GIF") << samples::Gif(picture) << 0;
        QTest::newRow("BMP") << samples::Encoded(picture, "bmp") << 0;
        QTest::newRow("WebP") << samples::Encoded(picture, "webp", 100) << 0;
        QTest::newRow("TIFF") << samples::Encoded(picture, "tiff") << 0;
        QTest::newRow("TGA") << samples::Tga(picture) << 0;
        QTest::newRow("PPM") << samples::Encoded(picture, "ppm") << 0;
        QTest::newRow("XPM") << samples::Encoded(picture, "xpm") << 0;
        QTest::newRow("ICO") << samples::Encoded(picture, "ico") << 0;
    }

    void formats() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, tolerance);
        QVERIFY(!bytes.isEmpty());
        const OpenedPicture opened =
            OpenPictureFile(Write(QString::fromLatin1(QTest::currentDataTag()), bytes));
        VerifyPlacement(opened, {40, 30});
        if (QTest::currentTestFailed()) {
            return;
        }
        const QImage picture = Quarters({40, 30});
        for (const QPoint point : {QPoint(10, 7), QPoint(30, 7), QPoint(10, 22), QPoint(30, 22)}) {
            QVERIFY2(Near(opened.bitmap.pixel(point), picture.pixel(point), tolerance),
                     qPrintable(Text(opened.bitmap.pixel(point))));
        }
    }

    // A GIF 32776 pixels wide, whose width Qt's reader gives as 8 before decoding (it keeps
    // the low 15 bits): the picture's size is the decoded one, never less than what was decoded.
    void sizeBeyondWhatTheHeaderTold() {
        QByteArray bytes = samples::Gif(Quarters({8, 6}));
        bytes[6] = char(0x08);
        bytes[7] = char(0x80);
        const OpenedPicture opened = OpenPictureBytes(bytes);
        QVERIFY2(!opened.bitmap.isNull(), qPrintable(opened.reason));
        QCOMPARE(opened.decoded.size(), QSize(32776, 6));
        QCOMPARE(opened.full, QSize(32776, 6));
        QVERIFY(opened.encoded.isEmpty()); // nothing larger to read later
    }

    void badFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        const QString damaged = QStringLiteral("The picture is damaged or incomplete.");
        const QString notPicture =
            QStringLiteral("It is not a picture, or not in a format this program can read.");
        const QString notRegular = QStringLiteral("It is a device or a pipe, not a picture file.");
        const QImage picture = Pattern({120, 90});
        const QByteArray png = samples::Encoded(picture, "png");
        const QByteArray jpeg = samples::Encoded(picture, "jpeg");

        QTest::newRow("missing") << dir_.filePath("missing.png")
                                 << QStringLiteral("The file does not exist.");
        QTest::newRow("folder") << dir_.path() << QStringLiteral("It is a folder, not a picture.");
        const QString fifo = dir_.filePath("fifo.png");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        QTest::newRow("FIFO with no writer") << fifo << notRegular;
        QTest::newRow("device") << QStringLiteral("/dev/zero") << notRegular;
        const QString locked = Write("locked.png", png);
        QFile::setPermissions(locked, QFileDevice::Permissions());
        QTest::newRow("no permission to read")
            << locked << QStringLiteral("You do not have permission to read it.");
        const QString huge = dir_.filePath("huge.png");
        QVERIFY(::truncate(QFile::encodeName(Write("huge.png", png)).constData(),
                           pictures::kMaxEncodedBytes + 1) == 0);
        QTest::newRow("file over the size limit")
            << huge << QStringLiteral("The file is larger than 256 MiB, too large to open.");
        QTest::newRow("empty") << Write("empty.png", {}) << QStringLiteral("The file is empty.");
        QTest::newRow("text") << Write("notes.png", "Cadmium red, titanium white\n") << notPicture;
        QTest::newRow("PNG signature, then nothing") << Write("sig.png", png.left(8)) << damaged;

        QTest::newRow("PNG cut short") << Write("cut.png", FirstHalf(png)) << damaged;
        QTest::newRow("JPEG cut short") << Write("cut.jpg", FirstHalf(jpeg)) << damaged;
        QTest::newRow("JPEG without its end marker")
            << Write("end.jpg", jpeg.left(jpeg.size() - 2)) << damaged;
        QTest::newRow("JPEG cut short, its thumbnail whole")
            << Write("thumb.jpg",
                     FirstHalf(WithThumbnail(jpeg, samples::Encoded(Pattern({16, 12}), "jpeg"))))
            << damaged;
        QTest::newRow("progressive JPEG cut short")
            << Write("cutp.jpg", FirstHalf(samples::Encoded(picture, "jpeg", 75, true))) << damaged;
        QTest::newRow("BMP cut short")
            << Write("cut.bmp", FirstHalf(samples::Encoded(picture, "bmp"))) << damaged;
        QTest::newRow("GIF cut short")
            << Write("cut.gif", FirstHalf(samples::Gif(picture))) << damaged;
        QTest::newRow("XBM cut short")
            << Write("cut.xbm", FirstHalf(samples::Encoded(
                                    picture.convertToFormat(QImage::Format_Mono), "xbm")))
            << damaged;
        QTest::newRow("WebP cut short")
            << Write("cut.webp", FirstHalf(samples::Encoded(picture, "webp"))) << damaged;
        QTest::newRow("TIFF cut short")
            << Write("cut.tif", FirstHalf(samples::Encoded(picture, "tiff"))) << damaged;
        QByteArray corrupt = png;
        corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
        QTest::newRow("PNG with a changed byte") << Write("corrupt.png", corrupt) << damaged;

        QTest::newRow("HEIF photo")
            << Write("photo.heic", QByteArray("\0\0\0\x18"
                                              "ftypheic\0\0\0\0mif1heic",
                                              24) +
                                       QByteArray(200, '\x11'))
            << QStringLiteral("It is in the HEIF (HEIC) format, which this program cannot read.");
        if (!QImageReader::supportedImageFormats().contains("svg")) {
            QTest::newRow("SVG drawing")
                << Write("drawing.svg", "<?xml version=\"1.0\"?>\n<svg "
                                        "xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
                                        "height=\"10\"/>\n")
                << QStringLiteral("It is in the SVG format, which this program cannot read.");
        }

        QTest::newRow("PNG claiming 20000 × 20000")
            << Write("big.png", PngClaiming({20000, 20000}))
            << QStringLiteral("The picture is too large to open: 20000 × 20000 pixels.");
        // At the allocation limit Qt's reader finds the missing rows while decoding; one
        // column more (or 16 bits a channel) and the PNG is decoded in rows, which find them
        // too (pictures/RowDecoder.h; tst_largepictures opens such pictures whole).
        QTest::newRow("PNG claiming 8192 × 4096, 128 MiB")
            << Write("limit.png", PngClaiming({8192, 4096})) << damaged;
        QTest::newRow("PNG claiming 8193 × 4096, over 128 MiB")
            << Write("over.png", PngClaiming({8193, 4096})) << damaged;
        QTest::newRow("16-bit PNG claiming 4097 × 4096, over 128 MiB at 8 bytes a pixel")
            << Write("deep.png", PngClaiming({4097, 4096}, QImage::Format_RGBA64)) << damaged;
        QTest::newRow("BMP claiming 9000 × 9000")
            << Write("big.bmp", BmpClaiming({9000, 9000}))
            << QStringLiteral("The picture is too large to open: 9000 × 9000 pixels.");
        QTest::newRow("JPEG claiming 30000 × 30000")
            << Write("big.jpg", JpegClaiming(jpeg, {30000, 30000}))
            << QStringLiteral("The picture is too large to open: 30000 × 30000 pixels.");
        QTest::newRow("progressive JPEG whose coefficients exceed the limit")
            << Write("bigp.jpg",
                     JpegClaiming(samples::Encoded(picture, "jpeg", 75, true), {12000, 10000}))
            << QStringLiteral("The picture is too large to open: 12000 × 10000 pixels.");
    }

    void badFiles() {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        if (QByteArray(QTest::currentDataTag()) == "no permission to read" && ::geteuid() == 0) {
            // Root reads every file, so the file is opened by a child that has given root up.
            QVERIFY(QFile::setPermissions(
                dir_.path(), QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther |
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QCOMPARE(ReasonOpenedAsNobody(path), reason);
            return;
        }
        const OpenedPicture opened = OpenPictureFile(path);
        QCOMPARE(opened.reason, reason);
        QVERIFY(opened.bitmap.isNull());
    }

    void pastedImageWithNoPixels() {
        const OpenedPicture opened = OpenPictureImage(QImage());
        QCOMPARE(opened.reason, QStringLiteral("The picture has no pixels."));
        QVERIFY(opened.bitmap.isNull());
    }

    // The dialog's filter and the desktop entry's types name the formats of the image-format
    // plugins too.
    void readableFormats() {
        const QString filter = pictures::OpenDialogNameFilter();
        QVERIFY2(filter.startsWith(QStringLiteral("Pictures (")), qPrintable(filter));
        QVERIFY2(filter.endsWith(QStringLiteral(");;All files (*)")), qPrintable(filter));
        for (const char* pattern :
             {"*.png", "*.jpg", "*.JPG", "*.jpeg", "*.gif", "*.bmp", "*.webp", "*.tif", "*.tiff"}) {
            QVERIFY2(filter.contains(QLatin1String(pattern) + QLatin1Char(' ')), pattern);
        }
        const QStringList types = pictures::ReadableMimeTypes();
        for (const char* type : {"image/png", "image/jpeg", "image/webp", "image/tiff"}) {
            QVERIFY2(types.contains(QLatin1String(type)), type);
        }
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
