#include "platform/TImage.h"

#include "platform/NativePointer.h"
#include "platform/StoredPicture.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr QImage::Format kBitmapFormat = QImage::Format_RGB888;

// The bitmap pixel under the pointer. On a scaled screen the event's position is rounded to
// whole logical pixels, so the window system is asked for the exact one.
QPoint PixelOf(const QWidget& image, const QMouseEvent& event) {
    std::optional<QPointF> position;
    if (image.devicePixelRatioF() != 1.0 && event.spontaneous()) {
        position = platform::PointerPosition(image);
    }
    const QPointF at = position.value_or(event.position());
    return {static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))};
}

} // namespace

TImage::TImage(QWidget* parent) : QWidget(parent), bitmap_(0, 0, kBitmapFormat) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::setPicture(const QString& source) {
    pictureSource_ = source;
    // An empty source stands for an empty bitmap; there is no file to load. A stored picture
    // is decoded when something first draws, reads or sizes by it (Decoded()), so that the
    // pictures of windows that are hidden at start cost nothing at start.
    bitmap_ = QImage(0, 0, kBitmapFormat);
    decodePending_ = !source.isEmpty();
    PictureChanged();
}

QImage& TImage::Decoded() const {
    if (decodePending_) {
        decodePending_ = false;
        bitmap_ = platform::ReadStoredPicture(pictureSource_).convertToFormat(kBitmapFormat);
    }
    return bitmap_;
}

void TImage::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    PictureChanged();
}

void TImage::SetBitmapSize(int width, int height) {
    Decoded();
    if (bitmap_.width() == width && bitmap_.height() == height) {
        return;
    }
    QImage resized(width, height, kBitmapFormat);
    resized.fill(Qt::white);
    const int sharedWidth = std::min(width, bitmap_.width());
    const int sharedRows = std::min(height, bitmap_.height());
    for (int y = 0; y < sharedRows; ++y) {
        std::memcpy(resized.scanLine(y), bitmap_.constScanLine(y),
                    static_cast<std::size_t>(sharedWidth) * 3);
    }
    bitmap_ = std::move(resized);
}

void TImage::PictureChanged() {
    HandlePictureChange(QRect());
}

void TImage::PictureChanged(const QRect& changed) {
    HandlePictureChange(changed);
}

void TImage::HandlePictureChange(const QRect& changed) {
    if (autoSize_ && !Decoded().isNull()) {
        resize(bitmap_.size());
    }
    if (changed.isNull()) {
        update();
    } else {
        update(changed);
    }
}

void TImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QImage& bitmap = Decoded();
    // The background shows only where the bitmap does not reach. The painter is clipped to
    // the area being painted, so only that part of the bitmap is converted to the screen's
    // format and sent to the window system.
    for (const QRect& uncovered : QRegion(event->rect()) - QRegion(bitmap.rect())) {
        painter.fillRect(uncovered, palette().color(QPalette::Window));
    }
    painter.drawImage(0, 0, bitmap);
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pixel = PixelOf(*this, *event);
    emit OnMouseMove(event->modifiers(), pixel.x(), pixel.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pixel = PixelOf(*this, *event);
    emit OnMouseUp(event->button(), event->modifiers(), pixel.x(), pixel.y());
}
