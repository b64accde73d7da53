#pragma once

#include "workspace/Placement.h"

namespace workspace {

// Where a picture lies in a view of it, zoomed and panned: the arithmetic of the picture
// view, knowing no window. Picture coordinates are in the picture's own pixels, view
// coordinates in the view's (screen) pixels; the picture pixel (px, py) covers the view
// square from ((px - left) · scale, (py - top) · scale), `scale` view pixels wide.
class ZoomView {
public:
    // Nothing beyond 16 view pixels a picture pixel: single pixels are plainly seen.
    static constexpr double kMaxScale = 16.0;
    // One step of `+`, `-` or a wheel notch.
    static constexpr double kStep = 1.25;

    // A picture of pictureWidth × pictureHeight in a view of viewWidth × viewHeight, fitted.
    ZoomView(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight);

    // The scale at which the whole picture shows in the view (in FitArea() of it): reduced to
    // fit when larger, pixel for pixel when it fits. The smallest scale a zoom reaches.
    double FittedScale() const;
    double Scale() const { return scale_; }
    bool Fitted() const { return scale_ == FittedScale(); }
    double Left() const { return left_; }
    double Top() const { return top_; }

    // The view has a new size (the window was resized): a fitted view stays fitted, a
    // zoomed one keeps its scale and its top-left corner as far as the limits allow.
    void Resize(int viewWidth, int viewHeight);
    // The control panel's frame where it stands over the view, in view pixels (an empty box:
    // nowhere): the fitted picture shows whole in the part of the view beside it
    // (workspace::FitArea), while zoom and pan still reach the whole view. A fitted view
    // stays fitted.
    void SetHidden(const Box& hidden);
    // The part of the view the fitted picture takes, at its top-left corner.
    const Box& FitArea() const { return fit_; }
    // Back to the whole picture.
    void Fit();
    // Zooms to `scale` (held between the fitted scale and kMaxScale) so that the picture
    // point under view point (x, y) stays under it, whatever the limits: the picture may
    // then leave white beside it (a pan brings it back, as Fit does). Beside the picture the
    // nearest point of its edge stays where it is, so that the picture stays in view.
    void ZoomAbout(double scale, double x, double y);
    // One step in (steps > 0) or out (steps < 0) about view point (x, y).
    void StepAbout(int steps, double x, double y);
    // Moves the picture by (dx, dy) view pixels, as a drag does, within the limits; a
    // picture beyond them (after a zoom) moves only towards them.
    void Pan(double dx, double dy);
    // Scrolls so that the picture's (left, top) is at the view's top-left, as Pan limits it.
    void ScrollTo(double left, double top);

    // The picture point under view point (x, y), and the view point of picture point (x, y).
    double PictureX(double x) const { return left_ + x / scale_; }
    double PictureY(double y) const { return top_ + y / scale_; }
    double ViewX(double x) const { return (x - left_) * scale_; }
    double ViewY(double y) const { return (y - top_) * scale_; }

    // The view pixels whose centres lie on the picture, clipped to the view: columns
    // [CoveredLeft(), CoveredRight()) and rows [CoveredTop(), CoveredBottom()); the rest of
    // the view is the white margin.
    int CoveredLeft() const;
    int CoveredRight() const;
    int CoveredTop() const;
    int CoveredBottom() const;

    // The pan limits of Left() and Top(): while the picture is larger than the view it leaves
    // no gap beside it, while it is smaller it lies wholly in the view.
    double MinLeft() const;
    double MaxLeft() const;
    double MinTop() const;
    double MaxTop() const;

private:
    // The fit area anew for the view's size and hidden part; a view that was `fitted` fits again,
    // another keeps its zoom as far as the limits allow.
    void Refit(bool fitted);
    // Holds Left() and Top() within the limits, or, where `from` lay beyond them, between
    // there and the limits.
    void Clamp(double fromLeft, double fromTop);

    int pictureWidth_;
    int pictureHeight_;
    int viewWidth_;
    int viewHeight_;
    double scale_ = 1.0;
    double left_ = 0.0;
    double top_ = 0.0;
    Box hidden_ = {};
    Box fit_ = {};
};

} // namespace workspace
