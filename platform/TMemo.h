#pragma once

#include <QPlainTextEdit>

class QMimeData;
class QMouseEvent;

// A multi-line text box, as Qt's plain text box with two of its faults on X11 kept away:
// - pasting takes only data that holds something: the clipboard and the selection are empty
//   when nothing was copied yet or the program that copied has ended, and Qt's text control
//   (6.4) crashes reading such data;
// - selected text is dragged only from a move inside the box: a drag whose first move lies
//   outside (the pointer jumped there) never ends in Qt 6.4, holding the pointer grabbed.
class TMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Whether the left button went down on the selection, so that a move may start a drag.
    bool pressedOnSelection_ = false;
};
