#include "platform/TGroupBox.h"

#include "platform/Colors.h"

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) {}

void TGroupBox::setColor(const QString& name) {
    colorName_ = name;
    setColor(platform::ColorFromName(name));
}

void TGroupBox::setColor(TColor color) {
    color_ = color;
    platform::SetBackground(*this, platform::ToQColor(color));
    platform::DescribeColor(*this, color);
}

void TGroupBox::setFontColor(const QString& name) {
    fontColorName_ = name;
    setFontColor(platform::ColorFromName(name));
}

void TGroupBox::setFontColor(TColor color) {
    fontColor_ = color;
    platform::SetTextColor(*this, platform::ToQColor(color));
}
