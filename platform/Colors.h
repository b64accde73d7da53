#pragma once

#include "common/TColor.h"

#include <QColor>
#include <QStringView>

class QWidget;

namespace platform {

// The Qt colour for a TColor; colours of the desktop's scheme come from the application's
// palette (button face, window text, window) or, where Qt has no such role, from the
// classic desktop scheme.
QColor ToQColor(TColor color);

// The TColor of an opaque Qt colour.
TColor FromQColor(const QColor& color);

// Reads a colour as window definitions write it: a name such as "clWhite" or
// "clBtnFace", or a hexadecimal value such as "$00FFFFFF". Unknown text gives black.
TColor ColorFromName(QStringView name);

// Paints the widget's background in the colour, or lets its parent show through when
// `color` is empty.
void SetBackground(QWidget& widget, const QColor& color);

// Sets the colour of the widget's text.
void SetTextColor(QWidget& widget, const QColor& color);

} // namespace platform
