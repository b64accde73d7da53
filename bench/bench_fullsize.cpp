// The full-size pixels of a 6000 × 4000 photo (24 megapixels, baseline JPEG, 4:2:0) as the
// picture view reads them: a 256 × 256 tile at the top left, in the middle and at the bottom
// right (pictures::JpegTiles::Read: rows above skipped, columns beside cropped), the tiles of a
// 1280 × 800 view at one to one through a fresh cache on one thread, and the whole levels made
// in one pass over the rows (PictureView::ReduceWhole), against the floor of a bare
// libjpeg-turbo decode of every row into one row's buffer, and the full-size read through
// Qt's reader that the view used before (pictures::ReadFullSize). The median wall-clock time
// of each, and the peak memory each adds, measured in a fresh child process (the photo opened
// first as the program opens it, then the peak resident set reset, then the growth of VmHWM
// over the resident set before the call, as bench_picture measures).
//   bench_fullsize [--runs N] [--progressive]   (default 7 runs; the photo written progressive)
//   bench_fullsize --write PATH [--progressive]  (only writes the photo)
//   bench_fullsize --png [--runs N]  (an 8000 × 6000 PNG: its file of full-size tiles written
//                                     and read back, bench/full_size_memory.py --png)
//   bench_fullsize --write-png PATH  (only writes that PNG)
#include "app/PictureView.h"
#include "pictures/FileTiles.h"
#include "pictures/JpegTiles.h"
#include "pictures/Picture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace {

const QSize kPhotoSize(6000, 4000);

// Smooth gradients with noise of its own in each channel, as bench_picture's photo.
QImage PhotoLike(QSize size) {
    QImage photo(size, QImage::Format_RGB32);
    quint32 state = 0x9E3779B9u;
    const auto noise = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>(state % 25u) - 12;
    };
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int r = 40 + 160 * x / size.width() + noise();
            const int g = 60 + 120 * y / size.height() + noise();
            const int b = 180 - 100 * (x + y) / (size.width() + size.height()) + noise();
            line[x] = qRgb(r, g, b);
        }
    }
    return photo;
}

// The photo saved at quality 90.
QByteArray PhotoLikeJpeg(bool progressive) {
    const QImage photo = PhotoLike(kPhotoSize);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(photo);
    return bytes;
}

// Every row decoded into one row's buffer: what any read of every pixel costs.
bool Floor(const QByteArray& jpeg) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return row[0] != 0 || row[1] != 0;
}

qint64 StatusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field)).trimmed().split(' ').front().toLongLong();
        }
    }
    return -1;
}

const int kSide = pictures::TileCache::kSide;

// The tiles of a 1280 × 800 view at one to one in the middle, as the view asks for them: on a
// pool of three threads (the view's), each row of them in one read, until all are there.
void ViewTiles(const std::shared_ptr<const pictures::JpegTiles>& tiles) {
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    pictures::TileCache cache(tiles, PictureView::kTileBytes, &pool);
    const QRect view(2360, 1600, 1280, 800);
    cache.Region(view);
    pool.waitForDone();
    if (cache.Region(view).isNull()) {
        std::fprintf(stderr, "the view's tiles did not all arrive\n");
    }
}

// One kind of read on the photo.
void Run(const QString& kind, const QByteArray& jpeg,
         const std::shared_ptr<const pictures::JpegTiles>& tiles) {
    if (kind == QLatin1String("floor")) {
        Floor(jpeg);
    } else if (kind == QLatin1String("tile")) {
        tiles->Read(QRect(6000 - kSide, 4000 - kSide, kSide, kSide));
    } else if (kind == QLatin1String("view")) {
        ViewTiles(tiles);
    } else if (kind == QLatin1String("whole")) {
        PictureView::ReduceWhole(*tiles, PictureView::kWholeLevelBytes);
    } else {
        pictures::ReadFullSize(jpeg);
    }
}

// In the child: the photo opened as the program opens it, the peak reset to the present
// resident set, one read, and the growth of the peak over it printed in KiB.
int MeasurePeak(const QString& kind, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const QByteArray jpeg = file.readAll();
    const pictures::OpenedPicture opened = pictures::OpenPictureBytes(jpeg);
    const auto tiles = pictures::JpegTiles::Open(jpeg);
    if (opened.bitmap.isNull() || !tiles) {
        return 1;
    }
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1) {
        std::fprintf(stderr, "cannot reset the peak resident set\n");
        return 1;
    }
    clearRefs.close();
    const qint64 before = StatusKiB("VmRSS:");
    Run(kind, jpeg, tiles);
    std::printf("%lld\n", static_cast<long long>(StatusKiB("VmHWM:") - before));
    return 0;
}

double PeakMiB(const QString& kind, const QString& path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), kind, path});
    if (!child.waitForFinished(120'000) || child.exitCode() != 0) {
        return -1;
    }
    return child.readAllStandardOutput().trimmed().toLongLong() / 1024.0;
}

double MedianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// In the child: the PNG opened as the program opens it (the reduced picture kept, as the view
// keeps it), the peak reset, its file of full-size tiles written, and the growth of the peak
// printed in KiB.
int MeasurePngTilesPeak(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const QByteArray png = file.readAll();
    const pictures::OpenedPicture opened = pictures::OpenPictureBytes(png);
    if (opened.bitmap.isNull()) {
        return 1;
    }
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1) {
        std::fprintf(stderr, "cannot reset the peak resident set\n");
        return 1;
    }
    clearRefs.close();
    const qint64 before = StatusKiB("VmRSS:");
    if (!pictures::FileTiles::Write(png)) {
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(StatusKiB("VmHWM:") - before));
    return 0;
}

// The 8000 × 6000 PNG: opened (reduced), its file of full-size tiles written, and the tiles of
// a 1280 × 800 view at one to one read back from it through a fresh cache.
int BenchPngTiles(int runs) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.png"));
    if (!folder.isValid() ||
        !PhotoLike(QSize(8000, 6000)).convertToFormat(QImage::Format_RGB888).save(path, "PNG")) {
        std::fprintf(stderr, "cannot write the PNG\n");
        return 1;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const QByteArray png = file.readAll();
    std::shared_ptr<const pictures::FileTiles> tiles;
    const double openMs = MedianMs(runs, [&] { pictures::OpenPictureBytes(png); });
    const double writeMs = MedianMs(runs, [&] { tiles = pictures::FileTiles::Write(png); });
    if (!tiles) {
        std::fprintf(stderr, "the tiles were not written\n");
        return 1;
    }
    const double viewMs = MedianMs(runs, [&] {
        QThreadPool pool;
        pool.setMaxThreadCount(3);
        pictures::TileCache cache(tiles, PictureView::kTileBytes, &pool);
        const QRect view(3360, 2600, 1280, 800);
        cache.Region(view);
        pool.waitForDone();
        if (cache.Region(view).isNull()) {
            std::fprintf(stderr, "the view's tiles did not all arrive\n");
        }
    });
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak-png"), path});
    const bool measured = child.waitForFinished(300'000) && child.exitCode() == 0;
    const double peakMiB =
        measured ? child.readAllStandardOutput().trimmed().toLongLong() / 1024.0 : -1.0;
    std::printf("8000 x 6000 PNG (%lld bytes), median of %d, wall clock:\n",
                static_cast<long long>(png.size()), runs);
    std::printf("  opened reduced to the bitmap: %.1f ms\n", openMs);
    std::printf("  its file of full-size tiles written (FileTiles::Write): %.1f ms = %.2f x the "
                "open (peak memory added: %.1f MiB)\n",
                writeMs, writeMs / openMs, peakMiB);
    std::printf("  the tiles of a 1280 x 800 view at 1 : 1 read back, on three threads: %.1f ms\n",
                viewMs);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 7;
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--peak")) {
        return MeasurePeak(arguments[2], arguments[3]);
    }
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--peak-png")) {
        return MeasurePngTilesPeak(arguments[2]);
    }
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--runs"));
        at >= 0 && at + 1 < arguments.size()) {
        runs = std::max(1, arguments[at + 1].toInt());
    }
    if (arguments.contains(QStringLiteral("--png"))) {
        return BenchPngTiles(runs);
    }
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--write-png"));
        at >= 0 && at + 1 < arguments.size()) {
        // A PNG too large for Qt's reader, which opens reduced and reaches its full-size
        // pixels through a file of tiles (bench/full_size_memory.py --png).
        return PhotoLike(QSize(8000, 6000))
                       .convertToFormat(QImage::Format_RGB888)
                       .save(arguments[at + 1], "PNG")
                   ? 0
                   : 1;
    }
    const bool progressive = arguments.contains(QStringLiteral("--progressive"));
    const QByteArray jpeg = PhotoLikeJpeg(progressive);
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--write"));
        at >= 0 && at + 1 < arguments.size()) {
        QFile out(arguments[at + 1]);
        return out.open(QIODevice::WriteOnly) && out.write(jpeg) == jpeg.size() ? 0 : 1;
    }
    // Opened as the program opens it, which also sets the decoders' allocation limit.
    const pictures::OpenedPicture opened = pictures::OpenPictureBytes(jpeg);
    const auto tiles = pictures::JpegTiles::Open(jpeg);
    if (opened.bitmap.isNull() || !tiles) {
        std::fprintf(stderr, "the photo does not open\n");
        return 1;
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size()) {
        std::fprintf(stderr, "cannot write the photo\n");
        return 1;
    }
    file.close();
    const double floorMs = MedianMs(runs, [&] { Floor(jpeg); });
    const double topMs = MedianMs(runs, [&] { tiles->Read(QRect(0, 0, kSide, kSide)); });
    const double middleMs = MedianMs(runs, [&] { tiles->Read(QRect(2872, 1872, kSide, kSide)); });
    const double bottomMs = MedianMs(runs, [&] { Run(QStringLiteral("tile"), jpeg, tiles); });
    const double viewMs = MedianMs(runs, [&] { ViewTiles(tiles); });
    const double wholeMs = MedianMs(runs, [&] { Run(QStringLiteral("whole"), jpeg, tiles); });
    const double fullMs = MedianMs(runs, [&] { Run(QStringLiteral("full"), jpeg, tiles); });

    std::printf("6000 x 4000 %sJPEG (%lld bytes), median of %d, wall clock (peak memory added):\n",
                progressive ? "progressive " : "", static_cast<long long>(jpeg.size()), runs);
    std::printf("  floor: every row decoded by libjpeg-turbo into one row: %.1f ms (%.1f MiB)\n",
                floorMs, PeakMiB(QStringLiteral("floor"), path));
    std::printf("  a 256 x 256 tile: top left %.1f ms, middle %.1f ms, bottom right %.1f ms "
                "(%.1f MiB)\n",
                topMs, middleMs, bottomMs, PeakMiB(QStringLiteral("tile"), path));
    std::printf("  the tiles of a 1280 x 800 view at 1 : 1, on three threads: %.1f ms (%.1f MiB)\n",
                viewMs, PeakMiB(QStringLiteral("view"), path));
    std::printf("  the whole levels in one pass (PictureView::ReduceWhole): %.1f ms = %.2f x "
                "the floor (%.1f MiB)\n",
                wholeMs, wholeMs / floorMs, PeakMiB(QStringLiteral("whole"), path));
    std::printf("  before: the full-size read through Qt (pictures::ReadFullSize): %.1f ms "
                "(%.1f MiB)\n",
                fullMs, PeakMiB(QStringLiteral("full"), path));
    return 0;
}
