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

void SampleRing::SetHover(std::optional<QRect> sample) {
    if (sample == hover_) {
        return;
    }
    Repaint(hover_);
    hover_ = sample;
    Repaint(hover_);
}

void SampleRing::SetPicked(std::optional<QRect> sample) {
    if (sample == picked_) {
        return;
    }
    Repaint(picked_);
    picked_ = sample;
    Repaint(picked_);
}

QRect SampleRing::Outline(const QRect& sample) {
    return sample.adjusted(-kLines, -kLines, kLines, kLines);
}

void SampleRing::Repaint(const std::optional<QRect>& sample) {
    if (sample) {
        update(Outline(*sample));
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
    for (const std::optional<QRect>& sample : {hover_, picked_}) {
        if (!sample) {
            continue;
        }
        const QRect outer = Outline(*sample);
        painter.setPen(Qt::black);
        painter.drawRect(outer.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::white);
        painter.drawRect(outer.adjusted(1, 1, -2, -2));
    }
}
