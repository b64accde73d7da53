// Arbitrary bytes to the picture opener, as a pasted or dropped encoded picture would come:
// nothing may crash, leak or run without bound (the run sets a time and memory limit per
// input), and the answer is either the bitmap, of its one size and format, with the picture as
// decoded, or a reason. A picture decoded at a reduced size is read again at full size, as the
// workspace does: a JPEG in parts (pictures::JpegTiles, its corners and middle, and its rows in
// bands), each of the size asked for or none; another picture whole, larger or none.
#include "pictures/JpegTiles.h"
#include "pictures/Picture.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The decoders' warnings about broken input would fill the log and slow every run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const pictures::OpenedPicture opened = pictures::OpenPictureBytes(bytes);
    const bool opens = !opened.bitmap.isNull();
    if (opens == !opened.reason.isEmpty()) {
        std::abort(); // both a bitmap and a reason, or neither
    }
    if (opens && (opened.bitmap.size() != QSize(palette::kBitmapSize, palette::kBitmapSize) ||
                  opened.bitmap.format() != QImage::Format_RGB888 ||
                  opened.decoded.format() != QImage::Format_RGB888 || !opened.full.isValid() ||
                  opened.decoded.width() > opened.full.width())) {
        std::abort();
    }
    // Only for pictures of modest size: a full read of a large one takes longer than an input
    // may, under the sanitizers, and reads no other code.
    if (opens && !opened.encoded.isEmpty() &&
        qint64{opened.full.width()} * opened.full.height() <= 4'000'000) {
        if (const auto tiles = pictures::JpegTiles::Open(opened.encoded)) {
            if (tiles->Size() != opened.full) {
                std::abort();
            }
            const QSize whole = tiles->Size();
            constexpr int kPart = 256;
            for (const QRect& part :
                 {QRect(0, 0, kPart, kPart),
                  QRect(whole.width() - kPart / 2, whole.height() - kPart / 2, kPart, kPart),
                  QRect(whole.width() / 2, whole.height() / 2, 7, 5)}) {
                const QImage read = tiles->Read(part);
                if (!read.isNull() && (read.format() != QImage::Format_RGB888 ||
                                       read.size() != (part & QRect(QPoint(0, 0), whole)).size())) {
                    std::abort();
                }
            }
            tiles->ReadStoredBands(64, 64, [&](const QImage& band, int top) {
                if (band.width() != tiles->StoredSize().width() || top % 64 != 0 ||
                    band.height() > 64 || band.format() != QImage::Format_RGB888) {
                    std::abort();
                }
            });
            return 0;
        }
        const QImage full = pictures::ReadFullSize(opened.encoded);
        if (!full.isNull() &&
            (full.format() != QImage::Format_RGB888 || full.width() < opened.decoded.width() ||
             full.width() > opened.full.width())) {
            std::abort();
        }
    }
    return 0;
}
