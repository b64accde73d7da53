// The full-size pixels of a 6000 × 4000 photo (24 megapixels, baseline JPEG, 4:2:0) as the
// picture view reads them: a 256 × 256 tile at the top left, in the middle and at the bottom
// right (pictures::JpegTiles::Read: rows above skipped, columns beside cropped), the tiles of a
// 1280 × 800 view at one to one through a fresh cache on one thread, and the whole levels made
// in one pass over the rows (PictureView::ReduceWhole), against the floor of a bare
// libjpeg-turbo decode of every row into one row's buffer, and the full-size read through
// Qt's reader that the view used before (pictures::ReadFullSize). The median wall-clock time
// of each (one thread), and the growth of the process's peak resident set (VmHWM) after each
// kind, measured in increasing order of what they hold.
//   bench_fullsize [--runs N]   (default 7)
#include "app/PictureView.h"
#include "pictures/JpegTiles.h"
#include "pictures/Picture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace {

const QSize kPhotoSize(6000, 4000);

// Smooth gradients with noise of its own in each channel, saved at quality 90, as
// bench_picture's photo.
QByteArray PhotoLikeJpeg() {
    QImage photo(kPhotoSize, QImage::Format_RGB32);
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

double PeakMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
        }
    }
    return -1;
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 7;
    const QStringList arguments = app.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--runs"));
        at >= 0 && at + 1 < arguments.size()) {
        runs = std::max(1, arguments[at + 1].toInt());
    }
    const QByteArray jpeg = PhotoLikeJpeg();
    // Opened as the program opens it, which also sets the decoders' allocation limit.
    const pictures::OpenedPicture opened = pictures::OpenPictureBytes(jpeg);
    const auto tiles = pictures::JpegTiles::Open(jpeg);
    if (opened.bitmap.isNull() || !tiles) {
        std::fprintf(stderr, "the photo does not open\n");
        return 1;
    }
    const double start = PeakMiB();
    const int side = pictures::TileCache::kSide;
    const double floorMs = MedianMs(runs, [&] { Floor(jpeg); });
    const double topMs = MedianMs(runs, [&] { tiles->Read(QRect(0, 0, side, side)); });
    const double middleMs = MedianMs(runs, [&] { tiles->Read(QRect(2872, 1872, side, side)); });
    const double bottomMs =
        MedianMs(runs, [&] { tiles->Read(QRect(6000 - side, 4000 - side, side, side)); });
    QThreadPool pool;
    const double viewMs = MedianMs(runs, [&] {
        pictures::TileCache cache(tiles, PictureView::kTileBytes, &pool);
        cache.RegionNow(QRect(2360, 1600, 1280, 800));
    });
    const double afterTiles = PeakMiB();
    const double wholeMs =
        MedianMs(runs, [&] { PictureView::ReduceWhole(*tiles, PictureView::kWholeLevelBytes); });
    const double afterWhole = PeakMiB();
    const double fullMs = MedianMs(runs, [&] { pictures::ReadFullSize(jpeg); });
    const double afterFull = PeakMiB();

    std::printf("6000 x 4000 JPEG (%lld bytes), median of %d, wall clock, one thread:\n",
                static_cast<long long>(jpeg.size()), runs);
    std::printf("  floor: every row decoded by libjpeg-turbo into one row: %.1f ms\n", floorMs);
    std::printf("  a 256 x 256 tile: top left %.1f ms, middle %.1f ms, bottom right %.1f ms\n",
                topMs, middleMs, bottomMs);
    std::printf("  the tiles of a 1280 x 800 view at 1 : 1 (fresh cache, one thread): %.1f ms\n",
                viewMs);
    std::printf("  the whole levels in one pass (PictureView::ReduceWhole): %.1f ms = %.2f x "
                "the floor\n",
                wholeMs, wholeMs / floorMs);
    std::printf("  before: the full-size read through Qt (pictures::ReadFullSize): %.1f ms\n",
                fullMs);
    std::printf("  growth of the peak resident set: tiles and views %.1f MiB, whole levels "
                "%.1f MiB, the full-size read %.1f MiB\n",
                afterTiles - start, afterWhole - start, afterFull - start);
    return 0;
}
