#include "app/ViewOverlay.h"

#include "platform/TImage.h"

#include <QEvent>

ViewOverlay::ViewOverlay(TImage* picture, const PictureView* view, const QString& name)
    : QWidget(picture), view_(view), picture_(picture) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(picture->rect());
    hide();
    picture->installEventFilter(this);
}

void ViewOverlay::ViewChanged() {
    if (isVisible()) {
        update();
    }
}

bool ViewOverlay::eventFilter(QObject* watched, QEvent* event) {
    // The bitmap is resized with the window: the overlay keeps covering it.
    if (watched == picture_ && event->type() == QEvent::Resize) {
        setGeometry(picture_->rect());
    }
    return QWidget::eventFilter(watched, event);
}
