#pragma once

#include "common/TColor.h"
#include "ui_GridWindow.h"
#include "workspace/Grid.h"

#include <QWidget>

// How the grid over the picture looks: whether it shows (not at first), its cells, its colour
// and the thickness of its lines in screen pixels.
struct GridLook {
    bool shown = false;
    workspace::GridShape shape;
    TColor color = TColor::FromRgb(0, 0, 0);
    int thickness = 1;
};

// The extended mode's "Grid" window: the grid over the picture, for transferring a drawing, as
// columns × rows of equal cells or squares of a side, in a colour and thickness chosen.
class GridWindow : public QWidget, public Ui::GridWindow {
    Q_OBJECT

public:
    explicit GridWindow(QWidget* parent = nullptr);

    GridLook Look() const;

signals:
    void Changed(const GridLook& look);

private:
    void ControlChange();
};
