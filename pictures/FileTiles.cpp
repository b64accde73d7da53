#include "pictures/FileTiles.h"

#include "pictures/Orientation.h"
#include "pictures/RowDecoder.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <vector>

namespace pictures {

namespace {

constexpr int kSide = FileTiles::kSide;
constexpr qint64 kRowBytes = qint64{kSide} * 3;
constexpr qint64 kTileBytes = kRowBytes * kSide;

// Collects the stored rows into bands that each turn upright into one row (or column) of
// whole tiles, and writes those tiles to the file.
class TileWriter {
public:
    TileWriter(QTemporaryFile& file, QSize stored, QImageIOHandler::Transformations turn,
               int columns)
        : file_(file), stored_(stored), turn_(turn), columns_(columns),
          upright_(turn.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed()
                                                                          : stored) {
        // Along a stored axis that runs backwards upright, the tiles' grid starts at the far
        // end: the first band is what is left over.
        firstRows_ =
            StoredYReversed(turn) && stored.height() % kSide != 0 ? stored.height() % kSide : kSide;
        StartBand(0);
        tile_.resize(static_cast<std::size_t>(kTileBytes));
    }

    void Row(int y, const QRgb* row) {
        if (failed_ || y != nextRow_ || band_.isNull()) {
            failed_ = true;
            return;
        }
        uchar* out = band_.scanLine(y - top_);
        for (int x = 0; x < stored_.width(); ++x, out += 3) {
            out[0] = static_cast<uchar>(qRed(row[x]));
            out[1] = static_cast<uchar>(qGreen(row[x]));
            out[2] = static_cast<uchar>(qBlue(row[x]));
        }
        ++nextRow_;
        if (nextRow_ == top_ + band_.height()) {
            failed_ = !WriteBand();
            if (nextRow_ < stored_.height()) {
                StartBand(nextRow_);
            }
        }
    }

    bool Done() const { return !failed_ && nextRow_ == stored_.height(); }

private:
    void StartBand(int top) {
        top_ = top;
        const int rows = top == 0 ? firstRows_ : kSide;
        band_ =
            QImage(stored_.width(), std::min(rows, stored_.height() - top), QImage::Format_RGB888);
    }

    bool WriteBand() {
        const QRect at = UprightRect(QRect(0, top_, band_.width(), band_.height()), stored_, turn_);
        const QImage upright = Upright(std::move(band_), turn_);
        band_ = QImage();
        if (upright.isNull() || upright.size() != at.size()) {
            return false;
        }
        for (int row = at.top() / kSide; row <= at.bottom() / kSide; ++row) {
            for (int column = at.left() / kSide; column <= at.right() / kSide; ++column) {
                const QRect cell =
                    QRect(column * kSide, row * kSide, kSide, kSide) & QRect(QPoint(), upright_);
                if (!at.contains(cell)) {
                    // The bands lie on the tiles' grid: a tile is never split between two.
                    return false;
                }
                std::fill(tile_.begin(), tile_.end(), 0);
                for (int y = cell.top(); y <= cell.bottom(); ++y) {
                    std::memcpy(tile_.data() + (y - cell.top()) * kRowBytes,
                                upright.constScanLine(y - at.top()) + 3 * (cell.left() - at.left()),
                                3 * static_cast<std::size_t>(cell.width()));
                }
                const qint64 offset = (qint64{row} * columns_ + column) * kTileBytes;
                if (!file_.seek(offset) || file_.write(reinterpret_cast<const char*>(tile_.data()),
                                                       kTileBytes) != kTileBytes) {
                    return false;
                }
            }
        }
        return true;
    }

    QTemporaryFile& file_;
    QSize stored_;
    QImageIOHandler::Transformations turn_;
    int columns_;
    QSize upright_;
    int firstRows_ = kSide;
    int top_ = 0;
    int nextRow_ = 0;
    QImage band_;
    std::vector<uchar> tile_;
    bool failed_ = false;
};

} // namespace

FileTiles::FileTiles(std::unique_ptr<QTemporaryFile> file, QSize upright)
    : file_(std::move(file)), upright_(upright), columns_((upright.width() + kSide - 1) / kSide) {}

FileTiles::~FileTiles() = default;

std::shared_ptr<const FileTiles> FileTiles::Write(const QByteArray& encoded) {
    const Bytes data(reinterpret_cast<const std::uint8_t*>(encoded.constData()),
                     static_cast<std::size_t>(encoded.size()));
    // The size and orientation as the opener reads them.
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    const QSize stored = reader.size();
    const QImageIOHandler::Transformations turn = reader.transformation();
    if ((format != "png" && format != "tiff") || stored.isEmpty() ||
        qint64{stored.width()} * stored.height() > kMaxRowDecodedPixels) {
        return nullptr;
    }
    // One band of stored rows is held while the tiles are written, and a copy of it turned
    // upright: a picture so wide that these would pass the bound of a band gets no tiles (its
    // view stays on the reduced picture).
    const qint64 bandCopies = turn == QImageIOHandler::TransformationNone ? 1 : 2;
    if (qint64{stored.width()} * std::min(kSide, stored.height()) * 3 * bandCopies >
        kMaxRowBandBytes) {
        return nullptr;
    }
    const QSize upright =
        turn.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
    // Made before anything is decoded: where it cannot be, nothing more is done. A TMPDIR
    // that names no folder gives an empty path (which would put the file at the root).
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return nullptr;
    }
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/tintavo-tiles-XXXXXX"));
    if (!file->open()) {
        return nullptr;
    }
    const int columns = (upright.width() + kSide - 1) / kSide;
    TileWriter writer(*file, stored, turn, columns);
    const RowSink sink = [&writer](int y, const QRgb* row) { writer.Row(y, row); };
    const RowDecoded rows =
        format == "png" ? DecodePngInRows(data, 0, sink) : DecodeTiffInRows(data, 0, sink);
    if (rows.outcome != RowDecoded::Outcome::Decoded || rows.full != stored || !writer.Done() ||
        !file->flush()) {
        return nullptr;
    }
    return std::make_shared<const FileTiles>(std::move(file), upright);
}

qint64 FileTiles::Offset(int column, int row) const {
    return (qint64{row} * columns_ + column) * kTileBytes;
}

QImage FileTiles::Read(const QRect& wanted) const {
    const QRect region = wanted & QRect(QPoint(), upright_);
    if (region.isEmpty()) {
        return {};
    }
    QImage out(region.size(), QImage::Format_RGB888);
    if (out.isNull()) {
        return {};
    }
    std::vector<char> rows;
    for (int row = region.top() / kSide; row <= region.bottom() / kSide; ++row) {
        for (int column = region.left() / kSide; column <= region.right() / kSide; ++column) {
            const QRect cell = QRect(column * kSide, row * kSide, kSide, kSide) & region;
            const int first = cell.top() - row * kSide;
            const qint64 length = qint64{cell.height()} * kRowBytes;
            rows.resize(static_cast<std::size_t>(length));
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (!file_->seek(Offset(column, row) + first * kRowBytes) ||
                    file_->read(rows.data(), length) != length) {
                    return {};
                }
            }
            const int left = cell.left() - column * kSide;
            for (int y = 0; y < cell.height(); ++y) {
                std::memcpy(out.scanLine(cell.top() - region.top() + y) +
                                3 * (cell.left() - region.left()),
                            rows.data() + y * kRowBytes + 3 * left,
                            3 * static_cast<std::size_t>(cell.width()));
            }
        }
    }
    return out;
}

} // namespace pictures
