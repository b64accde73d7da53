#pragma once

#include <thread>

namespace platform {

// Loads the font configuration on another core while the toolkit connects to the display.
// Reading fontconfig's configuration files and caches is the largest single step of a start,
// and the toolkit takes it only when the first text is measured, after the connection. Wait()
// before anything measures text: a load that the toolkit begins while this one runs is done
// a second time rather than shared.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Returns once the configuration is loaded (at once when it already is).
    void Wait();

private:
    std::thread loader_;
};

} // namespace platform
