#pragma once

// The full-size pixels of a large PNG or TIFF, which opens reduced (pictures/RowDecoder.h):
// a PNG cannot be entered in the middle, so the file is decoded once more in rows, with the
// same colour conversion (the same pixels as a decode of the whole picture at full size),
// turned upright, and written as tiles of 256 × 256 RGB888 pixels to a temporary file of the
// program's own (in QDir::tempPath(), removed with this), from which a TileCache reads them
// back as the view needs them. An interlaced PNG's passes, each of which covers the whole
// picture, are gathered into the tiles band by band as each pass runs down the picture.
// Memory: one band of 256 stored rows at a time while writing, and a copy of it turned
// upright; the file takes the picture's size at 3 bytes a pixel. Knows no window.

#include "pictures/TileSource.h"

#include <QByteArray>

#include <memory>
#include <mutex>

class QIODevice;
class QTemporaryFile;

namespace pictures {

class FileTiles final : public TileSource {
public:
    static constexpr int kSide = 256;

    // The tiles of `encoded`, a PNG or TIFF that OpenPictureFile or OpenPictureBytes opened,
    // turned upright as its orientation says (as the opener turns it); none when it is another
    // kind of picture, one whose band of rows would pass kMaxRowBandBytes, when the data
    // cannot be decoded, or when the temporary file cannot be made or written (a full disk).
    // Reads the whole picture: run it off the window's thread.
    static std::shared_ptr<const FileTiles> Write(const QByteArray& encoded);
    // The same of the PNG or TIFF `file` (OpenedPicture::file), read from where it lies, a part
    // at a time.
    static std::shared_ptr<const FileTiles> Write(QIODevice& file);

    FileTiles(std::unique_ptr<QTemporaryFile> file, QSize upright);
    ~FileTiles() override;

    QSize Size() const override { return upright_; }
    QImage Read(const QRect& region) const override;

private:
    // From `encoded`, or else from `source`; `readable` is either, for the picture's header.
    static std::shared_ptr<const FileTiles> Write(const QByteArray& encoded, QIODevice* source,
                                                  QIODevice& readable);
    // Where the tile at `column`, `row` starts in the file: each takes a whole tile's bytes,
    // those at the right and bottom edges too.
    qint64 Offset(int column, int row) const;

    mutable std::mutex mutex_;
    std::unique_ptr<QTemporaryFile> file_;
    QSize upright_;
    int columns_ = 0;
};

} // namespace pictures
