// Large WebPs decoded in rows by libwebp's incremental decoder: the file's bytes go to it a
// part at a time, and the rows it has finished after each part go to the reducer. The decoder
// writes its rows into a picture-sized buffer that is only reserved, not taken: the pages of
// the rows already reduced are handed back after each part, so that only the rows in flight
// are ever in memory. (A lossless WebP's decoder holds its whole picture itself, whose
// references reach back anywhere; a lossy one with alpha holds its alpha plane.)
#include "pictures/Picture.h"
#include "pictures/RowDecoder.h"
#include "pictures/RowReducer.h"

#include <QIODevice>

#include <webp/decode.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace pictures {

namespace {

// What is read from a file, and given to the decoder, at a time.
constexpr std::size_t kChunkBytes = 256 * 1024;
// The largest ICC profile taken from a WebP; one larger is left to Qt's reader.
constexpr std::uint32_t kMaxProfileBytes = 4 * 1024 * 1024;

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::uint32_t Le24(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}

// The bytes of the WebP, from memory or from a device, at any offset.
class Source {
public:
    Source(Bytes data, QIODevice* device) : data_(data), device_(device) {
        start_ = device != nullptr ? device->pos() : 0;
    }
    // `count` bytes at `offset`; false where there are fewer.
    bool ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t count) {
        if (device_ == nullptr) {
            if (offset > data_.size() || data_.size() - offset < count) {
                return false;
            }
            std::memcpy(out, data_.data() + offset, count);
            return true;
        }
        if (!device_->seek(start_ + static_cast<qint64>(offset))) {
            return false;
        }
        return device_->read(reinterpret_cast<char*>(out), static_cast<qint64>(count)) ==
               static_cast<qint64>(count);
    }
    // Back to the first byte, to read it all in order.
    bool Rewind() {
        position_ = 0;
        return device_ == nullptr || device_->seek(start_);
    }
    // The next part, up to `chunk.size()` bytes: its length, 0 at the end, -1 on a fault.
    qint64 Next(std::vector<std::uint8_t>& chunk) {
        if (device_ == nullptr) {
            const std::size_t count = std::min(chunk.size(), data_.size() - position_);
            std::memcpy(chunk.data(), data_.data() + position_, count);
            position_ += count;
            return static_cast<qint64>(count);
        }
        return device_->read(reinterpret_cast<char*>(chunk.data()),
                             static_cast<qint64>(chunk.size()));
    }

private:
    Bytes data_;
    QIODevice* device_;
    qint64 start_ = 0;
    std::size_t position_ = 0;
};

// What the container's first chunk tells before any pixel is decoded.
struct Header {
    bool webp = false;
    bool animated = false;
    bool hasProfile = false;
    // What libwebp holds of the whole picture beside the rows it hands on: a lossless
    // picture's pixels (4 bytes each), or a lossy one's alpha plane (1 byte each).
    bool lossless = false;
    bool alpha = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The RIFF header and the first chunk: VP8X (the extended form, with the canvas size and
// flags), or a lone "VP8 " (lossy) or "VP8L" (lossless) picture, whose own header has the size.
Header ReadHeader(Source& source) {
    Header header;
    std::uint8_t b[30] = {};
    if (!source.ReadAt(0, b, sizeof b) || std::memcmp(b, "RIFF", 4) != 0 ||
        std::memcmp(b + 8, "WEBP", 4) != 0) {
        return header;
    }
    if (std::memcmp(b + 12, "VP8X", 4) == 0) {
        header.webp = true;
        header.hasProfile = (b[20] & 0x20) != 0;
        header.animated = (b[20] & 0x02) != 0;
        header.width = Le24(b + 24) + 1;
        header.height = Le24(b + 27) + 1;
        header.alpha = (b[20] & 0x10) != 0;
        // The picture's own chunk after the extended header's (ICCP and ALPH may come first):
        // taken as lossless unless it is found to be lossy.
        header.lossless = true;
        std::uint64_t at = 30;
        for (int chunk = 0; chunk < 8; ++chunk) {
            std::uint8_t tag[8] = {};
            if (!source.ReadAt(at, tag, sizeof tag)) {
                break;
            }
            if (std::memcmp(tag, "VP8 ", 4) == 0 || std::memcmp(tag, "VP8L", 4) == 0) {
                header.lossless = tag[3] == 'L';
                break;
            }
            const std::uint64_t size = Le32(tag + 4);
            at += 8 + size + (size & 1);
        }
    } else if (std::memcmp(b + 12, "VP8 ", 4) == 0) {
        // A key frame's start code, then 14 bits of width and of height (and 2 of scale).
        header.webp = b[23] == 0x9d && b[24] == 0x01 && b[25] == 0x2a;
        header.width = (b[26] | b[27] << 8) & 0x3fff;
        header.height = (b[28] | b[29] << 8) & 0x3fff;
    } else if (std::memcmp(b + 12, "VP8L", 4) == 0) {
        // The signature byte, then 14 bits of width less one and 14 of height less one.
        header.webp = b[20] == 0x2f;
        header.lossless = true;
        const std::uint32_t bits = Le32(b + 21);
        header.width = (bits & 0x3fff) + 1;
        header.height = ((bits >> 14) & 0x3fff) + 1;
    }
    return header;
}

// The ICCP chunk's profile, which follows VP8X; false where it is missing or too large.
bool ReadProfile(Source& source, std::vector<std::uint8_t>& profile) {
    std::uint64_t offset = 30;
    // Only a few chunks come before the picture's; the profile is the first of them.
    for (int chunk = 0; chunk < 8; ++chunk) {
        std::uint8_t head[8] = {};
        if (!source.ReadAt(offset, head, sizeof head)) {
            return false;
        }
        const std::uint32_t size = Le32(head + 4);
        if (std::memcmp(head, "ICCP", 4) == 0) {
            if (size == 0 || size > kMaxProfileBytes) {
                return false;
            }
            profile.resize(size);
            return source.ReadAt(offset + 8, profile.data(), size);
        }
        offset += 8 + std::uint64_t{size} + (size & 1);
    }
    return false;
}

// A picture-sized range of addresses, reserved and not taken until written; the pages of
// rows already read are handed back.
class RowBuffer {
public:
    explicit RowBuffer(std::size_t bytes) : bytes_(bytes) {
        void* map = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        data_ = map == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(map);
    }
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;
    ~RowBuffer() {
        if (data_ != nullptr) {
            ::munmap(data_, bytes_);
        }
    }
    std::uint8_t* data() const { return data_; }
    // The pages wholly before byte `end` go back to the system.
    void Release(std::size_t end) {
        static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t upTo = end / page * page;
        if (upTo > released_) {
            ::madvise(data_ + released_, upTo - released_, MADV_DONTNEED);
            released_ = upTo;
        }
    }

private:
    std::size_t bytes_;
    std::uint8_t* data_ = nullptr;
    std::size_t released_ = 0;
};

struct IDecoder {
    WebPIDecoder* idec = nullptr;
    IDecoder() = default;
    IDecoder(const IDecoder&) = delete;
    IDecoder& operator=(const IDecoder&) = delete;
    ~IDecoder() {
        if (idec != nullptr) {
            WebPIDelete(idec);
        }
    }
};

RowDecoded Decode(Bytes data, QIODevice* device, std::int64_t maxPixels, const RowSink& sink) {
    RowDecoded result;
    Source source(data, device);
    const Header header = ReadHeader(source);
    // An animation is left to Qt's reader, which gives its first frame.
    if (!header.webp || header.animated) {
        result.outcome = RowDecoded::Outcome::NotThisFormat;
        return result;
    }
    result.full = QSize(static_cast<int>(header.width), static_cast<int>(header.height));
    if (header.width == 0 || header.height == 0) {
        return result;
    }
    if (std::int64_t{header.width} * header.height > kMaxRowDecodedPixels ||
        std::int64_t{header.width} * kRowBytesPerColumn > kMaxRowBandBytes) {
        result.outcome = RowDecoded::Outcome::TooLarge;
        return result;
    }
    // At worst the whole picture is in memory at once: libwebp decodes all the rows one part of
    // the file holds together (a flat picture's few bytes hold many), into pages of the buffer
    // below, beside what it keeps of the whole picture itself (a lossless picture's pixels, a
    // lossy one's alpha plane). Where that could pass what Qt's reader may allocate, Qt's
    // reader is left to open it or refuse it, as it did before.
    const std::int64_t held = std::int64_t{header.width} * header.height *
                              (header.lossless ? 8
                               : header.alpha  ? 5
                                               : 4);
    if (held > std::int64_t{kAllocationLimitMiB} * 1024 * 1024) {
        result.outcome = RowDecoded::Outcome::NotThisFormat;
        return result;
    }
    // The colours as Qt's WebP reader takes them: through the embedded profile, if any.
    std::vector<std::uint8_t> profile;
    if (header.hasProfile && !ReadProfile(source, profile)) {
        result.outcome = RowDecoded::Outcome::NotThisFormat;
        return result;
    }
    SourceColours colours;
    colours.icc = profile;

    const std::size_t stride = std::size_t{header.width} * 4;
    // Where the addresses or the decoder cannot be had, Qt's reader is left to open it (or
    // refuse it, within its own limit).
    RowBuffer buffer(stride * header.height);
    WebPDecBuffer output;
    if (buffer.data() == nullptr || WebPInitDecBuffer(&output) == 0) {
        result.outcome = RowDecoded::Outcome::NotThisFormat;
        return result;
    }
    if (!source.Rewind()) {
        return result;
    }
    output.colorspace = MODE_RGBA;
    output.is_external_memory = 1;
    output.u.RGBA.rgba = buffer.data();
    output.u.RGBA.stride = static_cast<int>(stride);
    output.u.RGBA.size = stride * header.height;
    IDecoder decoder;
    decoder.idec = WebPINewDecoder(&output);
    if (decoder.idec == nullptr) {
        result.outcome = RowDecoded::Outcome::NotThisFormat;
        return result;
    }
    const QSize reduced = sink ? result.full : ReducedSize(result.full, maxPixels);
    RowReducer reducer(result.full, reduced, false, colours, sink);

    std::vector<std::uint8_t> chunk(kChunkBytes);
    int rowsDone = 0;
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    while (status == VP8_STATUS_SUSPENDED) {
        const qint64 got = source.Next(chunk);
        if (got <= 0) {
            // Cut short (or unreadable): the decoder still waits for more.
            return result;
        }
        status = WebPIAppend(decoder.idec, chunk.data(), static_cast<std::size_t>(got));
        if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED) {
            return result;
        }
        int lastY = 0;
        int width = 0;
        int height = 0;
        int rowStride = 0;
        const std::uint8_t* rgba =
            WebPIDecGetRGB(decoder.idec, &lastY, &width, &height, &rowStride);
        // (A lossless picture's sizes are set only once its header has been read.)
        if (rgba == nullptr || (width == 0 && height == 0 && status == VP8_STATUS_SUSPENDED)) {
            continue;
        }
        // The picture's own header must agree with the container's.
        if (width != result.full.width() || height != result.full.height() ||
            rgba != buffer.data() || std::size_t(rowStride) != stride || lastY > height) {
            return result;
        }
        if (status == VP8_STATUS_OK) {
            lastY = height;
        }
        for (; rowsDone < lastY; ++rowsDone) {
            reducer.AddRow8(rowsDone, 0, 1, rgba + std::size_t(rowsDone) * stride, width);
        }
        buffer.Release(std::size_t(rowsDone) * stride);
    }
    if (rowsDone != result.full.height()) {
        return result;
    }
    result.image = reducer.Finish();
    result.outcome = RowDecoded::Outcome::Decoded;
    return result;
}

} // namespace

RowDecoded DecodeWebpInRows(Bytes data, std::int64_t maxPixels, const RowSink& sink) {
    return Decode(data, nullptr, maxPixels, sink);
}

RowDecoded DecodeWebpInRows(QIODevice& device, std::int64_t maxPixels, const RowSink& sink) {
    return Decode({}, &device, maxPixels, sink);
}

// ---- The decoders by Qt's name of the format

bool DecodedInRows(const QByteArray& format) {
    return format == "png" || format == "tiff" || format == "webp";
}

RowDecoded DecodeInRows(const QByteArray& format, Bytes data, std::int64_t maxPixels,
                        const RowSink& sink) {
    if (format == "png") {
        return DecodePngInRows(data, maxPixels, sink);
    }
    if (format == "tiff") {
        return DecodeTiffInRows(data, maxPixels, sink);
    }
    if (format == "webp") {
        return DecodeWebpInRows(data, maxPixels, sink);
    }
    RowDecoded other;
    other.outcome = RowDecoded::Outcome::NotThisFormat;
    return other;
}

RowDecoded DecodeInRows(const QByteArray& format, QIODevice& device, std::int64_t maxPixels,
                        const RowSink& sink) {
    if (format == "png") {
        return DecodePngInRows(device, maxPixels, sink);
    }
    if (format == "tiff") {
        return DecodeTiffInRows(device, maxPixels, sink);
    }
    if (format == "webp") {
        return DecodeWebpInRows(device, maxPixels, sink);
    }
    RowDecoded other;
    other.outcome = RowDecoded::Outcome::NotThisFormat;
    return other;
}

} // namespace pictures
