#pragma once

// Small encoded pictures for the tests and the fuzz seeds, made here rather than stored:
// Qt's writers where it has one, and plain GIF and TGA encoders for the two formats that Qt
// reads but does not write.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <QtEndian>

namespace samples {

// The picture in one of the formats Qt writes ("png", "jpeg", "bmp", "webp", "tiff"...).
// A quality of 100 makes WebP lossless. Progressive applies to JPEG.
inline QByteArray Encoded(const QImage& image, const char* format, int quality = -1,
                          bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) {
        return {};
    }
    return bytes;
}

// A GIF of the picture's first 256 colours, its LZW data written as 9-bit literal codes with
// a clear code often enough that the code size never grows.
inline QByteArray Gif(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QByteArray out("GIF89a");
    const auto put16 = [&out](int value) {
        out.append(char(value & 0xFF));
        out.append(char(value >> 8));
    };
    put16(image.width());
    put16(image.height());
    out.append(char(0xF7)); // a global colour table of 256 entries
    out.append(2, '\0');
    const QList<QRgb> table = image.colorTable();
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < table.size() ? table[i] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(char(0x2C));
    put16(0);
    put16(0);
    put16(image.width());
    put16(image.height());
    out.append('\0');
    out.append(char(8)); // minimum code size
    QByteArray codes;
    quint32 bits = 0;
    int bitCount = 0;
    const auto putCode = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    int sinceClear = 0;
    putCode(256);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (sinceClear == 250) {
                putCode(256);
                sinceClear = 0;
            }
            putCode(image.pixelIndex(x, y));
            ++sinceClear;
        }
    }
    putCode(257);
    if (bitCount > 0) {
        codes.append(char(bits & 0xFF));
    }
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
    out.append(char(0x3B));
    return out;
}

// An uncompressed 24-bit TGA, rows from the top, with the TGA 2.0 footer that Qt's reader
// looks for.
inline QByteArray Tga(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QByteArray out(18, '\0');
    out[2] = 2;
    qToLittleEndian<quint16>(quint16(image.width()), out.data() + 12);
    qToLittleEndian<quint16>(quint16(image.height()), out.data() + 14);
    out[16] = 24;
    out[17] = 0x20;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
        }
    }
    out.append(QByteArray(8, '\0'));
    out.append("TRUEVISION-XFILE.", 18);
    return out;
}

// The JPEG with an EXIF segment that gives its orientation (1 to 8), put after the SOI marker.
inline QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation) {
    QByteArray exif("\xFF\xE1\x00\x22"
                    "Exif\0\0"
                    "MM\x00\x2A\x00\x00\x00\x08"
                    "\x00\x01"
                    "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00"
                    "\x00\x00\x00\x00",
                    36);
    exif[4 + 6 + 8 + 2 + 9] = char(orientation);
    return jpeg.left(2) + exif + jpeg.mid(2);
}

} // namespace samples
