#include "workspace/ZoomView.h"

#include <algorithm>
#include <cmath>

namespace workspace {

ZoomView::ZoomView(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight)
    : pictureWidth_(std::max(1, pictureWidth)), pictureHeight_(std::max(1, pictureHeight)),
      viewWidth_(std::max(1, viewWidth)), viewHeight_(std::max(1, viewHeight)) {
    Fit();
}

double ZoomView::FittedScale() const {
    return std::min(
        {1.0, double(viewWidth_) / pictureWidth_, double(viewHeight_) / pictureHeight_});
}

void ZoomView::Resize(int viewWidth, int viewHeight) {
    const bool fitted = Fitted();
    viewWidth_ = std::max(1, viewWidth);
    viewHeight_ = std::max(1, viewHeight);
    if (fitted) {
        Fit();
        return;
    }
    scale_ = std::max(scale_, FittedScale());
    Clamp();
}

void ZoomView::Fit() {
    scale_ = FittedScale();
    left_ = 0.0;
    top_ = 0.0;
}

void ZoomView::ZoomAbout(double scale, double x, double y) {
    const double pictureX = PictureX(x);
    const double pictureY = PictureY(y);
    scale_ = std::clamp(scale, FittedScale(), kMaxScale);
    left_ = pictureX - x / scale_;
    top_ = pictureY - y / scale_;
    Clamp();
}

void ZoomView::StepAbout(int steps, double x, double y) {
    ZoomAbout(scale_ * std::pow(kStep, steps), x, y);
}

void ZoomView::Pan(double dx, double dy) {
    ScrollTo(left_ - dx / scale_, top_ - dy / scale_);
}

void ZoomView::ScrollTo(double left, double top) {
    left_ = left;
    top_ = top;
    Clamp();
}

double ZoomView::MaxLeft() const {
    return std::max(0.0, pictureWidth_ - viewWidth_ / scale_);
}

double ZoomView::MaxTop() const {
    return std::max(0.0, pictureHeight_ - viewHeight_ / scale_);
}

void ZoomView::Clamp() {
    left_ = std::clamp(left_, 0.0, MaxLeft());
    top_ = std::clamp(top_, 0.0, MaxTop());
}

} // namespace workspace
