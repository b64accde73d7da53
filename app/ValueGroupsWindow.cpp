#include "app/ValueGroupsWindow.h"

#include "workspace/ValueGroups.h"

#include <QDoubleSpinBox>
#include <QSignalBlocker>

#include <cmath>

namespace {

// The least gap between two thresholds: one step of a box.
constexpr double kGap = 0.1;

QString Lightness(double value) {
    return QString::number(value, 'f', value == std::floor(value) ? 0 : 1);
}

} // namespace

ValueGroupsWindow::ValueGroupsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setupUi(this);
    connect(CountBox, &QSpinBox::valueChanged, this, &ValueGroupsWindow::CountBoxChange);
    connect(EvenButton, &QPushButton::clicked, this, &ValueGroupsWindow::EvenButtonClick);
    thresholds_ = workspace::EvenThresholds(CountBox->value());
    ShowThresholds();
    ShowHover();
}

void ValueGroupsWindow::CountBoxChange(int value) {
    thresholds_ = workspace::EvenThresholds(value);
    ShowThresholds();
    ShowHover();
    emit Changed(thresholds_);
}

void ValueGroupsWindow::EvenButtonClick() {
    CountBoxChange(CountBox->value());
}

void ValueGroupsWindow::ShowThresholds() {
    if (boxes_.size() != thresholds_.size()) {
        while (ThresholdsLayout->rowCount() > 0) {
            ThresholdsLayout->removeRow(0);
        }
        boxes_.clear();
        for (std::size_t i = 0; i < thresholds_.size(); ++i) {
            auto* box = new QDoubleSpinBox(this);
            box->setDecimals(1);
            box->setSingleStep(1.0);
            box->setAccessibleName(QString("Value %1 starts at L*").arg(i + 2));
            connect(box, &QDoubleSpinBox::valueChanged, this,
                    &ValueGroupsWindow::ThresholdBoxChange);
            ThresholdsLayout->addRow(QString("Value %1 from").arg(i + 2), box);
            boxes_.push_back(box);
        }
    }
    // Each box between its neighbours, so that the thresholds stay ascending.
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const QSignalBlocker blocker(boxes_[i]);
        boxes_[i]->setRange(i == 0 ? kGap : thresholds_[i - 1] + kGap,
                            i + 1 == boxes_.size() ? 100.0 - kGap : thresholds_[i + 1] - kGap);
        boxes_[i]->setValue(thresholds_[i]);
    }
}

void ValueGroupsWindow::ThresholdBoxChange() {
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        thresholds_[i] = boxes_[i]->value();
    }
    ShowThresholds();
    ShowHover();
    emit Changed(thresholds_);
}

void ValueGroupsWindow::ShowHovered(std::optional<TColor> color) {
    hovered_ = color;
    ShowHover();
}

void ValueGroupsWindow::ShowHover() {
    if (!hovered_) {
        HoverLabel->setText(QStringLiteral("Point at the picture to see a colour's value."));
        return;
    }
    const int value = workspace::ValueOfColor(*hovered_, thresholds_);
    const workspace::LightnessRange range = workspace::RangeOf(value, thresholds_);
    HoverLabel->setText(QString("Under the pointer: value %1 of %2, L* %3 to %4")
                            .arg(value + 1)
                            .arg(thresholds_.size() + 1)
                            .arg(Lightness(range.low), Lightness(range.high)));
}
