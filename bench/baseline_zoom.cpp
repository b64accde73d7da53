// The floor for zooming and panning a picture on screen (bench/zoom_pan.py): the least a Qt
// Widgets program does to show a large picture zoomed. One window holds a label the size of
// the extended mode's picture view; `+` (or `=`) and `-` zoom about the label's centre, a
// drag with the middle button pans, and each change hands the label the part of the picture
// in view, drawn scaled by Qt's painter at its cheapest (the nearest pixel, which a reduced view
// shows grainy where the program shows it smooth). The picture is decoded whole at start.
// The zoom's arithmetic is the program's own (workspace::ZoomView).
//   baseline_zoom PICTURE
//   baseline_zoom --write PICTURE WIDTH HEIGHT   (writes a photo-like JPEG to measure with)
#include "workspace/ZoomView.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// The extended mode's picture view at the main window's first size.
constexpr int kViewWidth = 503;
constexpr int kViewHeight = 525;

// Smooth gradients, a grid of fine detail and grain, as a photo has all three.
QImage PhotoLike(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    QRandomGenerator grain(7);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int noise = int(grain.bounded(24)) - 12;
            const bool detail = (x / 3 + y / 3) % 2 == 0 && (x / 400 + y / 400) % 3 == 0;
            const int r = 255 * x / width + noise + (detail ? 40 : 0);
            const int g = 255 * y / height + noise;
            const int b = 128 + int(100 * std::sin(x * 0.002 + y * 0.003)) + noise;
            row[3 * x] = uchar(std::clamp(r, 0, 255));
            row[3 * x + 1] = uchar(std::clamp(g, 0, 255));
            row[3 * x + 2] = uchar(std::clamp(b, 0, 255));
        }
    }
    return image;
}

class View : public QLabel {
public:
    explicit View(QImage picture)
        : picture_(std::move(picture)),
          zoom_(picture_.width(), picture_.height(), kViewWidth, kViewHeight) {
        setWindowTitle(QStringLiteral("Zoom floor"));
        setFixedSize(kViewWidth, kViewHeight);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setFocusPolicy(Qt::StrongFocus);
        Show();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int steps = event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal ? 1
                          : event->key() == Qt::Key_Minus                               ? -1
                                                                                        : 0;
        if (steps != 0) {
            zoom_.StepAbout(steps, kViewWidth / 2.0, kViewHeight / 2.0);
            Show();
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::MiddleButton) {
            dragFrom_ = event->position();
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (dragFrom_) {
            const QPointF by = event->position() - *dragFrom_;
            dragFrom_ = event->position();
            zoom_.Pan(by.x(), by.y());
            Show();
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::MiddleButton) {
            dragFrom_.reset();
        }
    }

private:
    void Show() {
        QImage shown(kViewWidth, kViewHeight, QImage::Format_RGB888);
        shown.fill(Qt::white);
        {
            QPainter painter(&shown);
            painter.scale(zoom_.Scale(), zoom_.Scale());
            painter.translate(-zoom_.Left(), -zoom_.Top());
            painter.drawImage(0, 0, picture_);
        }
        setPixmap(QPixmap::fromImage(shown));
    }

    QImage picture_;
    workspace::ZoomView zoom_;
    std::optional<QPointF> dragFrom_;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication toolkit(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.value(1) == QLatin1String("--write") && arguments.size() == 5) {
        const bool written =
            PhotoLike(arguments[3].toInt(), arguments[4].toInt()).save(arguments[2], "JPEG", 90);
        return written ? 0 : 1;
    }
    QImageReader reader(arguments.value(1));
    reader.setAutoTransform(true);
    QImageReader::setAllocationLimit(512);
    QImage picture = reader.read();
    if (picture.isNull()) {
        std::fprintf(stderr, "baseline_zoom: cannot read %s\n", qPrintable(arguments.value(1)));
        return 1;
    }
    View view(picture.convertToFormat(QImage::Format_RGB888));
    view.show();
    return QApplication::exec();
}
