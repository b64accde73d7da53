#pragma once

// Where the extended mode's windows go on the screen. The control panel stays on top of
// every other window, so a window under it cannot be raised into view: new windows are
// placed clear of it, whole on the screen, and the panel keeps beside the main window's right
// edge as the main window is resized. Rectangles are in screen pixels, frames included.
namespace workspace {

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int Right() const { return x + width; } // one past the last column
    int Bottom() const { return y + height; }
    bool Contains(const Box& other) const {
        return other.x >= x && other.y >= y && other.Right() <= Right() &&
               other.Bottom() <= Bottom();
    }
    bool Overlaps(const Box& other) const {
        return other.x < Right() && x < other.Right() && other.y < Bottom() && y < other.Bottom();
    }
    bool operator==(const Box&) const = default;
};

// Where a window whose frame would be `wanted` goes on `screen` (its area free of task bars),
// clear of the control panel's frame `panel`: where it wanted, when it is whole on the screen
// and clear of the panel there; else in the band of the screen beside the panel (right of it,
// left of it, below or above) where most of it shows, as near as can be to where it wanted,
// made smaller only where it is larger than that band, but not below the least size. When no
// band holds even that, it is put whole on the screen, nearest to where it wanted.
Box PlaceClearOf(const Box& wanted, const Box& panel, const Box& screen, int leastWidth,
                 int leastHeight);

// Where the control panel's frame (`panelWidth` × `panelHeight`) goes beside the main window
// whose frame is at (`mainX`, `mainY`) with a client area `mainWidth` wide: `offsetX` right of
// the client's width from the frame's left, `offsetY` below its top, as they stand at start;
// moved onto `screen` where that would leave it.
Box PanelBeside(int mainX, int mainY, int mainWidth, int offsetX, int offsetY, int panelWidth,
                int panelHeight, const Box& screen);

// The part of a view `viewWidth` × `viewHeight` (its own pixels, from 0, 0) that a picture of
// `pictureWidth` × `pictureHeight` is fitted into when the control panel's frame `cover` (in
// the view's pixels) stands over the view: the whole view when the panel misses it; else the
// band of the view beside the panel (left of it, above, right of it or below) in which the
// picture fits the largest, the first of them in that order on a tie, so that a maximised
// main window shows its picture whole and clear of the panel. When even that band shows the
// picture less than half as large as the whole view would, the whole view.
Box FitArea(int viewWidth, int viewHeight, const Box& cover, int pictureWidth, int pictureHeight);

} // namespace workspace
