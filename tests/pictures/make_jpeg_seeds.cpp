// Writes the seeds of the one-eighth JPEG decoder's fuzz target: a small JPEG of each kind it
// takes (chroma sampling, greyscale, restart markers, a colour profile) and one it declines.
//   make_jpeg_seeds tests/fuzz/seeds/jpegeighth
#include "JpegSamples.h"
#include "SamplePictures.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_jpeg_seeds DIRECTORY\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QImage picture(40, 24, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, qRgb(x * 6, y * 10, 200 - x * 4));
        }
    }
    QImage p3 = picture;
    p3.setColorSpace(QColorSpace::DisplayP3);
    const struct {
        const char* name;
        QByteArray bytes;
    } seeds[] = {
        {"qt-420.jpg", samples::Encoded(picture, "jpeg", 50)},
        {"444.jpg", samples::LibjpegEncoded(picture, {.lumaH = 1, .lumaV = 1, .quality = 50})},
        {"422.jpg", samples::LibjpegEncoded(picture, {.lumaH = 2, .lumaV = 1, .quality = 50})},
        {"grey.jpg", samples::LibjpegEncoded(picture, {.space = JCS_GRAYSCALE, .quality = 50})},
        {"restart.jpg", samples::LibjpegEncoded(picture, {.restartInterval = 2, .quality = 50})},
        {"display-p3.jpg", samples::Encoded(p3, "jpeg", 50)},
        {"progressive.jpg", samples::Encoded(picture, "jpeg", 50, true)},
    };
    for (const auto& seed : seeds) {
        QFile file(dir.filePath(QString::fromLatin1(seed.name)));
        if (seed.bytes.isEmpty() || !file.open(QIODevice::WriteOnly) ||
            file.write(seed.bytes) != seed.bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", seed.name);
            return 1;
        }
    }
    return 0;
}
