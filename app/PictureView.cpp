#include "app/PictureView.h"

#include "platform/TImage.h"
#include "workspace/Value.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollArea>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Levels are made down to this side; no window shows a picture smaller.
constexpr int kSmallestLevel = 128;
// One wheel notch (120 eighths of a degree) pans this many view pixels.
constexpr double kWheelPan = 60.0;

} // namespace

std::vector<QImage> PictureView::Levels(QImage finest) {
    std::vector<QImage> levels;
    levels.push_back(std::move(finest).convertToFormat(QImage::Format_RGB888));
    while (levels.back().width() > kSmallestLevel && levels.back().height() > kSmallestLevel) {
        const QImage& last = levels.back();
        levels.push_back(last.scaled((last.width() + 1) / 2, (last.height() + 1) / 2,
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return levels;
}

PictureView::PictureView(TImage* image, QScrollArea* area, QObject* parent)
    : QObject(parent), image_(image), area_(area) {
    image_->installEventFilter(this);
    area_->installEventFilter(this);
}

void PictureView::Show(const QImage& pixels, QSize full) {
    full_ = full.isValid() ? full : pixels.size();
    levels_ = Levels(pixels);
    const QSize view = ViewSize();
    zoom_.emplace(full_.width(), full_.height(), view.width(), view.height());
    panFrom_.reset();
    Render();
}

void PictureView::AddPixels(std::vector<QImage> levels) {
    if (!zoom_ || levels.empty() || levels.front().width() <= levels_.front().width()) {
        return;
    }
    levels_ = std::move(levels);
    Render();
}

void PictureView::Clear() {
    zoom_.reset();
    levels_.clear();
    panFrom_.reset();
}

QSize PictureView::ViewSize() const {
    return area_->maximumViewportSize().expandedTo(QSize(1, 1));
}

double PictureView::LevelFactor(std::size_t level) const {
    return double(levels_[level].width()) / full_.width();
}

QRect PictureView::Covered() const {
    if (!zoom_) {
        return {};
    }
    const QSize view = image_->Bitmap().size();
    // The view pixels whose centres lie on the picture, as the painter draws them.
    const int right = int(std::ceil(zoom_->ViewX(full_.width()) - 0.5));
    const int bottom = int(std::ceil(zoom_->ViewY(full_.height()) - 0.5));
    return QRect(0, 0, std::min(view.width(), right), std::min(view.height(), bottom));
}

std::optional<QPoint> PictureView::PixelAt(int x, int y) const {
    if (!Covered().contains(x, y)) {
        return std::nullopt;
    }
    const QImage& pixels = Pixels();
    const double factor = LevelFactor(0);
    const int px = int(std::floor(zoom_->PictureX(x + 0.5) * factor));
    const int py = int(std::floor(zoom_->PictureY(y + 0.5) * factor));
    return QPoint(std::clamp(px, 0, pixels.width() - 1), std::clamp(py, 0, pixels.height() - 1));
}

QPointF PictureView::ToFull(QPoint pixel) const {
    const double factor = LevelFactor(0);
    return {(pixel.x() + 0.5) / factor, (pixel.y() + 0.5) / factor};
}

QPoint PictureView::FromFull(QPointF point) const {
    const double factor = LevelFactor(0);
    return {std::clamp(int(std::floor(point.x() * factor)), 0, Pixels().width() - 1),
            std::clamp(int(std::floor(point.y() * factor)), 0, Pixels().height() - 1)};
}

std::optional<QRect> PictureView::SampleInView(QPoint pixel, int side) const {
    if (!zoom_) {
        return std::nullopt;
    }
    const int reach = std::max(side, 1) / 2;
    const QRect square = QRect(pixel - QPoint(reach, reach), QSize(2 * reach + 1, 2 * reach + 1))
                             .intersected(Pixels().rect());
    const double factor = LevelFactor(0);
    const QRect inView(QPoint(int(std::lround(zoom_->ViewX(square.left() / factor))),
                              int(std::lround(zoom_->ViewY(square.top() / factor)))),
                       QPoint(int(std::lround(zoom_->ViewX((square.right() + 1) / factor))) - 1,
                              int(std::lround(zoom_->ViewY((square.bottom() + 1) / factor))) - 1));
    // A sample smaller than a view pixel is marked as that pixel.
    const QRect marked(inView.topLeft(), inView.size().expandedTo(QSize(1, 1)));
    if (!marked.intersects(Covered())) {
        return std::nullopt;
    }
    return marked;
}

void PictureView::SetValueView(bool on) {
    values_ = on;
    if (zoom_) {
        Render();
    }
}

void PictureView::ZoomAbout(double scale, QPointF at) {
    if (zoom_) {
        zoom_->ZoomAbout(scale, at.x(), at.y());
        Render();
    }
}

void PictureView::StepAbout(int steps, QPointF at) {
    if (zoom_) {
        zoom_->StepAbout(steps, at.x(), at.y());
        Render();
    }
}

void PictureView::Reveal(QPointF point) {
    if (!zoom_) {
        return;
    }
    // Just enough to bring the point within the covered part of the view, as a text cursor
    // scrolls its page.
    const QRectF inside = QRectF(Covered()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPointF at = ViewAt(point);
    const QPointF by(at.x() < inside.left()    ? inside.left() - at.x()
                     : at.x() > inside.right() ? inside.right() - at.x()
                                               : 0.0,
                     at.y() < inside.top()      ? inside.top() - at.y()
                     : at.y() > inside.bottom() ? inside.bottom() - at.y()
                                                : 0.0);
    if (!by.isNull()) {
        Pan(by);
    }
}

void PictureView::Pan(QPointF by) {
    if (zoom_) {
        zoom_->Pan(by.x(), by.y());
        Render();
    }
}

void PictureView::Fit() {
    if (zoom_) {
        zoom_->Fit();
        Render();
    }
}

QPointF PictureView::PictureAt(QPointF at) const {
    return zoom_ ? QPointF(zoom_->PictureX(at.x()), zoom_->PictureY(at.y())) : at;
}

QPointF PictureView::ViewAt(QPointF point) const {
    return zoom_ ? QPointF(zoom_->ViewX(point.x()), zoom_->ViewY(point.y())) : point;
}

QImage PictureView::ColourView() const {
    if (!zoom_ || !values_) {
        return image_->Bitmap();
    }
    QImage colours(image_->Bitmap().size(), QImage::Format_RGB888);
    DrawColours(colours);
    return colours;
}

void PictureView::Render() {
    const QSize view = ViewSize();
    zoom_->Resize(view.width(), view.height());
    QImage& bitmap = image_->Bitmap();
    if (bitmap.size() != view || bitmap.format() != QImage::Format_RGB888) {
        bitmap = QImage(view, QImage::Format_RGB888);
    }
    DrawColours(bitmap);
    if (values_) {
        const QRect covered = Covered();
        workspace::ToValueGreys(
            {bitmap.constBits(), covered.width(), covered.height(), bitmap.bytesPerLine()},
            {bitmap.bits(), covered.width(), covered.height(), bitmap.bytesPerLine()});
    }
    image_->PictureChanged();
    if (onViewChanged) {
        onViewChanged();
    }
}

void PictureView::DrawColours(QImage& bitmap) const {
    bitmap.fill(Qt::white);
    // The coarsest level still at least as dense as the view, drawn smoothly; beyond the
    // finest level's own size, its pixels as squares.
    const double scale = zoom_->Scale();
    std::size_t level = 0;
    while (level + 1 < levels_.size() && LevelFactor(level + 1) >= scale) {
        ++level;
    }
    const double factor = LevelFactor(level);
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, scale < factor);
        painter.translate(-zoom_->Left() * scale, -zoom_->Top() * scale);
        painter.scale(scale / factor, scale / factor);
        painter.drawImage(0, 0, levels_[level]);
    }
}

bool PictureView::HandleKey(int key) {
    const QPointF centre(image_->Bitmap().width() / 2.0, image_->Bitmap().height() / 2.0);
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        StepAbout(1, centre);
        return true;
    case Qt::Key_Minus:
        StepAbout(-1, centre);
        return true;
    case Qt::Key_0:
        Fit();
        return true;
    default:
        return false;
    }
}

bool PictureView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_) {
        if (event->type() == QEvent::Resize && zoom_) {
            Render();
        }
        return QObject::eventFilter(watched, event);
    }
    if (!zoom_) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint angle = wheel->angleDelta();
        if (wheel->modifiers().testFlag(Qt::ControlModifier)) {
            // A notch is one step; a touchpad's smaller deltas zoom by as much less.
            const double steps = angle.y() / 120.0;
            ZoomAbout(Scale() * std::pow(workspace::ZoomView::kStep, steps), wheel->position());
        } else if (!wheel->pixelDelta().isNull()) {
            Pan(wheel->pixelDelta());
        } else {
            const QPointF by = wheel->modifiers().testFlag(Qt::ShiftModifier)
                                   ? QPointF(angle.y(), angle.x())
                                   : QPointF(angle.x(), angle.y());
            Pan(by * (kWheelPan / 120.0));
        }
        return true;
    }
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            ZoomAbout(Scale() * (1.0 + gesture->value()), gesture->position());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::MiddleButton ||
            (press->button() == Qt::LeftButton && spaceHeld_)) {
            panFrom_ = press->position();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (panFrom_) {
            const QPointF by = move->position() - *panFrom_;
            panFrom_ = move->position();
            Pan(by);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    case QEvent::MouseButtonRelease:
        // The end of a drag that panned picks nothing.
        if (panFrom_) {
            panFrom_.reset();
            return true;
        }
        return QObject::eventFilter(watched, event);
    case QEvent::MouseButtonDblClick:
        Fit();
        return QObject::eventFilter(watched, event);
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space) {
            spaceHeld_ = true;
            return true;
        }
        return HandleKey(key->key()) || QObject::eventFilter(watched, event);
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat()) {
            spaceHeld_ = false;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    case QEvent::FocusOut:
        spaceHeld_ = false;
        return QObject::eventFilter(watched, event);
    default:
        return QObject::eventFilter(watched, event);
    }
}
