#pragma once

// The full-size pixels of a JPEG that was opened reduced, read a part at a time: libjpeg-turbo
// decodes only the rows and columns of a part (jpeg_skip_scanlines, jpeg_crop_scanline), so
// that zooming in reaches the picture's own pixels whatever its size while memory stays
// bounded. A part comes out exactly as the whole picture decoded at full size would show it
// there: upright as its EXIF orientation says, in sRGB through its ICC profile (CMYK through
// LittleCMS as pictures/CmykJpeg does), Format_RGB888. Knows no window.

#include "pictures/TileSource.h"

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageIOHandler>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

class QThreadPool;

namespace pictures {

class JpegTiles final : public TileSource {
public:
    // The reader of `encoded`, a JPEG that OpenPictureFile or OpenPictureBytes opened (which
    // checked its limits); none when it is not a JPEG that this reads. Reads its header only.
    static std::shared_ptr<const JpegTiles> Open(const QByteArray& encoded);

    // The picture's own size, upright.
    QSize Size() const override { return upright_; }
    // Pixels `region` of the upright picture (clipped to it); null when the region lies off
    // the picture or the data cannot be decoded there. Any thread, many at once.
    QImage Read(const QRect& region) const override;

    // The stored picture, before it is turned upright, row by row: `band` is called with
    // each band of rows, the first `firstRows` rows, then `rows` at a time (the last may be
    // shorter), and the stored row it starts at, in sRGB, Format_RGB888; at most one band is
    // held. False when the data cannot be decoded. For making reduced copies of the whole
    // picture in one pass.
    bool ReadStoredBands(int rows, int firstRows,
                         const std::function<void(const QImage& band, int top)>& band) const;
    // The stored size, and the image turned upright as the EXIF orientation says.
    QSize StoredSize() const { return stored_; }
    QImage ToUpright(QImage stored) const;
    // Whether the upright picture runs along stored x (y) backwards.
    bool StoredXReversed() const;
    bool StoredYReversed() const;

    enum class Kind { Colour, Grey, CmykProfiled, CmykPlain };

    JpegTiles(QByteArray encoded, Kind kind, QSize stored, QImageIOHandler::Transformations turn,
              QColorSpace space, QByteArray cmykProfile, bool adobeInks, bool progressive);

private:
    // Stored pixels `stored` (within the stored size) in sRGB, Format_RGB888.
    QImage ReadStored(const QRect& stored) const;

    QByteArray encoded_;
    Kind kind_;
    QSize stored_;
    QSize upright_;
    QImageIOHandler::Transformations turn_;
    // Not sRGB: the tiles are converted from it (colour and grey pictures).
    QColorSpace space_;
    QByteArray cmykProfile_;
    bool adobeInks_ = false;
    // A progressive JPEG (or one with its components in separate scans) keeps the
    // coefficients of the whole picture while any part of it is decoded, and reads all of it
    // for each part: it is written once, at the first read, as a sequential JPEG with the same
    // coefficients (the same pixels), which the parts are decoded from. Should that fail,
    // its parts are decoded one at a time, so that only one such buffer is ever held.
    bool progressive_ = false;
    mutable std::once_flag sequentialMade_;
    mutable QByteArray sequential_;
    mutable std::mutex progressiveDecode_;
    // The data the parts are decoded from.
    const QByteArray& Sequential() const;
};

// Full-size tiles of a picture (a JpegTiles, or the FileTiles of a large PNG or TIFF), read on
// a thread pool as they are asked for and kept within a bound of memory, the least recently
// used given up first.
class TileCache {
public:
    static constexpr int kSide = 256;

    TileCache(std::shared_ptr<const TileSource> source, std::int64_t maxBytes, QThreadPool* pool);
    TileCache(const TileCache&) = delete;
    TileCache& operator=(const TileCache&) = delete;
    // Tiles still being decoded are dropped; `arrived` is never called after this.
    ~TileCache();

    QSize Size() const { return source_->Size(); }
    const TileSource& Source() const { return *source_; }

    // The upright pixels `region` (clipped to the picture) from the tiles, if every tile it
    // touches is decoded; otherwise a null image, and the missing tiles are asked for.
    QImage Region(const QRect& region);
    // The same, decoding what is missing on this thread first (a few tiles: a sample).
    QImage RegionNow(const QRect& region);
    // Whether every tile that `region` touches is decoded (those missing are asked for), so
    // that Region gives it unless a tile is given up in between.
    bool Ready(const QRect& region);
    // Starts a new round of asking: tiles asked for in earlier rounds only, and not yet being
    // decoded, are not decoded (the view moved on).
    void NextRound();
    // Called on a pool thread after a tile arrives.
    void SetArrived(std::function<void()> arrived);

    // What the decoded tiles take, and how many are held (for the tests).
    std::int64_t Bytes() const;
    int Count() const;
    std::int64_t MaxBytes() const { return maxBytes_; }

private:
    struct State;
    static void Decode(const std::shared_ptr<State>& state, std::uint64_t key);
    QImage Assemble(const QRect& region, bool now, bool copy = true);

    std::shared_ptr<const TileSource> source_;
    std::int64_t maxBytes_;
    QThreadPool* pool_;
    std::shared_ptr<State> state_;
};

} // namespace pictures
