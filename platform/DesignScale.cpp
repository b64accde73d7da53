#include "platform/DesignScale.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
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

bool Installed(const QString& family) {
    static QHash<QString, bool> known;
    const auto found = known.constFind(family);
    if (found != known.constEnd()) {
        return *found;
    }
    // Also true for a name that fontconfig resolves to an installed family.
    return *known.insert(family, QFontDatabase::hasFamily(family));
}

// The requested families, then the narrow one. Asked for a family that is not installed, the
// toolkit has fontconfig rank every installed font against it, for each weight, only to take
// the next family in the list: where the narrow family is installed, the missing ones are
// left out. Elsewhere the list stays whole, so that fontconfig's closest match to the
// requested family still comes before the desktop's default font.
QStringList FamiliesToAsk(const QStringList& requested) {
    const QString narrow = QLatin1String(kNarrowFallback);
    QStringList families = requested;
    if (!families.contains(narrow)) {
        families.append(narrow);
    }
    // The narrow family is a real family's name, with no alias to resolve.
    static const bool narrowInstalled =
        QFontDatabase::families().contains(narrow, Qt::CaseInsensitive);
    if (!narrowInstalled) {
        return families;
    }
    QStringList asked;
    for (const QString& family : families) {
        if (family == narrow || Installed(family)) {
            asked.append(family);
        }
    }
    return asked;
}

void ToPixelSize(QWidget& widget) {
    QFont font = widget.font();
    if (font.pointSizeF() <= 0) {
        return; // already in pixels
    }
    if (!font.families().isEmpty()) {
        font.setFamilies(FamiliesToAsk(font.families()));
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
