#include "platform/TLabel.h"

#include "platform/Colors.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::setCaption(const QString& caption) {
    setText(caption);
    AdjustSize();
}

void TLabel::setColor(const QString& name) {
    colorName_ = name;
    setColor(platform::ColorFromName(name));
}

void TLabel::setColor(TColor color) {
    color_ = color;
    platform::SetBackground(*this, platform::ToQColor(color));
}

void TLabel::setFontColor(const QString& name) {
    fontColorName_ = name;
    platform::SetTextColor(*this, platform::ToQColor(platform::ColorFromName(name)));
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        AdjustSize();
    }
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit OnClick();
    }
}

bool TLabel::event(QEvent* event) {
    // A label of a form that never finished loading still has its size before it shows.
    if (event->type() == QEvent::Polish) {
        WindowLoaded();
    }
    return QLabel::event(event);
}

void TLabel::WindowLoaded() {
    if (sizePending_) {
        AdjustSize();
    }
}

void TLabel::AdjustSize() {
    // Measured once its window has been loaded (platform/WindowLoading.h).
    if (platform::WindowLoading(*this)) {
        sizePending_ = true;
        return;
    }
    sizePending_ = false;
    // The width of the whole caption, leading and trailing spaces included, so that a
    // coloured background spans them too.
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text()), metrics.height());
}
