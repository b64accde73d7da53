// Arbitrary bytes to the picture opener, as a pasted or dropped encoded picture would come:
// nothing may crash, leak or run without bound (the run sets a time and memory limit per
// input), and the answer is either the bitmap, of its one size and format, with the picture as
// decoded, or a reason. A picture decoded at a reduced size is read again at full size, as the
// workspace does on another thread: that read must give a larger picture or none.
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
        const QImage full = pictures::ReadFullSize(opened.encoded);
        if (!full.isNull() &&
            (full.format() != QImage::Format_RGB888 || full.width() < opened.decoded.width() ||
             full.width() > opened.full.width())) {
            std::abort();
        }
    }
    return 0;
}
