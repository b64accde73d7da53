#pragma once

#include <optional>
#include <string>
#include <string_view>

// Which display server the program runs on. Its windows are placed at fixed screen
// positions, which a Wayland session does not let a client do; under X11 (XWayland on a
// Wayland desktop) the layout holds. Standard library only, so that the decision is tested
// without a display.
namespace display {

// What the process environment says about display servers; an unset variable is empty.
struct DisplayEnvironment {
    std::string_view qtPlatform;     // QT_QPA_PLATFORM: the user's own choice of platform
    std::string_view waylandDisplay; // WAYLAND_DISPLAY
    std::string_view x11Display;     // DISPLAY
};

// The platform to ask Qt for, or nothing to leave Qt's choice alone: "xcb" when both a
// Wayland and an X11 display are available and the user has chosen no platform.
std::optional<std::string> PreferredPlatform(const DisplayEnvironment& environment);

// Reads the environment and sets QT_QPA_PLATFORM to the preferred platform, if any. Call
// it before the application object exists: Qt reads the variable when it starts.
void PreferX11OverWayland();

} // namespace display
