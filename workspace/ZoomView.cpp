#include "workspace/ZoomView.h"

#include <algorithm>
#include <cmath>

namespace workspace {

ZoomView::ZoomView(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight)
    : pictureWidth_(std::max(1, pictureWidth)), pictureHeight_(std::max(1, pictureHeight)),
      viewWidth_(std::max(1, viewWidth)), viewHeight_(std::max(1, viewHeight)) {
    Refit(true);
}

double ZoomView::FittedScale() const {
    return std::min(
        {1.0, double(fit_.width) / pictureWidth_, double(fit_.height) / pictureHeight_});
}

void ZoomView::Resize(int viewWidth, int viewHeight) {
    if (std::max(1, viewWidth) == viewWidth_ && std::max(1, viewHeight) == viewHeight_) {
        return;
    }
    const bool fitted = Fitted();
    viewWidth_ = std::max(1, viewWidth);
    viewHeight_ = std::max(1, viewHeight);
    Refit(fitted);
}

void ZoomView::SetHidden(const Box& hidden) {
    if (hidden == hidden_) {
        return;
    }
    const bool fitted = Fitted();
    hidden_ = hidden;
    Refit(fitted);
}

void ZoomView::Refit(bool fitted) {
    fit_ = workspace::FitArea(viewWidth_, viewHeight_, hidden_, pictureWidth_, pictureHeight_);
    if (fitted) {
        Fit();
        return;
    }
    scale_ = std::max(scale_, FittedScale());
    left_ = std::clamp(left_, MinLeft(), MaxLeft());
    top_ = std::clamp(top_, MinTop(), MaxTop());
}

void ZoomView::Fit() {
    scale_ = FittedScale();
    // At the fit area's top-left corner, which is the view's unless the panel stands there.
    left_ = -fit_.x / scale_;
    top_ = -fit_.y / scale_;
}

void ZoomView::ZoomAbout(double scale, double x, double y) {
    // The point stays in its place in the view, and with it the picture about it.
    const double pictureX = std::clamp(PictureX(x), 0.0, double(pictureWidth_));
    const double pictureY = std::clamp(PictureY(y), 0.0, double(pictureHeight_));
    const double atX = ViewX(pictureX);
    const double atY = ViewY(pictureY);
    // Steps out that undo steps in come back to the fitted scale itself, not a rounding
    // error above it.
    const double fitted = FittedScale();
    scale_ = scale < fitted * (1 + 1e-9) ? fitted : std::min(scale, kMaxScale);
    left_ = pictureX - atX / scale_;
    top_ = pictureY - atY / scale_;
}

void ZoomView::StepAbout(int steps, double x, double y) {
    ZoomAbout(scale_ * std::pow(kStep, steps), x, y);
}

void ZoomView::Pan(double dx, double dy) {
    ScrollTo(left_ - dx / scale_, top_ - dy / scale_);
}

void ZoomView::ScrollTo(double left, double top) {
    const double fromLeft = left_;
    const double fromTop = top_;
    left_ = left;
    top_ = top;
    Clamp(fromLeft, fromTop);
}

int ZoomView::CoveredLeft() const {
    return std::clamp(int(std::ceil(ViewX(0) - 0.5)), 0, viewWidth_);
}

int ZoomView::CoveredRight() const {
    return std::clamp(int(std::ceil(ViewX(pictureWidth_) - 0.5)), CoveredLeft(), viewWidth_);
}

int ZoomView::CoveredTop() const {
    return std::clamp(int(std::ceil(ViewY(0) - 0.5)), 0, viewHeight_);
}

int ZoomView::CoveredBottom() const {
    return std::clamp(int(std::ceil(ViewY(pictureHeight_) - 0.5)), CoveredTop(), viewHeight_);
}

double ZoomView::MinLeft() const {
    return std::min(0.0, pictureWidth_ - viewWidth_ / scale_);
}

double ZoomView::MaxLeft() const {
    return std::max(0.0, pictureWidth_ - viewWidth_ / scale_);
}

double ZoomView::MinTop() const {
    return std::min(0.0, pictureHeight_ - viewHeight_ / scale_);
}

double ZoomView::MaxTop() const {
    return std::max(0.0, pictureHeight_ - viewHeight_ / scale_);
}

void ZoomView::Clamp(double fromLeft, double fromTop) {
    left_ = std::clamp(left_, std::min(MinLeft(), fromLeft), std::max(MaxLeft(), fromLeft));
    top_ = std::clamp(top_, std::min(MinTop(), fromTop), std::max(MaxTop(), fromTop));
}

} // namespace workspace
