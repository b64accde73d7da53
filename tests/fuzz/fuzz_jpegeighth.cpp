// Arbitrary bytes to the decoder of JPEGs at one eighth: nothing may crash, read outside the
// data or run without bound, and a picture it gives has the size its pixels say.
#include "pictures/JpegEighth.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto eighth = pictures::DecodeJpegEighth(std::span(data, size));
    if (eighth && (eighth->width <= 0 || eighth->height <= 0 ||
                   eighth->pixels.size() != static_cast<std::size_t>(eighth->width) *
                                                static_cast<std::size_t>(eighth->height))) {
        std::abort();
    }
    return 0;
}
