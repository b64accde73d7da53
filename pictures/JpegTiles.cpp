/*
 * Decodes rectangles of a JPEG to sRGB without decoding the whole picture to pixels, and keeps
 * decoded tiles in a cache bounded by bytes. Opening reads the header once and settles how samples
 * become RGB; each read then runs a decoder of its own, crops and skips to the part, converts row
 * by row and turns the result upright. A picture in several scans is first rewritten as a
 * sequential one, once, on the first read that needs it. The cache queues missing tiles on a
 * thread pool or decodes them on the calling thread. Its state sits behind one mutex, which is
 * released while a source is being read.
 */
#include "pictures/JpegTiles.h"

#include "pictures/EncodedChecks.h"
#include "pictures/JpegErrors.h"
#include "pictures/Orientation.h"

#include <QBuffer>
#include <QImageReader>
#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <lcms2.h>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pictures {

namespace {

// Rows and columns decoded beyond a part on each side and then dropped: libjpeg-turbo crops to
// whole iMCUs (up to 32 pixels wide) and its fancy upsampling reads a neighbouring chroma
// sample, so a part's own pixels come out as in a decode of the whole picture only away from
// the edge of what is decoded.
constexpr int kMargin = 32;

// `info.err` points into `errors` of the same object, so a Decoder must stay where it was built
// and cannot be copied. Destroying it releases all that libjpeg allocated for it, coefficient
// arrays included, at whatever stage a step gave up.
struct Decoder {
    jpeg_decompress_struct info{};
    ErrorJump errors{};

    Decoder() {
        info.err = JumpingErrors(errors);
        jpeg_create_decompress(&info);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() { jpeg_destroy_decompress(&info); }
};

// The first step on a new Decoder. libjpeg reads straight from `data` without copying it, so the
// bytes must outlive every later step on this decoder.
bool ReadHeader(Decoder& decoder, const QByteArray& data, bool keepProfile) {
    // A jump target is valid only while the function that called setjmp is still running, so each
    // step sets its own again before it calls libjpeg.
    if (setjmp(decoder.errors.jump) != 0) {
        return false;
    }
    jpeg_mem_src(&decoder.info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    // libjpeg drops APP2 markers, which carry the ICC profile, unless told to keep them before the
    // header is read. Without this, ReadProfile finds nothing.
    if (keepProfile) {
        jpeg_save_markers(&decoder.info, JPEG_APP0 + 2, 0xFFFF);
    }
    return jpeg_read_header(&decoder.info, TRUE) == JPEG_HEADER_OK;
}

// The embedded ICC profile, empty when there is none.
QByteArray ReadProfile(Decoder& decoder) {
    JOCTET* profile = nullptr;
    unsigned int length = 0;
    if (setjmp(decoder.errors.jump) != 0) {
        return {};
    }
    if (!jpeg_read_icc_profile(&decoder.info, &profile, &length)) {
        return {};
    }
    // libjpeg hands over the joined profile in a malloc'ed buffer that the caller owns, so it is
    // copied and then released with free, not delete.
    QByteArray bytes(reinterpret_cast<const char*>(profile), static_cast<qsizetype>(length));
    std::free(profile);
    return bytes;
}

// The output colour space has to be set after the header is read, which fills in a default, and
// before decompression starts, which fixes output_components.
bool Start(Decoder& decoder, J_COLOR_SPACE out) {
    if (setjmp(decoder.errors.jump) != 0) {
        return false;
    }
    decoder.info.out_color_space = out;
    return jpeg_start_decompress(&decoder.info) == TRUE;
}

// Runs between Start and the first row. libjpeg moves `left` back to an iMCU boundary and widens
// `width` to match, so the caller must go on with the changed values; info.output_width becomes
// the cropped width too. A full-width request leaves everything as it was.
bool Crop(Decoder& decoder, JDIMENSION& left, JDIMENSION& width) {
    if (setjmp(decoder.errors.jump) != 0) {
        return false;
    }
    if (width < decoder.info.output_width) {
        jpeg_crop_scanline(&decoder.info, &left, &width);
    }
    return true;
}

// Counts as a failure when fewer rows were skipped than asked for, since the rows read next would
// then land at the wrong height.
bool Skip(Decoder& decoder, JDIMENSION rows) {
    if (setjmp(decoder.errors.jump) != 0) {
        return false;
    }
    return rows == 0 || jpeg_skip_scanlines(&decoder.info, rows) == rows;
}

bool ReadRow(Decoder& decoder, JSAMPLE* row) {
    if (setjmp(decoder.errors.jump) != 0) {
        return false;
    }
    JSAMPROW rows[] = {row};
    return jpeg_read_scanlines(&decoder.info, rows, 1) == 1;
}

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// The inks to sRGB through `profile`, as pictures/CmykJpeg converts them; null when LittleCMS
// cannot use the profile.
Transform CmykTransform(const QByteArray& profile, bool adobeInks) {
    const Profile inks(
        cmsOpenProfileFromMem(profile.constData(), static_cast<cmsUInt32Number>(profile.size())));
    // A profile for another colour space, such as an RGB one embedded in a CMYK file, is refused
    // here, as its transform would not take four inks.
    if (!inks || cmsGetColorSpace(inks.get()) != cmsSigCmykData) {
        return nullptr;
    }
    const Profile screen(cmsCreate_sRGBProfile());
    if (!screen) {
        return nullptr;
    }
    // The reversed layout is for inks stored inverted, where 255 means no ink. The transform keeps
    // what it needs of both profiles, so they may be closed on return.
    return Transform(cmsCreateTransform(inks.get(), adobeInks ? TYPE_CMYK_8_REV : TYPE_CMYK_8,
                                        screen.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0));
}

// The format Qt's reader gives each kind in (so that the colour conversion after it is the
// one a whole picture takes), and libjpeg's output for it.
QImage::Format DecodedFormat(JpegTiles::Kind kind) {
    switch (kind) {
    case JpegTiles::Kind::Grey:
        return QImage::Format_Grayscale8;
    case JpegTiles::Kind::CmykProfiled:
        return QImage::Format_RGB888;
    default:
        return QImage::Format_RGB32;
    }
}

// libjpeg turns YCCK into CMYK but not CMYK into RGB, so both CMYK kinds come out as four inks and
// RowConverter does the rest. The result must agree with Components and with the pixel size that
// DecodedFormat implies.
J_COLOR_SPACE OutputSpace(JpegTiles::Kind kind) {
    switch (kind) {
    case JpegTiles::Kind::Grey:
        return JCS_GRAYSCALE;
    case JpegTiles::Kind::Colour:
        return JCS_RGB;
    default:
        return JCS_CMYK;
    }
}

// Converts `width` decoded samples from `in` into a row of the decoded format.
class RowConverter {
public:
    RowConverter(JpegTiles::Kind kind, const QByteArray& profile, bool adobeInks) : kind_(kind) {
        if (kind == JpegTiles::Kind::CmykProfiled) {
            transform_ = CmykTransform(profile, adobeInks);
        }
    }
    // Only the profiled kind can fail to set up. Convert must not be called when this is false, as
    // it would run a null transform.
    bool Usable() const { return kind_ != JpegTiles::Kind::CmykProfiled || transform_ != nullptr; }

    void Convert(const JSAMPLE* in, int width, uchar* out) const {
        switch (kind_) {
        case JpegTiles::Kind::Grey:
            std::memcpy(out, in, static_cast<std::size_t>(width));
            break;
        case JpegTiles::Kind::Colour: {
            auto* rgb = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < width; ++x, in += 3) {
                rgb[x] = qRgb(in[0], in[1], in[2]);
            }
            break;
        }
        case JpegTiles::Kind::CmykPlain: {
            // As Qt's reader turns CMYK into RGB by plain arithmetic (Adobe's inverted inks).
            auto* rgb = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < width; ++x, in += 4) {
                // The samples are inverted, so multiplying by k darkens: k = 128 and in[0] = 200
                // give 25600 / 255 = 100, and k = 255 leaves the sample as it is.
                const int k = in[3];
                rgb[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
            }
            break;
        }
        case JpegTiles::Kind::CmykProfiled:
            cmsDoTransform(transform_.get(), in, out, static_cast<cmsUInt32Number>(width));
            break;
        }
    }

private:
    JpegTiles::Kind kind_;
    Transform transform_;
};

int Components(JpegTiles::Kind kind) {
    switch (kind) {
    case JpegTiles::Kind::Grey:
        return 1;
    case JpegTiles::Kind::Colour:
        return 3;
    default:
        return 4;
    }
}

// Takes the place of Start after ReadHeader: the whole picture is entropy-decoded, but no pixel is
// made. The arrays belong to the decoder and go when it is destroyed, so it must live until
// WriteCoefficients is done.
bool ReadCoefficients(Decoder& decoder, jvirt_barray_ptr*& coefficients) {
    if (setjmp(decoder.errors.jump) != 0) {
        return false;
    }
    coefficients = jpeg_read_coefficients(&decoder.info);
    return coefficients != nullptr;
}

struct Encoder {
    jpeg_compress_struct info{};
    ErrorJump errors{};
    unsigned char* out = nullptr;
    unsigned long size = 0;

    Encoder() {
        info.err = JumpingErrors(errors);
        jpeg_create_compress(&info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder() {
        jpeg_destroy_compress(&info);
        std::free(out);
    }
};

// The decoder's coefficients written as a sequential JPEG, as jpegtran does (no pixel is
// decoded or encoded again). Either side may report a fault, so both jump back here.
bool WriteCoefficients(Encoder& encoder, Decoder& decoder, jvirt_barray_ptr* coefficients) {
    if (setjmp(encoder.errors.jump) != 0) {
        return false;
    }
    if (setjmp(decoder.errors.jump) != 0) {
        return false;
    }
    jpeg_mem_dest(&encoder.info, &encoder.out, &encoder.size);
    // Copies size, sampling, quantisation tables and colour space, which the coefficients need to
    // keep their meaning. An ICC profile is not carried over; readers of the new JPEG use what
    // Open took from the first one.
    jpeg_copy_critical_parameters(&decoder.info, &encoder.info);
    jpeg_write_coefficients(&encoder.info, coefficients);
    // The coefficients are entropy-coded here; the call before it only sets up the compressor and
    // starts the file. The output pointer and size are final once this returns.
    jpeg_finish_compress(&encoder.info);
    return true;
}

// A progressive JPEG (or one with its components in separate scans) as a sequential one with
// the same coefficients, so that it decodes to the same pixels a part at a time without the
// coefficients of the whole picture; empty when it cannot be made.
QByteArray ToSequential(const QByteArray& jpeg) {
    QByteArray sequential;
    {
        // The inner block ends the life of both libjpeg structs before malloc_trim runs; while
        // they lived, the coefficient memory would not be free to give back.
        auto decoder = std::make_unique<Decoder>();
        auto encoder = std::make_unique<Encoder>();
        jvirt_barray_ptr* coefficients = nullptr;
        if (ReadHeader(*decoder, jpeg, false) && ReadCoefficients(*decoder, coefficients) &&
            WriteCoefficients(*encoder, *decoder, coefficients)) {
            sequential = QByteArray(reinterpret_cast<const char*>(encoder->out),
                                    static_cast<qsizetype>(encoder->size));
        }
    }
#ifdef __GLIBC__
    // The coefficients' memory goes back to the system now rather than stay with this
    // thread's heap.
    malloc_trim(0);
#endif
    return sequential;
}

} // namespace

// Gives the bytes to decode from. Concurrent first callers wait for a single rewrite. When the
// rewrite fails, the result is a reference to `encoded_` itself, and the readers below compare
// addresses to notice this, so a copy must not be returned here.
const QByteArray& JpegTiles::Sequential() const {
    if (!progressive_) {
        return encoded_;
    }
    std::call_once(sequentialMade_, [this] { sequential_ = ToSequential(encoded_); });
    return sequential_.isEmpty() ? encoded_ : sequential_;
}

// `upright_` is the size after the EXIF turn. The 90 degree flag is also part of the 270 degree
// and the mirrored quarter turns, so one test covers them all: a stored 4000 × 3000 picture with
// any of these becomes 3000 × 4000.
JpegTiles::JpegTiles(QByteArray encoded, Kind kind, QSize stored,
                     QImageIOHandler::Transformations turn, QColorSpace space,
                     QByteArray cmykProfile, bool adobeInks, bool progressive)
    : encoded_(std::move(encoded)), kind_(kind), stored_(stored),
      upright_(turn.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed()
                                                                      : stored),
      turn_(turn), space_(std::move(space)), cmykProfile_(std::move(cmykProfile)),
      adobeInks_(adobeInks), progressive_(progressive) {}

// Null when the data does not look like a JPEG, its header cannot be read, its size is empty or
// its colour space is not one of those handled below. No pixel is decoded here, so damage further
// on shows up in the reads.
std::shared_ptr<const JpegTiles> JpegTiles::Open(const QByteArray& encoded) {
    const Bytes data(reinterpret_cast<const std::uint8_t*>(encoded.constData()),
                     static_cast<std::size_t>(encoded.size()));
    if (encoded.isEmpty() || !LooksLikeJpeg(data)) {
        return nullptr;
    }
    Decoder decoder;
    if (!ReadHeader(decoder, encoded, true)) {
        return nullptr;
    }
    const jpeg_decompress_struct& info = decoder.info;
    const QSize stored(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    if (stored.isEmpty()) {
        return nullptr;
    }
    const QByteArray profile = ReadProfile(decoder);
    Kind kind = Kind::Colour;
    QColorSpace space;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        kind = Kind::Grey;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        kind = Kind::Colour;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        // The transform is built once as a trial and dropped, so the profiled kind is chosen only
        // if the profile works; otherwise the inks are converted by plain arithmetic.
        kind = !profile.isEmpty() && CmykTransform(profile, info.saw_Adobe_marker)
                   ? Kind::CmykProfiled
                   : Kind::CmykPlain;
        break;
    default:
        return nullptr;
    }
    if (kind != Kind::CmykProfiled && !profile.isEmpty()) {
        // As the whole picture is converted after Qt's reader gives it its profile's space.
        space = QColorSpace::fromIccProfile(profile);
        // An invalid space is what tells ToSrgb to leave the colours alone, so an unusable profile
        // and one that is already sRGB both end up as that.
        if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb)) {
            space = QColorSpace();
        }
    }
    // The EXIF orientation as Qt's reader reads it for the whole picture.
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    const QImageIOHandler::Transformations turn = reader.transformation();
    const bool progressive = jpeg_has_multiple_scans(&decoder.info) == TRUE;
    return std::make_shared<const JpegTiles>(encoded, kind, stored, turn, space,
                                             kind == Kind::CmykProfiled ? profile : QByteArray(),
                                             info.saw_Adobe_marker == TRUE, progressive);
}

bool JpegTiles::StoredXReversed() const {
    return pictures::StoredXReversed(turn_);
}

bool JpegTiles::StoredYReversed() const {
    return pictures::StoredYReversed(turn_);
}

QImage JpegTiles::ToUpright(QImage image) const {
    return Upright(std::move(image), turn_);
}

// `region` is in upright coordinates and may reach beyond the picture; the outside is cut off
// first, so the result can be smaller than asked for. The rest is mapped back to stored
// coordinates, read there and then turned.
QImage JpegTiles::Read(const QRect& region) const {
    const QRect clipped = region & QRect(QPoint(0, 0), upright_);
    if (clipped.isEmpty()) {
        return {};
    }
    QImage stored = ReadStored(pictures::StoredRect(clipped, stored_, turn_));
    if (stored.isNull()) {
        return {};
    }
    return ToUpright(std::move(stored));
}

namespace {

// The decoded rows in sRGB as the whole picture is converted, Format_RGB888.
QImage ToSrgb(QImage decoded, const QColorSpace& space) {
    // setColorSpace only labels the pixels with the space they are in; convertToColorSpace then
    // changes the values. Without a valid space only the format changes, which is also the path of
    // profiled CMYK, already sRGB by now.
    if (space.isValid()) {
        decoded.setColorSpace(space);
        decoded = std::move(decoded).convertToFormat(QImage::Format_RGB32);
        decoded.convertToColorSpace(QColorSpace::SRgb);
    }
    return std::move(decoded).convertToFormat(QImage::Format_RGB888);
}

} // namespace

// Works in stored coordinates. Unlike Read it does not clip: a part that is empty or not wholly
// inside the picture gives a null image.
QImage JpegTiles::ReadStored(const QRect& part) const {
    const QRect whole(QPoint(0, 0), stored_);
    if (!whole.contains(part) || part.isEmpty()) {
        return {};
    }
    const QRect decoded = part.adjusted(-kMargin, -kMargin, kMargin, kMargin) & whole;
    const RowConverter converter(kind_, cmykProfile_, adobeInks_);
    if (!converter.Usable()) {
        return {};
    }
    const QByteArray& data = Sequential();
    // Reached when the rewrite failed: decoding several scans holds the coefficients of the whole
    // picture, so such reads go one at a time. The lock is declared before the decoder, so that on
    // an early return the decoder's memory is freed before the next read may start.
    std::unique_lock<std::mutex> one(progressiveDecode_, std::defer_lock);
    if (&data == &encoded_ && progressive_) {
        one.lock();
    }
    auto decoder = std::make_unique<Decoder>();
    if (!ReadHeader(*decoder, data, false) || !Start(*decoder, OutputSpace(kind_))) {
        return {};
    }
    jpeg_decompress_struct& info = decoder->info;
    const int components = Components(kind_);
    if (info.output_components != components) {
        return {};
    }
    JDIMENSION left = static_cast<JDIMENSION>(decoded.left());
    JDIMENSION width = static_cast<JDIMENSION>(decoded.width());
    if (!Crop(*decoder, left, width) || !Skip(*decoder, static_cast<JDIMENSION>(decoded.top()))) {
        return {};
    }
    QImage image(part.size(), DecodedFormat(kind_));
    if (image.isNull()) {
        return {};
    }
    // Sized after Crop, as output_width then covers the widened columns that libjpeg writes, not
    // just those of the part.
    std::vector<JSAMPLE> row(static_cast<std::size_t>(info.output_width) * components);
    // The distance from the first decoded column to the part. For a part at 1000 the margin gives
    // 968; with iMCUs 16 wide, Crop moves that to 960, and the offset is 40.
    const int offset = part.left() - static_cast<int>(left);
    // Rows of the margin above the part are decoded and dropped. Reading ends at the part's last
    // row, and the decoder is destroyed without being run to the end of the picture.
    for (int y = decoded.top(); y <= part.bottom(); ++y) {
        if (!ReadRow(*decoder, row.data())) {
            return {};
        }
        if (y >= part.top()) {
            converter.Convert(row.data() + static_cast<std::size_t>(offset) * components,
                              part.width(), image.scanLine(y - part.top()));
        }
    }
    // Memory is freed before the lock is released, and the colour conversion below then runs
    // outside it, so it does not hold up another read.
    decoder.reset();
    one = {};
    return ToSrgb(std::move(image), space_);
}

// Decodes the picture once from top to bottom and hands it over in full-width bands, so no margin
// is needed. When a row fails the result is false, but the bands before it have already been
// delivered.
bool JpegTiles::ReadStoredBands(
    int rows, int firstRows, const std::function<void(const QImage& band, int top)>& band) const {
    const RowConverter converter(kind_, cmykProfile_, adobeInks_);
    if (!converter.Usable() || rows < 1 || firstRows < 1) {
        return false;
    }
    const QByteArray& data = Sequential();
    std::unique_lock<std::mutex> one(progressiveDecode_, std::defer_lock);
    if (&data == &encoded_ && progressive_) {
        one.lock();
    }
    auto decoder = std::make_unique<Decoder>();
    if (!ReadHeader(*decoder, data, false) || !Start(*decoder, OutputSpace(kind_))) {
        return false;
    }
    jpeg_decompress_struct& info = decoder->info;
    const int components = Components(kind_);
    if (info.output_components != components) {
        return false;
    }
    std::vector<JSAMPLE> row(static_cast<std::size_t>(info.output_width) * components);
    const int height = stored_.height();
    // With height 1000, firstRows 100 and rows 256 the bands start at 0, 100, 356, 612 and 868,
    // and the last one is 132 high.
    for (int top = 0; top < height; top += top == 0 ? firstRows : rows) {
        const int count = top == 0 ? firstRows : rows;
        QImage part(stored_.width(), std::min(count, height - top), DecodedFormat(kind_));
        if (part.isNull()) {
            return false;
        }
        for (int y = 0; y < part.height(); ++y) {
            if (!ReadRow(*decoder, row.data())) {
                return false;
            }
            converter.Convert(row.data(), part.width(), part.scanLine(y));
        }
        // For a picture still in several scans the lock is held during this call, so `band` must
        // not read from the same object, or it would wait for itself.
        band(ToSrgb(std::move(part), space_), top);
    }
    return true;
}

// The cache's state, shared with the decodes on the pool so that they outlive it safely.
struct TileCache::State {
    // Guards the rest of the state. `source` is set in the constructor and not changed after it,
    // so it may be read without the lock.
    std::mutex mutex;
    std::shared_ptr<const TileSource> source;
    std::int64_t maxBytes = 0;
    // The sum of sizeInBytes over the tiles that hold an image; Store adds and subtracts to keep
    // it so.
    std::int64_t bytes = 0;
    struct Entry {
        // Shared, so that a tile given up by the cache stays alive for an Assemble that is still
        // copying from it.
        std::shared_ptr<const QImage> image = {};
        // Queued on the pool or being decoded there. It keeps a tile from being queued twice.
        bool pending = false;
        // A thread is decoding it.
        bool taken = false;
        // Stays set, so a tile that could not be decoded is not tried again and regions that touch
        // it come out null.
        bool failed = false;
        // The round it was last asked for in.
        std::uint64_t round = 0;
        // Its place in the list of used tiles, valid only while `image` is set.
        std::list<std::uint64_t>::iterator used = {};
    };
    std::unordered_map<std::uint64_t, Entry> tiles;
    // The decoded tiles, the most recently used first.
    std::list<std::uint64_t> used;
    std::uint64_t round = 0;
    bool gone = false;
    std::function<void()> arrived;

    // Column in the high half, row in the low half: column 2, row 3 is 0x0000000200000003. Tiles
    // of one row thus share their low 32 bits, which Decode and Assemble use to group them.
    static std::uint64_t Key(int column, int row) {
        return (std::uint64_t(std::uint32_t(column)) << 32) | std::uint32_t(row);
    }
    // Tiles at the right and bottom edges are cut to the picture, so they can be smaller than
    // kSide.
    QRect TileRect(std::uint64_t key) const {
        const int column = int(key >> 32);
        const int row = int(key & 0xFFFFFFFFu);
        return QRect(column * kSide, row * kSide, kSide, kSide) &
               QRect(QPoint(0, 0), source->Size());
    }
    // Moves the list node to the front without invalidating the iterator stored in the entry. Only
    // for a tile that has an image.
    void Touch(Entry& entry) { used.splice(used.begin(), used, entry.used); }
    // Stores a decoded tile (under the lock) and gives up the least recently used beyond the
    // bound.
    void Store(std::uint64_t key, QImage image) {
        Entry& entry = tiles[key];
        entry.pending = false;
        entry.taken = false;
        // The pool and RegionNow may both decode the same tile. The first result stays; adding a
        // second would count its bytes twice and list it twice.
        if (entry.image) {
            return;
        }
        if (image.isNull()) {
            entry.failed = true;
            return;
        }
        bytes += image.sizeInBytes();
        entry.image = std::make_shared<const QImage>(std::move(image));
        used.push_front(key);
        entry.used = used.begin();
        // The new tile is at the front and the last one left is not given up, so a tile larger
        // than the whole bound is still kept. With a bound of 100, 90 in use and a new tile of 30,
        // dropping an oldest tile of 25 leaves 95 and ends the loop.
        while (bytes > maxBytes && used.size() > 1) {
            const std::uint64_t oldest = used.back();
            used.pop_back();
            auto found = tiles.find(oldest);
            bytes -= found->second.image->sizeInBytes();
            tiles.erase(found);
        }
    }
};

// The pool is borrowed and must outlive the cache's use of it. Queued decodes hold the state, not
// the cache.
TileCache::TileCache(std::shared_ptr<const TileSource> source, std::int64_t maxBytes,
                     QThreadPool* pool)
    : source_(std::move(source)), maxBytes_(maxBytes), pool_(pool),
      state_(std::make_shared<State>()) {
    state_->source = source_;
    state_->maxBytes = maxBytes;
}

// Does not wait for decodes: queued ones return early and a running one discards its result. As
// `arrived` is called under this same lock, it is not called again once the destructor has had it.
TileCache::~TileCache() {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->gone = true;
    state_->arrived = nullptr;
}

void TileCache::SetArrived(std::function<void()> arrived) {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->arrived = std::move(arrived);
}

// Tiles asked for in earlier rounds and not yet started are dropped when their turn comes, so call
// this before asking for a new view.
void TileCache::NextRound() {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->round;
}

std::int64_t TileCache::Bytes() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->bytes;
}

int TileCache::Count() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return int(state_->used.size());
}

void TileCache::Decode(const std::shared_ptr<State>& state, std::uint64_t key) {
#ifdef __linux__
    // A decode gives way to the threads that draw (and to the rest of the program): its
    // thread runs at a lower priority (Linux keeps a nice value for each thread).
    static thread_local const bool lowered = [] {
        return ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10) == 0;
    }();
    static_cast<void>(lowered);
#endif
    // The tile and every other one of its row still wanted and not yet taken by a thread are
    // decoded in one read: the rows above them are skipped once (and a progressive JPEG's
    // scans read once) for them all.
    std::vector<std::uint64_t> taken;
    QRect span;
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        auto found = state->tiles.find(key);
        // A job may find nothing to do: its tile was taken along with a neighbour by another job,
        // decoded by RegionNow, or dropped.
        if (found == state->tiles.end() || !found->second.pending || found->second.taken) {
            return;
        }
        if (state->gone || found->second.round < state->round) {
            // No longer in view: asked for again when it is.
            state->tiles.erase(found);
            return;
        }
        const std::uint64_t row = key & 0xFFFFFFFFu;
        for (auto& [other, entry] : state->tiles) {
            if ((other & 0xFFFFFFFFu) == row && entry.pending && !entry.taken &&
                entry.round >= state->round) {
                entry.taken = true;
                taken.push_back(other);
                // The span is the bounding rectangle, so wanted columns 2 and 5 read columns 2 to
                // 5, though only the two taken are stored.
                span |= state->TileRect(other);
            }
        }
    }
    // Read without the lock, so drawing and other decodes go on meanwhile. `taken` keeps other
    // jobs off these tiles until Store clears it.
    const QImage image = state->source->Read(span);
    const std::lock_guard<std::mutex> lock(state->mutex);
    if (state->gone) {
        return;
    }
    for (const std::uint64_t one : taken) {
        const QRect rect = state->TileRect(one);
        // Each tile gets its own copy, as sharing the span's buffer would keep the whole row
        // alive. With kSide 512, a tile at x = 1536 in a span from x = 1024 is cut from x = 512. A
        // failed read marks every taken tile as failed.
        state->Store(one, image.isNull() ? QImage() : image.copy(rect.translated(-span.topLeft())));
    }
    if (state->arrived) {
        // Called on the pool's thread with the lock held, once for each read, also after a failed
        // one. The callback must not call into the cache, as the mutex is not recursive; it should
        // just pass the news on.
        state->arrived();
    }
}

// Null while any tile is missing; those are queued, and the caller asks again after `arrived`.
QImage TileCache::Region(const QRect& region) {
    return Assemble(region, false);
}

// Not a mere query: missing tiles are queued and present ones count as just used, as in Region.
bool TileCache::Ready(const QRect& region) {
    return !Assemble(region, false, false).isNull();
}

QImage TileCache::RegionNow(const QRect& region) {
    return Assemble(region, true);
}

// With `now` missing tiles are decoded on this thread, otherwise they are queued and the result is
// null. Without `copy` the answer is only whether it is null.
QImage TileCache::Assemble(const QRect& wanted, bool now, bool copy) {
    const QRect region = wanted & QRect(QPoint(0, 0), Size());
    if (region.isEmpty()) {
        return {};
    }
    const int firstColumn = region.left() / kSide;
    // right() is the last column inside the region, so with kSide 256 a region of columns 0 to 255
    // needs tile 0 alone.
    const int lastColumn = region.right() / kSide;
    const int firstRow = region.top() / kSide;
    const int lastRow = region.bottom() / kSide;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<const QImage>>> parts;
    std::vector<std::uint64_t> missing;
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const std::uint64_t key = State::Key(column, row);
                State::Entry& entry = state_->tiles[key];
                if (entry.image) {
                    state_->Touch(entry);
                    parts.emplace_back(key, entry.image);
                    continue;
                }
                if (entry.failed) {
                    return {};
                }
                missing.push_back(key);
                // Refreshed even for a tile already queued; otherwise its job would see an old
                // round and drop a tile that is still in view.
                entry.round = state_->round;
                if (!now && !entry.pending) {
                    entry.pending = true;
                    // The job captures the shared state and not `this`, so it can run after the
                    // cache is gone. Starting it under the lock is fine: Decode waits on its own
                    // thread until the loop is done.
                    pool_->start([state = state_, key] { Decode(state, key); });
                }
            }
        }
        if (!now && !missing.empty()) {
            return {};
        }
        if (!copy) {
            // Only asked whether they are all there: a pixel that says yes.
            return QImage(1, 1, QImage::Format_RGB888);
        }
    }
    // Each row of the missing tiles in one read (they are in row order), as on the pool.
    for (std::size_t first = 0; first < missing.size();) {
        std::size_t end = first;
        QRect span;
        while (end < missing.size() &&
               (missing[end] & 0xFFFFFFFFu) == (missing[first] & 0xFFFFFFFFu)) {
            span |= state_->TileRect(missing[end++]);
        }
        const QImage read = source_->Read(span);
        const std::lock_guard<std::mutex> lock(state_->mutex);
        for (; first < end; ++first) {
            const QRect rect = state_->TileRect(missing[first]);
            QImage tile = read.isNull() ? QImage() : read.copy(rect.translated(-span.topLeft()));
            // One failure ends the whole call. Only this tile is marked as failed; the others of
            // its row can be asked for again.
            if (tile.isNull()) {
                state_->Store(missing[first], QImage());
                return {};
            }
            // `parts` keeps its own hold on the image, since Store may at once give up earlier
            // tiles of this region. A region larger than the bound is therefore still assembled in
            // full.
            parts.emplace_back(missing[first], std::make_shared<const QImage>(tile));
            state_->Store(missing[first], std::move(tile));
        }
    }
    QImage assembled(region.size(), QImage::Format_RGB888);
    if (assembled.isNull()) {
        return {};
    }
    for (const auto& [key, tile] : parts) {
        const QRect at = state_->TileRect(key);
        const QRect overlap = at & region;
        for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
            // Three bytes a pixel on both sides, so the source has to deliver RGB888. With kSide
            // 256 and a region from x = 300, the tile at x = 256 is read from byte 3 × 44 = 132
            // and written at byte 0.
            std::memcpy(assembled.scanLine(y - region.top()) + 3 * (overlap.left() - region.left()),
                        tile->constScanLine(y - at.top()) + 3 * (overlap.left() - at.left()),
                        3 * std::size_t(overlap.width()));
        }
    }
    return assembled;
}

} // namespace pictures
