// Opening a 6000 × 4000 photo (24 megapixels) to the fitted bitmap, against the floor of
// libjpeg-turbo's own reduced decode (its DCT scaling, called directly, straight into the
// pixels of an image) followed by a smooth scale to the same size: what any JPEG shown at this
// size costs, so the ratio is the opener's overhead. A full decode followed by the same smooth
// scale is timed beside them. All three in the same run: the median CPU time of each (wall
// clock beside it), the ratios, and the peak memory each adds, measured in a fresh child process as
// the growth of its peak resident set (VmHWM).
//   bench_picture [--runs N]   (default 7)
#include "pictures/Picture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <jpeglib.h>

namespace {

const QSize kPhotoSize(6000, 4000);

// Smooth gradients with noise of its own in each channel (uniform in ±amplitude), saved at
// quality 90. The noise sets how many bytes of entropy-coded data each pixel takes, which is
// what a reduced decode still reads in full.
QByteArray PhotoLikeJpeg(int amplitude) {
    QImage photo(kPhotoSize, QImage::Format_RGB32);
    quint32 state = 0x9E3779B9u;
    const auto noise = [&state, amplitude] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>(state % static_cast<quint32>(2 * amplitude + 1)) - amplitude;
    };
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int r = 40 + 160 * x / kPhotoSize.width() + noise();
            const int g = 60 + 120 * y / kPhotoSize.height() + noise();
            const int b =
                180 - 100 * (x + y) / (kPhotoSize.width() + kPhotoSize.height()) + noise();
            line[x] = qRgb(r, g, b);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(photo);
    return bytes;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything decoded at full size, then scaled smoothly to the fitted size.
QImage FullDecodeAndScale(const QString& path) {
    QImageReader reader(path);
    const QImage full = reader.read();
    return full.scaled(pictures::FittedSize(full.size()), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
}

// The floor: libjpeg-turbo decodes at the fewest eighths that still cover the fitted size,
// each row straight into the image's pixels, and the image is scaled smoothly the rest of
// the way. The photos here are well formed, so libjpeg's default error handler (which ends
// the process) is enough.
QImage LibjpegReducedAndScale(const QString& path) {
    const QByteArray bytes = ReadAll(path);
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    const QSize stored(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    const QSize fitted = pictures::FittedSize(stored);
    unsigned eighths = 1;
    while (eighths < 8 && (stored.width() * eighths < 8u * unsigned(fitted.width()) ||
                           stored.height() * eighths < 8u * unsigned(fitted.height()))) {
        ++eighths;
    }
    info.scale_num = eighths;
    info.scale_denom = 8;
    // QImage::Format_RGB32 is 0xffRRGGBB in native byte order.
    info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_start_decompress(&info);
    QImage decoded(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   QImage::Format_RGB32);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = decoded.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return decoded.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool RunCase(const QString& name, const QString& path) {
    if (name == QLatin1String("open")) {
        return !pictures::OpenPictureFile(path).bitmap.isNull();
    }
    if (name == QLatin1String("floor")) {
        return !LibjpegReducedAndScale(path).isNull();
    }
    return !FullDecodeAndScale(path).isNull();
}

qint64 StatusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

// In the child: the JPEG decoder is loaded first by a tiny picture, the peak is reset to the
// present resident set, and the growth of the peak over it is printed in KiB.
int MeasurePeak(const QString& name, const QString& path) {
    QImage tiny(16, 16, QImage::Format_RGB32);
    tiny.fill(Qt::gray);
    QByteArray tinyJpeg;
    QBuffer buffer(&tinyJpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(tiny);
    QImage::fromData(tinyJpeg, "jpeg");
    pictures::OpenPictureBytes(tinyJpeg);

    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1) {
        std::fprintf(stderr, "cannot reset the peak resident set\n");
        return 1;
    }
    clearRefs.close();
    const qint64 before = StatusKiB("VmRSS:");
    if (!RunCase(name, path)) {
        return 1;
    }
    std::printf("%lld\n", StatusKiB("VmHWM:") - before);
    return 0;
}

double PeakMiB(const QString& name, const QString& path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), name, path});
    if (!child.waitForFinished(120'000) || child.exitCode() != 0) {
        return -1;
    }
    return child.readAllStandardOutput().trimmed().toLongLong() / 1024.0;
}

// CPU time of every thread of the process (Qt's smooth scaling may use several), which time
// spent waiting for a core on a shared machine does not inflate.
double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times the opener, the floor and the full decode on one file, in turn, and prints the
// figures and targets.
bool Compare(const QString& path, int runs) {
    // One uncounted run of each, then the three in turn, rotating which goes first.
    const QString cases[] = {QStringLiteral("open"), QStringLiteral("floor"),
                             QStringLiteral("full")};
    std::vector<double> times[3];
    std::vector<double> wallTimes[3];
    for (int run = -1; run < runs; ++run) {
        for (int turn = 0; turn < 3; ++turn) {
            const int which = (turn + std::max(run, 0)) % 3;
            QElapsedTimer timer;
            timer.start();
            const double cpuBefore = ProcessCpuMs();
            if (!RunCase(cases[which], path)) {
                std::fprintf(stderr, "the photo did not open\n");
                return false;
            }
            if (run >= 0) {
                times[which].push_back(ProcessCpuMs() - cpuBefore);
                wallTimes[which].push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            }
        }
    }
    const double openMs = Median(times[0]);
    const double floorMs = Median(times[1]);
    const double fullMs = Median(times[2]);
    std::printf("wall clock: OpenPictureFile %.1f ms = %.2f x the floor (%.1f ms), full decode "
                "%.1f ms\n",
                Median(wallTimes[0]), Median(wallTimes[0]) / Median(wallTimes[1]),
                Median(wallTimes[1]), Median(wallTimes[2]));
    const double openPeak = PeakMiB(QStringLiteral("open"), path);
    const double floorPeak = PeakMiB(QStringLiteral("floor"), path);
    const double fullPeak = PeakMiB(QStringLiteral("full"), path);
    std::printf("CPU time: libjpeg-turbo's reduced decode and smooth scale (floor): %.1f ms\n",
                floorMs);
    std::printf("OpenPictureFile to the fitted bitmap: %.1f ms = %.2f x the floor, "
                "%.2f x a full decode and smooth scale (%.1f ms)\n",
                openMs, openMs / floorMs, openMs / fullMs, fullMs);
    std::printf("peak memory added: OpenPictureFile %.1f MiB, floor %.1f MiB, full decode "
                "%.1f MiB\n",
                openPeak, floorPeak, fullPeak);
    std::printf("targets: <= 1.15 x the floor %s, <= 30 MiB added %s\n",
                openMs <= 1.15 * floorMs ? "met" : "NOT met",
                openPeak >= 0 && openPeak <= 30 ? "met" : "NOT met");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--peak")) {
        return MeasurePeak(args[2], args[3]);
    }
    const int runs = args.size() == 3 && args[1] == QLatin1String("--runs") ? args[2].toInt() : 7;

    // A camera's 24-megapixel photo typically takes 0.25 to 0.5 bytes a pixel: the detailed
    // and the grainy photos span that; the smooth one has the least for the decoder to read.
    const struct {
        const char* name;
        int amplitude;
    } photos[] = {{"detailed", 12}, {"grainy", 30}, {"smooth", 3}};
    QTemporaryDir dir;
    for (const auto& photo : photos) {
        const QString path = dir.filePath(QStringLiteral("%1.jpg").arg(photo.name));
        QFile file(path);
        const QByteArray jpeg = PhotoLikeJpeg(photo.amplitude);
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        file.close();
        std::printf("== %s photo: %d x %d JPEG, %.1f MB (%.2f bytes a pixel), medians of %d\n",
                    photo.name, kPhotoSize.width(), kPhotoSize.height(), jpeg.size() / 1e6,
                    static_cast<double>(jpeg.size()) / (kPhotoSize.width() * kPhotoSize.height()),
                    runs);
        if (!Compare(path, runs)) {
            return 1;
        }
    }
    return 0;
}
