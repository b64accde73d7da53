#include "platform/TMemo.h"

#include <QMimeData>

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
