#pragma once

#include "app/GridWindow.h"
#include "app/ViewOverlay.h"

#include <QRect>

#include <vector>

class PictureView;
class TImage;

// The grid over the picture in view: its lines (workspace::LinesOf, workspace::LinesInView)
// drawn over the main window's picture as it is zoomed and panned, in the look's colour and
// thickness.
class GridOverlay : public ViewOverlay {
public:
    GridOverlay(TImage* picture, const PictureView* view);

    void SetLook(const GridLook& look);
    const GridLook& Look() const { return look_; }

    // The bars drawn, in the picture's widget coordinates: a column a vertical line, a row a
    // horizontal one, each `thickness` pixels across; none while no picture shows.
    std::vector<QRect> Bars() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GridLook look_;
};
