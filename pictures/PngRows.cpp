// Large PNGs decoded in rows by libpng's progressive reader, which hands over each row as it
// is decoded: the rows of a plain PNG in order, and those of an interlaced one pass by pass
// (each pass's pixels only, which go straight to where they lie in the picture), so that no
// picture-sized buffer is needed for either. A file is read a part at a time, so that its
// bytes are never held whole either.
#include "pictures/RowDecoder.h"
#include "pictures/RowReducer.h"

#include <QIODevice>

#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace pictures {

namespace {

// What is read from a file at a time.
constexpr std::size_t kChunkBytes = 256 * 1024;

struct PngState {
    std::int64_t maxPixels = 0;
    RowDecoded result;
    bool interlaced = false;
    // RGBA at 8 bits a sample (a PNG of at most 8), else 16.
    bool eightBit = true;
    std::int64_t rowsExpected = 0;
    std::int64_t rowsSeen = 0;
    std::vector<std::uint16_t> row;
    std::unique_ptr<RowReducer> reducer;
    // Given: the rows at full size go there.
    const RowSink* sink = nullptr;
};

// libpng reports a fault by calling the error function, which must not return: it jumps
// back to the call that fed the data (Feed), through libpng's own frames and the callbacks
// below, which hold nothing that needs destroying when it happens.
[[noreturn]] void JumpOnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void Quiet(png_structp, png_const_charp) {}

// Where the sizes are checked, the colours found and the reducer made: before any pixel.
void OnInfo(png_structp png, png_infop info) {
    auto* state = static_cast<PngState*>(png_get_progressive_ptr(png));
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    state->result.full = QSize(static_cast<int>(width), static_cast<int>(height));
    // A row at 8 bytes a pixel, as the reducer takes it.
    if (std::int64_t{width} * height > kMaxRowDecodedPixels ||
        std::int64_t{width} * kRowBytesPerColumn > kMaxRowBandBytes) {
        state->result.outcome = RowDecoded::Outcome::TooLarge;
        png_error(png, "too large");
    }
    state->interlaced = interlace != PNG_INTERLACE_NONE;

    // The colours as Qt's PNG reader takes them: sRGB when the sRGB chunk says so, else the
    // embedded profile, else gAMA (with cHRM).
    SourceColours colours;
    int intent = 0;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    double gamma = 0.0;
    if (png_get_sRGB(png, info, &intent) != 0) {
        // sRGB: no conversion.
    } else if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) != 0) {
        colours.icc = {profile, profileLength};
    } else if (png_get_gAMA(png, info, &gamma) != 0 && gamma > 0.0) {
        colours.gamma = gamma;
        double* c = colours.chromaticities;
        colours.hasChromaticities =
            png_get_cHRM(png, info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) != 0;
    }

    // Every kind to RGBA at 8 bits a sample, or 16 in the machine's byte order.
    state->eightBit = depth <= 8;
    png_set_expand(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_gray_to_rgb(png);
    }
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0) {
        // Where there is no tRNS chunk to become the alpha.
        png_set_add_alpha(png, state->eightBit ? 0xFF : 0xFFFF, PNG_FILLER_AFTER);
    }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if (!state->eightBit) {
        png_set_swap(png);
    }
#endif
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{width} * (state->eightBit ? 4 : 8)) {
        png_error(png, "unexpected row");
    }

    if (state->interlaced) {
        for (int pass = 0; pass < 7; ++pass) {
            if (PNG_PASS_COLS(width, pass) > 0) {
                state->rowsExpected += PNG_PASS_ROWS(height, pass);
            }
        }
    } else {
        state->rowsExpected = height;
    }
    const std::int64_t maxPixels = state->interlaced ? state->maxPixels / 4 : state->maxPixels;
    const QSize reduced =
        state->sink != nullptr ? state->result.full : ReducedSize(state->result.full, maxPixels);
    state->row.resize(std::size_t{width} * 4);
    state->reducer =
        std::make_unique<RowReducer>(state->result.full, reduced, state->interlaced, colours,
                                     state->sink != nullptr ? *state->sink : RowSink());
}

void OnRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass) {
    auto* state = static_cast<PngState*>(png_get_progressive_ptr(png));
    if (row == nullptr || !state->reducer) {
        return;
    }
    const auto width = static_cast<png_uint_32>(state->result.full.width());
    int y = static_cast<int>(rowNumber);
    int x0 = 0;
    int dx = 1;
    png_uint_32 count = width;
    if (state->interlaced) {
        y = static_cast<int>(PNG_ROW_FROM_PASS_ROW(rowNumber, pass));
        x0 = static_cast<int>(PNG_PASS_START_COL(pass));
        dx = 1 << PNG_PASS_COL_SHIFT(pass);
        count = PNG_PASS_COLS(width, pass);
    }
    if (state->eightBit) {
        state->reducer->AddRow8(y, x0, dx, row, static_cast<int>(count));
    } else {
        std::memcpy(state->row.data(), row, std::size_t{count} * 8);
        state->reducer->AddRow(y, x0, dx, state->row.data(), static_cast<int>(count));
    }
    ++state->rowsSeen;
}

struct ReadStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ReadStruct() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, Quiet);
        if (png != nullptr) {
            info = png_create_info_struct(png);
        }
    }
    ReadStruct(const ReadStruct&) = delete;
    ReadStruct& operator=(const ReadStruct&) = delete;
    ~ReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }
};

// All of `data`, or else all that `device` holds from where it is, a `chunk` at a time, to the
// progressive reader; false on a fault, or where the device cannot be read. Holds nothing but
// plain values, so the jump skips no destructor.
bool Feed(ReadStruct& read, PngState& state, Bytes data, QIODevice* device,
          std::span<std::uint8_t> chunk) {
    if (setjmp(png_jmpbuf(read.png)) != 0) {
        return false;
    }
    png_set_progressive_read_fn(read.png, &state, OnInfo, OnRow, nullptr);
    // The sizes are checked in OnInfo against the limits above, not libpng's default million.
    png_set_user_limits(read.png, 0x7fffffff, 0x7fffffff);
    png_set_crc_action(read.png, PNG_CRC_DEFAULT, PNG_CRC_DEFAULT);
    if (device == nullptr) {
        png_process_data(read.png, read.info, const_cast<png_bytep>(data.data()), data.size());
        return true;
    }
    while (true) {
        const qint64 got =
            device->read(reinterpret_cast<char*>(chunk.data()), static_cast<qint64>(chunk.size()));
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        png_process_data(read.png, read.info, chunk.data(), static_cast<std::size_t>(got));
    }
}

RowDecoded Decode(Bytes data, QIODevice* device, std::int64_t maxPixels, const RowSink& sink) {
    PngState state;
    state.maxPixels = maxPixels;
    state.sink = sink ? &sink : nullptr;
    std::uint8_t signature[8] = {};
    if (device != nullptr) {
        if (device->peek(reinterpret_cast<char*>(signature), 8) == 8) {
            data = Bytes(signature, 8);
        } else {
            data = {};
        }
    }
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
        state.result.outcome = RowDecoded::Outcome::NotThisFormat;
        return std::move(state.result);
    }
    ReadStruct read;
    if (read.info == nullptr) {
        return std::move(state.result);
    }
    std::vector<std::uint8_t> chunk(device != nullptr ? kChunkBytes : 0);
    const bool fed = Feed(read, state, data, device, chunk);
    if (state.result.outcome == RowDecoded::Outcome::TooLarge ||
        state.result.outcome == RowDecoded::Outcome::UnreadableKind) {
        return std::move(state.result);
    }
    // A PNG cut short leaves the reader waiting for more: it is damaged as surely as one
    // whose data fails its checks.
    if (!fed || !state.reducer || state.rowsSeen < state.rowsExpected) {
        state.result.outcome = RowDecoded::Outcome::Damaged;
        return std::move(state.result);
    }
    state.result.image = state.reducer->Finish();
    state.result.outcome = RowDecoded::Outcome::Decoded;
    return std::move(state.result);
}

} // namespace

RowDecoded DecodePngInRows(Bytes data, std::int64_t maxPixels, const RowSink& sink) {
    return Decode(data, nullptr, maxPixels, sink);
}

RowDecoded DecodePngInRows(QIODevice& device, std::int64_t maxPixels, const RowSink& sink) {
    return Decode({}, &device, maxPixels, sink);
}

} // namespace pictures
