#include "pictures/Picture.h"

#include "common/PictureFormats.h"
#include "palette/Fit.h"
#include "pictures/CmykJpeg.h"
#include "pictures/EncodedChecks.h"
#include "pictures/Orientation.h"
#include "pictures/RowDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace pictures {

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// The reasons, each one plain sentence that follows the file's name in a message.
const QString kNotFound = QStringLiteral("The file does not exist.");
const QString kFolder = QStringLiteral("It is a folder, not a picture.");
const QString kNotRegularFile = QStringLiteral("It is a device or a pipe, not a picture file.");
const QString kNoPermission = QStringLiteral("You do not have permission to read it.");
const QString kUnreadable = QStringLiteral("The file could not be read.");
const QString kEmpty = QStringLiteral("The file is empty.");
const QString kFileTooLarge = QStringLiteral("The file is larger than %1 MiB, too large to open.")
                                  .arg(kMaxEncodedBytes / kMiB);
const QString kNotPicture =
    QStringLiteral("It is not a picture, or not in a format this program can read.");
const QString kDamaged = QStringLiteral("The picture is damaged or incomplete.");
const QString kNoPixels = QStringLiteral("The picture has no pixels.");

QString TooLarge(QSize size) {
    return QStringLiteral("The picture is too large to open: %1 × %2 pixels.")
        .arg(size.width())
        .arg(size.height());
}

QString UnreadableFormat(std::string_view name) {
    return QStringLiteral("It is in the %1 format, which this program cannot read.")
        .arg(QLatin1String(name.data(), static_cast<qsizetype>(name.size())));
}

// A PNG or TIFF larger than the allocation limit of a kind that is decoded in rows only at
// smaller sizes (pictures/RowDecoder.h).
QString TooLargeOfKind(QSize size, const QString& kind) {
    return QStringLiteral("The picture is too large to open: %1 × %2 pixels, %3, which this "
                          "program opens only at smaller sizes.")
        .arg(size.width())
        .arg(size.height())
        .arg(kind);
}

OpenedPicture Failure(QString reason) {
    OpenedPicture failure;
    failure.reason = std::move(reason);
    return failure;
}

// What the pixels take once decoded and held in the working format (at least 32 bits a
// pixel, whatever the decoder's own format).
qint64 DecodedBytes(QSize size, QImage::Format format) {
    const int bitsPerPixel =
        format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return qint64{size.width()} * size.height() * std::max(32, bitsPerPixel) / 8;
}

bool WithinAllocationLimit(QSize size, QImage::Format format) {
    return DecodedBytes(size, format) <= kAllocationLimitMiB * kMiB;
}

// How much of a picture to decode: just enough to fit the bitmap (a JPEG at a reduced size),
// or all of it within the allocation limit.
enum class Reading { Fitted, FullSize };

// The picture over white in Format_RGB888: transparent pixels show the white they lie on.
// In place, without a copy of the picture: white is laid under a premultiplied picture's
// pixels (which are then opaque, as RGB32 holds them), and Qt packs 32 bits a pixel into 24
// in the same memory.
QImage OverWhite(QImage image) {
    if (image.format() == QImage::Format_ARGB32_Premultiplied) {
        {
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
            painter.fillRect(image.rect(), Qt::white);
        }
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    return std::move(image).convertToFormat(QImage::Format_RGB888);
}

// The decoded picture, upright, to the bitmap: in sRGB, scaled down smoothly when it does not
// fit, over white, at the top left; and as decoded, over white. Read at full size, only the
// latter is made.
OpenedPicture ToBitmap(QImage image, Reading reading = Reading::Fitted) {
    if (image.isNull()) {
        return Failure(kNoPixels);
    }
    // One working format that the colour conversion, the smooth scaling and the painter all
    // take without a further copy: premultiplied, as they work, where there is alpha.
    const QImage::Format working =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    image = std::move(image).convertToFormat(working);
    // A picture without a profile is taken as sRGB, as the screen shows it.
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        image.convertToColorSpace(QColorSpace::SRgb);
    }
    OpenedPicture opened;
    opened.full = image.size();
    // The bitmap first, from the picture as it is; then the picture itself becomes the copy
    // over white, in place.
    if (reading == Reading::Fitted) {
        const QSize fitted = FittedSize(image.size());
        const QImage scaled = fitted != image.size() ? image.scaled(fitted, Qt::IgnoreAspectRatio,
                                                                    Qt::SmoothTransformation)
                                                     : image;
        QImage canvas(palette::kBitmapSize, palette::kBitmapSize, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            painter.drawImage(0, 0, scaled);
        }
        opened.bitmap = std::move(canvas).convertToFormat(QImage::Format_RGB888);
        opened.shown = fitted;
    }
    opened.decoded = OverWhite(std::move(image));
    return opened;
}

// The picture's own size where the header told it, and the encoded bytes kept when the decode
// was smaller, for a full-size read later. A header may tell less than the decoder then gives
// (Qt's GIF reader keeps 15 bits of a width): the picture is never smaller than its decode.
OpenedPicture WithFullSize(OpenedPicture opened, QSize upright, const QByteArray& bytes) {
    if (opened.decoded.isNull() || !upright.isValid()) {
        return opened;
    }
    opened.full = upright.expandedTo(opened.decoded.size());
    if (opened.decoded.width() < upright.width() || opened.decoded.height() < upright.height()) {
        opened.encoded = bytes;
    }
    return opened;
}

// Whether a picture of `format` whose stored size is `stored` opens decoded in rows, reduced:
// a PNG, TIFF or WebP whose pixels at 3 bytes each pass kRowReducedBytes.
bool OpensInRows(QSize stored, const QByteArray& format) {
    return DecodedInRows(format) && qint64{stored.width()} * stored.height() * 3 > kRowReducedBytes;
}

// A PNG, TIFF or WebP larger than kRowReducedBytes, decoded in rows and reduced as it is read to
// the largest size within it (pictures/RowDecoder.h), its full-size pixels read later in tiles
// (FileTiles); nothing for another format. One that Qt's reader can decode whole (`fitsQt`)
// and the rows cannot, for whatever reason, gives nothing too, so that Qt's reader opens it
// (or refuses it) as before.
// From `bytes`, or else (where they are empty) from `file`, from its start.
std::optional<OpenedPicture> OpenInRows(const QByteArray& bytes,
                                        const std::shared_ptr<QIODevice>& file,
                                        const QByteArray& format,
                                        QImageIOHandler::Transformations transformation,
                                        QSize upright, bool fitsQt) {
    const Bytes data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                     static_cast<std::size_t>(bytes.size()));
    const std::int64_t maxPixels = kRowReducedBytes / 3;
    RowDecoded rows;
    if (!DecodedInRows(format)) {
        return std::nullopt;
    }
    if (!bytes.isEmpty()) {
        rows = DecodeInRows(format, data, maxPixels);
    } else if (file && file->seek(0)) {
        rows = DecodeInRows(format, *file, maxPixels);
    }
    if (fitsQt && rows.outcome != RowDecoded::Outcome::Decoded) {
        return std::nullopt;
    }
    switch (rows.outcome) {
    case RowDecoded::Outcome::Decoded: {
        OpenedPicture opened =
            WithFullSize(ToBitmap(Upright(std::move(rows.image), transformation)), upright, bytes);
        if (bytes.isEmpty() && !opened.decoded.isNull() && opened.decoded.size() != upright) {
            opened.file = file;
        }
        return opened;
    }
    case RowDecoded::Outcome::NotThisFormat:
        return std::nullopt;
    case RowDecoded::Outcome::Damaged:
        return Failure(kDamaged);
    case RowDecoded::Outcome::TooLarge:
        return Failure(TooLarge(upright));
    case RowDecoded::Outcome::UnreadableKind:
        return Failure(TooLargeOfKind(upright, rows.kind));
    }
    return std::nullopt;
}

// With `rowsTried`, a picture that Qt's reader can decode whole is not decoded in rows (they
// were tried on its file already, and could not).
OpenedPicture Decode(const QByteArray& bytes, Reading reading = Reading::Fitted,
                     bool rowsTried = false) {
    if (bytes.isEmpty()) {
        return Failure(kEmpty);
    }
    if (bytes.size() > kMaxEncodedBytes) {
        return Failure(kFileTooLarge);
    }
    const Bytes data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                     static_cast<std::size_t>(bytes.size()));
    const bool jpeg = LooksLikeJpeg(data);
    const JpegLayout layout = jpeg ? ReadJpegLayout(data) : JpegLayout();

    // Process-wide in Qt; set before every decode on the main thread so that nothing else
    // lifts it. A full-size read, which may run on another thread, finds it set already.
    if (reading == Reading::Fitted) {
        QImageReader::setAllocationLimit(kAllocationLimitMiB);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, HasTgaFooter(data) ? QByteArray("tga") : QByteArray());
    reader.setAutoTransform(true);

    // The size the header claims, before anything is decoded. Decoders that cannot tell it
    // are held by the allocation limit alone.
    const QSize stored = reader.size();
    QSize upright = stored;
    if (stored.isValid()) {
        if (stored.isEmpty()) {
            return Failure(kNoPixels);
        }
        // The decoder's size and scaled size are the stored picture's; the EXIF orientation
        // is applied after decoding.
        const bool transposed =
            reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        upright = transposed ? stored.transposed() : stored;
        const QSize fitted = FittedSize(upright);
        if (jpeg) {
            if (qint64{stored.width()} * stored.height() > kMaxJpegPixels) {
                return Failure(TooLarge(upright));
            }
            // libjpeg decodes at 1/8 to 8/8 of the size, just above the fitted size, and Qt
            // scales the rest of the way smoothly: the full size is never in memory. Every
            // JPEG goes this way, so its colours are libjpeg's own at that size.
            if (reading == Reading::FullSize) {
                // The largest eighth of the size that the allocation limit allows.
                for (int eighths = 8; eighths >= 1; --eighths) {
                    const QSize size(std::max(1, (stored.width() * eighths + 7) / 8),
                                     std::max(1, (stored.height() * eighths + 7) / 8));
                    if (WithinAllocationLimit(size, QImage::Format_RGB32)) {
                        if (eighths < 8) {
                            reader.setScaledSize(size);
                        }
                        break;
                    }
                }
            } else if (fitted != upright) {
                const QSize shown = transposed ? fitted.transposed() : fitted;
                const JpegScale scale = JpegDecodeScale(layout, shown.width(), shown.height(),
                                                        kAllocationLimitMiB * kMiB / 4);
                if (scale.eighths == scale.lumaEighths) {
                    reader.setScaledSize(shown);
                } else if (scale.eighths < 8) {
                    // Where the chroma needs a larger decode, that size is asked for, rounded
                    // down so that Qt (which decodes at the eighths just above the size it is
                    // asked for) takes no more; the bitmap's smooth scaling does the rest.
                    reader.setScaledSize({std::max(1, stored.width() * scale.eighths / 8),
                                          std::max(1, stored.height() * scale.eighths / 8)});
                }
            }
        } else if (const bool fitsQt = WithinAllocationLimit(stored, reader.imageFormat());
                   !fitsQt || (!rowsTried && OpensInRows(stored, reader.format()))) {
            if (reading == Reading::Fitted) {
                if (std::optional<OpenedPicture> rows =
                        OpenInRows(bytes, nullptr, reader.format(), reader.transformation(),
                                   upright, fitsQt)) {
                    return std::move(*rows);
                }
            } else if (fitsQt) {
                // Opened reduced: its full-size pixels are read only in tiles, so that they
                // never take the whole picture's memory.
                return OpenedPicture();
            }
            if (!fitsQt) {
                return Failure(TooLarge(upright));
            }
        }
    }
    // A JPEG, an uncompressed BMP, a GIF or an XBM cut short decodes without an error, its
    // missing part grey or black: refuse it rather than show it as the picture.
    if (jpeg) {
        if (!layout.complete) {
            return Failure(kDamaged);
        }
        if (layout.coefficientBufferBytes > kMaxJpegCoefficientBufferMiB * kMiB) {
            return Failure(
                TooLarge(upright.isValid() ? upright : QSize(layout.width, layout.height)));
        }
    }
    if (!BmpPixelsPresent(data) || !GifFirstImagePresent(data) || !XbmArrayClosed(data)) {
        return Failure(kDamaged);
    }

    // Only a JPEG whose size Qt read, so within the limits checked above.
    if (jpeg && stored.isValid()) {
        if (std::optional<QImage> cmyk = DecodeProfiledCmykJpeg(data, reader.scaledSize())) {
            if (cmyk->isNull()) {
                return Failure(kDamaged);
            }
            OpenedPicture opened =
                ToBitmap(Upright(std::move(*cmyk), reader.transformation()), reading);
            return WithFullSize(std::move(opened), upright, bytes);
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (reader.error() == QImageReader::UnsupportedFormatError) {
            const std::string_view name = pictureformats::PictureFormatName(data);
            return Failure(name.empty() ? kNotPicture : UnreadableFormat(name));
        }
        return Failure(kDamaged);
    }
    return WithFullSize(ToBitmap(std::move(image), reading), upright, bytes);
}

// A PNG, TIFF or WebP file larger than kRowReducedBytes, decoded in rows from the file `fd` where
// it lies (a dup of it kept open for its full-size tiles), so that its bytes are never all in
// memory; nothing for any other file, which is read into memory and opened as bytes are (and
// gives the same messages as then), nor for one that Qt's reader can decode whole where the
// rows cannot (`rowsTried` then tells so).
std::optional<OpenedPicture> OpenLargeFile(int fd, qint64 size, bool& rowsTried) {
    std::uint8_t head[8] = {};
    if (size < 44 || ::pread(fd, head, sizeof head, 0) != ssize_t{sizeof head}) {
        return std::nullopt;
    }
    const bool png = std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0;
    const bool tiff = std::memcmp(head, "II", 2) == 0 || std::memcmp(head, "MM", 2) == 0;
    // RIFF, whose WEBP form the reader then tells.
    const bool riff = std::memcmp(head, "RIFF", 4) == 0;
    // A file that ends in a TGA footer is read as a TGA.
    std::uint8_t tail[44] = {};
    if ((!png && !tiff && !riff) ||
        ::pread(fd, tail, sizeof tail, size - 44) != ssize_t{sizeof tail} ||
        HasTgaFooter(Bytes(tail, sizeof tail))) {
        return std::nullopt;
    }
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return std::nullopt;
    }
    auto file = std::make_shared<QFile>();
    if (!file->open(copy, QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(copy);
        return std::nullopt;
    }
    // The header read, and the reader gone before the rows are (it reads the same file).
    QImageReader::setAllocationLimit(kAllocationLimitMiB);
    QSize stored;
    QByteArray format;
    bool fitsQt = false;
    QImageIOHandler::Transformations transformation;
    {
        QImageReader reader(file.get());
        reader.setAutoTransform(true);
        stored = reader.size();
        format = reader.format();
        if (!stored.isValid() || stored.isEmpty() || !OpensInRows(stored, format)) {
            return std::nullopt;
        }
        fitsQt = WithinAllocationLimit(stored, reader.imageFormat());
        transformation = reader.transformation();
    }
    const QSize upright = transformation.testFlag(QImageIOHandler::TransformationRotate90)
                              ? stored.transposed()
                              : stored;
    std::optional<OpenedPicture> opened =
        OpenInRows({}, file, format, transformation, upright, fitsQt);
    rowsTried = fitsQt && !opened;
    return opened;
}

QString ReasonForOpenError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return kNotFound;
    case EACCES:
    case EPERM:
        return kNoPermission;
    default:
        return kUnreadable;
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

QSize FittedSize(QSize size) {
    const palette::Size fitted = palette::FittedSize({size.width(), size.height()});
    return {fitted.width, fitted.height};
}

OpenedPicture OpenPictureFile(const QString& path) {
    if (path.isEmpty()) {
        return Failure(kNotFound);
    }
    // Non-blocking, so that opening a FIFO does not wait for a writer; only a regular file is
    // then read, so a device or a pipe is never read at all.
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        return Failure(ReasonForOpenError(errno));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return Failure(kUnreadable);
    }
    if (S_ISDIR(info.st_mode)) {
        return Failure(kFolder);
    }
    if (!S_ISREG(info.st_mode)) {
        return Failure(kNotRegularFile);
    }
    if (info.st_size > kMaxEncodedBytes) {
        return Failure(kFileTooLarge);
    }
    bool rowsTried = false;
    if (std::optional<OpenedPicture> large = OpenLargeFile(file.get(), info.st_size, rowsTried)) {
        return std::move(*large);
    }
    // It may have read through a copy of `file`, which shares its place in the file.
    if (::lseek(file.get(), 0, SEEK_SET) != 0) {
        return Failure(kUnreadable);
    }
    // Read to the end, which may come after the size the file had a moment ago, but never
    // more than one byte past the limit.
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(std::min<qint64>(info.st_size + 1, kMaxEncodedBytes + 1)));
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled > kMaxEncodedBytes) {
                return Failure(kFileTooLarge);
            }
            bytes.resize(
                static_cast<qsizetype>(std::min<qint64>(qint64{filled} * 2, kMaxEncodedBytes + 1)));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + filled,
                                   static_cast<std::size_t>(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Failure(kUnreadable);
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    bytes.truncate(filled);
    return Decode(bytes, Reading::Fitted, rowsTried);
}

OpenedPicture OpenPictureBytes(const QByteArray& bytes) {
    return Decode(bytes);
}

QImage ReadFullSize(const QByteArray& encoded) {
    return Decode(encoded, Reading::FullSize).decoded;
}

OpenedPicture OpenPictureImage(const QImage& image) {
    if (image.isNull()) {
        return Failure(kNoPixels);
    }
    if (!WithinAllocationLimit(image.size(), image.format())) {
        return Failure(TooLarge(image.size()));
    }
    return ToBitmap(image);
}

QString OpenDialogNameFilter() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        // Both cases: some desktop dialogs match patterns case-sensitively, and cameras name
        // their files in capitals.
        const QString suffix = QString::fromLatin1(format).toLower();
        patterns << QStringLiteral("*.") + suffix << QStringLiteral("*.") + suffix.toUpper();
    }
    return QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

QStringList ReadableMimeTypes() {
    QStringList types;
    for (const QByteArray& type : QImageReader::supportedMimeTypes()) {
        types << QString::fromLatin1(type);
    }
    return types;
}

} // namespace pictures
