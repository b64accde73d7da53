#pragma once

#include "app/Unit1.h"

#include <QApplication>
#include <QMouseEvent>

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
