#include "platform/TForm.h"

#include "platform/Colors.h"
#include "platform/DesignScale.h"
#include "platform/TApplication.h"
#include "platform/TLabel.h"

#include <QCloseEvent>

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {}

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
    // The labels waited for their fonts in pixels to size themselves (TLabel::AdjustSize):
    // each now measures once, with the font it shows, and no font engine is loaded for the
    // stored point sizes, which nothing ever draws.
    loading_ = false;
    const auto labels = findChildren<TLabel*>();
    for (TLabel* label : labels) {
        label->MeasurePending();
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
    // it is the font that the controls built after it inherit and measure their text with.
    // Otherwise Qt would load a font engine for the point size just to measure a group
    // box's title, and another for the pixel size that is shown.
    if (event->type() == QEvent::FontChange && loading_) {
        platform::ApplyDesignScaleToFont(*this);
    }
    QWidget::changeEvent(event);
}

void TForm::closeEvent(QCloseEvent* event) {
    if (Application && Application->MainForm() == this) {
        event->accept();
        Application->Terminate();
        return;
    }
    // A window without a system menu has no close button; where the window manager draws
    // its own buttons anyway (Openbox does), closing would hide the window for good.
    if (!borderIcons_.contains(QLatin1String("biSystemMenu")) &&
        borderStyle_ != QLatin1String("bsNone")) {
        event->ignore();
        return;
    }
    event->accept();
}
