#pragma once

// What the widget tests share: pointer events on the main window's picture, its context menu,
// where a slider's thumb is, the order in which Tab visits a window's controls, and a
// configuration folder of the test's own.
#include "app/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

// Pointer events on the main window's picture, sent as the window system delivers them.
// QTest's mouseMove only moves the cursor, which the offscreen platform does not turn into
// events.

// A move without a pressed button.
inline void MoveTo(int x, int y) {
    const QPoint position(x, y);
    QMouseEvent move(QEvent::MouseMove, position, Form1->Image1->mapToGlobal(position),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Form1->Image1, &move);
}

// A press and release of `button` on picture pixel (x, y). (QTest's mouseClick reads the
// position (0, 0) as "the widget's centre", so the events are sent as they are.)
inline void ClickAt(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint position(x, y);
    const QPoint global = Form1->Image1->mapToGlobal(position);
    QMouseEvent press(QEvent::MouseButtonPress, position, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(Form1->Image1, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, position, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(Form1->Image1, &release);
}

// The picture's context menu, asked for at picture pixel `at` as a right click does; null
// when none shows.
inline QMenu* OpenPictureMenu(QPoint at) {
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, Form1->Image1->mapToGlobal(at));
    QApplication::sendEvent(Form1->Image1, &request);
    QMenu* menu = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] { return (menu = Form1->Image1->findChild<QMenu*>()) && menu->isVisible(); });
    return shown ? menu : nullptr;
}

// The action of `menu` with the text `text`, or null.
inline QAction* ActionNamed(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// The centre of a slider's thumb, in the slider's coordinates.
inline QPoint ThumbCentre(const QSlider& slider) {
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    option.upsideDown = slider.orientation() == Qt::Horizontal ? slider.invertedAppearance()
                                                               : !slider.invertedAppearance();
    option.subControls = QStyle::SC_SliderHandle;
    return slider.style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider)
        .center();
}

// The names of the controls of `window` that take the keyboard focus, in the order Tab
// visits them.
inline QStringList FocusOrder(QWidget* window) {
    QStringList order;
    QWidget* widget = window->nextInFocusChain();
    while (widget != window) {
        if (widget->isVisibleTo(window) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            order.append(widget->objectName());
        }
        widget = widget->nextInFocusChain();
    }
    return order;
}

// The user's configuration folder (XDG_CONFIG_HOME) while it lives: an empty folder of its own,
// so that a test neither reads nor writes the settings of the user who runs it.
class PrivateConfiguration {
public:
    PrivateConfiguration() { qputenv("XDG_CONFIG_HOME", folder_.path().toLocal8Bit()); }
    ~PrivateConfiguration() { qunsetenv("XDG_CONFIG_HOME"); }
    PrivateConfiguration(const PrivateConfiguration&) = delete;
    PrivateConfiguration& operator=(const PrivateConfiguration&) = delete;

    QString Path() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
};
