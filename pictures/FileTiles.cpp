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

// Collects the pixels of an interlaced PNG's passes, each of which covers the whole picture,
// into tiles as the picture is stored (not turned): one band of 256 stored rows in memory at a
// time, written to the file as one row of tiles when a pass moves on to the next band, and
// read back when a later pass comes to that band again. Each of the seven passes runs down
// the picture once, so the file is read and written a few times over, never held whole.
class PassWriter {
public:
    PassWriter(QTemporaryFile& file, QSize stored)
        : file_(file), stored_(stored), columns_((stored.width() + kSide - 1) / kSide) {
        tile_.resize(static_cast<std::size_t>(kTileBytes));
    }

    void Pixels(int y, int x0, int dx, const QRgb* pixels, int count) {
        if (failed_ || y < 0 || y >= stored_.height() || x0 < 0 || dx <= 0 || count < 0 ||
            x0 + qint64{count - 1} * dx >= stored_.width()) {
            failed_ = true;
            return;
        }
        const int band = y / kSide;
        if (band != band_ && !(Store() && Load(band))) {
            failed_ = true;
            return;
        }
        uchar* out = bandImage_.scanLine(y - band * kSide) + 3 * std::size_t(x0);
        const std::size_t step = 3 * std::size_t(dx);
        for (int i = 0; i < count; ++i, out += step) {
            out[0] = static_cast<uchar>(qRed(pixels[i]));
            out[1] = static_cast<uchar>(qGreen(pixels[i]));
            out[2] = static_cast<uchar>(qBlue(pixels[i]));
        }
    }

    // The last band to the file; false when a write failed or a pixel lay outside.
    bool Finish() { return !failed_ && Store(); }

private:
    qint64 BandOffset(int band) const { return qint64{band} * columns_ * kTileBytes; }

    // The band in memory, if any, to its row of tiles.
    bool Store() {
        if (band_ < 0) {
            return true;
        }
        for (int column = 0; column < columns_; ++column) {
            const int left = column * kSide;
            const int width = std::min(kSide, stored_.width() - left);
            std::fill(tile_.begin(), tile_.end(), 0);
            for (int y = 0; y < bandImage_.height(); ++y) {
                std::memcpy(tile_.data() + y * kRowBytes, bandImage_.constScanLine(y) + 3 * left,
                            3 * static_cast<std::size_t>(width));
            }
            const qint64 offset = BandOffset(band_) + column * kTileBytes;
            if (!file_.seek(offset) || file_.write(reinterpret_cast<const char*>(tile_.data()),
                                                   kTileBytes) != kTileBytes) {
                return false;
            }
        }
        bandsStored_ = std::max(bandsStored_, band_ + 1);
        return true;
    }

    // Band `band` into memory: from the file where an earlier pass wrote it, else black.
    bool Load(int band) {
        band_ = band;
        const int rows = std::min(kSide, stored_.height() - band * kSide);
        if (bandImage_.height() != rows) {
            bandImage_ = QImage(stored_.width(), rows, QImage::Format_RGB888);
            if (bandImage_.isNull()) {
                return false;
            }
        }
        if (band >= bandsStored_) {
            bandImage_.fill(Qt::black);
            return true;
        }
        for (int column = 0; column < columns_; ++column) {
            const int left = column * kSide;
            const int width = std::min(kSide, stored_.width() - left);
            if (!file_.seek(BandOffset(band) + column * kTileBytes) ||
                file_.read(reinterpret_cast<char*>(tile_.data()), kTileBytes) != kTileBytes) {
                return false;
            }
            for (int y = 0; y < rows; ++y) {
                std::memcpy(bandImage_.scanLine(y) + 3 * left, tile_.data() + y * kRowBytes,
                            3 * static_cast<std::size_t>(width));
            }
        }
        return true;
    }

    QTemporaryFile& file_;
    QSize stored_;
    int columns_;
    int band_ = -1;
    // The bands 0 to this one less are in the file.
    int bandsStored_ = 0;
    QImage bandImage_;
    std::vector<uchar> tile_;
    bool failed_ = false;
};

// Whether the PNG `start` (its first bytes) is interlaced: the IHDR chunk, always the first,
// says so in its last byte but two, 28 bytes into the file (libpng refuses a file where it is
// not).
bool InterlacedPng(const QByteArray& start) {
    return start.size() > 28 && start.at(28) != 0;
}

// A file of our own in the temporary folder, or none. A TMPDIR that names no folder gives an
// empty path (which would put the file at the root).
std::unique_ptr<QTemporaryFile> TemporaryTiles() {
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return nullptr;
    }
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/tintavo-tiles-XXXXXX"));
    if (!file->open()) {
        return nullptr;
    }
    return file;
}

} // namespace

FileTiles::FileTiles(std::unique_ptr<QTemporaryFile> file, QSize upright)
    : file_(std::move(file)), upright_(upright), columns_((upright.width() + kSide - 1) / kSide) {}

FileTiles::~FileTiles() = default;

std::shared_ptr<const FileTiles> FileTiles::Write(const QByteArray& encoded) {
    QBuffer buffer;
    buffer.setData(encoded);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    return Write(encoded, nullptr, buffer);
}

std::shared_ptr<const FileTiles> FileTiles::Write(QIODevice& file) {
    return Write({}, &file, file);
}

std::shared_ptr<const FileTiles> FileTiles::Write(const QByteArray& encoded, QIODevice* source,
                                                  QIODevice& readable) {
    const Bytes data(reinterpret_cast<const std::uint8_t*>(encoded.constData()),
                     static_cast<std::size_t>(encoded.size()));
    // The size and orientation as the opener reads them.
    if (!readable.seek(0)) {
        return nullptr;
    }
    const QByteArray start = readable.peek(29);
    QByteArray format;
    QSize stored;
    QImageIOHandler::Transformations turn;
    {
        // Gone before the rows are read (from the same device).
        QImageReader reader(&readable);
        reader.setAutoTransform(true);
        format = reader.format();
        stored = reader.size();
        turn = reader.transformation();
    }
    if (!DecodedInRows(format) || stored.isEmpty() ||
        qint64{stored.width()} * stored.height() > kMaxRowDecodedPixels) {
        return nullptr;
    }
    // The rows from the bytes in memory, or from the file, from its start.
    const auto decode = [&](const RowSink& sink) {
        if (source == nullptr) {
            return DecodeInRows(format, data, 0, sink);
        }
        if (!source->seek(0)) {
            return RowDecoded();
        }
        return DecodeInRows(format, *source, 0, sink);
    };
    // One band of stored rows is held while the tiles are written, and a copy of it turned
    // upright (an interlaced PNG's passes are gathered in the one band, never turned). A picture
    // so wide that these would pass the bound of a band gets no tiles (its view stays on the
    // reduced picture).
    const bool passes = format == "png" && InterlacedPng(start);
    const bool turned = turn != QImageIOHandler::TransformationNone;
    if (passes && turned) {
        // Qt takes no orientation from a PNG; were it to, the tiles as stored would have to
        // be turned in a second file, which is not done: no tiles.
        return nullptr;
    }
    const qint64 bandCopies = turned ? 2 : 1;
    if (qint64{stored.width()} * std::min(kSide, stored.height()) * 3 * bandCopies >
        kMaxRowBandBytes) {
        return nullptr;
    }
    const QSize upright =
        turn.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
    // Made before anything is decoded: where it cannot be, nothing more is done.
    std::unique_ptr<QTemporaryFile> file = TemporaryTiles();
    if (!file) {
        return nullptr;
    }
    if (passes) {
        PassWriter gathered(*file, stored);
        const RowSink sink = [&gathered](int y, int x0, int dx, const QRgb* pixels, int count) {
            gathered.Pixels(y, x0, dx, pixels, count);
        };
        const RowDecoded rows = decode(sink);
        if (rows.outcome != RowDecoded::Outcome::Decoded || rows.full != stored ||
            !gathered.Finish() || !file->flush()) {
            return nullptr;
        }
        return std::make_shared<const FileTiles>(std::move(file), stored);
    }
    const int columns = (upright.width() + kSide - 1) / kSide;
    TileWriter writer(*file, stored, turn, columns);
    const RowSink sink = [&writer, &stored](int y, int x0, int dx, const QRgb* pixels, int count) {
        if (x0 == 0 && dx == 1 && count == stored.width()) {
            writer.Row(y, pixels);
        } else {
            // Not a whole row: the writer takes it as out of order, and gives no tiles.
            writer.Row(-1, pixels);
        }
    };
    const RowDecoded rows = decode(sink);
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
