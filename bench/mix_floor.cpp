// The floor for the stream benchmark (bench/mix_stream.py): the core rules alone, with no
// reading or writing, for every colour of the RGB cube in the order the benchmark streams them
// (red slowest, blue fastest), at one quality: what the control panel works out for a click.
//   mix_floor [QUALITY] [COUNT]   (default 10, all 16,777,216 colours)
#include "mixing/Mixing.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    const int quality = argc > 1 ? std::atoi(argv[1]) : 10;
    const long count = argc > 2 ? std::atol(argv[2]) : 1L << 24;
    // What the captions hold, summed, so that no work can be left out.
    std::size_t characters = 0;
    for (long i = 0; i < count; ++i) {
        const TColor color =
            TColor::FromRgb(static_cast<int>(i >> 16 & 0xFF), static_cast<int>(i >> 8 & 0xFF),
                            static_cast<int>(i & 0xFF));
        const mixing::ChannelOrder order = mixing::OrderChannels(color);
        const mixing::MixCaptions mix =
            mixing::Describe(order.MaxChannel, order.MidChannel, order.MinChannel, quality, ".");
        for (const auto* caption : {&mix.primary, &mix.secondary, &mix.black, &mix.white}) {
            characters += *caption ? (*caption)->size() : 0;
        }
    }
    std::printf("%zu colours, %zu caption characters\n", static_cast<std::size_t>(count),
                characters);
    return 0;
}
