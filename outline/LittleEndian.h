#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// 32-bit numbers stored low byte first, as the window definitions' byte properties and the
// region data hold them. The reader expects four bytes at `offset`; callers check the length.
namespace littleendian {

inline std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset]) |
           static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

inline std::int32_t ReadI32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::int32_t>(ReadU32(bytes, offset));
}

inline void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

inline void AppendI32(std::vector<std::uint8_t>& out, std::int32_t value) {
    AppendU32(out, static_cast<std::uint32_t>(value));
}

} // namespace littleendian
