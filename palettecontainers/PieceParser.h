#pragma once

#include "palettefiles/Entries.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the readers of palettes in containers share: a parser that is fed a palette's text a
// piece at a time, so that the text is never held whole, and how they read names, numbers and
// the messages of their libraries.
namespace palettecontainers {

// Why a palette's text cannot be read on, and where.
struct ParseFailure {
    std::size_t line = 0; // the line of the text, or the swatch, where it happened
    std::string reason;
};

class PieceParser {
public:
    virtual ~PieceParser() = default;

    // Parses the next piece of the text (`last`: the end of the text follows), adding the
    // entries it completes to `out`. Returns why the text cannot be read on, if it cannot.
    virtual std::optional<ParseFailure> Feed(std::string_view piece, bool last,
                                             std::vector<palettefiles::Entry>& out) = 0;

    // Where the parser is: the line of the text, or the swatch being read.
    virtual std::size_t Where() const = 0;

    // Which of the two its entries' `line` counts.
    virtual palettefiles::Counting Counts() const { return palettefiles::Counting::Lines; }
};

// A name as kept: at most a line's length, not cut inside a character.
std::string Name(std::string_view text);

// A decimal number written as C's strtod reads one (spaces before it, a sign, a fraction, an
// exponent, "inf", or hexadecimal after "0x"), whatever the locale; nothing when the text is
// not wholly a number, or is not a number (NaN).
std::optional<double> ReadNumber(std::string_view text);

// Why a container file (a ZIP, or an XML file) larger than kMaxContainerSize is refused.
std::string TooLarge();

// Why a file is given up when memory runs out while it is read.
std::string OutOfMemory();

// A library's description of an error, as one short line: its first line, without the line
// end, cut to at most 120 bytes (not inside a UTF-8 character).
std::string OneLine(std::string_view message);

} // namespace palettecontainers
