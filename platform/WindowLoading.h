#pragma once

class QWidget;

// While a window is being built from its stored definition, its controls come into being
// one after another and their stored fonts are still point sizes, which the window turns
// into pixels when it has been loaded. A control that measured its text then would load a
// font engine for a size that is never shown; so controls ask whether their window is still
// loading, and put their measuring off until it has been loaded. The window keeps this state;
// the controls need not know what kind of window they are in.
namespace platform {

// Whether `control`'s window is still being built. A window that never said so is not.
bool WindowLoading(const QWidget& control);

// Marks `window` as being built (from construction) or loaded.
void SetWindowLoading(QWidget& window, bool loading);

// A control that waits for its window to be loaded before it measures itself.
class AwaitsWindowLoaded {
public:
    // Called once the window has been loaded, with the fonts in pixels.
    virtual void WindowLoaded() = 0;

protected:
    ~AwaitsWindowLoaded() = default;
};

} // namespace platform
