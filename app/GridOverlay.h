#pragma once

#include "app/GridWindow.h"

#include <QRect>
#include <QWidget>

#include <vector>

class PictureView;
class TImage;

// The grid over the picture in view: its lines (workspace::LinesOf, workspace::LinesInView)
// drawn over the main window's picture as it is zoomed and panned, in the look's colour and
// thickness. Drawn over the bitmap, never into it: hovers and picks read the picture.
class GridOverlay : public QWidget {
public:
    GridOverlay(TImage* picture, const PictureView* view);

    void SetLook(const GridLook& look);
    const GridLook& Look() const { return look_; }
    // The view's zoom or pan changed: the lines follow.
    void ViewChanged();

    // The bars drawn, in the picture's widget coordinates: a column a vertical line, a row a
    // horizontal one, each `thickness` pixels across; none while no picture shows.
    std::vector<QRect> Bars() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TImage* picture_;
    const PictureView* view_;
    GridLook look_;
};
