#pragma once

class QWidget;

namespace platform {

// Window definitions lay out fonts in points at 96 dots per inch. Converts the fonts of
// `root` and of every control below it that has a font of its own to the pixel sizes they
// have at 96 dpi, so that text takes the same room on every desktop.
void ApplyDesignScale(QWidget& root);

// The same for one control's own font only; a font already in pixels stays as it is.
void ApplyDesignScaleToFont(QWidget& widget);

} // namespace platform
