#include "platform/Accessibility.h"

#include "platform/TGroupBox.h"
#include "platform/TLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace platform {
namespace {

QString DescribeColor(TColor color) {
    return QStringLiteral("red %1, green %2, blue %3")
        .arg(color.Red())
        .arg(color.Green())
        .arg(color.Blue());
}

QString Caption(const TLabel& label) {
    return label.text();
}

QString Caption(const TGroupBox& box) {
    return box.title();
}

// Reads a label or group box by its caption and, where it paints a colour of its own,
// describes it by that colour.
template <class Control> class AccessibleControl : public QAccessibleWidget {
public:
    AccessibleControl(Control* control, QAccessible::Role role)
        : QAccessibleWidget(control, role) {}

    QString text(QAccessible::Text kind) const override {
        const auto& control = *static_cast<const Control*>(widget());
        if (kind == QAccessible::Name) {
            return Caption(control);
        }
        if (kind == QAccessible::Description && control.HasColor()) {
            return DescribeColor(control.Color());
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("TLabel")) {
        return new AccessibleControl<TLabel>(static_cast<TLabel*>(object), QAccessible::StaticText);
    }
    if (className == QLatin1String("TGroupBox")) {
        return new AccessibleControl<TGroupBox>(static_cast<TGroupBox*>(object),
                                                QAccessible::Grouping);
    }
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    QAccessible::installFactory(Factory);
}

} // namespace platform
