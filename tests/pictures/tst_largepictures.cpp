// PNGs and TIFFs too large for Qt's reader, decoded in rows and reduced as they are read
// (pictures/RowDecoder.h). The pictures are written by the test with libpng and libtiff, a
// row (or a tile) at a time, so that even an 8000 × 6000 one is never whole in memory here.
#include "pictures/FileTiles.h"
#include "pictures/Picture.h"
#include "pictures/RowDecoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <lcms2.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#endif

using pictures::OpenedPicture;

namespace {

struct Rgba16 {
    std::uint16_t r = 0, g = 0, b = 0, a = 65535;
};
using PixelAt = std::function<Rgba16(int x, int y)>;

// Detail at every scale: gradients, fine stripes, a checker of single pixels in one corner,
// noise, and alpha that falls off to the right in the lower half.
Rgba16 Detailed(int x, int y) {
    const std::uint32_t noise = (std::uint32_t(x) * 2654435761U) ^ (std::uint32_t(y) * 40503U);
    Rgba16 p;
    if (x < 64 && y < 64) {
        const std::uint16_t v = ((x + y) % 2) != 0 ? 65535 : 0;
        p = {v, v, v, 65535};
    } else {
        p.r = std::uint16_t((x * 97 + (noise & 0xFFF)) % 65536);
        p.g = std::uint16_t(((y * 131) ^ (x % 7 == 0 ? 0xFFFF : 0)) % 65536);
        p.b = std::uint16_t((x * y * 7 + (noise >> 16)) % 65536);
    }
    p.a = y % 200 > 100 ? std::uint16_t(std::max(0, 65535 - (x % 300) * 218)) : 65535;
    return p;
}

// Four flat quadrants: red, green, blue, white, from the top left clockwise.
Rgba16 Quadrants(int x, int y, QSize size) {
    const bool right = x >= size.width() / 2;
    const bool bottom = y >= size.height() / 2;
    if (!bottom) {
        return right ? Rgba16{0, 65535, 0, 65535} : Rgba16{65535, 0, 0, 65535};
    }
    return right ? Rgba16{65535, 65535, 65535, 65535} : Rgba16{0, 0, 65535, 65535};
}

// ---- PNG, by libpng -------------------------------------------------------------------

struct PngKind {
    int depth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    double gamma = 0.0;
    bool p3Chromaticities = false;
    QByteArray icc = {};
    bool transparentIndex = false;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), qsizetype(length));
}
void Flush(png_structp) {}

int PaletteIndex(const Rgba16& p) {
    const auto level = [](std::uint16_t v) { return (v * 5 + 32767) / 65535; };
    return level(p.r) * 36 + level(p.g) * 6 + level(p.b);
}

QByteArray WritePng(QSize size, const PngKind& kind, const PixelAt& pixel, int level = 6) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, Flush);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), kind.depth,
                 kind.colourType, kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(216);
        std::vector<png_byte> alpha(216, 255);
        for (int i = 0; i < 216; ++i) {
            palette[std::size_t(i)] = {png_byte(i / 36 * 51), png_byte(i / 6 % 6 * 51),
                                       png_byte(i % 6 * 51)};
        }
        png_set_PLTE(png, info, palette.data(), 216);
        if (kind.transparentIndex) {
            alpha[0] = 0;
            alpha[1] = 128;
            png_set_tRNS(png, info, alpha.data(), 216, nullptr);
        }
    }
    if (kind.gamma > 0) {
        png_set_gAMA(png, info, kind.gamma);
    }
    if (kind.p3Chromaticities) {
        png_set_cHRM(png, info, 0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060);
    }
    if (!kind.icc.isEmpty()) {
        png_set_iCCP(png, info, "profile", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(kind.icc.constData()),
                     png_uint_32(kind.icc.size()));
    }
    png_write_info(png, info);
    const int passes = kind.interlaced ? png_set_interlace_handling(png) : 1;
    const int channels = png_get_channels(png, info);
    std::vector<png_byte> row(std::size_t(size.width()) * std::size_t(channels) * 2 + 8);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < size.height(); ++y) {
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < size.width(); ++x) {
                const Rgba16 p = pixel(x, y);
                std::uint16_t samples[4] = {p.r, p.g, p.b, p.a};
                int count = 0;
                switch (kind.colourType) {
                case PNG_COLOR_TYPE_PALETTE:
                    samples[0] = std::uint16_t(PaletteIndex(p));
                    count = 1;
                    break;
                case PNG_COLOR_TYPE_GRAY:
                    count = 1;
                    break;
                case PNG_COLOR_TYPE_GRAY_ALPHA:
                    samples[1] = p.a;
                    count = 2;
                    break;
                case PNG_COLOR_TYPE_RGB:
                    count = 3;
                    break;
                default:
                    count = 4;
                }
                for (int c = 0; c < count; ++c) {
                    const std::size_t at = std::size_t(x * count + c);
                    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
                        row[at] = png_byte(samples[c]);
                    } else if (kind.depth == 16) {
                        row[at * 2] = png_byte(samples[c] >> 8);
                        row[at * 2 + 1] = png_byte(samples[c] & 0xFF);
                    } else if (kind.depth == 8) {
                        row[at] = png_byte(samples[c] >> 8);
                    } else {
                        // Grey below 8 bits, packed from the high bit.
                        const int value = samples[c] >> (16 - kind.depth);
                        const std::size_t bit = at * std::size_t(kind.depth);
                        row[bit / 8] |= png_byte(value << (8 - kind.depth - int(bit % 8)));
                    }
                }
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A Display P3 profile, made by LittleCMS.
QByteArray DisplayP3Profile() {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    const cmsFloat64Number parameters[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, parameters);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsUInt32Number length = 0;
    cmsSaveProfileToMem(profile, nullptr, &length);
    QByteArray bytes(qsizetype(length), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &length);
    cmsCloseProfile(profile);
    return bytes;
}

// ---- TIFF, by libtiff -----------------------------------------------------------------

struct TiffKind {
    int bits = 8;
    int photometric = PHOTOMETRIC_RGB;
    int extra = -1; // EXTRASAMPLE_ASSOCALPHA or EXTRASAMPLE_UNASSALPHA for an alpha sample
    int tile = 0;   // tile side, 0 for strips
    int rowsPerStrip = 16;
    int orientation = ORIENTATION_TOPLEFT;
    int compression = COMPRESSION_NONE;
    QByteArray icc = {};
};

QByteArray WriteTiff(const QString& path, QSize size, const TiffKind& kind, const PixelAt& pixel) {
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (tiff == nullptr) {
        return {};
    }
    const bool ycbcr = kind.photometric == PHOTOMETRIC_YCBCR;
    const int colours = kind.photometric == PHOTOMETRIC_RGB || ycbcr ? 3 : 1;
    const int samples = colours + (kind.extra >= 0 ? 1 : 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(size.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(size.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(kind.bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(samples));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, std::uint16_t(kind.photometric));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, std::uint16_t(kind.compression));
    if (ycbcr) {
        // libjpeg takes RGB and writes it as YCbCr, the chroma subsampled 2 × 2.
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 90);
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, std::uint16_t(kind.orientation));
    if (kind.extra >= 0) {
        const std::uint16_t type = std::uint16_t(kind.extra);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &type);
    }
    std::vector<std::uint16_t> map(std::size_t(3) << kind.bits);
    if (kind.photometric == PHOTOMETRIC_PALETTE) {
        const std::size_t n = std::size_t(1) << kind.bits;
        for (std::size_t i = 0; i < n && i < 216; ++i) {
            map[i] = std::uint16_t(i / 36 * 51 * 257);
            map[n + i] = std::uint16_t(i / 6 % 6 * 51 * 257);
            map[2 * n + i] = std::uint16_t(i % 6 * 51 * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
    }
    if (!kind.icc.isEmpty()) {
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(kind.icc.size()),
                     kind.icc.constData());
    }
    const auto put = [&](std::uint8_t* line, int x, const Rgba16& source) {
        Rgba16 p = source;
        if (kind.extra == EXTRASAMPLE_ASSOCALPHA) {
            p.r = std::uint16_t(std::uint32_t(p.r) * p.a / 65535);
            p.g = std::uint16_t(std::uint32_t(p.g) * p.a / 65535);
            p.b = std::uint16_t(std::uint32_t(p.b) * p.a / 65535);
        }
        std::uint16_t values[4] = {p.r, p.g, p.b, p.a};
        if (colours == 1) {
            values[0] = kind.photometric == PHOTOMETRIC_PALETTE ? std::uint16_t(PaletteIndex(p))
                        : kind.photometric == PHOTOMETRIC_MINISWHITE ? std::uint16_t(65535 - p.r)
                                                                     : p.r;
            values[1] = p.a;
        }
        for (int c = 0; c < samples; ++c) {
            const std::size_t at = std::size_t(x * samples + c);
            const bool index = kind.photometric == PHOTOMETRIC_PALETTE && c == 0;
            if (kind.bits == 16) {
                std::memcpy(line + at * 2, &values[c], 2);
            } else if (kind.bits == 8) {
                line[at] = std::uint8_t(index ? values[c] : values[c] >> 8);
            } else {
                const int value = index ? values[c] : values[c] >> (16 - kind.bits);
                const std::size_t bit = at * std::size_t(kind.bits);
                line[bit / 8] |= std::uint8_t(value << (8 - kind.bits - int(bit % 8)));
            }
        }
    };
    bool written = true;
    if (kind.tile > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, std::uint32_t(kind.tile));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, std::uint32_t(kind.tile));
        std::vector<std::uint8_t> tile(std::size_t(TIFFTileSize(tiff)));
        const std::size_t rowBytes = std::size_t(TIFFTileRowSize(tiff));
        for (int top = 0; top < size.height() && written; top += kind.tile) {
            for (int left = 0; left < size.width() && written; left += kind.tile) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = 0; y < kind.tile && top + y < size.height(); ++y) {
                    for (int x = 0; x < kind.tile && left + x < size.width(); ++x) {
                        put(tile.data() + std::size_t(y) * rowBytes, x, pixel(left + x, top + y));
                    }
                }
                written = TIFFWriteTile(tiff, tile.data(), std::uint32_t(left), std::uint32_t(top),
                                        0, 0) >= 0;
            }
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(kind.rowsPerStrip));
        std::vector<std::uint8_t> line(std::size_t(TIFFScanlineSize(tiff)));
        for (int y = 0; y < size.height() && written; ++y) {
            std::fill(line.begin(), line.end(), 0);
            for (int x = 0; x < size.width(); ++x) {
                put(line.data(), x, pixel(x, y));
            }
            written = TIFFWriteScanline(tiff, line.data(), std::uint32_t(y), 0) >= 0;
        }
    }
    TIFFClose(tiff);
    QFile file(path);
    if (!written || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

pictures::Bytes BytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

// The largest difference of a channel between two pictures of one size, and where.
struct Difference {
    int largest = 0;
    QPoint at;
};
Difference Compare(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            if (most > d.largest) {
                d = {most, {x, y}};
            }
        }
    }
    return d;
}

double Linear(int encoded) {
    const double v = encoded / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
int Encoded(double linear) {
    const double v =
        linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// The picture reduced to `size` by averaging in linear light the share of each pixel that
// lies under each reduced pixel: the reduced pixel (i, j) covers [i·w/W', (i+1)·w/W').
QImage AreaReduced(const QImage& image, QSize size) {
    const auto weights = [](int from, int to) {
        std::vector<std::vector<std::pair<int, double>>> of(static_cast<std::size_t>(to));
        const double step = double(from) / to;
        for (int i = 0; i < to; ++i) {
            const double start = i * step;
            const double end = (i + 1) * step;
            for (int x = int(start); x < from && x < end; ++x) {
                const double overlap = std::min(end, x + 1.0) - std::max(start, double(x));
                if (overlap > 0) {
                    of[std::size_t(i)].push_back({x, overlap / step});
                }
            }
        }
        return of;
    };
    const auto across = weights(image.width(), size.width());
    const auto down = weights(image.height(), size.height());
    QImage out(size, QImage::Format_RGB888);
    for (int j = 0; j < size.height(); ++j) {
        for (int i = 0; i < size.width(); ++i) {
            double sum[3] = {};
            for (const auto& [y, wy] : down[std::size_t(j)]) {
                for (const auto& [x, wx] : across[std::size_t(i)]) {
                    const QRgb p = image.pixel(x, y);
                    sum[0] += wx * wy * Linear(qRed(p));
                    sum[1] += wx * wy * Linear(qGreen(p));
                    sum[2] += wx * wy * Linear(qBlue(p));
                }
            }
            out.setPixel(i, j, qRgb(Encoded(sum[0]), Encoded(sum[1]), Encoded(sum[2])));
        }
    }
    return out;
}

enum class Format { Png, Tiff };

// ---- WebP, by Qt's writer -------------------------------------------------------------

struct WebpKind {
    // Qt's writer gives a lossless WebP at quality 100.
    bool lossless = false;
    bool alpha = false;
    // Qt's writer embeds the picture's colour space as an ICC profile.
    bool displayP3 = false;
};

QByteArray WriteWebp(QSize size, const WebpKind& kind, const PixelAt& pixel) {
    QImage image(size, kind.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const Rgba16 p = pixel(x, y);
            line[x] = qRgba(p.r >> 8, p.g >> 8, p.b >> 8, kind.alpha ? p.a >> 8 : 255);
        }
    }
    if (kind.displayP3) {
        image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(kind.lossless ? 100 : 90);
    return writer.write(image) ? buffer.data() : QByteArray();
}

// Qt's decode of `bytes` as the opener shows it: in sRGB, over white, as Format_RGB888.
QImage QtOverWhite(const QByteArray& bytes) {
    QImage image = QImage::fromData(bytes);
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb)) {
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    }
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    {
        QPainter painter(&out);
        painter.drawImage(0, 0, image);
    }
    return out.convertToFormat(QImage::Format_RGB888);
}

// The stored pixel that upright (u, v) shows, for a picture stored `size` with the TIFF
// orientation `orientation` (where the stored first row and column go).
QPoint StoredAt(int orientation, QSize size, int u, int v) {
    const int w = size.width();
    const int h = size.height();
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
        return {w - 1 - u, v};
    case ORIENTATION_BOTRIGHT:
        return {w - 1 - u, h - 1 - v};
    case ORIENTATION_BOTLEFT:
        return {u, h - 1 - v};
    case ORIENTATION_LEFTTOP:
        return {v, u};
    case ORIENTATION_RIGHTTOP:
        return {v, h - 1 - u};
    case ORIENTATION_RIGHTBOT:
        return {w - 1 - v, h - 1 - u};
    case ORIENTATION_LEFTBOT:
        return {w - 1 - v, u};
    default:
        return {u, v};
    }
}

// Where `tiles` differs from `upright` (Format_RGB888): every row read in bands of tiles, and
// parts that start and end inside tiles, across their corners and at the picture's edges.
// Empty when they are the same.
// An RGB TIFF of 8 bits a sample, each in its own plane, in strips of 64 rows, uncompressed.
QByteArray WritePlanarTiff(const QString& path, QSize size) {
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (tiff == nullptr) {
        return {};
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(size.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(size.height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t{8});
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t{3});
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t{64});
    std::vector<std::uint8_t> row(static_cast<std::size_t>(size.width()));
    for (std::uint16_t plane = 0; plane < 3; ++plane) {
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                row[std::size_t(x)] = std::uint8_t((x * (plane + 1) + y) % 256);
            }
            if (TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), plane) != 1) {
                TIFFClose(tiff);
                return {};
            }
        }
    }
    TIFFClose(tiff);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TilesDiffer(const pictures::FileTiles& tiles, const QImage& upright) {
    if (tiles.Size() != upright.size()) {
        return QStringLiteral("size %1 × %2").arg(tiles.Size().width()).arg(tiles.Size().height());
    }
    const int w = upright.width();
    const int h = upright.height();
    std::vector<QRect> parts;
    for (int top = 0; top < h; top += 256) {
        parts.emplace_back(0, top, w, 256);
    }
    parts.insert(parts.end(),
                 {QRect(250, 250, 20, 20), QRect(w / 2 - 1, h / 2 - 7, 300, 261),
                  QRect(w - 5, h - 3, 40, 40), QRect(-8, h - 9, 20, 20), QRect(w - 1, 0, 1, h)});
    for (const QRect& wanted : parts) {
        const QRect part = wanted & upright.rect();
        const QImage read = tiles.Read(wanted);
        if (read.size() != part.size() || read.format() != QImage::Format_RGB888) {
            return QStringLiteral("no part at %1, %2").arg(part.x()).arg(part.y());
        }
        for (int y = 0; y < part.height(); ++y) {
            const uchar* got = read.constScanLine(y);
            const uchar* want = upright.constScanLine(part.y() + y) + 3 * part.x();
            if (std::memcmp(got, want, 3 * std::size_t(part.width())) != 0) {
                int x = 0;
                while (std::memcmp(got + 3 * x, want + 3 * x, 3) == 0) {
                    ++x;
                }
                return QStringLiteral("pixel %1, %2").arg(part.x() + x).arg(part.y() + y);
            }
        }
    }
    return {};
}

// The PNG chunk checksum, to make a header that claims another size.
quint32 Crc32(const char* data, qsizetype size) {
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

} // namespace

Q_DECLARE_METATYPE(PngKind)
Q_DECLARE_METATYPE(TiffKind)
Q_DECLARE_METATYPE(WebpKind)

class TestLargePictures : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QByteArray Encode(Format format, QSize size, const PngKind& png, const TiffKind& tiff,
                      const PixelAt& pixel, const QString& name) {
        return format == Format::Png ? WritePng(size, png, pixel)
                                     : WriteTiff(dir_.filePath(name), size, tiff, pixel);
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Every kind decoded in rows, unreduced, is the picture Qt's reader and the rest of the
    // opener make of it (upright aside): the same sRGB colours over white.
    void sameColoursAsQtsReader_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<PngKind>("png");
        QTest::addColumn<TiffKind>("tiff");
        const QByteArray p3 = DisplayP3Profile();
        const auto png = [](const char* name, PngKind kind) {
            QTest::newRow(name) << int(Format::Png) << kind << TiffKind();
        };
        const auto tiff = [](const char* name, TiffKind kind) {
            QTest::newRow(name) << int(Format::Tiff) << PngKind() << kind;
        };
        png("png rgb 8", {});
        png("png rgb 16", {.depth = 16});
        png("png rgba 8", {.colourType = PNG_COLOR_TYPE_RGBA});
        png("png rgba 16", {.depth = 16, .colourType = PNG_COLOR_TYPE_RGBA});
        png("png grey 8", {.colourType = PNG_COLOR_TYPE_GRAY});
        png("png grey 4", {.depth = 4, .colourType = PNG_COLOR_TYPE_GRAY});
        png("png grey alpha 16", {.depth = 16, .colourType = PNG_COLOR_TYPE_GRAY_ALPHA});
        png("png palette", {.colourType = PNG_COLOR_TYPE_PALETTE});
        png("png palette tRNS", {.colourType = PNG_COLOR_TYPE_PALETTE, .transparentIndex = true});
        png("png interlaced", {.colourType = PNG_COLOR_TYPE_RGBA, .interlaced = true});
        png("png gAMA 1.0", {.gamma = 1.0});
        png("png gAMA 1/1.8", {.gamma = 1 / 1.8});
        png("png gAMA cHRM P3", {.gamma = 1 / 2.2, .p3Chromaticities = true});
        png("png rgba gAMA 1/1.8", {.colourType = PNG_COLOR_TYPE_RGBA, .gamma = 1 / 1.8});
        png("png Display P3 profile", {.depth = 16, .icc = p3});
        tiff("tiff rgb 8 strips", {});
        tiff("tiff rgb 16 LZW", {.bits = 16, .compression = COMPRESSION_LZW});
        tiff("tiff rgba unassociated", {.extra = EXTRASAMPLE_UNASSALPHA});
        tiff("tiff rgba associated", {.extra = EXTRASAMPLE_ASSOCALPHA});
        tiff("tiff grey 8 white is zero", {.photometric = PHOTOMETRIC_MINISWHITE});
        tiff("tiff grey 16", {.bits = 16, .photometric = PHOTOMETRIC_MINISBLACK});
        tiff("tiff grey 1", {.bits = 1, .photometric = PHOTOMETRIC_MINISBLACK});
        tiff("tiff palette 8", {.photometric = PHOTOMETRIC_PALETTE});
        tiff("tiff tiled deflate", {.tile = 64, .compression = COMPRESSION_ADOBE_DEFLATE});
        tiff("tiff one strip", {.rowsPerStrip = 1000, .compression = COMPRESSION_ADOBE_DEFLATE});
        tiff("tiff Display P3 profile", {.icc = p3});
        tiff("tiff JPEG in YCbCr",
             {.photometric = PHOTOMETRIC_YCBCR, .compression = COMPRESSION_JPEG});
    }
    void sameColoursAsQtsReader() {
        QFETCH(int, format);
        QFETCH(PngKind, png);
        QFETCH(TiffKind, tiff);
        const QSize size(301, 203);
        const QByteArray bytes =
            Encode(Format(format), size, png, tiff, Detailed, QStringLiteral("kind.tif"));
        QVERIFY(!bytes.isEmpty());
        const OpenedPicture qt = pictures::OpenPictureBytes(bytes);
        QVERIFY2(qt.reason.isEmpty(), qPrintable(qt.reason));
        // An interlaced PNG is held whole in a quarter of the pixels.
        const qint64 pixels = 301 * 203 * (png.interlaced ? 4 : 1);
        const pictures::RowDecoded rows = Format(format) == Format::Png
                                              ? pictures::DecodePngInRows(BytesOf(bytes), pixels)
                                              : pictures::DecodeTiffInRows(BytesOf(bytes), pixels);
        QCOMPARE(int(rows.outcome), int(pictures::RowDecoded::Outcome::Decoded));
        QCOMPARE(rows.full, size);
        QCOMPARE(rows.image.size(), size);
        QCOMPARE(rows.image.format(), QImage::Format_RGB32);
        const Difference d = Compare(rows.image, qt.decoded);
        // Qt converts a 16-bit picture with a profile through a coarser table than the exact
        // curves of the decode in rows: up to 6 levels apart on Display P3's most saturated
        // colours; and the colours of a transparent picture premultiplied at 8 bits: 2 levels.
        // Everything else is within a level.
        const bool converted = png.gamma > 0 || !png.icc.isEmpty();
        const int tolerance = png.depth == 16 && !png.icc.isEmpty()                ? 6
                              : converted && png.colourType == PNG_COLOR_TYPE_RGBA ? 2
                                                                                   : 1;
        QVERIFY2(
            d.largest <= tolerance,
            qPrintable(
                QStringLiteral("%1 off at %2, %3").arg(d.largest).arg(d.at.x()).arg(d.at.y())));
    }

    // Reduced, each pixel is the mean in linear light of the picture under it: against an
    // area filter of Qt's full decode, for sizes that divide evenly and that do not, in rows
    // and in the passes of an interlaced PNG (held whole, a quarter of the pixels).
    void reducedByAreaInLinearLight_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<PngKind>("png");
        QTest::addColumn<TiffKind>("tiff");
        QTest::addColumn<qint64>("maxPixels");
        QTest::addColumn<QSize>("reduced");
        QTest::newRow("png by 2") << int(Format::Png) << PngKind() << TiffKind()
                                  << qint64(450 * 300) << QSize(450, 300);
        QTest::newRow("png by 2.7")
            << int(Format::Png) << PngKind{.colourType = PNG_COLOR_TYPE_RGBA} << TiffKind()
            << qint64(100'000) << QSize(387, 258);
        QTest::newRow("png interlaced by 2.7 × 2")
            << int(Format::Png) << PngKind{.colourType = PNG_COLOR_TYPE_RGBA, .interlaced = true}
            << TiffKind() << qint64(100'000) << QSize(193, 129);
        QTest::newRow("tiff strips by 1.3")
            << int(Format::Tiff) << PngKind() << TiffKind{.bits = 16} << qint64(320'000)
            << QSize(692, 461);
        QTest::newRow("tiff tiles by 5") << int(Format::Tiff) << PngKind()
                                         << TiffKind{.extra = EXTRASAMPLE_UNASSALPHA, .tile = 48}
                                         << qint64(180 * 120) << QSize(180, 120);
        QTest::newRow("tiff JPEG in YCbCr by 2.7")
            << int(Format::Tiff) << PngKind()
            << TiffKind{.photometric = PHOTOMETRIC_YCBCR, .compression = COMPRESSION_JPEG}
            << qint64(100'000) << QSize(387, 258);
    }
    void reducedByAreaInLinearLight() {
        QFETCH(int, format);
        QFETCH(PngKind, png);
        QFETCH(TiffKind, tiff);
        QFETCH(qint64, maxPixels);
        QFETCH(QSize, reduced);
        const QSize size(900, 600);
        const QByteArray bytes =
            Encode(Format(format), size, png, tiff, Detailed, QStringLiteral("reduced.tif"));
        const pictures::RowDecoded rows =
            Format(format) == Format::Png ? pictures::DecodePngInRows(BytesOf(bytes), maxPixels)
                                          : pictures::DecodeTiffInRows(BytesOf(bytes), maxPixels);
        QCOMPARE(int(rows.outcome), int(pictures::RowDecoded::Outcome::Decoded));
        QCOMPARE(rows.image.size(), reduced);
        const QImage expected = AreaReduced(pictures::OpenPictureBytes(bytes).decoded, reduced);
        const Difference d = Compare(rows.image, expected);
        QVERIFY2(
            d.largest <= 1,
            qPrintable(
                QStringLiteral("%1 off at %2, %3").arg(d.largest).arg(d.at.x()).arg(d.at.y())));
        // Reduced by an even number, the checker of black and white pixels is the grey of half
        // the light, not 128.
        if (size.width() % reduced.width() != 0 || size.width() / reduced.width() % 2 != 0) {
            return;
        }
        const QRgb checker = rows.image.pixel(5, 5);
        QVERIFY2(std::abs(qRed(checker) - 188) <= 1, qPrintable(QString::number(qRed(checker))));
    }

    void reducedSize_data() {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<qint64>("maxPixels");
        QTest::addColumn<QSize>("reduced");
        QTest::newRow("fits") << QSize(4000, 3000) << qint64(12'000'000) << QSize(4000, 3000);
        QTest::newRow("8000 × 6000")
            << QSize(8000, 6000) << qint64(33'554'432) << QSize(6688, 5016);
        QTest::newRow("a line") << QSize(50'000'000, 2) << qint64(1'000'000) << QSize(1'000'000, 1);
        QTest::newRow("a column") << QSize(1, 50'000'000) << qint64(1'000'000)
                                  << QSize(1, 1'000'000);
    }
    void reducedSize() {
        QFETCH(QSize, full);
        QFETCH(qint64, maxPixels);
        QFETCH(QSize, reduced);
        const QSize size = pictures::ReducedSize(full, maxPixels);
        QCOMPARE(size, reduced);
        QVERIFY(qint64(size.width()) * size.height() <= maxPixels);
    }

    // 8000 × 6000 pictures, beyond Qt's reader, open reduced to within kRowReducedBytes (an
    // interlaced PNG to a quarter of that): upright, their quadrants where they belong, in the
    // bitmap and in the decoded picture.
    void largePicturesOpen_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<PngKind>("png");
        QTest::addColumn<TiffKind>("tiff");
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<bool>("turned");
        const TiffKind deflate{.compression = COMPRESSION_ADOBE_DEFLATE};
        QTest::newRow("png") << int(Format::Png) << PngKind() << TiffKind() << QSize(3344, 2508)
                             << false;
        QTest::newRow("png 16-bit with alpha")
            << int(Format::Png) << PngKind{.depth = 16, .colourType = PNG_COLOR_TYPE_RGBA}
            << TiffKind() << QSize(3344, 2508) << false;
        QTest::newRow("png interlaced") << int(Format::Png) << PngKind{.interlaced = true}
                                        << TiffKind() << QSize(1672, 1254) << false;
        QTest::newRow("tiff in strips")
            << int(Format::Tiff) << PngKind() << deflate << QSize(3344, 2508) << false;
        QTest::newRow("tiff in tiles, turned a quarter")
            << int(Format::Tiff) << PngKind()
            << TiffKind{.tile = 256,
                        .orientation = ORIENTATION_RIGHTTOP,
                        .compression = COMPRESSION_ADOBE_DEFLATE}
            << QSize(2508, 3344) << true;
    }
    void largePicturesOpen() {
        QFETCH(int, format);
        QFETCH(PngKind, png);
        QFETCH(TiffKind, tiff);
        QFETCH(QSize, decoded);
        QFETCH(bool, turned);
        const QSize size(8000, 6000);
        const PixelAt quadrants = [size](int x, int y) { return Quadrants(x, y, size); };
        const QString path = dir_.filePath(QStringLiteral("large"));
        QByteArray bytes = Format(format) == Format::Png ? WritePng(size, png, quadrants, 1)
                                                         : WriteTiff(path, size, tiff, quadrants);
        QVERIFY(!bytes.isEmpty());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const OpenedPicture opened = pictures::OpenPictureFile(path);
        QVERIFY2(opened.reason.isEmpty(), qPrintable(opened.reason));
        QCOMPARE(opened.full, turned ? size.transposed() : size);
        QCOMPARE(opened.decoded.size(), decoded);
        // Decoded from the file where it lies, which is kept open in place of its bytes: the
        // same pixels as from the bytes.
        QVERIFY(opened.encoded.isEmpty());
        QVERIFY(opened.file);
        QCOMPARE(opened.decoded, pictures::OpenPictureBytes(bytes).decoded);
        // Its name given to another picture meanwhile (as an editor saves), the tiles are still
        // the file that was opened.
        {
            QFile other(path + QStringLiteral(".new"));
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write(WritePng({300, 200}, {}, Detailed));
            other.close();
            QVERIFY(std::rename(QFile::encodeName(other.fileName()).constData(),
                                QFile::encodeName(path).constData()) == 0);
        }
        const auto tiles = pictures::FileTiles::Write(*opened.file);
        QVERIFY(tiles);
        QCOMPARE(tiles->Size(), opened.full);
        // Stored red, green / blue, white; turned a quarter clockwise the blue comes to the
        // top left.
        const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
                   white = qRgb(255, 255, 255);
        const QRgb corners[4] = {turned ? blue : red, turned ? red : green, turned ? white : blue,
                                 turned ? green : white};
        const QSize shown = opened.shown;
        const QImage full = tiles->Read(QRect(QPoint(), opened.full));
        for (const auto& [image, area] :
             {std::pair{opened.decoded, decoded}, std::pair{opened.bitmap, shown},
              std::pair{full, opened.full}}) {
            const QPoint points[4] = {{area.width() / 4, area.height() / 4},
                                      {area.width() * 3 / 4, area.height() / 4},
                                      {area.width() / 4, area.height() * 3 / 4},
                                      {area.width() * 3 / 4, area.height() * 3 / 4}};
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(QColor(image.pixel(points[i])), QColor(corners[i]));
            }
        }
        QCOMPARE(shown, pictures::FittedSize(opened.full));
    }

    // A photo that Qt's reader could decode whole but whose pixels pass kRowReducedBytes takes
    // the large JPEG's road: it opens reduced to within that, its file kept for the full-size
    // tiles (its bytes, when it came as bytes, with no full-size read beside the tiles), and
    // the tiles are Qt's full decode within a level. One just within the bound, or of a kind
    // the rows do not read, opens whole through Qt's reader as before.
    void midSizePicturesOpenReducedWithTiles_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<PngKind>("png");
        QTest::addColumn<TiffKind>("tiff");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("reduced");
        QTest::newRow("png") << int(Format::Png) << PngKind() << TiffKind() << QSize(3000, 2800)
                             << true;
        QTest::newRow("png 16-bit")
            << int(Format::Png) << PngKind{.depth = 16} << TiffKind() << QSize(3000, 2800) << true;
        QTest::newRow("tiff in tiles, turned a quarter")
            << int(Format::Tiff) << PngKind()
            << TiffKind{.tile = 256,
                        .orientation = ORIENTATION_RIGHTTOP,
                        .compression = COMPRESSION_ADOBE_DEFLATE}
            << QSize(3000, 2800) << true;
        QTest::newRow("png just within the bound")
            << int(Format::Png) << PngKind() << TiffKind() << QSize(3000, 2790) << false;
        // Format::Tiff + 1: an RGB TIFF with its samples in separate planes.
        QTest::newRow("tiff in planes")
            << int(Format::Tiff) + 1 << PngKind() << TiffKind() << QSize(3000, 2800) << false;
    }
    void midSizePicturesOpenReducedWithTiles() {
        QFETCH(int, format);
        QFETCH(PngKind, png);
        QFETCH(TiffKind, tiff);
        QFETCH(QSize, size);
        QFETCH(bool, reduced);
        const PixelAt opaque = [](int x, int y) {
            Rgba16 p = Detailed(x, y);
            p.a = 65535;
            return p;
        };
        const QString path = dir_.filePath(QStringLiteral("mid"));
        const QByteArray bytes =
            format <= int(Format::Tiff)
                ? Encode(Format(format), size, png, tiff, opaque, QStringLiteral("mid.tif"))
                : WritePlanarTiff(dir_.filePath(QStringLiteral("planes.tif")), size);
        QVERIFY(!bytes.isEmpty());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage qt = reader.read().convertToFormat(QImage::Format_RGB888);
        QVERIFY(!qt.isNull());
        const OpenedPicture opened = pictures::OpenPictureFile(path);
        QVERIFY2(opened.reason.isEmpty(), qPrintable(opened.reason));
        QCOMPARE(opened.full, qt.size());
        const OpenedPicture fromBytes = pictures::OpenPictureBytes(bytes);
        QVERIFY2(fromBytes.reason.isEmpty(), qPrintable(fromBytes.reason));
        if (!reduced) {
            QCOMPARE(opened.decoded.size(), qt.size());
            QVERIFY(!opened.file);
            QVERIFY(opened.encoded.isEmpty());
            QVERIFY(fromBytes.encoded.isEmpty());
            return;
        }
        QVERIFY(opened.decoded.width() < qt.width());
        QVERIFY(qint64{opened.decoded.width()} * opened.decoded.height() * 3 <=
                pictures::kRowReducedBytes);
        QVERIFY(opened.file);
        QVERIFY(opened.encoded.isEmpty());
        QCOMPARE(fromBytes.decoded, opened.decoded);
        QCOMPARE(fromBytes.encoded, bytes);
        QVERIFY(pictures::ReadFullSize(bytes).isNull());
        const auto tiles = pictures::FileTiles::Write(*opened.file);
        QVERIFY(tiles);
        const QImage full = tiles->Read(QRect(QPoint(), opened.full));
        QCOMPARE(full.size(), qt.size());
        const Difference d = Compare(full, qt);
        QVERIFY2(
            d.largest <= 1,
            qPrintable(
                QStringLiteral("%1 off at %2, %3").arg(d.largest).arg(d.at.x()).arg(d.at.y())));
    }

    // A WebP past the bound of Qt's whole decode opens reduced, from its file and from its bytes
    // alike, and its full-size tiles are Qt's decode, over white and in sRGB.
    void webpOpensReducedWithTiles_data() {
        QTest::addColumn<WebpKind>("kind");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("lossy") << WebpKind() << 1;
        QTest::newRow("lossy with alpha") << WebpKind{.alpha = true} << 1;
        QTest::newRow("lossless with alpha") << WebpKind{.lossless = true, .alpha = true} << 1;
        // LittleCMS against Qt's own conversion, as for a PNG's profile.
        QTest::newRow("lossy in display p3") << WebpKind{.displayP3 = true} << 2;
    }
    void webpOpensReducedWithTiles() {
        QFETCH(WebpKind, kind);
        QFETCH(int, tolerance);
        const QSize size(3000, 2800);
        const QByteArray bytes = WriteWebp(size, kind, Detailed);
        QVERIFY(!bytes.isEmpty());
        // The picture's chunk follows the RIFF header, or the extended header (VP8X).
        QCOMPARE(bytes.mid(12, 4) == "VP8L" || bytes.mid(30, 4) == "VP8L", kind.lossless);
        QCOMPARE(bytes.indexOf("ICCP") >= 0, kind.displayP3);
        const QString path = dir_.filePath(QStringLiteral("mid.webp"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        const QImage qt = QtOverWhite(bytes);
        QCOMPARE(qt.size(), size);
        const OpenedPicture opened = pictures::OpenPictureFile(path);
        QVERIFY2(opened.reason.isEmpty(), qPrintable(opened.reason));
        QCOMPARE(opened.full, size);
        QVERIFY(opened.decoded.width() < size.width());
        QVERIFY(qint64{opened.decoded.width()} * opened.decoded.height() * 3 <=
                pictures::kRowReducedBytes);
        QVERIFY(opened.file);
        const OpenedPicture fromBytes = pictures::OpenPictureBytes(bytes);
        QVERIFY2(fromBytes.reason.isEmpty(), qPrintable(fromBytes.reason));
        QCOMPARE(fromBytes.decoded, opened.decoded);
        QCOMPARE(fromBytes.encoded, bytes);
        const Difference reduced = Compare(opened.decoded, AreaReduced(qt, opened.decoded.size()));
        QVERIFY2(reduced.largest <= tolerance + 1,
                 qPrintable(QStringLiteral("reduced: %1 off at %2, %3")
                                .arg(reduced.largest)
                                .arg(reduced.at.x())
                                .arg(reduced.at.y())));
        const auto tiles = pictures::FileTiles::Write(*opened.file);
        QVERIFY(tiles);
        const QImage full = tiles->Read(QRect(QPoint(), size));
        QCOMPARE(full.size(), size);
        const Difference d = Compare(full, qt);
        QVERIFY2(
            d.largest <= tolerance,
            qPrintable(
                QStringLiteral("%1 off at %2, %3").arg(d.largest).arg(d.at.x()).arg(d.at.y())));
    }

    // What even rows cannot hold, and large files cut short or corrupt, get one reason each.
    void largeBadFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QString damaged = QStringLiteral("The picture is damaged or incomplete.");
        const QSize size(6000, 6000);
        const PixelAt quadrants = [size](int x, int y) { return Quadrants(x, y, size); };
        const QByteArray png = WritePng(size, {}, quadrants, 1);
        QTest::newRow("png cut short") << png.left(png.size() * 2 / 3) << damaged;
        QByteArray corrupt = png;
        for (qsizetype at = corrupt.size() / 2; at < corrupt.size() / 2 + 64; ++at) {
            corrupt[at] = char(corrupt[at] ^ 0x5A);
        }
        QTest::newRow("png corrupt") << corrupt << damaged;
        const QByteArray interlaced = WritePng(size, {.interlaced = true}, quadrants, 1);
        QTest::newRow("png interlaced cut short")
            << interlaced.left(interlaced.size() - 100) << damaged;
        const QByteArray tiff =
            WriteTiff(dir_.filePath(QStringLiteral("bad.tif")), size, {}, quadrants);
        QTest::newRow("tiff cut short") << tiff.left(tiff.size() / 2) << damaged;
        // Within what the rows take of a lossy WebP (4 bytes a pixel at worst within the limit).
        const QByteArray webp = WriteWebp({5000, 5000}, {}, Detailed);
        QTest::newRow("webp cut short") << webp.left(webp.size() * 2 / 3) << damaged;
        QByteArray webpCorrupt = webp;
        for (qsizetype at = webp.size() / 2; at < webp.size() / 2 + 64; ++at) {
            webpCorrupt[at] = char(webpCorrupt[at] ^ 0x5A);
        }
        QTest::newRow("webp corrupt") << webpCorrupt << damaged;
        const QByteArray lossless = WriteWebp({3000, 2800}, {.lossless = true}, Detailed);
        QTest::newRow("webp lossless cut short") << lossless.left(lossless.size() / 2) << damaged;
        // A lossless header alone, of more pixels than libwebp may hold whole within the
        // allocation limit (it keeps a lossless picture's pixels itself): left to Qt's reader,
        // which refuses it as before rather than the rows taking 144 MB.
        {
            QByteArray vp8l("RIFF\0\0\0\0WEBPVP8L\x15\0\0\0\x2f", 21);
            vp8l.append(4, '\0');
            qToLittleEndian<quint32>((6000 - 1) | (6000 - 1) << 14, vp8l.data() + 21);
            vp8l.append(16, '\0');
            qToLittleEndian<quint32>(quint32(vp8l.size() - 8), vp8l.data() + 4);
            QTest::newRow("webp lossless beyond what libwebp may hold")
                << vp8l << QStringLiteral("The picture is too large to open: 6000 × 6000 pixels.");
        }
        // A header alone, claiming more pixels than are decoded in rows.
        QByteArray huge = WritePng({8, 8}, {}, Detailed);
        qToBigEndian<quint32>(12000, huge.data() + 16);
        qToBigEndian<quint32>(11000, huge.data() + 20);
        qToBigEndian<quint32>(Crc32(huge.constData() + 12, 17), huge.data() + 29);
        QTest::newRow("png beyond the pixels decoded in rows")
            << huge << QStringLiteral("The picture is too large to open: 12000 × 11000 pixels.");
        // Rows wider than the decoder and the reducer keep per column (libpng itself takes no
        // more than a million columns; libtiff has no such limit): its first strip only.
        QByteArray wide;
        {
            const QString path = dir_.filePath(QStringLiteral("wide.tif"));
            TIFF* out = TIFFOpen(QFile::encodeName(path).constData(), "w");
            QVERIFY(out != nullptr);
            TIFFSetField(out, TIFFTAG_IMAGEWIDTH, std::uint32_t{3'000'000});
            TIFFSetField(out, TIFFTAG_IMAGELENGTH, std::uint32_t{20});
            TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, std::uint16_t{8});
            TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t{3});
            TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
            TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, std::uint32_t{1});
            std::vector<std::uint8_t> row(std::size_t{3'000'000} * 3, 200);
            QCOMPARE(TIFFWriteScanline(out, row.data(), 0, 0), 1);
            TIFFClose(out);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            wide = file.readAll();
        }
        QTest::newRow("tiff rows too wide to decode in rows")
            << wide << QStringLiteral("The picture is too large to open: 3000000 × 20 pixels.");
        const QByteArray cmyk = WriteTiff(dir_.filePath(QStringLiteral("cmyk.tif")), {6000, 6000},
                                          {.photometric = PHOTOMETRIC_SEPARATED,
                                           .rowsPerStrip = 6000,
                                           .compression = COMPRESSION_ADOBE_DEFLATE},
                                          quadrants);
        QTest::newRow("tiff in cmyk")
            << cmyk
            << QStringLiteral("The picture is too large to open: 6000 × 6000 pixels, a TIFF in "
                              "CMYK, which this program opens only at smaller sizes.");
    }
    void largeBadFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QVERIFY(!bytes.isEmpty());
        const OpenedPicture opened = pictures::OpenPictureBytes(bytes);
        QCOMPARE(opened.reason, reason);
        QVERIFY(opened.bitmap.isNull());
        // The same from a file, which is decoded where it lies.
        const QString path = dir_.filePath(QStringLiteral("bad"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        const OpenedPicture fromFile = pictures::OpenPictureFile(path);
        QCOMPARE(fromFile.reason, reason);
        QVERIFY(fromFile.bitmap.isNull());
        QVERIFY(!fromFile.file);
    }

    // A large PNG or TIFF written to a file of full-size tiles reads back exactly as the rows
    // decode the whole picture at full size, turned upright as its orientation says.
    void fullSizeTilesAreTheFullDecode_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<PngKind>("png");
        QTest::addColumn<TiffKind>("tiff");
        QTest::addColumn<QSize>("size");
        QTest::newRow("png 8000 × 6000 with alpha")
            << int(Format::Png) << PngKind{.colourType = PNG_COLOR_TYPE_RGBA} << TiffKind()
            << QSize(8000, 6000);
        QTest::newRow("png 16 bits, gAMA") << int(Format::Png) << PngKind{.depth = 16, .gamma = 0.5}
                                           << TiffKind() << QSize(1100, 555);
        // Its passes gathered into the tiles: sides off the tiles' grid and the passes' 8 × 8.
        QTest::newRow("png interlaced")
            << int(Format::Png) << PngKind{.interlaced = true} << TiffKind() << QSize(1003, 777);
        QTest::newRow("png interlaced, 16 bits with alpha, gAMA")
            << int(Format::Png)
            << PngKind{.depth = 16,
                       .colourType = PNG_COLOR_TYPE_RGBA,
                       .interlaced = true,
                       .gamma = 0.5}
            << TiffKind() << QSize(517, 300);
        const int orientations[] = {
            ORIENTATION_TOPLEFT, ORIENTATION_TOPRIGHT, ORIENTATION_BOTRIGHT, ORIENTATION_BOTLEFT,
            ORIENTATION_LEFTTOP, ORIENTATION_RIGHTTOP, ORIENTATION_RIGHTBOT, ORIENTATION_LEFTBOT};
        for (const int orientation : orientations) {
            QTest::addRow("tiff in tiles, orientation %d", orientation)
                << int(Format::Tiff) << PngKind()
                << TiffKind{.tile = 64, .orientation = orientation} << QSize(1000, 777);
        }
        QTest::newRow("tiff in strips, 16 bits, 8000 × 6000")
            << int(Format::Tiff) << PngKind()
            << TiffKind{.bits = 16, .rowsPerStrip = 64, .compression = COMPRESSION_ADOBE_DEFLATE}
            << QSize(8000, 6000);
    }
    void fullSizeTilesAreTheFullDecode() {
        QFETCH(int, format);
        QFETCH(PngKind, png);
        QFETCH(TiffKind, tiff);
        QFETCH(QSize, size);
        const QByteArray bytes =
            Encode(Format(format), size, png, tiff, Detailed, QStringLiteral("tiles.tif"));
        QVERIFY(!bytes.isEmpty());
        const auto tiles = pictures::FileTiles::Write(bytes);
        QVERIFY(tiles);
        // (An interlaced PNG is reduced into a quarter of the pixels it is given.)
        const std::int64_t all =
            std::int64_t{size.width()} * size.height() * (png.interlaced ? 4 : 1);
        pictures::RowDecoded rows = Format(format) == Format::Png
                                        ? pictures::DecodePngInRows(BytesOf(bytes), all)
                                        : pictures::DecodeTiffInRows(BytesOf(bytes), all);
        QCOMPARE(rows.outcome, pictures::RowDecoded::Outcome::Decoded);
        QCOMPARE(rows.image.size(), size);
        const QImage stored = std::move(rows.image).convertToFormat(QImage::Format_RGB888);
        const bool turned = tiff.orientation >= ORIENTATION_LEFTTOP;
        QImage upright(turned ? size.transposed() : size, QImage::Format_RGB888);
        if (tiff.orientation == ORIENTATION_TOPLEFT) {
            upright = stored;
        } else {
            for (int v = 0; v < upright.height(); ++v) {
                uchar* line = upright.scanLine(v);
                for (int u = 0; u < upright.width(); ++u) {
                    const QPoint at = StoredAt(tiff.orientation, size, u, v);
                    std::memcpy(line + 3 * u, stored.constScanLine(at.y()) + 3 * at.x(), 3);
                }
            }
        }
        const QString differs = TilesDiffer(*tiles, upright);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // The tiles' file is the program's own, in the temporary folder, the picture's size at 3
    // bytes a pixel in whole tiles, and gone with the tiles. Where it cannot be made, or the
    // picture cannot be decoded in rows at full size, there are no tiles (the view stays on
    // the reduced picture).
    void fullSizeTilesFile() {
        const QSize size(600, 300);
        const QByteArray png = WritePng(size, {}, Detailed);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QByteArray before = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        auto tiles = pictures::FileTiles::Write(png);
        const QFileInfoList files = QDir(temp.path()).entryInfoList(QDir::Files);
        qputenv("TMPDIR", QFile::encodeName(temp.filePath(QStringLiteral("missing"))));
        const auto unwritable = pictures::FileTiles::Write(png);
        qputenv("TMPDIR", before);
        QVERIFY(tiles);
        // On Linux the file has no name at all (O_TMPFILE), so that nothing is left behind
        // even if the program is killed; elsewhere it is named as the program's own.
        QVERIFY(files.size() <= 1);
        for (const QFileInfo& file : files) {
            QVERIFY(file.fileName().startsWith(QStringLiteral("tintavo-tiles-")));
            QCOMPARE(file.size(), qint64{3 * 2} * 256 * 256 * 3);
        }
        tiles.reset();
        QVERIFY(QDir(temp.path()).isEmpty());
        QVERIFY(!unwritable);
#ifdef __linux__
        // A file that stops growing part of the way (as on a full disk): no tiles. The limit
        // on a file's size makes a write past it fail (with SIGXFSZ, ignored here).
        {
            const auto handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
            const rlimit small{1 << 20, limit.rlim_max};
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            const auto cut = pictures::FileTiles::Write(WritePng({1100, 555}, {}, Detailed));
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, handler);
            QVERIFY(!cut);
        }
#endif

        // So wide that a band of its rows would pass the bound of a band: no tiles.
        QVERIFY(!pictures::FileTiles::Write(WritePng({90'000, 257}, {}, [](int, int) {
            return Rgba16{30000, 15000, 7000};
        })));
        QByteArray cut = png;
        cut.truncate(cut.size() / 2);
        QVERIFY(!pictures::FileTiles::Write(cut));
        QImage jpeg(size, QImage::Format_RGB32);
        jpeg.fill(Qt::gray);
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(jpeg.save(&buffer, "jpeg"));
        QVERIFY(!pictures::FileTiles::Write(encoded));
    }
};

QTEST_MAIN(TestLargePictures)
#include "tst_largepictures.moc"
