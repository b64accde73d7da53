#include "pictures/JpegEighth.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace pictures {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Codes of up to this many bits are decoded with one table look-up; longer ones (rare in
// practice) bit by bit.
constexpr int kLookupBits = 12;
constexpr int kLookupSize = 1 << kLookupBits;
// The scan's data is decoded from a window that holds this much of it at a time, its stuffed
// zero bytes taken out, so the data is never copied whole.
constexpr std::size_t kWindow = 16 * 1024;
// One block takes at most 27 bits for its DC and 63 × 31 for its ACs (250 bytes), one MCU at
// most six blocks: the window is topped up before an MCU when less than this is left, and
// zero bytes this long follow its data, which the bit reader may read past a block's end.
constexpr std::size_t kAhead = 2048;
// Blocks a component may have: 2^22, a 128-megapixel picture's luma.
constexpr std::int64_t kMaxBlocks = std::int64_t{1} << 22;
// The bound kept on a DC value while it is summed from differences.
constexpr std::int32_t kMaxDc = 1 << 16;

std::uint32_t BigEndian16(Bytes data, std::size_t pos) {
    return std::uint32_t{data[pos]} << 8 | data[pos + 1];
}

// A Huffman table as JPEG defines it (code lengths and symbols), with the look-up tables
// that decode it.
class HuffmanTable {
public:
    bool Define(Bytes counts, Bytes symbols);
    bool defined() const { return defined_; }

    // The code at the top of `bits`: its length and symbol; length 0 when no code matches.
    void Decode(std::uint64_t bits, int& length, int& symbol) const {
        const std::uint16_t entry = first_[bits >> (64 - kLookupBits)];
        if (entry != 0) {
            length = entry >> 8;
            symbol = entry & 0xFF;
            return;
        }
        DecodeLong(bits, length, symbol);
    }

    // For an AC table: how a run of whole codes with their value bits at the top of `bits`
    // moves through a block, packed in one word (see the accessors below).
    std::uint32_t SkipAt(std::uint64_t bits) const { return skip_[bits >> (64 - kLookupBits)]; }
    static unsigned SkipBits(std::uint32_t skip) { return skip & 0xFF; }
    static int SkipCoefficients(std::uint32_t skip) { return (skip >> 8) & 0xFF; }
    // The largest coefficient index from which the run stays within the block (it may end
    // there only with its last code); 0 when the first code does not fit the look-up.
    static int SkipRoom(std::uint32_t skip) { return (skip >> 16) & 0x7F; }
    static bool SkipEndsBlock(std::uint32_t skip) { return (skip >> 23) & 1; }

private:
    void DecodeLong(std::uint64_t bits, int& length, int& symbol) const;
    void BuildSkips();

    bool defined_ = false;
    // Per length 1..16: the largest code of that length (-1 for none), and where its
    // symbols start, less its smallest code.
    std::array<std::int32_t, 17> maxCode_{};
    std::array<std::int32_t, 17> offset_{};
    std::array<std::uint8_t, 256> symbols_{};
    // length << 8 | symbol for codes of up to kLookupBits bits, by their leading bits.
    std::array<std::uint16_t, kLookupSize> first_{};
    std::array<std::uint32_t, kLookupSize> skip_{};
};

bool HuffmanTable::Define(Bytes counts, Bytes symbols) {
    *this = HuffmanTable();
    std::int32_t code = 0;
    std::size_t index = 0;
    for (int length = 1; length <= 16; ++length) {
        const int count = counts[static_cast<std::size_t>(length - 1)];
        offset_[length] = static_cast<std::int32_t>(index) - code;
        for (int i = 0; i < count; ++i, ++index, ++code) {
            // A prefix code has at most 2^length codes of a length.
            if (index >= symbols.size() || index >= symbols_.size() || code >= 1 << length) {
                return false;
            }
            symbols_[index] = symbols[index];
            if (length <= kLookupBits) {
                const int spare = kLookupBits - length;
                const auto entry = static_cast<std::uint16_t>(length << 8 | symbols[index]);
                for (int fill = 0; fill < 1 << spare; ++fill) {
                    first_[static_cast<std::size_t>(code << spare | fill)] = entry;
                }
            }
        }
        maxCode_[length] = count > 0 ? code - 1 : -1;
        code <<= 1;
    }
    defined_ = true;
    BuildSkips();
    return true;
}

void HuffmanTable::DecodeLong(std::uint64_t bits, int& length, int& symbol) const {
    for (int l = 1; l <= 16; ++l) {
        const auto code = static_cast<std::int32_t>(bits >> (64 - l));
        if (code <= maxCode_[l]) {
            length = l;
            symbol = symbols_[static_cast<std::size_t>(offset_[l] + code)];
            return;
        }
    }
    length = 0;
    symbol = 0;
}

void HuffmanTable::BuildSkips() {
    for (std::uint32_t lead = 0; lead < kLookupSize; ++lead) {
        int used = 0;
        int coefficients = 0;
        int codes = 0;
        bool endOfBlock = false;
        while (true) {
            const std::uint16_t entry = first_[(lead << used) & (kLookupSize - 1)];
            const int length = entry >> 8;
            const int symbol = entry & 0xFF;
            if (entry == 0 || used + length + (symbol & 0x0F) > kLookupBits) {
                break;
            }
            used += length + (symbol & 0x0F);
            ++codes;
            if (symbol == 0x00) {
                endOfBlock = true;
                break;
            }
            // 0xF0 is sixteen zeros; otherwise the run of zeros and one coefficient.
            coefficients += (symbol >> 4) + 1;
            if (coefficients >= 63) {
                break;
            }
        }
        // One code may end the block (or overrun it, which the caller finds); several stay
        // within it.
        const int room = codes == 0 ? 0 : codes == 1 ? 63 : std::max(0, 63 - coefficients);
        skip_[lead] =
            static_cast<std::uint32_t>(used) | static_cast<std::uint32_t>(coefficients) << 8 |
            static_cast<std::uint32_t>(room) << 16 | static_cast<std::uint32_t>(endOfBlock) << 23;
    }
}

struct Component {
    int id = 0;
    int h = 1;
    int v = 1;
    int quantTable = 0;
    int dcTable = 0;
    int acTable = 0;
    // The DC values in blocks, row by row: blocksWide × blocksHigh.
    int blocksWide = 0;
    int blocksHigh = 0;
    std::vector<std::int16_t> dc;
};

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<Component> components;
    std::array<std::uint16_t, 4> dcQuant{}; // the first (DC) entry of each quantisation table
    std::array<bool, 4> quantDefined{};
    std::array<HuffmanTable, 4> dcTables;
    std::array<HuffmanTable, 4> acTables;
    int restartInterval = 0;
    bool adobe = false;
};

bool ReadQuantisation(Bytes segment, Frame& frame) {
    std::size_t pos = 0;
    while (pos < segment.size()) {
        const int precision = segment[pos] >> 4;
        const int id = segment[pos] & 0x0F;
        const std::size_t size = precision == 0 ? 64 : 128;
        if (id > 3 || precision > 1 || pos + 1 + size > segment.size()) {
            return false;
        }
        frame.dcQuant[static_cast<std::size_t>(id)] = static_cast<std::uint16_t>(
            precision == 0 ? segment[pos + 1] : BigEndian16(segment, pos + 1));
        frame.quantDefined[static_cast<std::size_t>(id)] = true;
        pos += 1 + size;
    }
    return true;
}

bool ReadHuffman(Bytes segment, Frame& frame) {
    std::size_t pos = 0;
    while (pos < segment.size()) {
        const int kind = segment[pos] >> 4;
        const int id = segment[pos] & 0x0F;
        if (kind > 1 || id > 3 || pos + 17 > segment.size()) {
            return false;
        }
        const Bytes counts = segment.subspan(pos + 1, 16);
        std::size_t total = 0;
        for (const std::uint8_t count : counts) {
            total += count;
        }
        if (total > 256 || pos + 17 + total > segment.size()) {
            return false;
        }
        HuffmanTable& table =
            (kind == 0 ? frame.dcTables : frame.acTables)[static_cast<std::size_t>(id)];
        if (!table.Define(counts, segment.subspan(pos + 17, total))) {
            return false;
        }
        pos += 17 + total;
    }
    return true;
}

bool ReadFrame(Bytes segment, Frame& frame) {
    if (segment.size() < 6 || segment[0] != 8) {
        return false;
    }
    frame.height = static_cast<int>(BigEndian16(segment, 1));
    frame.width = static_cast<int>(BigEndian16(segment, 3));
    const int count = segment[5];
    if (frame.width == 0 || frame.height == 0 || (count != 1 && count != 3) ||
        segment.size() < 6 + std::size_t{3} * static_cast<std::size_t>(count)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const std::size_t at = 6 + 3 * static_cast<std::size_t>(i);
        Component component;
        component.id = segment[at];
        component.h = segment[at + 1] >> 4;
        component.v = segment[at + 1] & 0x0F;
        component.quantTable = segment[at + 2];
        if (component.quantTable > 3) {
            return false;
        }
        frame.components.push_back(component);
    }
    if (count == 1) {
        // A single component is coded in blocks of 8 × 8 pixels, whatever its factors say.
        frame.components[0].h = frame.components[0].v = 1;
        return true;
    }
    // Luma at 1 or 2 in each direction, both chroma components at 1.
    const Component& luma = frame.components[0];
    if (luma.h < 1 || luma.h > 2 || luma.v < 1 || luma.v > 2) {
        return false;
    }
    for (int i = 1; i < 3; ++i) {
        if (frame.components[static_cast<std::size_t>(i)].h != 1 ||
            frame.components[static_cast<std::size_t>(i)].v != 1) {
            return false;
        }
    }
    // libjpeg takes components named R, G and B for RGB rather than YCbCr.
    return !(frame.components[0].id == 'R' && frame.components[1].id == 'G' &&
             frame.components[2].id == 'B');
}

// The entropy-coded data of a scan, read from its start with the stuffed zero bytes taken out,
// up to the next marker.
class ScanSource {
public:
    enum class Stop { None, Restart, End, Truncated };

    ScanSource(Bytes data, std::size_t start) : data_(data), pos_(start) {}

    // Writes up to `capacity` bytes of data to `out` and returns how many; stops early at a
    // marker or at the end of the bytes, and says which in stop().
    std::size_t Read(std::uint8_t* out, std::size_t capacity) {
        std::size_t written = 0;
        while (stop_ == Stop::None && written < capacity) {
            const std::uint8_t* from = data_.data() + pos_;
            const std::size_t available = std::min(capacity - written, data_.size() - pos_);
            const auto* marker =
                static_cast<const std::uint8_t*>(std::memchr(from, 0xFF, available));
            const std::size_t run =
                marker == nullptr ? available : static_cast<std::size_t>(marker - from);
            std::memcpy(out + written, from, run);
            written += run;
            pos_ += run;
            if (marker == nullptr) {
                if (pos_ == data_.size()) {
                    stop_ = Stop::Truncated;
                }
                continue;
            }
            std::size_t next = pos_ + 1;
            while (next < data_.size() && data_[next] == 0xFF) {
                ++next; // fill bytes
            }
            if (next >= data_.size()) {
                stop_ = Stop::Truncated;
            } else if (data_[next] == 0x00) {
                out[written++] = 0xFF;
                pos_ = next + 1;
            } else if (data_[next] >= 0xD0 && data_[next] <= 0xD7) {
                stop_ = Stop::Restart;
                pos_ = next + 1;
            } else {
                stop_ = Stop::End;
                marker_ = data_[next];
            }
        }
        return written;
    }

    // Passes over the rest of the data up to the next marker.
    void Skip() {
        std::array<std::uint8_t, 4096> scratch;
        while (stop_ == Stop::None) {
            Read(scratch.data(), scratch.size());
        }
    }

    // Goes on after a restart marker.
    void Resume() { stop_ = Stop::None; }

    Stop stop() const { return stop_; }
    // The code of the marker that ended the scan.
    std::uint8_t marker() const { return marker_; }

private:
    Bytes data_;
    std::size_t pos_;
    Stop stop_ = Stop::None;
    std::uint8_t marker_ = 0;
};

std::int32_t Extend(std::uint32_t bits, int size) {
    return bits < (1u << (size - 1)) ? static_cast<std::int32_t>(bits) - (1 << size) + 1
                                     : static_cast<std::int32_t>(bits);
}

// Reads the data's bits from the top of a 64-bit buffer, refilled before each code without a
// branch (the data is padded, so a refill may read past its end).
class BitReader {
public:
    explicit BitReader(const std::uint8_t* data) : next_(data) {}

    // At least 56 bits at the top.
    std::uint64_t Peek() {
        std::uint64_t word;
        std::memcpy(&word, next_, sizeof word);
        bits_ |= __builtin_bswap64(word) >> count_;
        next_ += (63 - count_) >> 3;
        count_ |= 56;
        return bits_;
    }
    // The bits at the top without a refill: as many as were left after the last Peek.
    std::uint64_t Bits() const { return bits_; }
    void Consume(unsigned count) {
        bits_ <<= count;
        count_ -= count;
    }
    // The first byte not yet in the buffer.
    const std::uint8_t* next() const { return next_; }
    // The bytes from next() on have moved to `to`.
    void Moved(const std::uint8_t* to) { next_ = to; }
    // Whether the bits consumed reach beyond `end`.
    bool Beyond(const std::uint8_t* end) const {
        return next_ > end && static_cast<std::size_t>(next_ - end) * 8 > count_;
    }

private:
    const std::uint8_t* next_;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
};

// Decodes one block's DC difference and skips its AC codes. False for data that does not
// decode.
bool DecodeBlock(BitReader& reader, const HuffmanTable& dcTable, const HuffmanTable& acTable,
                 std::int32_t& difference) {
    std::uint64_t bits = reader.Peek();
    int length = 0;
    int size = 0;
    dcTable.Decode(bits, length, size);
    if (length == 0 || size > 11) {
        return false;
    }
    difference =
        size == 0 ? 0 : Extend(static_cast<std::uint32_t>((bits << length) >> (64 - size)), size);
    reader.Consume(static_cast<unsigned>(length + size));

    // One refill gives at least 56 bits: enough for kFastSteps look-ups of at most
    // kLookupBits each, which keeps the refill off most steps' critical path.
    constexpr int kFastSteps = 56 / kLookupBits;
    int k = 1;
    while (true) {
        reader.Peek();
        int step = 0;
        for (; step < kFastSteps; ++step) {
            const std::uint32_t skip = acTable.SkipAt(reader.Bits());
            if (k > HuffmanTable::SkipRoom(skip)) {
                break;
            }
            reader.Consume(HuffmanTable::SkipBits(skip));
            if (HuffmanTable::SkipEndsBlock(skip)) {
                return true;
            }
            k += HuffmanTable::SkipCoefficients(skip);
            if (k >= 64) {
                return k == 64;
            }
        }
        if (step == kFastSteps) {
            continue;
        }
        // A code longer than the look-up, or near the block's end: one code at a time.
        bits = reader.Peek();
        int symbol = 0;
        acTable.Decode(bits, length, symbol);
        if (length == 0) {
            return false;
        }
        reader.Consume(static_cast<unsigned>(length + (symbol & 0x0F)));
        if (symbol == 0x00) {
            return true;
        }
        k += (symbol >> 4) + 1;
        if (k >= 64) {
            return k == 64;
        }
    }
}

bool DecodeScan(Frame& frame, ScanSource& source) {
    const bool interleaved = frame.components.size() > 1;
    const int maxH = frame.components[0].h;
    const int maxV = frame.components[0].v;
    const int mcusWide =
        interleaved ? (frame.width + 8 * maxH - 1) / (8 * maxH) : (frame.width + 7) / 8;
    const int mcusHigh =
        interleaved ? (frame.height + 8 * maxV - 1) / (8 * maxV) : (frame.height + 7) / 8;
    for (Component& component : frame.components) {
        component.blocksWide = mcusWide * component.h;
        component.blocksHigh = mcusHigh * component.v;
        if (std::int64_t{component.blocksWide} * component.blocksHigh > kMaxBlocks) {
            return false;
        }
        component.dc.assign(static_cast<std::size_t>(component.blocksWide) *
                                static_cast<std::size_t>(component.blocksHigh),
                            0);
    }
    const std::int64_t mcus = std::int64_t{mcusWide} * mcusHigh;
    const std::int64_t perInterval = frame.restartInterval > 0 ? frame.restartInterval : mcus;
    std::vector<std::uint8_t> window(kWindow + kAhead);
    std::uint8_t* const begin = window.data();
    std::int64_t mcu = 0;
    while (mcu < mcus) {
        if (mcu > 0) {
            // The next interval starts after a restart marker; libjpeg too passes over
            // anything before it.
            source.Skip();
            if (source.stop() != ScanSource::Stop::Restart) {
                return false;
            }
            source.Resume();
        }
        std::size_t filled = source.Read(begin, kWindow);
        std::fill(begin + filled, begin + filled + kAhead, std::uint8_t{0});
        BitReader reader(begin);
        std::array<std::int32_t, 3> predictions{};
        const std::int64_t last = std::min(mcus, mcu + perInterval);
        for (; mcu < last; ++mcu) {
            const std::size_t left =
                filled - std::min(filled, static_cast<std::size_t>(reader.next() - begin));
            if (left < kAhead && source.stop() == ScanSource::Stop::None) {
                std::memmove(begin, reader.next(), left);
                reader.Moved(begin);
                filled = left + source.Read(begin + left, kWindow - left);
                std::fill(begin + filled, begin + filled + kAhead, std::uint8_t{0});
            }
            const int mcuX = static_cast<int>(mcu % mcusWide);
            const int mcuY = static_cast<int>(mcu / mcusWide);
            for (std::size_t c = 0; c < frame.components.size(); ++c) {
                Component& component = frame.components[c];
                const HuffmanTable& dcTable =
                    frame.dcTables[static_cast<std::size_t>(component.dcTable)];
                const HuffmanTable& acTable =
                    frame.acTables[static_cast<std::size_t>(component.acTable)];
                for (int by = 0; by < component.v; ++by) {
                    for (int bx = 0; bx < component.h; ++bx) {
                        std::int32_t difference = 0;
                        if (!DecodeBlock(reader, dcTable, acTable, difference) ||
                            reader.Beyond(begin + filled)) {
                            return false;
                        }
                        // Valid data stays far within these bounds; bounding it keeps a
                        // damaged file's sums from overflowing.
                        predictions[c] = std::clamp(predictions[c] + difference, -kMaxDc, kMaxDc);
                        const int x = mcuX * component.h + bx;
                        const int y = mcuY * component.v + by;
                        component.dc[static_cast<std::size_t>(y) *
                                         static_cast<std::size_t>(component.blocksWide) +
                                     static_cast<std::size_t>(x)] =
                            static_cast<std::int16_t>(std::clamp(predictions[c], -32768, 32767));
                    }
                }
            }
        }
    }
    // One scan holds the whole picture: the marker after it must end the image.
    source.Skip();
    return source.stop() == ScanSource::Stop::End && source.marker() == 0xD9;
}

std::uint8_t Clamp(std::int32_t value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// The 1 × 1 inverse DCT: the block's mean, as libjpeg rounds it.
std::vector<std::uint8_t> BlockMeans(const Component& component, std::uint16_t quant) {
    std::vector<std::uint8_t> means(component.dc.size());
    for (std::size_t i = 0; i < means.size(); ++i) {
        means[i] = Clamp(((component.dc[i] * std::int32_t{quant} + 4) >> 3) + 128);
    }
    return means;
}

// Where an output pixel takes a chroma sample from, along one direction, for a component at
// half the luma's resolution: three quarters the nearer sample and a quarter the next one,
// libjpeg's "fancy" upsampling.
struct Tap {
    int nearer;
    int other;
};

Tap HalfTap(int x, int samples) {
    const int nearer = std::min(x / 2, samples - 1);
    const int other = x % 2 == 0 ? std::max(nearer - 1, 0) : std::min(nearer + 1, samples - 1);
    return {nearer, other};
}

// A colour profile too long for one segment is split over several, each numbered 1 to n of n
// after the "ICC_PROFILE" signature. Empty unless every part is there once.
std::vector<std::uint8_t> JoinIccChunks(const std::vector<Bytes>& chunks) {
    if (chunks.empty()) {
        return {};
    }
    const std::size_t count = chunks.front()[13];
    if (count == 0 || chunks.size() != count) {
        return {};
    }
    std::vector<Bytes> ordered(count);
    for (const Bytes& chunk : chunks) {
        const std::size_t number = chunk[12];
        if (chunk[13] != count || number == 0 || number > count || !ordered[number - 1].empty()) {
            return {};
        }
        ordered[number - 1] = chunk.subspan(14);
    }
    std::vector<std::uint8_t> profile;
    for (const Bytes& part : ordered) {
        if (part.empty()) {
            return {};
        }
        profile.insert(profile.end(), part.begin(), part.end());
    }
    return profile;
}

} // namespace

std::optional<EighthImage> DecodeJpegEighth(std::span<const std::uint8_t> data) {
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return std::nullopt;
    }
    Frame frame;
    bool frameSeen = false;
    std::size_t pos = 2;
    std::vector<Bytes> iccChunks;
    while (true) {
        while (pos < data.size() && data[pos] != 0xFF) {
            ++pos;
        }
        while (pos < data.size() && data[pos] == 0xFF) {
            ++pos;
        }
        if (pos + 2 >= data.size()) {
            return std::nullopt;
        }
        const std::uint8_t code = data[pos++];
        if (code == 0x00 || code == 0x01 || code == 0xD8 || code == 0xD9 ||
            (code >= 0xD0 && code <= 0xD7)) {
            return std::nullopt; // nothing of these belongs before the scan
        }
        const std::size_t length = BigEndian16(data, pos);
        if (length < 2 || pos + length > data.size()) {
            return std::nullopt;
        }
        const Bytes segment = data.subspan(pos + 2, length - 2);
        pos += length;
        if (code == 0xC0 || code == 0xC1) {
            if (frameSeen || !ReadFrame(segment, frame)) {
                return std::nullopt;
            }
            frameSeen = true;
        } else if (code >= 0xC2 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
            return std::nullopt; // progressive, lossless or arithmetic-coded
        } else if (code == 0xC4) {
            if (!ReadHuffman(segment, frame)) {
                return std::nullopt;
            }
        } else if (code == 0xDB) {
            if (!ReadQuantisation(segment, frame)) {
                return std::nullopt;
            }
        } else if (code == 0xDD) {
            if (segment.size() < 2) {
                return std::nullopt;
            }
            frame.restartInterval = static_cast<int>(BigEndian16(segment, 0));
        } else if (code == 0xE2 && segment.size() >= 14 &&
                   std::memcmp(segment.data(), "ICC_PROFILE", 12) == 0) {
            iccChunks.push_back(segment);
        } else if (code == 0xEE && segment.size() >= 5 &&
                   std::memcmp(segment.data(), "Adobe", 5) == 0) {
            frame.adobe = true;
        } else if (code == 0xDA) {
            if (!frameSeen || frame.adobe || segment.empty() ||
                segment[0] != frame.components.size() ||
                segment.size() != 4 + std::size_t{2} * frame.components.size()) {
                return std::nullopt;
            }
            for (std::size_t i = 0; i < frame.components.size(); ++i) {
                Component& component = frame.components[i];
                const std::uint8_t tables = segment[2 + 2 * i];
                component.dcTable = tables >> 4;
                component.acTable = tables & 0x0F;
                if (segment[1 + 2 * i] != component.id || component.dcTable > 3 ||
                    component.acTable > 3 ||
                    !frame.dcTables[static_cast<std::size_t>(component.dcTable)].defined() ||
                    !frame.acTables[static_cast<std::size_t>(component.acTable)].defined() ||
                    !frame.quantDefined[static_cast<std::size_t>(component.quantTable)]) {
                    return std::nullopt;
                }
            }
            const std::size_t spectral = 1 + 2 * frame.components.size();
            if (segment[spectral] != 0 || segment[spectral + 1] != 63 ||
                segment[spectral + 2] != 0) {
                return std::nullopt;
            }
            ScanSource source(data, pos);
            if (!DecodeScan(frame, source)) {
                return std::nullopt;
            }
            break;
        }
    }

    EighthImage image;
    image.iccProfile = JoinIccChunks(iccChunks);
    image.width = (frame.width + 7) / 8;
    image.height = (frame.height + 7) / 8;
    image.pixels.resize(static_cast<std::size_t>(image.width) *
                        static_cast<std::size_t>(image.height));
    const Component& luma = frame.components[0];
    const std::vector<std::uint8_t> y =
        BlockMeans(luma, frame.dcQuant[static_cast<std::size_t>(luma.quantTable)]);
    if (frame.components.size() == 1) {
        for (int row = 0; row < image.height; ++row) {
            for (int x = 0; x < image.width; ++x) {
                const std::uint32_t g =
                    y[static_cast<std::size_t>(row) * static_cast<std::size_t>(luma.blocksWide) +
                      static_cast<std::size_t>(x)];
                image.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width) +
                             static_cast<std::size_t>(x)] = 0xFF000000u | g << 16 | g << 8 | g;
            }
        }
        return image;
    }
    const Component& blue = frame.components[1];
    const Component& red = frame.components[2];
    const std::vector<std::uint8_t> cb =
        BlockMeans(blue, frame.dcQuant[static_cast<std::size_t>(blue.quantTable)]);
    const std::vector<std::uint8_t> cr =
        BlockMeans(red, frame.dcQuant[static_cast<std::size_t>(red.quantTable)]);
    const int chromaWide = (image.width + luma.h - 1) / luma.h;
    const int chromaHigh = (image.height + luma.v - 1) / luma.v;
    const auto chromaAt = [&](const std::vector<std::uint8_t>& plane, const Tap& tx,
                              const Tap& ty) {
        const auto at = [&](int cx, int cy) {
            return std::int32_t{
                plane[static_cast<std::size_t>(cy) * static_cast<std::size_t>(blue.blocksWide) +
                      static_cast<std::size_t>(cx)]};
        };
        // Weights 3 and 1 in each direction that is subsampled, 4 in one that is not.
        const int wx = luma.h == 2 ? 3 : 4;
        const int wy = luma.v == 2 ? 3 : 4;
        const std::int32_t sum =
            wy * (wx * at(tx.nearer, ty.nearer) + (4 - wx) * at(tx.other, ty.nearer)) +
            (4 - wy) * (wx * at(tx.nearer, ty.other) + (4 - wx) * at(tx.other, ty.other));
        return (sum + 8) >> 4;
    };
    for (int row = 0; row < image.height; ++row) {
        const Tap ty = luma.v == 2 ? HalfTap(row, chromaHigh) : Tap{row, row};
        for (int x = 0; x < image.width; ++x) {
            const Tap tx = luma.h == 2 ? HalfTap(x, chromaWide) : Tap{x, x};
            const std::int32_t l =
                y[static_cast<std::size_t>(row) * static_cast<std::size_t>(luma.blocksWide) +
                  static_cast<std::size_t>(x)];
            const std::int32_t b = chromaAt(cb, tx, ty) - 128;
            const std::int32_t r = chromaAt(cr, tx, ty) - 128;
            // libjpeg's YCbCr to RGB, in 16-bit fixed point.
            const std::uint32_t red8 = Clamp(l + ((91881 * r + 32768) >> 16));
            const std::uint32_t green8 = Clamp(l + ((-22554 * b - 46802 * r + 32768) >> 16));
            const std::uint32_t blue8 = Clamp(l + ((116130 * b + 32768) >> 16));
            image.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width) +
                         static_cast<std::size_t>(x)] =
                0xFF000000u | red8 << 16 | green8 << 8 | blue8;
        }
    }
    return image;
}

} // namespace pictures
