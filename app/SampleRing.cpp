#include "app/SampleRing.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

// The outline's two lines, black outside white, one pixel each, just outside the sample.
constexpr int kLines = 2;

} // namespace

SampleRing::SampleRing(QWidget* picture) : QWidget(picture) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(picture->rect());
    picture->installEventFilter(this);
}

void SampleRing::SetSide(int side) {
    Repaint(hover_);
    Repaint(picked_);
    side_ = side;
    Repaint(hover_);
    Repaint(picked_);
}

void SampleRing::SetHover(std::optional<QPoint> pixel) {
    if (pixel == hover_) {
        return;
    }
    Repaint(hover_);
    hover_ = pixel;
    Repaint(hover_);
}

void SampleRing::SetPicked(std::optional<QPoint> pixel) {
    Repaint(picked_);
    picked_ = pixel;
    Repaint(picked_);
}

QRect SampleRing::Outline(QPoint pixel) const {
    const int reach = side_ / 2 + kLines;
    return QRect(pixel - QPoint(reach, reach), QSize(2 * reach + 1, 2 * reach + 1));
}

void SampleRing::Repaint(std::optional<QPoint> pixel) {
    if (pixel) {
        update(Outline(*pixel));
    }
}

bool SampleRing::eventFilter(QObject* watched, QEvent* event) {
    // The ring covers the whole picture, whatever size it takes.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void SampleRing::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    for (const std::optional<QPoint>& pixel : {hover_, picked_}) {
        if (!pixel) {
            continue;
        }
        const QRect outer = Outline(*pixel);
        painter.setPen(Qt::black);
        painter.drawRect(outer.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::white);
        painter.drawRect(outer.adjusted(1, 1, -2, -2));
    }
}
