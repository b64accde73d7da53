/*
 * Packs named byte strings into one run of frames and takes such a run apart again. PropertyWriter
 * calls a component's writer and appends the frame of what it returns; PropertyReader looks a
 * declared name up among properties already unpacked and calls the component's reader. Both sit
 * behind the same Filer call, so one declaration in a component serves loading and storing.
 */
#include "outline/StoredProperty.h"

#include "outline/LittleEndian.h"

#include <limits>

namespace stored {

namespace {

constexpr std::size_t kCountSize = 4;

} // namespace

std::vector<std::uint8_t> FrameBinaryProperty(std::string_view name,
                                              std::span<const std::uint8_t> bytes) {
    // No bytes can only mean failure, as the smallest frame, with an empty name and no data, takes
    // 6.
    if (name.size() > std::numeric_limits<std::uint8_t>::max() ||
        bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        return {};
    }
    std::vector<std::uint8_t> out;
    out.reserve(1 + name.size() + 1 + kCountSize + bytes.size());
    out.push_back(static_cast<std::uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(kBinaryTag);
    littleendian::AppendU32(out, static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

std::optional<std::vector<BinaryProperty>>
ReadBinaryProperties(std::span<const std::uint8_t> framed) {
    std::vector<BinaryProperty> properties;
    std::size_t at = 0;
    while (at < framed.size()) {
        const std::size_t nameLength = framed[at];
        ++at;
        // Covers the name, tag and count in one check, so the reads up to the count stay in range:
        // a name of 5 characters needs 10 more bytes.
        if (framed.size() - at < nameLength + 1 + kCountSize) {
            return std::nullopt;
        }
        BinaryProperty property;
        property.name.assign(reinterpret_cast<const char*>(framed.data() + at), nameLength);
        at += nameLength;
        if (framed[at] != kBinaryTag) {
            return std::nullopt;
        }
        ++at;
        const std::uint32_t count = littleendian::ReadU32(framed, at);
        at += kCountSize;
        // Compared with what is left rather than by adding to `at`, so a huge count cannot wrap
        // around.
        if (count > framed.size() - at) {
            return std::nullopt;
        }
        property.bytes.assign(framed.begin() + static_cast<std::ptrdiff_t>(at),
                              framed.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
        properties.push_back(std::move(property));
    }
    return properties;
}

void PropertyReader::DefineBinaryProperty(std::string_view name, const Reader& reader,
                                          const Writer& writer, bool hasData) {
    (void)writer;
    (void)hasData;
    // The first property of that name wins; without one the reader is not called and the component
    // keeps what it had.
    for (const BinaryProperty& property : stored_) {
        if (property.name == name) {
            reader(property.bytes);
            return;
        }
    }
}

void PropertyWriter::DefineBinaryProperty(std::string_view name, const Reader& reader,
                                          const Writer& writer, bool hasData) {
    (void)reader;
    // Returns before the writer runs, so a component without data is not asked for any.
    if (!hasData) {
        return;
    }
    const std::vector<std::uint8_t> bytes = writer();
    const std::vector<std::uint8_t> frame = FrameBinaryProperty(name, bytes);
    framed_.insert(framed_.end(), frame.begin(), frame.end());
}

} // namespace stored
