#pragma once

#include <QString>

namespace platform {

// While it exists, a toolkit that finds no display to open its windows on does not abort
// with its own advice (which suggests reinstalling the program): the program prints one line
// that says what is missing and how to fix it, and exits with status 1. What the toolkit
// says meanwhile is held back, and passed on as it was when the guard ends or when the
// toolkit fails for another reason. Create it just before the application object.
class DisplayRequired {
public:
    explicit DisplayRequired(const QString& program);
    ~DisplayRequired();
    DisplayRequired(const DisplayRequired&) = delete;
    DisplayRequired& operator=(const DisplayRequired&) = delete;
};

// The one line printed when no display can be opened, for the environment's DISPLAY and
// WAYLAND_DISPLAY (empty when unset).
QString NoDisplayMessage(const QString& program, const QString& x11Display,
                         const QString& waylandDisplay);

} // namespace platform
