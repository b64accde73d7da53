#pragma once

#include <QPlainTextEdit>

class QMimeData;

// A multi-line text box. Pasting into it takes only data that holds something: on X11 the
// clipboard and the selection are empty when nothing was copied yet or the program that
// copied has ended, and Qt's text control (6.4) crashes reading such data.
class TMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
