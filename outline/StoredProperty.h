#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Byte-valued properties of a stored window definition, in the definition's own framing:
// the property's name (one length byte, then the characters), the value tag 0x0A, a 32-bit
// little-endian count of bytes, then the bytes. A component declares such properties with a
// reader and a writer; the definition's reader or writer then calls them.
// Standard library only, so that tools and fuzz targets link it without Qt.
namespace stored {

inline constexpr std::uint8_t kBinaryTag = 0x0A;

struct BinaryProperty {
    std::string name;
    std::vector<std::uint8_t> bytes;

    friend bool operator==(const BinaryProperty&, const BinaryProperty&) = default;
};

// Frames one property. Names longer than 255 characters cannot be framed: no bytes.
std::vector<std::uint8_t> FrameBinaryProperty(std::string_view name,
                                              std::span<const std::uint8_t> bytes);

// Reads a sequence of framed properties that fills `framed` exactly. Gives no value when the
// framing is broken anywhere (a name, tag or count cut short, a count larger than the bytes
// that follow, another value tag); only the bytes present are ever copied.
std::optional<std::vector<BinaryProperty>>
ReadBinaryProperties(std::span<const std::uint8_t> framed);

// The side of the definition that a component declares its byte properties to.
class Filer {
public:
    using Reader = std::function<void(std::span<const std::uint8_t> bytes)>;
    using Writer = std::function<std::vector<std::uint8_t>()>;

    virtual ~Filer() = default;

    // `hasData` tells whether the writer has anything to store; a reader runs only when the
    // definition holds a property of that name.
    virtual void DefineBinaryProperty(std::string_view name, const Reader& reader,
                                      const Writer& writer, bool hasData) = 0;
};

// Hands each declared property the bytes that the definition stores under its name.
class PropertyReader : public Filer {
public:
    explicit PropertyReader(std::vector<BinaryProperty> stored) : stored_(std::move(stored)) {}

    void DefineBinaryProperty(std::string_view name, const Reader& reader, const Writer& writer,
                              bool hasData) override;

private:
    std::vector<BinaryProperty> stored_;
};

// Collects the framed bytes of every declared property that has data, in declared order.
class PropertyWriter : public Filer {
public:
    void DefineBinaryProperty(std::string_view name, const Reader& reader, const Writer& writer,
                              bool hasData) override;

    const std::vector<std::uint8_t>& Framed() const { return framed_; }

private:
    std::vector<std::uint8_t> framed_;
};

} // namespace stored
