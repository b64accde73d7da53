#pragma once

#include "common/TColor.h"
#include "ui_ValueGroupsWindow.h"

#include <QWidget>

#include <optional>
#include <vector>

class QDoubleSpinBox;

// The extended mode's "Value groups" window: how many values (2 to 9, 3 at first) the picture
// is grouped into and where each starts in L* (split evenly at first, each threshold kept
// between its neighbours), and the value of the colour under the pointer with its L* range.
class ValueGroupsWindow : public QWidget, public Ui::ValueGroupsWindow {
    Q_OBJECT

public:
    explicit ValueGroupsWindow(QWidget* parent = nullptr);

    const std::vector<double>& Thresholds() const { return thresholds_; }
    // The threshold boxes, the lowest first.
    const std::vector<QDoubleSpinBox*>& ThresholdBoxes() const { return boxes_; }
    // The colour under the pointer on the picture, or none: its value and range show.
    void ShowHovered(std::optional<TColor> color);

    void CountBoxChange(int value);
    void EvenButtonClick();
    void ThresholdBoxChange();

signals:
    void Changed(const std::vector<double>& thresholds);

private:
    // The boxes for `thresholds`, made again when their number changes.
    void ShowThresholds();
    void ShowHover();

    std::vector<double> thresholds_;
    std::vector<QDoubleSpinBox*> boxes_;
    std::optional<TColor> hovered_;
};
