#include "platform/DesignScale.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <cmath>

namespace platform {
namespace {

constexpr double kDesignDotsPerInch = 96.0;
constexpr double kPointsPerInch = 72.0;

// Where the requested family is missing, a family with the narrow metrics that the
// layouts were made for comes before the desktop's default sans-serif font.
constexpr char kNarrowFallback[] = "Liberation Sans";

void ToPixelSize(QWidget& widget) {
    QFont font = widget.font();
    if (font.pointSizeF() <= 0) {
        return; // already in pixels
    }
    QStringList families = font.families();
    if (!families.isEmpty() && !families.contains(QLatin1String(kNarrowFallback))) {
        families.append(QLatin1String(kNarrowFallback));
        font.setFamilies(families);
    }
    font.setPixelSize(
        static_cast<int>(std::lround(font.pointSizeF() * kDesignDotsPerInch / kPointsPerInch)));
    widget.setFont(font);
}

} // namespace

void ApplyDesignScaleToFont(QWidget& widget) {
    ToPixelSize(widget);
}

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
