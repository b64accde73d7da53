// Writes the seeds of the picture fuzz target into SEEDS/picture: a tiny picture in each
// format the opener reads and the variants that take other paths through it (transparency, a
// colour profile, an EXIF orientation, progressive JPEG, a CMYK JPEG with its own profile).
//   make_picture_seeds tests/fuzz/seeds
#include "JpegSamples.h"
#include "SamplePictures.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

struct Seed {
    const char* name;
    QByteArray bytes;
};

bool Write(const QDir& dir, std::initializer_list<Seed> seeds) {
    for (const Seed& seed : seeds) {
        QFile file(dir.filePath(QString::fromLatin1(seed.name)));
        if (seed.bytes.isEmpty() || !file.open(QIODevice::WriteOnly) ||
            file.write(seed.bytes) != seed.bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_picture_seeds DIRECTORY\n");
        return 2;
    }
    const QDir seeds(QString::fromLocal8Bit(argv[1]));
    QImage picture(8, 6, QImage::Format_RGB32);
    QImage transparent(8, 6, QImage::Format_ARGB32);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            picture.setPixel(x, y, qRgb(x * 30, y * 40, 200 - x * 20));
            transparent.setPixel(x, y, qRgba(x * 30, y * 40, 100, x * 32));
        }
    }
    QImage p3 = picture;
    p3.setColorSpace(QColorSpace::DisplayP3);
    const QByteArray jpeg = samples::Encoded(picture, "jpeg", 50);
    // A CMYK JPEG carrying a small CMYK profile (Ghostscript's, 5 KB), for the decode through
    // LittleCMS; its inks stored inverted, as Adobe's programs store them.
    QFile cmykProfile(QStringLiteral(TINTAVO_SMALL_CMYK_PROFILE));
    if (!cmykProfile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", TINTAVO_SMALL_CMYK_PROFILE);
        return 1;
    }
    std::vector<JSAMPLE> inks;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            const int black = 255 - std::max({qRed(c), qGreen(c), qBlue(c)});
            for (const int ink : {qRed(c), qGreen(c), qBlue(c), 255 - black}) {
                inks.push_back(static_cast<JSAMPLE>(ink));
            }
        }
    }
    const QByteArray cmyk =
        samples::LibjpegCmykEncoded(inks, picture.width(), picture.height(), cmykProfile.readAll());
    const bool opener = Write(QDir(seeds.filePath(QStringLiteral("picture"))),
                              {
                                  {"picture.png", samples::Encoded(picture, "png")},
                                  {"transparent.png", samples::Encoded(transparent, "png")},
                                  {"display-p3.png", samples::Encoded(p3, "png")},
                                  {"picture.jpg", jpeg},
                                  {"progressive.jpg", samples::Encoded(picture, "jpeg", 50, true)},
                                  {"turned.jpg", samples::WithExifOrientation(jpeg, 6)},
                                  {"cmyk-profile.jpg", cmyk},
                                  {"picture.gif", samples::Gif(picture)},
                                  {"picture.bmp", samples::Encoded(picture, "bmp")},
                                  {"picture.webp", samples::Encoded(picture, "webp", 50)},
                                  {"transparent.webp", samples::Encoded(transparent, "webp", 100)},
                                  {"picture.tif", samples::Encoded(picture, "tiff")},
                                  {"picture.tga", samples::Tga(picture)},
                                  {"picture.ico", samples::Encoded(transparent, "ico")},
                                  {"picture.ppm", samples::Encoded(picture, "ppm")},
                                  {"picture.xpm", samples::Encoded(picture, "xpm")},
                              });

    return opener ? 0 : 1;
}
