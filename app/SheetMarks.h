#pragma once

#include "app/ViewOverlay.h"

#include <QPoint>
#include <QPointF>

#include <vector>

class PictureView;
class TImage;

// The mixing sheet's colours picked on the picture shown, marked on it: a ring about each
// colour's spot with the colour's row number in the sheet beside it, drawn over the main
// window's picture as it is zoomed, panned and mirrored.
class SheetMarks : public ViewOverlay {
public:
    // A colour's row number in the sheet (from 1) and its spot, the picture pixel in the
    // picture's own pixels as its file has them (not mirrored).
    struct Spot {
        int number = 0;
        QPoint pixel;
    };
    // A mark as drawn: the number and the ring's centre in the picture's widget coordinates.
    struct Mark {
        int number = 0;
        QPointF centre;
    };

    SheetMarks(TImage* picture, const PictureView* view);

    void SetSpots(std::vector<Spot> spots);

    // The marks whose spots are on the picture in view; none while no picture shows.
    std::vector<Mark> Marks() const;

    // The ring's radius, in screen pixels.
    static constexpr int kRadius = 7;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Spot> spots_;
};
