#pragma once

#include "palettefiles/Entries.h"
#include "palettefiles/Utf8.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

// The bytes of a palette file as its readers take them: through one buffer of 64 KiB, refilled
// from the source, so that a file of any size is read in constant memory. Standard library
// only.
namespace palettefiles {

class ByteInput {
public:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    ByteInput(ByteSource source, SeekFunction seek);

    // The bytes buffered and not yet taken.
    std::string_view Buffered() const {
        return std::string_view(buffer_.get() + position_, filled_ - position_);
    }
    // Takes `count` of the bytes buffered.
    void Take(std::size_t count) { position_ += count; }

    // Replaces the buffer's bytes, all taken, by the next bytes of the source; false at its
    // end or when it fails.
    bool Refill();
    // Adds bytes from the source after those buffered, while there is room; false when there
    // is none, or at the source's end or when it fails.
    bool ReadMore();
    // Copies the next `size` bytes of the input to `out` (or skips them when `out` is null);
    // false when the input ends or fails first.
    bool ReadBytes(unsigned char* out, std::size_t size) {
        if (size <= filled_ - position_) { // the common case: the bytes are buffered
            if (out) {
                std::memcpy(out, buffer_.get() + position_, size);
            }
            position_ += size;
            return true;
        }
        return ReadAcross(out, size);
    }

    // Whether the bytes buffered are all ASCII, worked out once for each refill: the lines of
    // such a buffer need no check of their UTF-8.
    bool BufferIsAscii() {
        if (!asciiKnown_) {
            ascii_ = IsAscii(std::string_view(buffer_.get(), filled_));
            asciiKnown_ = true;
        }
        return ascii_;
    }

    bool Ended() const { return ended_; }
    bool Failed() const { return failed_; }
    // What ends the entries when the input has ended: the end, or the source's failure.
    Entry EndOrFailure() const;

    // The input from the first byte not taken, for a container reader to read as a stream:
    // the bytes buffered, then the rest of the source. Its seek, when the source can seek,
    // drops what the buffer holds. Both stay usable as long as this input.
    ByteSource Rest();
    SeekFunction RestSeek();

private:
    bool ReadAcross(unsigned char* out, std::size_t size);

    ByteSource source_;
    SeekFunction seek_;
    std::unique_ptr<char[]> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    bool asciiKnown_ = false;
    bool ascii_ = false;
};

} // namespace palettefiles
