#include "pictures/EncodedChecks.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace pictures {

namespace {

std::uint32_t BigEndian16(Bytes data, std::size_t at) {
    return std::uint32_t{data[at]} << 8 | data[at + 1];
}

std::uint32_t LittleEndian16(Bytes data, std::size_t at) {
    return data[at] | std::uint32_t{data[at + 1]} << 8;
}

std::uint32_t LittleEndian32(Bytes data, std::size_t at) {
    return LittleEndian16(data, at) | LittleEndian16(data, at + 2) << 16;
}

bool HasAt(Bytes data, std::size_t at, std::string_view text) {
    return data.size() >= at + text.size() &&
           std::memcmp(data.data() + at, text.data(), text.size()) == 0;
}

// Start-of-frame markers: 0xC0 to 0xCF except the table markers DHT, JPG and DAC.
bool IsFrameMarker(std::uint8_t code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

bool IsProgressiveFrame(std::uint8_t code) {
    return code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
}

// The position of the first marker after entropy-coded data that starts at `pos`: stuffed
// zero bytes (FF 00) and restart markers (FF D0 to FF D7) belong to the data. Returns the
// size of the data when no marker follows.
std::size_t SkipEntropyCodedData(Bytes data, std::size_t pos) {
    while (pos < data.size()) {
        const void* found = std::memchr(data.data() + pos, 0xFF, data.size() - pos);
        if (found == nullptr) {
            return data.size();
        }
        pos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data.data());
        if (pos + 1 >= data.size()) {
            return data.size();
        }
        const std::uint8_t next = data[pos + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            pos += 2;
        } else if (next == 0xFF) {
            pos += 1; // a fill byte before a marker
        } else {
            return pos;
        }
    }
    return data.size();
}

struct Component {
    int horizontalSampling = 1;
    int verticalSampling = 1;
};

// What libjpeg allocates for the coefficients of every block of every component, each
// component's block counts rounded up to whole sampling units.
std::int64_t CoefficientBufferBytes(int width, int height, const Component* components, int count) {
    int maxHorizontal = 1;
    int maxVertical = 1;
    for (int i = 0; i < count; ++i) {
        maxHorizontal = std::max(maxHorizontal, components[i].horizontalSampling);
        maxVertical = std::max(maxVertical, components[i].verticalSampling);
    }
    const auto divideRoundingUp = [](std::int64_t a, std::int64_t b) { return (a + b - 1) / b; };
    const auto roundUp = [&](std::int64_t a, std::int64_t b) { return divideRoundingUp(a, b) * b; };
    constexpr std::int64_t kBytesPerBlock = 64 * 2;
    std::int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        const Component& c = components[i];
        const std::int64_t blocksWide =
            roundUp(divideRoundingUp(std::int64_t{width} * c.horizontalSampling, maxHorizontal * 8),
                    c.horizontalSampling);
        const std::int64_t blocksHigh =
            roundUp(divideRoundingUp(std::int64_t{height} * c.verticalSampling, maxVertical * 8),
                    c.verticalSampling);
        total += blocksWide * blocksHigh * kBytesPerBlock;
    }
    return total;
}

} // namespace

bool LooksLikeJpeg(Bytes data) {
    return data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

JpegLayout ReadJpegLayout(Bytes data) {
    JpegLayout layout;
    if (!LooksLikeJpeg(data)) {
        return layout;
    }
    // libjpeg's own limit on components in a frame.
    constexpr int kMaxComponents = 10;
    std::array<Component, kMaxComponents> components{};
    int componentCount = 0;
    bool frameSeen = false;
    bool progressive = false;
    bool firstScanSeen = false;
    bool separateScans = false;

    std::size_t pos = 2;
    while (true) {
        // Like libjpeg, skip stray bytes up to the next marker, then any fill bytes.
        while (pos < data.size() && data[pos] != 0xFF) {
            ++pos;
        }
        while (pos < data.size() && data[pos] == 0xFF) {
            ++pos;
        }
        if (pos >= data.size()) {
            return layout;
        }
        const std::uint8_t code = data[pos++];
        if (code == 0xD9) {
            layout.complete = true;
            break;
        }
        if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
            continue; // no length follows
        }
        if (pos + 2 > data.size()) {
            return layout;
        }
        const std::size_t length = BigEndian16(data, pos);
        if (length < 2 || pos + length > data.size()) {
            return layout;
        }
        const Bytes segment = data.subspan(pos + 2, length - 2);
        pos += length;
        if (IsFrameMarker(code) && !frameSeen) {
            if (segment.size() < 6) {
                return layout;
            }
            frameSeen = true;
            progressive = IsProgressiveFrame(code);
            layout.height = static_cast<int>(BigEndian16(segment, 1));
            layout.width = static_cast<int>(BigEndian16(segment, 3));
            componentCount = std::min<int>(segment[5], kMaxComponents);
            if (segment.size() < 6 + std::size_t{3} * static_cast<std::size_t>(componentCount)) {
                return layout;
            }
            for (int i = 0; i < componentCount; ++i) {
                const std::uint8_t sampling = segment[6 + 3 * static_cast<std::size_t>(i) + 1];
                components[static_cast<std::size_t>(i)] = {std::max(1, sampling >> 4),
                                                           std::max(1, sampling & 0x0F)};
                layout.sampling[static_cast<std::size_t>(i)] = {
                    components[static_cast<std::size_t>(i)].horizontalSampling,
                    components[static_cast<std::size_t>(i)].verticalSampling};
            }
            layout.componentCount = componentCount;
        } else if (code == 0xDA) {
            if (!firstScanSeen && !segment.empty()) {
                separateScans = segment[0] < componentCount;
                firstScanSeen = true;
            }
            pos = SkipEntropyCodedData(data, pos);
        }
    }
    if (progressive || separateScans) {
        layout.coefficientBufferBytes =
            CoefficientBufferBytes(layout.width, layout.height, components.data(), componentCount);
    }
    return layout;
}

JpegScale JpegDecodeScale(const JpegLayout& layout, int shownWidth, int shownHeight,
                          std::int64_t maxDecodedPixels) {
    const std::int64_t width = std::max(1, layout.width);
    const std::int64_t height = std::max(1, layout.height);
    const std::int64_t shownW = std::clamp<std::int64_t>(shownWidth, 1, width);
    const std::int64_t shownH = std::clamp<std::int64_t>(shownHeight, 1, height);
    int maxH = 1;
    int maxV = 1;
    for (int i = 0; i < layout.componentCount; ++i) {
        maxH = std::max(maxH, layout.sampling[static_cast<std::size_t>(i)].horizontal);
        maxV = std::max(maxV, layout.sampling[static_cast<std::size_t>(i)].vertical);
    }
    // At m eighths the luma has a sample every 8 / m pixels of the JPEG; a shown pixel
    // covers width / shownW of them.
    const auto lumaCovers = [&](std::int64_t m) {
        return 8 * shownW <= width * m && 8 * shownH <= height * m;
    };
    const auto everyComponentCovers = [&](std::int64_t m) {
        for (int i = 0; i < layout.componentCount; ++i) {
            const JpegLayout::Sampling c = layout.sampling[static_cast<std::size_t>(i)];
            // libjpeg's choice of a component's scaled DCT size: doubled from the luma's while
            // the sampling ratios in both directions allow it, up to 8.
            std::int64_t size = m;
            while (size < 8 && (maxH * m) % (c.horizontal * size * 2) == 0 &&
                   (maxV * m) % (c.vertical * size * 2) == 0) {
                size *= 2;
            }
            // Its samples are 8 · max / (sampling · size) pixels of the JPEG apart.
            if (8 * maxH * shownW > width * c.horizontal * size ||
                8 * maxV * shownH > height * c.vertical * size) {
                return false;
            }
        }
        return true;
    };
    const auto decodedPixels = [&](std::int64_t m) {
        return ((width * m + 7) / 8) * ((height * m + 7) / 8);
    };
    JpegScale scale;
    scale.lumaEighths = 1;
    while (scale.lumaEighths < 8 && !lumaCovers(scale.lumaEighths)) {
        ++scale.lumaEighths;
    }
    scale.eighths = scale.lumaEighths;
    while (scale.eighths < 8 && !everyComponentCovers(scale.eighths)) {
        ++scale.eighths;
    }
    while (scale.eighths > scale.lumaEighths && decodedPixels(scale.eighths) > maxDecodedPixels) {
        --scale.eighths;
    }
    return scale;
}

bool BmpPixelsPresent(Bytes data) {
    if (!HasAt(data, 0, "BM") || data.size() < 26) {
        return true;
    }
    const std::uint64_t pixelOffset = LittleEndian32(data, 10);
    const std::uint32_t headerSize = LittleEndian32(data, 14);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    if (headerSize == 12) {
        width = LittleEndian16(data, 18);
        height = LittleEndian16(data, 20);
        bitsPerPixel = LittleEndian16(data, 24);
    } else if (headerSize >= 40 && data.size() >= 34) {
        width = static_cast<std::int32_t>(LittleEndian32(data, 18));
        height = static_cast<std::int32_t>(LittleEndian32(data, 22));
        bitsPerPixel = LittleEndian16(data, 28);
        compression = LittleEndian32(data, 30);
    } else {
        return true;
    }
    // Uncompressed rows (plain, or with bit-field masks) have a fixed length.
    constexpr std::uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
    if ((compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) ||
        width <= 0 || height == 0 || bitsPerPixel == 0 || bitsPerPixel > 32) {
        return true;
    }
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    if (pixelOffset > data.size()) {
        return false;
    }
    return rows <= (data.size() - pixelOffset) / rowBytes;
}

bool GifFirstImagePresent(Bytes data) {
    if (!HasAt(data, 0, "GIF8") || data.size() < 13) {
        return true;
    }
    // Skips a colour table if the flags byte at `flags` announces one.
    const auto colourTableBytes = [&data](std::size_t flags) -> std::size_t {
        return (data[flags] & 0x80) != 0 ? 3 * (std::size_t{2} << (data[flags] & 0x07)) : 0;
    };
    // Skips data sub-blocks up to their zero-length terminator; false when the data ends first.
    const auto skipSubBlocks = [&data](std::size_t& pos) {
        while (pos < data.size()) {
            const std::size_t length = data[pos];
            pos += 1 + length;
            if (length == 0) {
                return true;
            }
        }
        return false;
    };
    std::size_t pos = 13 + colourTableBytes(10);
    while (pos < data.size()) {
        switch (data[pos]) {
        case 0x21: // an extension: label, then sub-blocks
            pos += 2;
            if (!skipSubBlocks(pos)) {
                return false;
            }
            break;
        case 0x2C: // an image: descriptor, local colour table, code size, sub-blocks
            if (pos + 10 > data.size()) {
                return false;
            }
            pos += 10 + colourTableBytes(pos + 9) + 1;
            return skipSubBlocks(pos);
        default: // the trailer, or something the decoder will judge
            return true;
        }
    }
    return false;
}

bool XbmArrayClosed(Bytes data) {
    return !HasAt(data, 0, "#define") || std::memchr(data.data(), '}', data.size()) != nullptr;
}

bool HasTgaFooter(Bytes data) {
    constexpr std::string_view kFooter("TRUEVISION-XFILE.\0", 18);
    return data.size() >= 26 + kFooter.size() && HasAt(data, data.size() - kFooter.size(), kFooter);
}

} // namespace pictures
