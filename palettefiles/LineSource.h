#pragma once

#include "palettefiles/ByteInput.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// The lines of a text, streamed: each line is looked at where it lies in the input's buffer,
// and copied only when it crosses the buffer's end; a line longer than kMaxLineLength is
// passed over without being kept. Standard library only.
namespace palettefiles {

class LineSource {
public:
    enum class Status { Line, TooLong, End, Failed };

    explicit LineSource(ByteInput& input) : input_(input) {}

    // Reads the next line: Line (then Line() holds it, without its LF; a CR before it is
    // kept), TooLong (a line longer than kMaxLineLength, skipped), End, or Failed when the
    // source fails.
    Status Next() {
        // The common case, a whole line in the buffer, without a call.
        const std::string_view available = input_.Buffered();
        if (const auto* newline =
                static_cast<const char*>(std::memchr(available.data(), '\n', available.size()))) {
            const auto length = static_cast<std::size_t>(newline - available.data());
            input_.Take(length + 1);
            if (length > kMaxLineLength + 1) {
                line_ = {};
                return Status::TooLong;
            }
            line_ = available.substr(0, length);
            ascii_ = input_.BufferIsAscii() || IsAscii(line_);
            return length - (line_.ends_with('\r') ? 1 : 0) > kMaxLineLength ? Status::TooLong
                                                                             : Status::Line;
        }
        return NextAcross();
    }

    // The line read last; valid until the next call.
    std::string_view Line() const { return line_; }
    // Whether it is all ASCII.
    bool LineIsAscii() const { return ascii_; }

private:
    // A line that crosses the end of the buffer, or the last line, or the end.
    Status NextAcross();

    ByteInput& input_;
    std::string spanning_;  // a line that crosses the end of the buffer
    std::string_view line_; // the current line, in the buffer or spanning_
    bool ascii_ = true;
};

} // namespace palettefiles
