#include "platform/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace platform {

// FcInit keeps the configuration it loads as the current one, which the toolkit's own
// FcInit then finds in place.
FontConfigWarmUp::FontConfigWarmUp() : loader_([] { FcInit(); }) {}

FontConfigWarmUp::~FontConfigWarmUp() {
    Wait();
}

void FontConfigWarmUp::Wait() {
    if (loader_.joinable()) {
        loader_.join();
    }
}

} // namespace platform
