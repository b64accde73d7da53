#pragma once

// How a picture is fitted into the palette's bitmap, for every front end that shows one.
namespace palette {

struct Size {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(Size, Size) = default;
};

// The size a picture of `size` is shown at: scaled down keeping its proportions to fit the
// bitmap (kBitmapSize square) when larger, the longer side filling it and the shorter one
// rounded to the nearest pixel and kept at 1 at least; unchanged when it fits.
Size FittedSize(Size size);

} // namespace palette
