#include "app/DisplayServer.h"

#include <cstdlib>

namespace display {

namespace {

std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view{};
}

} // namespace

std::optional<std::string> PreferredPlatform(const DisplayEnvironment& environment) {
    if (!environment.qtPlatform.empty()) {
        return std::nullopt; // the user's choice stands
    }
    if (environment.waylandDisplay.empty() || environment.x11Display.empty()) {
        return std::nullopt; // only one server (or none): Qt finds it by itself
    }
    return "xcb";
}

void PreferX11OverWayland() {
    const std::optional<std::string> platform = PreferredPlatform(
        {Variable("QT_QPA_PLATFORM"), Variable("WAYLAND_DISPLAY"), Variable("DISPLAY")});
    if (platform) {
        // setenv (POSIX) copies the value; overwrite only replaces an empty variable here.
        ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
    }
}

} // namespace display
