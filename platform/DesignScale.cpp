#include "platform/DesignScale.h"

#include <QFont>
#include <QWidget>

#include <cmath>

namespace platform {
namespace {

constexpr double kDesignDotsPerInch = 96.0;
constexpr double kPointsPerInch = 72.0;

void ToPixelSize(QWidget& widget) {
    QFont font = widget.font();
    if (font.pointSizeF() <= 0) {
        return; // already in pixels
    }
    font.setPixelSize(
        static_cast<int>(std::lround(font.pointSizeF() * kDesignDotsPerInch / kPointsPerInch)));
    widget.setFont(font);
}

} // namespace

void ApplyDesignScale(QWidget& root) {
    ToPixelSize(root);
    const auto children = root.findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (child->testAttribute(Qt::WA_SetFont) && !child->isWindow()) {
            ToPixelSize(*child);
        }
    }
}

} // namespace platform
