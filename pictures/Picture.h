#pragma once

// A picture opened for the main window: decoded within fixed memory bounds, turned upright,
// converted to sRGB, laid over white and fitted into the palette's bitmap. Knows no window.

#include "palette/Palette.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace pictures {

// The decoded pixels of a picture may take at most this many MiB (QImageReader's allocation
// limit, and the check of the size a file claims before anything is decoded): 33.5 million
// pixels at 8 bits a channel, 16.7 million at 16. A JPEG that will be scaled down is decoded
// at 1/2, 1/4 or 1/8 of its size, so only that reduced size counts.
inline constexpr int kAllocationLimitMiB = 128;
// A JPEG may claim at most this many pixels (its reduced decode still reads them all).
inline constexpr qint64 kMaxJpegPixels = 128'000'000;
// What libjpeg may keep for a progressive JPEG's coefficients, which it holds for the whole
// picture whatever size it decodes to: 2 bytes a sample, a 24-megapixel photo without
// chroma subsampling takes 137 MiB.
inline constexpr qint64 kMaxJpegCoefficientBufferMiB = 256;
// A file, or pasted bytes, may be at most this long.
inline constexpr qint64 kMaxEncodedBytes = 256 * 1024 * 1024;
// A PNG or TIFF whose pixels at 3 bytes each would pass this many opens decoded in rows and
// reduced to within it, its full-size pixels read later in tiles, as a large JPEG's are: the
// bytes of a large JPEG's finest whole level beside its tiles (PictureView::kWholeLevelBytes),
// so that either picture holds the same while it is zoomed.
inline constexpr qint64 kRowReducedBytes = 24 * 1024 * 1024;

struct OpenedPicture {
    // On success: kBitmapSize × kBitmapSize, Format_RGB888, the picture at the top left and
    // the rest white. Null on failure.
    QImage bitmap;
    // Empty on success; otherwise one sentence saying why, without the file's name.
    QString reason;
    // On success, the size of the picture's own pixels at the bitmap's top left; the rest
    // of the bitmap is the white margin.
    QSize shown;
    // On success, the picture as decoded, before it was fitted: upright, in sRGB, over white,
    // Format_RGB888. A large JPEG is decoded at a reduced size, so this may be smaller than
    // `full`.
    QImage decoded;
    // On success, the picture's own size, upright.
    QSize full;
    // The encoded picture, kept only when `decoded` is smaller than the picture, so that
    // ReadFullSize can read it at full size later.
    QByteArray encoded;
    // In place of `encoded`, for a PNG or TIFF file larger than kRowReducedBytes, which is
    // decoded in rows from the file where it lies (so that its bytes are never all in
    // memory): the file, kept open, so that FileTiles::Write reads the same file later even
    // if its name is given to another meanwhile. Null otherwise.
    std::shared_ptr<QIODevice> file = {};
};

// A file chosen in the dialog, given on the command line or dropped on the window.
OpenedPicture OpenPictureFile(const QString& path);
// Encoded bytes: a dropped or pasted encoded picture.
OpenedPicture OpenPictureBytes(const QByteArray& bytes);
// A picture pasted from the clipboard, already decoded.
OpenedPicture OpenPictureImage(const QImage& image);

// The picture of `encoded` (as OpenedPicture keeps it) at its full size, or as near to it as
// the allocation limit allows: upright, in sRGB, over white, Format_RGB888. Null when it
// cannot be read, and for a PNG or TIFF opened reduced, whose full-size pixels are only ever
// read in tiles (FileTiles). Knows no window and sets no shared state, so it may run on any thread
// once the same bytes have been opened (which sets the decoders' allocation limit).
QImage ReadFullSize(const QByteArray& encoded);

// palette::FittedSize in Qt's size type.
QSize FittedSize(QSize size);

// The file dialog's filters: "Pictures (*.bmp *.BMP *.gif ...)" over the formats this build
// reads, then "All files (*)".
QString OpenDialogNameFilter();
// The MIME types of those formats.
QStringList ReadableMimeTypes();

} // namespace pictures
