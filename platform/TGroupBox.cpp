#include "platform/TGroupBox.h"

#include "platform/Colors.h"
#include "platform/DesignScale.h"
#include "platform/WindowLoading.h"

#include <QEvent>

#include <QStyleOptionGroupBox>
#include <QStylePainter>

TGroupBox::TGroupBox(QWidget* parent)
    : QGroupBox(parent), caption_(platform::ToQColor(fontColor_)) {}

void TGroupBox::setColor(const QString& name) {
    colorName_ = name;
    setColor(platform::ColorFromName(name));
}

void TGroupBox::setColor(TColor color) {
    if (color == color_) {
        return;
    }
    color_ = color;
    background_ = platform::ToQColor(color);
    update();
}

void TGroupBox::setFontColor(const QString& name) {
    fontColorName_ = name;
    setFontColor(platform::ColorFromName(name));
}

void TGroupBox::setFontColor(TColor color) {
    if (color == fontColor_) {
        return;
    }
    fontColor_ = color;
    caption_ = platform::ToQColor(color);
    update();
}

void TGroupBox::changeEvent(QEvent* event) {
    // A font of its own, stored in points, is turned into pixels as soon as it is set while
    // the window is being built, before the title is measured (platform/WindowLoading.h).
    if (event->type() == QEvent::FontChange && font().pointSizeF() > 0 &&
        testAttribute(Qt::WA_SetFont)) {
        if (platform::WindowLoading(*this)) {
            platform::ApplyDesignScaleToFont(*this); // sends the change again, in pixels
            return;
        }
    }
    QGroupBox::changeEvent(event);
}

void TGroupBox::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QStylePainter painter(this);
    if (background_.isValid()) {
        painter.fillRect(rect(), background_);
    }
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    option.palette.setColor(QPalette::WindowText, caption_);
    option.textColor = caption_;
    // The style's frame tints what it encloses; a plain line keeps the colour exact.
    const QRect frame =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    option.subControls &= ~QStyle::SC_GroupBoxFrame;
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}
