// Opening a 6000 × 4000 photo (24 megapixels) to the fitted bitmap, against the floor of
// libjpeg-turbo's own reduced decode (its DCT scaling, called directly, straight into the
// pixels of an image) followed by a smooth scale to the same size: what any JPEG shown at this
// size costs, so the ratio is the opener's overhead. A full decode followed by the same smooth
// scale is timed beside them. All three in the same run: the median CPU time of each (wall
// clock beside it), the ratios, and the peak memory each adds, measured in a fresh child process as
// the growth of its peak resident set (VmHWM).
// Then an 8000 × 6000 PNG (48 megapixels, beyond the allocation limit, so decoded in rows and
// reduced as it is read from the file) opened to the bitmap, against the floor of a bare libpng
// read of the same file a row at a time into one row's buffer, which any decode of it costs;
// and its file of full-size tiles written from the file (FileTiles), plain and interlaced.
//   bench_picture [--runs N] [--png] [--before OTHER_BENCH_PICTURE]
//     (default 7; --png: the PNGs only; --before: the PNG's open's peak memory measured by
//     another build of this bench too, in turn with this one's)
//   bench_picture --write-png PATH [--interlaced]   (only writes that PNG)
#include "pictures/FileTiles.h"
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
#include <cstring>
#include <ctime>
#include <vector>

#include <jpeglib.h>
#include <png.h>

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

const QSize kLargePngSize(8000, 6000);

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}
void FlushPng(png_structp) {}

// The photo's gradients and noise at 8000 × 6000, written by libpng a row at a time (at its
// default compression), as a camera's PNG export would be.
QByteArray PhotoLikePng(int amplitude, bool interlaced) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPng, FlushPng);
    png_set_IHDR(png, info, static_cast<png_uint_32>(kLargePngSize.width()),
                 static_cast<png_uint_32>(kLargePngSize.height()), 8, PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each pass is given every row, of which libpng takes that pass's pixels.
    const int passes = png_set_interlace_handling(png);
    quint32 state = 0x9E3779B9u;
    const auto noise = [&state, amplitude] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>(state % static_cast<quint32>(2 * amplitude + 1)) - amplitude;
    };
    std::vector<png_byte> row(static_cast<std::size_t>(kLargePngSize.width()) * 3);
    const int w = kLargePngSize.width();
    const int h = kLargePngSize.height();
    for (int pass = 0; pass < passes; ++pass) {
        state = 0x9E3779B9u;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                png_byte* p = row.data() + static_cast<std::size_t>(x) * 3;
                p[0] = static_cast<png_byte>(std::clamp(40 + 160 * x / w + noise(), 0, 255));
                p[1] = static_cast<png_byte>(std::clamp(60 + 120 * y / h + noise(), 0, 255));
                p[2] = static_cast<png_byte>(
                    std::clamp(180 - 100 * (x + y) / (w + h) + noise(), 0, 255));
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The floor for a PNG: libpng reads every row into one row's buffer and does nothing else.
// The file is well formed, so libpng's default error handling is enough.
bool LibpngRows(const QString& path) {
    const QByteArray bytes = ReadAll(path);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    struct Source {
        const QByteArray* bytes;
        qsizetype at;
    } source{&bytes, 0};
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
        auto* from = static_cast<Source*>(png_get_io_ptr(p));
        std::memcpy(data, from->bytes->constData() + from->at, length);
        from->at += static_cast<qsizetype>(length);
    });
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    // An interlaced PNG's passes each fill in their pixels of every row, here all into the
    // one row's buffer.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, row.data(), nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return height > 0;
}

bool RunCase(const QString& name, const QString& path) {
    if (name == QLatin1String("png-floor")) {
        return LibpngRows(path);
    }
    if (name == QLatin1String("open")) {
        return !pictures::OpenPictureFile(path).bitmap.isNull();
    }
    if (name == QLatin1String("tiles")) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) &&
               pictures::FileTiles::Write(file) != nullptr;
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

// Measured by `program`, this one or another build of it (an earlier commit's).
double PeakMiB(const QString& name, const QString& path,
               const QString& program = QCoreApplication::applicationFilePath()) {
    QProcess child;
    child.start(program, {QStringLiteral("--peak"), name, path});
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

// The opener against the floor on the large PNG, in turn, and the peak memory of each; with
// `before` (another build of this bench), that build's open's peak too, measured in turn with
// this one's.
bool ComparePng(const QString& path, int runs, const QString& before) {
    const QString cases[] = {QStringLiteral("open"), QStringLiteral("png-floor")};
    std::vector<double> times[2];
    std::vector<double> wallTimes[2];
    for (int run = -1; run < runs; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (turn + std::max(run, 0)) % 2;
            QElapsedTimer timer;
            timer.start();
            const double cpuBefore = ProcessCpuMs();
            if (!RunCase(cases[which], path)) {
                std::fprintf(stderr, "the PNG did not open\n");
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
    // Qt's smooth scaling of the reduced picture to the bitmap runs on several threads, whose
    // CPU time all counts above.
    std::printf("wall clock: OpenPictureFile %.1f ms = %.2f x the floor (%.1f ms)\n",
                Median(wallTimes[0]), Median(wallTimes[0]) / Median(wallTimes[1]),
                Median(wallTimes[1]));
    std::printf("CPU time: libpng's bare row read (floor) %.1f ms; OpenPictureFile to the fitted "
                "bitmap (decoded in rows, reduced to %d x %d) %.1f ms = %.2f x the floor\n",
                floorMs, pictures::OpenPictureFile(path).decoded.width(),
                pictures::OpenPictureFile(path).decoded.height(), openMs, openMs / floorMs);
    std::printf("peak memory added: OpenPictureFile %.1f MiB, floor %.1f MiB\n",
                PeakMiB(QStringLiteral("open"), path), PeakMiB(QStringLiteral("png-floor"), path));
    if (!before.isEmpty()) {
        std::vector<double> peaks[2];
        for (int run = 0; run < runs; ++run) {
            for (int turn = 0; turn < 2; ++turn) {
                const int which = (turn + run) % 2;
                peaks[which].push_back(which == 0 ? PeakMiB(QStringLiteral("open"), path)
                                                  : PeakMiB(QStringLiteral("open"), path, before));
            }
        }
        std::printf("peak memory added by OpenPictureFile, in turn with the build given with "
                    "--before: %.1f MiB, that build %.1f MiB (%.2f x)\n",
                    Median(peaks[0]), Median(peaks[1]), Median(peaks[0]) / Median(peaks[1]));
    }
    // The full-size tiles, as the program writes them once the reduced picture shows.
    std::vector<double> tileTimes;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!RunCase(QStringLiteral("tiles"), path)) {
            std::fprintf(stderr, "the PNG's tiles were not written\n");
            return false;
        }
        tileTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("its file of full-size tiles written from the file (FileTiles::Write): %.1f ms "
                "wall clock = %.2f x the open; peak memory added %.1f MiB\n",
                Median(tileTimes), Median(tileTimes) / Median(wallTimes[0]),
                PeakMiB(QStringLiteral("tiles"), path));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--peak")) {
        return MeasurePeak(args[2], args[3]);
    }
    if (args.size() >= 3 && args[1] == QLatin1String("--write-png")) {
        QFile file(args[2]);
        const QByteArray png = PhotoLikePng(12, args.contains(QStringLiteral("--interlaced")));
        return file.open(QIODevice::WriteOnly) && file.write(png) == png.size() ? 0 : 1;
    }
    const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
    const int runs = runsAt > 0 && runsAt + 1 < args.size() ? args[runsAt + 1].toInt() : 7;
    const bool pngOnly = args.contains(QStringLiteral("--png"));
    const qsizetype beforeAt = args.indexOf(QStringLiteral("--before"));
    const QString before =
        beforeAt > 0 && beforeAt + 1 < args.size() ? args[beforeAt + 1] : QString();

    // A camera's 24-megapixel photo typically takes 0.25 to 0.5 bytes a pixel: the detailed
    // and the grainy photos span that; the smooth one has the least for the decoder to read.
    const struct {
        const char* name;
        int amplitude;
    } photos[] = {{"detailed", 12}, {"grainy", 30}, {"smooth", 3}};
    QTemporaryDir dir;
    for (const auto& photo : photos) {
        if (pngOnly) {
            break;
        }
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
    for (const bool interlaced : {false, true}) {
        const QString pngPath = dir.filePath(QStringLiteral("large%1.png").arg(interlaced));
        QFile pngFile(pngPath);
        const QByteArray png = PhotoLikePng(12, interlaced);
        if (!pngFile.open(QIODevice::WriteOnly) || pngFile.write(png) != png.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(pngPath));
            return 1;
        }
        pngFile.close();
        std::printf("== detailed photo: %d x %d PNG%s, %.1f MB, medians of %d\n",
                    kLargePngSize.width(), kLargePngSize.height(),
                    interlaced ? " (interlaced)" : "", png.size() / 1e6, runs);
        if (!ComparePng(pngPath, runs, before)) {
            return 1;
        }
    }
    return 0;
}
