#include "palettefiles/ByteInput.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace palettefiles {

ByteInput::ByteInput(ByteSource source, SeekFunction seek)
    // `new char[n]` leaves the bytes unset, as make_unique_for_overwrite does, which the
    // WebAssembly build's C++ library (libc++ 14) does not have yet.
    : source_(std::move(source)), seek_(std::move(seek)), buffer_(new char[kBufferSize]) {}

bool ByteInput::Refill() {
    if (ended_) {
        return false;
    }
    const std::ptrdiff_t count = source_(buffer_.get(), kBufferSize);
    if (count <= 0) {
        ended_ = true;
        failed_ = count < 0;
        return false;
    }
    position_ = 0;
    filled_ = std::min(static_cast<std::size_t>(count), kBufferSize);
    asciiKnown_ = false;
    return true;
}

bool ByteInput::ReadMore() {
    if (ended_ || filled_ == kBufferSize) {
        return false;
    }
    const std::ptrdiff_t count = source_(buffer_.get() + filled_, kBufferSize - filled_);
    if (count <= 0) {
        ended_ = true;
        failed_ = count < 0;
        return false;
    }
    filled_ += std::min(static_cast<std::size_t>(count), kBufferSize - filled_);
    asciiKnown_ = false;
    return true;
}

bool ByteInput::ReadAcross(unsigned char* out, std::size_t size) {
    while (size > 0) {
        if (position_ == filled_ && !Refill()) {
            return false;
        }
        const std::size_t count = std::min(size, filled_ - position_);
        if (out) {
            std::memcpy(out, buffer_.get() + position_, count);
            out += count;
        }
        position_ += count;
        size -= count;
    }
    return true;
}

Entry ByteInput::EndOrFailure() const {
    return failed_ ? Entry(ReadFailed{}) : Entry(EndOfInput{});
}

ByteSource ByteInput::Rest() {
    return [this](char* out, std::size_t size) -> std::ptrdiff_t {
        if (position_ < filled_) {
            const std::size_t count = std::min(size, filled_ - position_);
            std::memcpy(out, buffer_.get() + position_, count);
            position_ += count;
            return static_cast<std::ptrdiff_t>(count);
        }
        if (ended_) {
            return failed_ ? -1 : 0;
        }
        const std::ptrdiff_t count = source_(out, size);
        if (count <= 0) {
            ended_ = true;
            failed_ = count < 0;
        }
        return count;
    };
}

SeekFunction ByteInput::RestSeek() {
    if (!seek_) {
        return {};
    }
    return [this](std::int64_t offset, SeekFrom from) {
        position_ = filled_ = 0;
        ended_ = failed_ = asciiKnown_ = false;
        return seek_(offset, from);
    };
}

} // namespace palettefiles
