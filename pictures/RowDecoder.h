#pragma once

// Large PNG, TIFF and WebP pictures, whose pixels would not fit the allocation limit, decoded a
// few rows at a time (libpng, libtiff, libwebp) and reduced as they are read: each row is converted
// to sRGB (through its ICC profile, or a PNG's gAMA and cHRM), laid over white and added, in linear
// light, into the rows of the reduced picture it covers (an area filter), so that the full picture
// is never in memory. Knows no window.

#include "pictures/EncodedChecks.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

namespace pictures {

// Takes the pixels of a picture decoded at its full size: those of row `y` as stored (not
// turned upright) at columns x0, x0 + dx, ... (`count` of them), in sRGB, over white, as
// Format_RGB32 pixels. Whole rows (x0 0, dx 1, the picture's width) in order, but for an
// interlaced PNG, whose passes each give every eighth, fourth or second pixel of some rows.
using RowSink = std::function<void(int y, int x0, int dx, const QRgb* pixels, int count)>;

// A picture decoded in rows may claim at most this many pixels: every one of them is decoded,
// which takes about a second for 50 million.
inline constexpr std::int64_t kMaxRowDecodedPixels = 128'000'000;
// Rows that a TIFF holds together (a row of tiles, or one strip's scanline) may take at most
// this many bytes as the file stores them.
inline constexpr std::int64_t kMaxRowBandBytes = 64 * 1024 * 1024;
// What a picture decoded in rows takes for each of its columns, at the most: the decoded row at
// 8 bytes a pixel, the reducer's table of where each column goes (8 bytes) and its sums of the
// reduced rows. A picture wider than kMaxRowBandBytes / this (2 million pixels) is not decoded
// in rows, so that these stay within that bound too, whatever the file claims.
inline constexpr std::int64_t kRowBytesPerColumn = 32;

struct RowDecoded {
    enum class Outcome {
        Decoded,
        // The data is not a PNG (or TIFF, or WebP) at all, or one left to Qt's reader (an
        // animated WebP).
        NotThisFormat,
        // Cut short, or corrupt.
        Damaged,
        // Beyond kMaxRowDecodedPixels, or rows too wide for kMaxRowBandBytes.
        TooLarge,
        // A kind of PNG or TIFF that is read here only at smaller sizes: `kind` names it.
        UnreadableKind,
    };
    Outcome outcome = Outcome::Damaged;
    // When decoded: the reduced picture, as stored (not turned upright), in sRGB, over white,
    // Format_RGB32.
    QImage image;
    // The picture's size as the file claims it, as stored; valid once the header was read.
    QSize full;
    // For UnreadableKind, the kind in a few words ("a TIFF in CMYK").
    QString kind;
};

// The size the picture `full` is reduced to: the largest of its proportions (each side
// rounded down, at least 1) with at most `maxPixels` pixels, never larger than `full`.
QSize ReducedSize(QSize full, std::int64_t maxPixels);

// The PNG `data` reduced to ReducedSize(its size, maxPixels), where `maxPixels` is what the
// decoded picture may take at 4 bytes a pixel. An interlaced PNG, whose passes each cover the
// whole picture, is reduced into a picture held whole while the passes are read: a quarter
// of `maxPixels`, so that its sums (12 bytes a pixel) and the picture stay within the same
// bytes.
// With `sink`, the picture is not reduced: its rows go to `sink` as they are decoded and
// converted, the same pixels a decode at full size gives, and no picture is kept (`image`
// stays null); an interlaced PNG's go pass by pass, as they are decoded.
RowDecoded DecodePngInRows(Bytes data, std::int64_t maxPixels, const RowSink& sink = {});
// The same read from `device` (a file open at the PNG's first byte) a part at a time, so that
// its bytes are never all in memory; a fault in reading the device is taken as Damaged.
RowDecoded DecodePngInRows(QIODevice& device, std::int64_t maxPixels, const RowSink& sink = {});

// The TIFF `data` (its first image) reduced likewise: 1 to 16 bits a sample, grey, palette
// or RGB (or YCbCr compressed by JPEG), with or without alpha, in strips or tiles, its samples
// stored together. With `sink`, its rows at full size go there, as for a PNG.
RowDecoded DecodeTiffInRows(Bytes data, std::int64_t maxPixels, const RowSink& sink = {});
// The same read from `device` (a file, whose first byte is the TIFF's), where it lies: libtiff
// reads the parts it needs, so that the file's bytes are never all in memory.
RowDecoded DecodeTiffInRows(QIODevice& device, std::int64_t maxPixels, const RowSink& sink = {});

// The WebP `data` (a still picture, lossy or lossless, with or without alpha) reduced likewise,
// its colours through its ICC profile as Qt's reader takes them. With `sink`, its rows at full
// size go there, as for a PNG.
RowDecoded DecodeWebpInRows(Bytes data, std::int64_t maxPixels, const RowSink& sink = {});
// The same read from `device` (a file open at the WebP's first byte) a part at a time.
RowDecoded DecodeWebpInRows(QIODevice& device, std::int64_t maxPixels, const RowSink& sink = {});

// The one of the above for Qt's name of the format ("png", "tiff", "webp"); NotThisFormat
// for any other.
RowDecoded DecodeInRows(const QByteArray& format, Bytes data, std::int64_t maxPixels,
                        const RowSink& sink = {});
RowDecoded DecodeInRows(const QByteArray& format, QIODevice& device, std::int64_t maxPixels,
                        const RowSink& sink = {});
// Whether pictures of Qt's format name `format` are decoded in rows.
bool DecodedInRows(const QByteArray& format);

} // namespace pictures
