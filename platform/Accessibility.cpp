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

class AccessibleLabel : public QAccessibleWidget {
public:
    explicit AccessibleLabel(TLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        const auto* label = static_cast<const TLabel*>(widget());
        if (kind == QAccessible::Name) {
            return label->text();
        }
        if (kind == QAccessible::Description && label->HasColor()) {
            return DescribeColor(label->Color());
        }
        return QAccessibleWidget::text(kind);
    }
};

class AccessibleGroupBox : public QAccessibleWidget {
public:
    explicit AccessibleGroupBox(TGroupBox* box) : QAccessibleWidget(box, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override {
        const auto* box = static_cast<const TGroupBox*>(widget());
        if (kind == QAccessible::Name) {
            return box->title();
        }
        if (kind == QAccessible::Description && box->HasColor()) {
            return DescribeColor(box->Color());
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("TLabel")) {
        return new AccessibleLabel(static_cast<TLabel*>(object));
    }
    if (className == QLatin1String("TGroupBox")) {
        return new AccessibleGroupBox(static_cast<TGroupBox*>(object));
    }
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    QAccessible::installFactory(Factory);
}

} // namespace platform
