// Large TIFFs decoded in rows by libtiff, from the bytes in memory or from the file where it
// lies (libtiff reads the parts it needs, where they are): a picture in strips one
// scanline at a time (libtiff decodes a strip as its scanlines are asked for, in order), one
// in tiles a row of tiles at a time.
#include "pictures/RowDecoder.h"
#include "pictures/RowReducer.h"

#include <QIODevice>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace pictures {

namespace {

// The bytes as a file that libtiff reads, seeks in and maps.
struct Memory {
    // The caller's bytes, only referred to here; they must stay valid while the Tiff that holds
    // this is open.
    Bytes data;
    // Where the next read starts. A seek may leave it past the end, which ReadMemory takes as the
    // end of the file.
    toff_t position = 0;
};

// Copies what is left when fewer than `size` bytes remain, so a file cut short shows as a short
// count. The position test comes first because the subtraction below it is unsigned and would
// wrap.
tsize_t ReadMemory(thandle_t handle, tdata_t buffer, tsize_t size) {
    auto* memory = static_cast<Memory*>(handle);
    if (size <= 0 || memory->position >= memory->data.size()) {
        return 0;
    }
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size),
                                                    memory->data.size() - memory->position);
    std::memcpy(buffer, memory->data.data() + memory->position, count);
    memory->position += count;
    return static_cast<tsize_t>(count);
}

// libtiff asks for a write procedure even for a file opened to read; this one takes no bytes.
tsize_t WriteNothing(thandle_t, tdata_t, tsize_t) {
    return 0;
}

// Moves the position without checking it against the size. `offset` is unsigned, so a step back
// arrives as a huge number and the sum wraps to the right place: from 100, an offset of -10 gives
// 90.
toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
    auto* memory = static_cast<Memory*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR) {
        base = memory->position;
    } else if (whence == SEEK_END) {
        base = memory->data.size();
    }
    memory->position = base + offset;
    return memory->position;
}

// The bytes and the device belong to the caller, so closing the TIFF leaves both alone.
int CloseNothing(thandle_t) {
    return 0;
}

toff_t MemorySize(thandle_t handle) {
    return static_cast<Memory*>(handle)->data.size();
}

// Hands libtiff the bytes where they already are, so that it can read them without going through
// ReadMemory.
int MapMemory(thandle_t handle, tdata_t* base, toff_t* size) {
    auto* memory = static_cast<Memory*>(handle);
    *base = const_cast<std::uint8_t*>(memory->data.data());
    *size = memory->data.size();
    return 1;
}

// Nothing was allocated for a mapping, so there is nothing to undo.
void UnmapNothing(thandle_t, tdata_t, toff_t) {}

// A file that libtiff reads and seeks in, where it lies (never mapped, so that its pages are
// not all taken into the process's memory).
tsize_t ReadDevice(thandle_t handle, tdata_t buffer, tsize_t size) {
    auto* device = static_cast<QIODevice*>(handle);
    if (size <= 0) {
        return 0;
    }
    // A short count at the end of the device is passed on as it is; only a fault becomes -1.
    const qint64 got = device->read(static_cast<char*>(buffer), static_cast<qint64>(size));
    return got < 0 ? static_cast<tsize_t>(-1) : static_cast<tsize_t>(got);
}

// Unlike SeekMemory, this can fail: a place before the start, or one the device refuses, gives -1
// as an unsigned value.
toff_t SeekDevice(thandle_t handle, toff_t offset, int whence) {
    auto* device = static_cast<QIODevice*>(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR) {
        base = device->pos();
    } else if (whence == SEEK_END) {
        base = device->size();
    }
    // The cast makes a step back negative again before it is added to the base.
    const qint64 at = base + static_cast<qint64>(offset);
    if (at < 0 || !device->seek(at)) {
        return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(at);
}

toff_t DeviceSize(thandle_t handle) {
    return static_cast<toff_t>(static_cast<QIODevice*>(handle)->size());
}

// Returning 0 says that there is no mapping, so libtiff reads through ReadDevice.
int MapNothing(thandle_t, tdata_t*, toff_t*) {
    return 0;
}

// libtiff's errors and warnings are not printed; a fault is told by what the call returns.
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    // A 1 tells libtiff that the message is dealt with, so its global handlers, which may print,
    // are not called.
    return 1;
}

// Owns the open TIFF. `tiff` stays null when the device cannot go to its start or libtiff refuses
// the file, so it must be tested before use.
struct Tiff {
    Memory memory;
    TIFF* tiff = nullptr;
    // The bytes in memory, or else `device`, from its start.
    Tiff(Bytes data, QIODevice* device) : memory{data} {
        // The limit and the handlers are set before opening, because the opening itself already
        // reads the first directory and may allocate or report a fault.
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        // No single allocation of libtiff's may exceed what the bands below may take.
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, 2 * kMaxRowBandBytes);
        TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
        if (device == nullptr) {
            tiff = TIFFClientOpenExt("picture", "r", &memory, ReadMemory, WriteNothing, SeekMemory,
                                     CloseNothing, MemorySize, MapMemory, UnmapNothing, options);
        } else if (device->seek(0)) {
            // "m": not mapped.
            tiff = TIFFClientOpenExt("picture", "rm", device, ReadDevice, WriteNothing, SeekDevice,
                                     CloseNothing, DeviceSize, MapNothing, UnmapNothing, options);
        }
        // libtiff has copied the options by now, whether or not the opening succeeded.
        TIFFOpenOptionsFree(options);
    }
    // No copies: libtiff keeps the address of `memory`, and two owners would close the same TIFF
    // twice.
    Tiff(const Tiff&) = delete;
    Tiff& operator=(const Tiff&) = delete;
    ~Tiff() {
        if (tiff != nullptr) {
            TIFFClose(tiff);
        }
    }
};

// How the samples of a pixel are laid out, and what they mean.
struct Layout {
    int width = 0;
    int bits = 8;
    // Samples stored for each pixel, which is the step from one pixel to the next; it may exceed
    // the channels used, and the rest are skipped.
    int samples = 1;
    // 1 for grey (or a palette's index), 3 for RGB.
    int channels = 1;
    // The place of the alpha within the pixel's samples, or -1 for an opaque picture.
    int alphaSample = -1;
    // Whether the colours are stored already multiplied by the alpha.
    bool associatedAlpha = false;
    bool whiteIsZero = false;
    // A palette's colours at 16 bits, or empty.
    std::vector<std::uint16_t> palette;
};

// The sample at `index` of a row in the TIFF's own layout, at 16 bits.
std::uint32_t Sample(const Layout& layout, const std::uint8_t* row, std::size_t index) {
    // The value comes back in its own range, 0 to 15 at 4 bits: ToRgba stretches it, or uses it
    // unstretched as a palette's index.
    switch (layout.bits) {
    case 16: {
        std::uint16_t value = 0;
        // libtiff has already put 16-bit samples in the machine's byte order; the copy avoids
        // reading through a pointer that may not be aligned.
        std::memcpy(&value, row + index * 2, 2);
        return value;
    }
    case 8:
        return row[index];
    default: {
        // Samples of 1, 2 or 4 bits are packed from the high end of each byte and never straddle
        // two. At 4 bits, index 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0, its low half.
        const std::size_t bit = index * static_cast<std::size_t>(layout.bits);
        const int shift = 8 - layout.bits - static_cast<int>(bit % 8);
        return (row[bit / 8] >> shift) & ((1U << layout.bits) - 1);
    }
    }
}

// A row of the TIFF to RGBA at 16 bits, not premultiplied.
void ToRgba(const Layout& layout, const std::uint8_t* row, std::uint16_t* rgba) {
    const std::uint32_t top = (1U << layout.bits) - 1;
    // Stretches 0..top to 0..65535, rounded to nearest: at 4 bits, 7 gives (7 * 65535 + 7) / 15 =
    // 30583. At 16 bits the largest sum is 4294868992, which still fits in 32 bits.
    const auto scaled = [&](std::uint32_t value) {
        return static_cast<std::uint16_t>((value * 65535U + top / 2) / top);
    };
    for (int x = 0; x < layout.width; ++x) {
        const std::size_t first = static_cast<std::size_t>(x) * layout.samples;
        std::uint16_t* out = rgba + static_cast<std::size_t>(x) * 4;
        if (!layout.palette.empty()) {
            const std::size_t index = Sample(layout, row, first);
            const std::size_t entries = layout.palette.size() / 3;
            for (int c = 0; c < 3; ++c) {
                // The palette holds all the reds, then the greens, then the blues: with 16
                // entries, index 5 reads places 5, 21 and 37.
                out[c] = layout.palette[static_cast<std::size_t>(c) * entries + index];
            }
        } else {
            for (int c = 0; c < 3; ++c) {
                // Grey has one channel, repeated into red, green and blue.
                const int channel = layout.channels == 3 ? c : 0;
                out[c] = scaled(Sample(layout, row, first + static_cast<std::size_t>(channel)));
            }
            // Inverted after the stretch, so one subtraction serves every sample size: at 4 bits,
            // 15 becomes 65535 and then 0, black.
            if (layout.whiteIsZero) {
                for (int c = 0; c < 3; ++c) {
                    out[c] = static_cast<std::uint16_t>(65535 - out[c]);
                }
            }
        }
        out[3] = 65535;
        if (layout.alphaSample >= 0) {
            out[3] =
                scaled(Sample(layout, row, first + static_cast<std::size_t>(layout.alphaSample)));
            // Divides the alpha out again, since the reducer expects colours not premultiplied:
            // 16384 under an alpha of 32768 gives 32768. An alpha of 0 gives black instead of a
            // division by zero, and a colour greater than its alpha is capped at 65535.
            if (layout.associatedAlpha) {
                for (int c = 0; c < 3; ++c) {
                    out[c] = out[3] == 0 ? 0
                                         : static_cast<std::uint16_t>(std::min<std::uint32_t>(
                                               65535, (out[c] * 65535U + out[3] / 2) / out[3]));
                }
            }
        }
    }
}

// Keeps what the result already holds, such as the picture's full size, and adds the refusal with
// its wording.
RowDecoded Kind(RowDecoded result, const char* kind) {
    result.outcome = RowDecoded::Outcome::UnreadableKind;
    result.kind = QString::fromUtf8(kind);
    return result;
}

// Checks the signature, the size and the kind of samples before any pixel is decoded, then feeds
// the reducer each row from the top. A return that sets no outcome leaves the one RowDecoded
// starts with.
RowDecoded Decode(Bytes data, QIODevice* device, std::int64_t maxPixels, const RowSink& sink) {
    RowDecoded result;
    std::uint8_t magic[4] = {};
    if (device != nullptr) {
        // For a device, `data` serves only the signature test below; peeking leaves the device at
        // its start. Fewer than four bytes give an empty `data`, which matches neither signature.
        data = device->seek(0) && device->peek(reinterpret_cast<char*>(magic), 4) == 4
                   ? Bytes(magic, 4)
                   : Bytes();
    }
    // The two letters give the file's byte order; the rest of the header is left to libtiff to
    // judge.
    const bool intel = data.size() >= 4 && data[0] == 'I' && data[1] == 'I';
    const bool motorola = data.size() >= 4 && data[0] == 'M' && data[1] == 'M';
    if (!intel && !motorola) {
        result.outcome = RowDecoded::Outcome::NotThisFormat;
        return result;
    }
    Tiff file(data, device);
    TIFF* tiff = file.tiff;
    if (tiff == nullptr) {
        return result;
    }
    // TIFFGetField writes through untyped arguments, so each variable must have exactly the width
    // libtiff uses for that tag: 32 bits here, 16 for those below.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) != 1 || width == 0 || height == 0 ||
        width > 0x7fffffff || height > 0x7fffffff) {
        return result;
    }
    // Set before the refusals that follow, so that they too carry the picture's size. The check
    // above makes both casts to int fit.
    result.full = QSize(static_cast<int>(width), static_cast<int>(height));
    // Multiplied at 64 bits, where two sides below 2^31 cannot overflow.
    if (std::int64_t{width} * height > kMaxRowDecodedPixels ||
        std::int64_t{width} * kRowBytesPerColumn > kMaxRowBandBytes) {
        result.outcome = RowDecoded::Outcome::TooLarge;
        return result;
    }

    std::uint16_t bits = 1;
    std::uint16_t samples = 1;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    std::uint16_t photometric = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    // This tag has no default to fall back on, and without it the samples have no known meaning.
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1) {
        return result;
    }
    Layout layout;
    layout.width = static_cast<int>(width);
    layout.bits = bits;
    layout.samples = samples;
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
        layout.whiteIsZero = true;
        break;
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_PALETTE:
        break;
    case PHOTOMETRIC_RGB:
        layout.channels = 3;
        break;
    case PHOTOMETRIC_SEPARATED:
        return Kind(std::move(result), "a TIFF in CMYK");
    case PHOTOMETRIC_YCBCR: {
        // A JPEG-compressed TIFF (a scanner's, a camera's): libjpeg turns its YCbCr into RGB
        // as it decodes, upsampling the chroma. Uncompressed YCbCr is rare and not read here.
        std::uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
        // The mode must be set before the tile or scanline sizes are asked for below, because it
        // changes them to those of full RGB rows.
        if (compression != COMPRESSION_JPEG ||
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB) != 1) {
            return Kind(std::move(result), "a TIFF in YCbCr");
        }
        layout.channels = 3;
        break;
    }
    default:
        return Kind(std::move(result), "a TIFF of this colour model");
    }
    if (format != SAMPLEFORMAT_UINT) {
        return Kind(std::move(result), "a TIFF of floating-point or signed samples");
    }
    // These sizes keep a palette to 256 entries at most, and leave Sample's packed case only 1, 2
    // and 4 bits.
    const bool bitsFit = layout.channels == 3
                             ? (bits == 8 || bits == 16)
                             : (bits == 1 || bits == 2 || bits == 4 || bits == 8 ||
                                (bits == 16 && photometric != PHOTOMETRIC_PALETTE));
    if (!bitsFit) {
        return Kind(std::move(result), "a TIFF of this sample size");
    }
    // ToRgba reads `channels` samples from each pixel, and would read into the next pixel or past
    // the row if there were fewer.
    if (samples < layout.channels) {
        return result;
    }
    // With a single sample, separate planes and interleaved samples are laid out alike, so only
    // more than one is refused.
    if (planar != PLANARCONFIG_CONTIG && samples > 1) {
        return Kind(std::move(result), "a TIFF with its samples in separate planes");
    }
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    // Only the first extra sample can be the alpha, and it follows the colours: index 3 for RGB, 1
    // for grey or a palette. An extra of another type is stepped over and the picture stays
    // opaque.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) == 1 && extraCount > 0 &&
        samples > layout.channels &&
        (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA)) {
        layout.alphaSample = layout.channels;
        layout.associatedAlpha = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    if (photometric == PHOTOMETRIC_PALETTE) {
        // The three tables belong to libtiff, so they are copied into the layout.
        std::uint16_t* red = nullptr;
        std::uint16_t* green = nullptr;
        std::uint16_t* blue = nullptr;
        if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) != 1) {
            return result;
        }
        const std::size_t entries = std::size_t{1} << bits;
        layout.palette.resize(entries * 3);
        // Some writers store 8-bit colours in the 16-bit table: taken as such when no entry
        // is above 255.
        const bool eightBit =
            std::all_of(red, red + entries, [](std::uint16_t v) { return v < 256; }) &&
            std::all_of(green, green + entries, [](std::uint16_t v) { return v < 256; }) &&
            std::all_of(blue, blue + entries, [](std::uint16_t v) { return v < 256; });
        const std::uint16_t* tables[3] = {red, green, blue};
        for (std::size_t c = 0; c < 3; ++c) {
            for (std::size_t i = 0; i < entries; ++i) {
                const std::uint16_t value = tables[c][i];
                // 257 stretches 8 bits to 16 exactly: 255 * 257 = 65535.
                layout.palette[c * entries + i] =
                    eightBit ? static_cast<std::uint16_t>(value * 257) : value;
            }
        }
    }

    SourceColours colours;
    std::uint32_t profileLength = 0;
    void* profile = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileLength, &profile) == 1 &&
        profile != nullptr && profileLength > 0) {
        // A view of libtiff's own memory, valid while `file` is open; `file` is declared before
        // the reducer and so outlives it.
        colours.icc = {static_cast<const std::uint8_t*>(profile), profileLength};
    }

    // One row, filled afresh each time because AddRow converts the samples in place.
    std::vector<std::uint16_t> rgba(std::size_t{width} * 4);
    // With a sink the picture keeps its full size, as the reducer requires. The `false` promises
    // rows in order, each once, which both loops below keep to.
    RowReducer reducer(result.full, sink ? result.full : ReducedSize(result.full, maxPixels), false,
                       colours, sink);
    if (TIFFIsTiled(tiff) != 0) {
        std::uint32_t tileWidth = 0;
        std::uint32_t tileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
        const std::int64_t tileRowBytes = TIFFTileRowSize64(tiff);
        const std::int64_t tileBytes = TIFFTileSize64(tiff);
        if (tileWidth == 0 || tileHeight == 0 || tileRowBytes <= 0 || tileBytes <= 0) {
            return result;
        }
        // Rounded up, so that a partly filled last tile counts: a width of 1000 in tiles of 256
        // gives 1255 / 256 = 4.
        const std::int64_t across = (std::int64_t{width} + tileWidth - 1) / tileWidth;
        const std::int64_t bandRowBytes = across * tileRowBytes;
        // Tested before the two buffers are allocated. For 8-bit RGB, four tiles across of 256 by
        // 256 make 4 * 768 * 256 = 786432 bytes.
        if (bandRowBytes * tileHeight > kMaxRowBandBytes || tileBytes > kMaxRowBandBytes) {
            result.outcome = RowDecoded::Outcome::TooLarge;
            return result;
        }
        std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileBytes));
        std::vector<std::uint8_t> band(static_cast<std::size_t>(bandRowBytes * tileHeight));
        for (std::uint32_t top = 0; top < height; top += tileHeight) {
            for (std::int64_t column = 0; column < across; ++column) {
                const auto left = static_cast<std::uint32_t>(column * tileWidth);
                // A tile that fails ends the decoding without a picture, though a sink may already
                // have been given the rows above it.
                if (TIFFReadTile(tiff, tile.data(), left, top, 0, 0) < 0) {
                    return result;
                }
                for (std::uint32_t row = 0; row < tileHeight; ++row) {
                    // Lays the tiles side by side, so that each row of the band is one line of the
                    // picture. The last tile's padding is copied too, but ToRgba stops at the
                    // picture's width.
                    std::memcpy(band.data() + row * bandRowBytes + column * tileRowBytes,
                                tile.data() + row * tileRowBytes,
                                static_cast<std::size_t>(tileRowBytes));
                }
            }
            // The bottom tiles may reach past the picture: at a height of 1000 with tiles of 256,
            // the last band starts at 768 and has 232 rows to use.
            const std::uint32_t rows = std::min(tileHeight, height - top);
            for (std::uint32_t row = 0; row < rows; ++row) {
                ToRgba(layout, band.data() + row * bandRowBytes, rgba.data());
                reducer.AddRow(static_cast<int>(top + row), 0, 1, rgba.data(),
                               static_cast<int>(width));
            }
        }
    } else {
        // Asked for only now, after the JPEG colour mode is set, so that `line` is large enough
        // for what libtiff writes.
        const std::int64_t lineBytes = TIFFScanlineSize64(tiff);
        if (lineBytes <= 0) {
            return result;
        }
        if (lineBytes > kMaxRowBandBytes) {
            result.outcome = RowDecoded::Outcome::TooLarge;
            return result;
        }
        std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
        for (std::uint32_t row = 0; row < height; ++row) {
            // Rows are asked for from the top down, since a compressed strip can only be decoded
            // forward from its start.
            if (TIFFReadScanline(tiff, line.data(), row, 0) < 0) {
                return result;
            }
            ToRgba(layout, line.data(), rgba.data());
            reducer.AddRow(static_cast<int>(row), 0, 1, rgba.data(), static_cast<int>(width));
        }
    }
    // Reached only once every row has been added, as Finish requires; no earlier return reports
    // the picture as decoded.
    result.image = reducer.Finish();
    result.outcome = RowDecoded::Outcome::Decoded;
    return result;
}

} // namespace

RowDecoded DecodeTiffInRows(Bytes data, std::int64_t maxPixels, const RowSink& sink) {
    // The null device makes Decode read from the bytes, which need to last only for this call.
    return Decode(data, nullptr, maxPixels, sink);
}

RowDecoded DecodeTiffInRows(QIODevice& device, std::int64_t maxPixels, const RowSink& sink) {
    // The device is read from its very start, whatever its position was, so it must be able to
    // seek; its position afterwards is wherever the last read left it.
    return Decode({}, &device, maxPixels, sink);
}
} // namespace pictures
