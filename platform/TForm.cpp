#include "platform/TForm.h"

#include "platform/Colors.h"
#include "platform/DesignScale.h"
#include "platform/WindowLoading.h"

#include <QCloseEvent>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    platform::SetWindowLoading(*this, true);
}

TForm::~TForm() {
    if (onDestroy_) {
        onDestroy_();
    }
}

void TForm::setColor(const QString& name) {
    colorName_ = name;
    setColor(platform::ColorFromName(name));
}

void TForm::setColor(TColor color) {
    platform::SetBackground(*this, platform::ToQColor(color));
}

void TForm::Release() {
    deleteLater();
}

void TForm::Loaded() {
    ApplyBorderStyle();
    platform::ApplyDesignScale(*this);
    // The controls that waited for their fonts in pixels now measure themselves once, with
    // the font they show.
    platform::SetWindowLoading(*this, false);
    const auto controls = findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (auto* waiting = dynamic_cast<platform::AwaitsWindowLoaded*>(control)) {
            waiting->WindowLoaded();
        }
    }
    // The stored position is that of the frame; with the size known, move() places it so.
    move(left_, top_);
}

void TForm::ApplyBorderStyle() {
    const bool stayOnTop = formStyle_ == QLatin1String("fsStayOnTop");
    const bool systemMenu = borderIcons_.contains(QLatin1String("biSystemMenu"));
    const bool minimize = borderIcons_.contains(QLatin1String("biMinimize"));
    const bool maximize = borderIcons_.contains(QLatin1String("biMaximize"));

    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    bool fixedSize = true;
    if (borderStyle_ == QLatin1String("bsNone")) {
        flags = Qt::Window | Qt::FramelessWindowHint;
        fixedSize = false; // no frame to resize it by
    } else if (borderStyle_ == QLatin1String("bsToolWindow")) {
        flags |= Qt::Tool;
        if (systemMenu) {
            flags |= Qt::WindowCloseButtonHint;
        }
    } else if (borderStyle_ == QLatin1String("bsDialog")) {
        flags |= Qt::Dialog;
        if (systemMenu) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        }
    } else {
        flags |= Qt::Window;
        fixedSize = borderStyle_ == QLatin1String("bsSingle");
        if (systemMenu) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (minimize) {
                flags |= Qt::WindowMinimizeButtonHint;
            }
            if (maximize) {
                flags |= Qt::WindowMaximizeButtonHint;
            }
        }
    }
    if (stayOnTop) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    // New flags re-create a shown window's native window and hide it; it shows again.
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (fixedSize) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    if (wasVisible) {
        show();
    }
}

void TForm::changeEvent(QEvent* event) {
    // The stored font is given in points and set first of all; turned into pixels at once,
    // it is the font that the controls built after it inherit (platform/WindowLoading.h).
    if (event->type() == QEvent::FontChange && platform::WindowLoading(*this)) {
        platform::ApplyDesignScaleToFont(*this);
    }
    QWidget::changeEvent(event);
}

void TForm::closeEvent(QCloseEvent* event) {
    // A window without a system menu has no close button; where the window manager draws
    // its own buttons anyway (Openbox does), closing would hide the window for good.
    if (!borderIcons_.contains(QLatin1String("biSystemMenu")) &&
        borderStyle_ != QLatin1String("bsNone")) {
        event->ignore();
        return;
    }
    event->accept();
}
