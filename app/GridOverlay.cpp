/*
 * Works out where the grid's lines fall on the zoomed and panned picture and fills them as solid
 * bars. SetLook stores the look and asks for a repaint; paintEvent then takes its rectangles from
 * Bars, which reads the view's origin, scale and covered part afresh on each call, so no positions
 * are stored.
 */
#include "app/GridOverlay.h"

#include "app/PictureView.h"
#include "platform/Colors.h"

#include <QPainter>

GridOverlay::GridOverlay(TImage* picture, const PictureView* view)
    : ViewOverlay(picture, view, QStringLiteral("GridOverlay")) {}

void GridOverlay::SetLook(const GridLook& look) {
    look_ = look;
    setVisible(look.shown);
    update();
}

std::vector<QRect> GridOverlay::Bars() const {
    std::vector<QRect> bars;
    if (!look_.shown || !view_->Showing()) {
        return bars;
    }
    const QSize full = view_->Full();
    const workspace::GridLines lines = workspace::LinesOf(look_.shape, full.width(), full.height());
    const QPointF origin = view_->PictureAt({0.0, 0.0});
    const QRect covered = view_->Covered();
    const int thickness = std::max(1, look_.thickness);
    // A bar is centred on its line's pixel, and kept on the part of the view the picture covers.
    const auto bar = [&](int pixel, bool vertical) {
        // A thickness of 3 at pixel 10 covers 9 to 11; a thickness of 4 covers 9 to 12, the extra
        // pixel going right or down.
        const int start = pixel - (thickness - 1) / 2;
        const QRect rect = vertical ? QRect(start, covered.top(), thickness, covered.height())
                                    : QRect(covered.left(), start, covered.width(), thickness);
        bars.push_back(rect.intersected(covered));
    };
    for (const int x : workspace::LinesInView(lines.x, origin.x(), view_->Scale(), width())) {
        bar(x, true);
    }
    for (const int y : workspace::LinesInView(lines.y, origin.y(), view_->Scale(), height())) {
        bar(y, false);
    }
    return bars;
}

void GridOverlay::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    const QColor colour = platform::ToQColor(look_.color);
    for (const QRect& bar : Bars()) {
        painter.fillRect(bar, colour);
    }
}
