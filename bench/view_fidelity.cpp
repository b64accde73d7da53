// How closely the picture view shows and samples a photo: the view's bitmap at zooms below
// one to one against the photo reduced here by an exact area filter in linear light (double
// precision, every picture pixel weighted by the part of it under the view pixel, rounded to
// whole levels as a reduced picture holds them), and the view's one-pixel samples against the
// same reference. Beside them, for comparison in the same run: the same part of the photo
// drawn as Qt draws a picture smoothly (a pyramid of halves scaled smoothly, then the
// coarsest level at least as dense as the view, bilinearly), and the one picture pixel under
// each view pixel's centre. The view is zoomed as the wheel and the keys zoom it: a draft at
// once (measured too), then the view drawn whole once the zoom has rested, which is what is
// measured as shown. Prints, for each photo and zoom, the mean channel difference, the share of
// view pixels with a channel more than 10 levels off, and the mean signed difference (bias) of each
// channel.
//
//   QT_QPA_PLATFORM=offscreen build/default/bench/view_fidelity PHOTO.jpg ...
#include "app/PictureView.h"
#include "colour/Srgb.h"
#include "platform/TImage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// The photo's area under view pixel (x, y), exactly, in linear light.
std::array<double, 3> Reference(const QImage& photo, const PictureView& view, int x, int y) {
    const QPointF from = view.PictureAt(QPointF(x, y));
    const QPointF to = view.PictureAt(QPointF(x + 1, y + 1));
    std::array<double, 3> sums{};
    double total = 0;
    for (int row = std::max(0, int(std::floor(from.y())));
         row < std::min(photo.height(), int(std::ceil(to.y()))); ++row) {
        const double height = std::min(to.y(), row + 1.0) - std::max(from.y(), double(row));
        const uchar* line = photo.constScanLine(row);
        for (int column = std::max(0, int(std::floor(from.x())));
             column < std::min(photo.width(), int(std::ceil(to.x()))); ++column) {
            const double weight =
                height * (std::min(to.x(), column + 1.0) - std::max(from.x(), double(column)));
            for (int channel = 0; channel < 3; ++channel) {
                sums[std::size_t(channel)] +=
                    weight * colour::LinearFromEncoded(line[3 * column + channel] / 255.0);
            }
            total += weight;
        }
    }
    for (double& sum : sums) {
        sum = std::round(255 * colour::EncodedFromLinear(sum / total));
    }
    return sums;
}

struct Figures {
    double absolute = 0;
    std::array<double, 3> bias{};
    long over10 = 0;
    long count = 0;

    void Add(const std::array<double, 3>& reference, const std::array<int, 3>& shown) {
        bool off = false;
        for (std::size_t channel = 0; channel < 3; ++channel) {
            const double difference = shown[channel] - reference[channel];
            absolute += std::abs(difference);
            bias[channel] += difference;
            off = off || std::abs(difference) > 10;
        }
        over10 += off;
        ++count;
    }
    void Print(const char* what) const {
        std::printf("    %-8s mean |difference| %.2f, over 10 off %.2f %%, bias R %+.2f G %+.2f "
                    "B %+.2f (%ld pixels)\n",
                    what, absolute / (3.0 * count), 100.0 * over10 / count, bias[0] / count,
                    bias[1] / count, bias[2] / count, count);
    }
};

// The part of the photo in view drawn by Qt's smooth scaling, from its pyramid of halves.
QImage DrawnByQt(const std::vector<QImage>& halves, const PictureView& view, QSize size) {
    QImage bitmap(size, QImage::Format_RGB888);
    bitmap.fill(Qt::white);
    const double scale = view.Scale();
    std::size_t level = 0;
    while (level + 1 < halves.size() &&
           double(halves[level + 1].width()) / halves[0].width() >= scale) {
        ++level;
    }
    const double factor = double(halves[level].width()) / halves[0].width();
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF origin = view.ViewAt(QPointF(0, 0));
    painter.translate(origin);
    painter.scale(scale / factor, scale / factor);
    painter.drawImage(0, 0, halves[level]);
    return bitmap;
}

// The part of the photo in view, at the view's zoom, shown and sampled.
void Measure(const QImage& photo, const std::vector<QImage>& halves, PictureView& view,
             const TImage& image, const QImage& draft) {
    Figures shown;
    Figures drafted;
    Figures sampled;
    Figures byQt;
    Figures onePixel;
    const QRect covered = view.Covered();
    const QImage& bitmap = image.Bitmap();
    const QImage qt = DrawnByQt(halves, view, bitmap.size());
    // Every view pixel of the bitmap; the samples at every third, both ways (they are slower).
    for (int y = covered.top(); y <= covered.bottom(); ++y) {
        for (int x = covered.left(); x <= covered.right(); ++x) {
            const std::array<double, 3> reference = Reference(photo, view, x, y);
            const uchar* pixel = bitmap.constScanLine(y) + 3 * x;
            shown.Add(reference, {pixel[0], pixel[1], pixel[2]});
            const uchar* first = draft.constScanLine(y) + 3 * x;
            drafted.Add(reference, {first[0], first[1], first[2]});
            const uchar* smooth = qt.constScanLine(y) + 3 * x;
            byQt.Add(reference, {smooth[0], smooth[1], smooth[2]});
            if (x % 3 == 0 && y % 3 == 0) {
                const std::optional<TColor> read = view.SampleAt(x, y, 1);
                sampled.Add(reference, {read->Red(), read->Green(), read->Blue()});
                const QPoint under = *view.PixelAt(x, y);
                const uchar* one = view.Pixels().constScanLine(under.y()) + 3 * under.x();
                onePixel.Add(reference, {one[0], one[1], one[2]});
            }
        }
    }
    shown.Print("shown");
    drafted.Print("draft");
    byQt.Print("by Qt");
    sampled.Print("sampled");
    onePixel.Print("1 pixel");
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QImageReader::setAllocationLimit(0);
    for (int index = 1; index < argc; ++index) {
        QImage photo =
            QImage(QString::fromLocal8Bit(argv[index])).convertToFormat(QImage::Format_RGB888);
        if (photo.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", argv[index]);
            return 1;
        }
        // The main window at its size at start, and a larger one.
        for (const QSize size : {QSize(503, 525), QSize(1000, 700)}) {
            QScrollArea area;
            area.setFrameShape(QFrame::NoFrame);
            auto* image = new TImage;
            area.setWidget(image);
            area.resize(size);
            PictureView view(image, &area, nullptr);
            view.Show(photo, photo.size());
            std::vector<QImage> halves{photo};
            while (halves.back().width() > 128 && halves.back().height() > 128) {
                const QImage& last = halves.back();
                halves.push_back(last.scaled((last.width() + 1) / 2, (last.height() + 1) / 2,
                                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            }
            std::printf("%s (%d x %d) in a %d x %d view\n", argv[index], photo.width(),
                        photo.height(), size.width(), size.height());
            const QPointF middle(size.width() / 2.0, size.height() / 2.0);
            // The fitted view and every zoom step in from it below one to one.
            for (double zoom = view.Scale(); zoom < 1.0; zoom *= workspace::ZoomView::kStep) {
                view.ZoomAbout(zoom, middle, true);
                const QImage draft = image->Bitmap().copy();
                // The view drawn whole once the zoom rests.
                QElapsedTimer waited;
                waited.start();
                while (view.Drafted()) {
                    if (waited.elapsed() > 10000) {
                        std::fprintf(stderr, "the view was not drawn whole after the zoom\n");
                        return 1;
                    }
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                }
                std::printf("  zoom %.3f\n", view.Scale());
                Measure(photo, halves, view, *image, draft);
            }
        }
    }
    return 0;
}
