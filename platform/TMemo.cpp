/*
 * Narrows what reaches Qt's text box: pasted or dropped data must offer at least one format, and
 * the press handler records whether a drag could start so that the move handler can hold back
 * moves outside the viewport.
 */
#include "platform/TMemo.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QTextCursor>

namespace {

bool HoldsSomething(const QMimeData* source) {
    return source != nullptr && !source->formats().isEmpty();
}

} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

bool TMemo::canInsertFromMimeData(const QMimeData* source) const {
    return HoldsSomething(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void TMemo::insertFromMimeData(const QMimeData* source) {
    if (HoldsSomething(source)) {
        QPlainTextEdit::insertFromMimeData(source);
    }
}

void TMemo::mousePressEvent(QMouseEvent* event) {
    // Read before the base class handles the press, which can move the cursor and drop the
    // selection.
    const QTextCursor selection = textCursor();
    const int at = cursorForPosition(event->position().toPoint()).position();
    pressedOnSelection_ = event->button() == Qt::LeftButton && selection.hasSelection() &&
                          at >= selection.selectionStart() && at <= selection.selectionEnd();
    QPlainTextEdit::mousePressEvent(event);
}

void TMemo::mouseMoveEvent(QMouseEvent* event) {
    // Positions are the viewport's, where the text is drawn.
    if (pressedOnSelection_ && (event->buttons() & Qt::LeftButton) &&
        !viewport()->rect().contains(event->position().toPoint())) {
        // The flag stays set, so a later move back inside can still start the drag.
        event->accept();
        return;
    }
    QPlainTextEdit::mouseMoveEvent(event);
}
