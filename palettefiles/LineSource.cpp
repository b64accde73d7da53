#include "palettefiles/LineSource.h"

#include <cstring>

namespace palettefiles {

LineSource::Status LineSource::NextAcross() {
    spanning_.clear();
    bool started = false; // some byte of the line (or its end) has been seen
    bool tooLong = false;
    // A line may be one byte longer than the limit while it is read: its CR.
    constexpr std::size_t kKept = kMaxLineLength + 1;
    const auto finish = [&](std::string_view line) {
        line_ = line;
        ascii_ = IsAscii(line);
        const std::size_t length = line.size() - (line.ends_with('\r') ? 1 : 0);
        return tooLong || length > kMaxLineLength ? Status::TooLong : Status::Line;
    };
    for (;;) {
        if (input_.Buffered().empty() && !input_.Refill()) {
            if (input_.Failed()) {
                return Status::Failed;
            }
            if (!started) {
                return Status::End;
            }
            return finish(spanning_); // the last line, without a line end
        }
        started = true;
        const std::string_view available = input_.Buffered();
        const auto* newline =
            static_cast<const char*>(std::memchr(available.data(), '\n', available.size()));
        const std::size_t length =
            newline ? static_cast<std::size_t>(newline - available.data()) : available.size();
        input_.Take(newline ? length + 1 : length);
        if (!tooLong && spanning_.size() + length > kKept) {
            tooLong = true;
            spanning_.clear();
        }
        if (newline && !tooLong && spanning_.empty()) {
            return finish(available.substr(0, length)); // the whole line lies in the buffer
        }
        if (!tooLong) {
            spanning_.append(available.data(), length);
        }
        if (newline) {
            return finish(spanning_);
        }
    }
}

} // namespace palettefiles
