#include "pictures/RowReducer.h"

#include "pictures/RowDecoder.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace pictures {

namespace {

constexpr int kMax16 = 65535;

// sRGB's transfer function and its inverse.
double ToLinear(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}
double ToEncoded(double linear) {
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// An encoded 8-bit or 16-bit sample in linear light, and a linear value (in 65536 steps)
// encoded at 8 bits (and at 16, for the colours converted from a profile): a step of the
// linear values is a twentieth of the darkest 8-bit step, so the tables lose nothing that the
// 8-bit picture keeps.
struct Tables {
    std::array<float, kMax16 + 1> linear{};
    std::array<std::uint8_t, kMax16 + 1> encoded{};
    std::array<std::uint16_t, kMax16 + 1> encoded16{};
    std::array<float, 256> linear8{};
    Tables() {
        for (int i = 0; i < 256; ++i) {
            linear8[static_cast<std::size_t>(i)] = static_cast<float>(ToLinear(i / 255.0));
        }
        for (int i = 0; i <= kMax16; ++i) {
            const auto at = static_cast<std::size_t>(i);
            linear[at] = static_cast<float>(ToLinear(i / double{kMax16}));
            const double value = std::clamp(ToEncoded(i / double{kMax16}), 0.0, 1.0);
            encoded[at] = static_cast<std::uint8_t>(std::lround(value * 255.0));
            encoded16[at] = static_cast<std::uint16_t>(std::lround(value * kMax16));
        }
    }
};

const Tables& SharedTables() {
    static const Tables tables;
    return tables;
}

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

// The profile the picture's colours are in, or none when they are taken as sRGB: an RGB ICC
// profile, else a PNG's gAMA with its cHRM (sRGB's primaries and white without one), with a
// plain power curve, as Qt's PNG reader takes them.
Profile SourceProfile(const SourceColours& colours) {
    if (!colours.icc.empty()) {
        Profile icc(cmsOpenProfileFromMem(colours.icc.data(),
                                          static_cast<cmsUInt32Number>(colours.icc.size())));
        if (icc && cmsGetColorSpace(icc.get()) == cmsSigRgbData) {
            return icc;
        }
        return nullptr;
    }
    if (colours.gamma <= 0.0) {
        return nullptr;
    }
    const double* c = colours.chromaticities;
    const bool chromaticities = colours.hasChromaticities;
    const cmsCIExyY white{chromaticities ? c[0] : 0.3127, chromaticities ? c[1] : 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{
        {chromaticities ? c[2] : 0.64, chromaticities ? c[3] : 0.33, 1.0},
        {chromaticities ? c[4] : 0.30, chromaticities ? c[5] : 0.60, 1.0},
        {chromaticities ? c[6] : 0.15, chromaticities ? c[7] : 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0 / colours.gamma);
    if (curve == nullptr) {
        return nullptr;
    }
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return profile;
}

// The matrix from a matrix-shaper profile's linear RGB to the D50 XYZ of the connection
// space: its colorants as columns.
bool Colorants(void* profile, double matrix[9]) {
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                     cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
        if (xyz == nullptr) {
            return false;
        }
        matrix[c] = xyz->X;
        matrix[3 + c] = xyz->Y;
        matrix[6 + c] = xyz->Z;
    }
    return true;
}

bool Inverted(const double m[9], double out[9]) {
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (std::abs(det) < 1e-12) {
        return false;
    }
    out[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    out[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    out[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    out[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    return true;
}

} // namespace

// A matrix-shaper profile (every profile made from gAMA and cHRM, and most embedded ones)
// converted exactly and fast: each sample through its curve to linear light by a table, the
// matrix to sRGB's linear light, clipped to the gamut, and encoded. LittleCMS's own 16-bit
// pipeline for such profiles samples a grid, which was up to 16 levels from the exact
// colours at the edge of the gamut, and its unoptimised one takes 7 s for 48 megapixels.
struct RowReducer::MatrixShaper {
    std::array<std::vector<float>, 3> toLinear;
    float matrix[9] = {};

    static std::unique_ptr<MatrixShaper> From(void* source) {
        if (cmsIsMatrixShaper(source) == 0) {
            return nullptr;
        }
        const Profile screen(cmsCreate_sRGBProfile());
        double from[9];
        double to[9];
        double toInverse[9];
        if (!Colorants(source, from) || !Colorants(screen.get(), to) || !Inverted(to, toInverse)) {
            return nullptr;
        }
        auto shaper = std::make_unique<MatrixShaper>();
        const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
        for (int c = 0; c < 3; ++c) {
            const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(source, curves[c]));
            if (curve == nullptr) {
                return nullptr;
            }
            std::vector<float>& table = shaper->toLinear[static_cast<std::size_t>(c)];
            table.resize(kMax16 + 1);
            for (int i = 0; i <= kMax16; ++i) {
                table[static_cast<std::size_t>(i)] =
                    cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(i / double{kMax16}));
            }
        }
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                double sum = 0.0;
                for (int k = 0; k < 3; ++k) {
                    sum += toInverse[row * 3 + k] * from[k * 3 + column];
                }
                shaper->matrix[row * 3 + column] = static_cast<float>(sum);
            }
        }
        return shaper;
    }

    void Convert(std::uint16_t* rgba, int count) const {
        const Tables& tables = SharedTables();
        for (int i = 0; i < count; ++i) {
            std::uint16_t* pixel = rgba + std::size_t{4} * static_cast<std::size_t>(i);
            const float linear[3] = {toLinear[0][pixel[0]], toLinear[1][pixel[1]],
                                     toLinear[2][pixel[2]]};
            for (int c = 0; c < 3; ++c) {
                const float* m = matrix + c * 3;
                const float value = m[0] * linear[0] + m[1] * linear[1] + m[2] * linear[2];
                const int index = static_cast<int>(std::clamp(value, 0.0F, 1.0F) * kMax16 + 0.5F);
                pixel[c] = tables.encoded16[static_cast<std::size_t>(index)];
            }
        }
    }
};

RowReducer::RowReducer(QSize full, QSize reduced, bool anyOrder, const SourceColours& colours,
                       RowSink sink)
    : full_(full), reduced_(reduced), anyOrder_(anyOrder && !sink), sinkPasses_(anyOrder && sink),
      sink_(std::move(sink)) {
    SharedTables();
    if (const Profile source = SourceProfile(colours)) {
        shaper_ = MatrixShaper::From(source.get());
        if (!shaper_) {
            // A profile of tables: LittleCMS's optimised transform.
            const Profile screen(cmsCreate_sRGBProfile());
            transform_ = cmsCreateTransform(source.get(), TYPE_RGBA_16, screen.get(), TYPE_RGBA_16,
                                            INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
        }
    }
    const std::int64_t width = full.width();
    const std::int64_t reducedWidth = reduced.width();
    column_.resize(static_cast<std::size_t>(width));
    columnShare_.resize(static_cast<std::size_t>(width));
    // In units of which a column of the picture is `reducedWidth` wide and a reduced column
    // `width`.
    for (std::int64_t x = 0; x < width; ++x) {
        const std::int64_t start = x * reducedWidth;
        const std::int64_t column = start / width;
        const std::int64_t boundary = (column + 1) * width;
        const std::int64_t end = start + reducedWidth;
        column_[static_cast<std::size_t>(x)] = static_cast<int>(column);
        columnShare_[static_cast<std::size_t>(x)] =
            end <= boundary
                ? 1.0F
                : static_cast<float>(boundary - start) / static_cast<float>(reducedWidth);
    }
    const std::size_t rowFloats = static_cast<std::size_t>(reducedWidth + 1) * 3;
    rowSums_.assign(rowFloats, 0.0F);
    sums_.assign(rowFloats * static_cast<std::size_t>(anyOrder_ ? reduced.height() + 1 : 2), 0.0F);
    // Rows that go to the sink are made one at a time in a picture of one row.
    image_ = QImage(sink_ ? QSize(reduced.width(), 1) : reduced, QImage::Format_RGB32);
}

RowReducer::~RowReducer() {
    if (transform_ != nullptr) {
        cmsDeleteTransform(transform_);
    }
}

void RowReducer::AddRow(int y, int x0, int dx, std::uint16_t* rgba, int count) {
    if (image_.isNull() || y < 0 || y >= full_.height() || x0 < 0 || dx <= 0) {
        return;
    }
    // Never past the picture's last column, whatever the caller gives.
    count = std::min<int>(count, (full_.width() - x0 + dx - 1) / dx);
    if (count <= 0) {
        return;
    }
    if (shaper_) {
        shaper_->Convert(rgba, count);
    } else if (transform_ != nullptr) {
        cmsDoTransform(transform_, rgba, rgba, static_cast<cmsUInt32Number>(count));
    }
    SumAcross(rgba, x0, dx, count, SharedTables().linear.data());
    if (sinkPasses_) {
        SinkPixels(y, x0, dx, count);
    } else {
        SumDown(y);
    }
}

void RowReducer::AddRow8(int y, int x0, int dx, const std::uint8_t* rgba, int count) {
    if (image_.isNull() || y < 0 || y >= full_.height() || x0 < 0 || dx <= 0) {
        return;
    }
    count = std::min<int>(count, (full_.width() - x0 + dx - 1) / dx);
    if (count <= 0) {
        return;
    }
    if (shaper_ || transform_ != nullptr) {
        // Converted at 16 bits.
        wide_.resize(static_cast<std::size_t>(count) * 4);
        for (std::size_t i = 0; i < wide_.size(); ++i) {
            wide_[i] = static_cast<std::uint16_t>(rgba[i] * 257);
        }
        AddRow(y, x0, dx, wide_.data(), count);
        return;
    }
    SumAcross(rgba, x0, dx, count, SharedTables().linear8.data());
    if (sinkPasses_) {
        SinkPixels(y, x0, dx, count);
    } else {
        SumDown(y);
    }
}

void RowReducer::SinkPixels(int y, int x0, int dx, int count) {
    // At full size each pixel's sums are its own colour, as FinishRow turns a row of them
    // back to sRGB (its area 1): the same pixels as rows in order give.
    const Tables& tables = SharedTables();
    const auto encoded = [&](float sum) {
        const int index = std::clamp(static_cast<int>(sum * kMax16 + 0.5F), 0, kMax16);
        return tables.encoded[static_cast<std::size_t>(index)];
    };
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(0));
    for (int i = 0; i < count; ++i) {
        const float* pixel =
            rowSums_.data() +
            static_cast<std::size_t>(column_[static_cast<std::size_t>(x0 + i * dx)]) * 3;
        line[i] = qRgb(encoded(pixel[0]), encoded(pixel[1]), encoded(pixel[2]));
    }
    sink_(y, x0, dx, line, count);
}

template <typename Sample>
void RowReducer::SumAcross(const Sample* rgba, int x0, int dx, int count, const float* toLinear) {
    constexpr std::uint32_t top = std::numeric_limits<Sample>::max();
    std::fill(rowSums_.begin(), rowSums_.end(), 0.0F);
    float* sums = rowSums_.data();
    for (int i = 0; i < count; ++i) {
        const Sample* pixel = rgba + std::size_t{4} * static_cast<std::size_t>(i);
        const std::uint32_t alpha = pixel[3];
        const std::size_t x = static_cast<std::size_t>(x0 + i * dx);
        float* first = sums + static_cast<std::size_t>(column_[x]) * 3;
        const float share = columnShare_[x];
        const float rest = 1.0F - share;
        for (int c = 0; c < 3; ++c) {
            // Over white, in the encoded values, as the painter lays a picture over white.
            std::uint32_t value = pixel[c];
            if (alpha != top) {
                value = (value * alpha + top * (top - alpha) + top / 2) / top;
            }
            const float linear = toLinear[value];
            first[c] += share * linear;
            first[c + 3] += rest * linear;
        }
    }
}

void RowReducer::SumDown(int y) {
    const float* sums = rowSums_.data();
    // The rows of the picture, `reduced_.height()` units tall each, against reduced rows of
    // `full_.height()` units.
    const std::int64_t height = full_.height();
    const std::int64_t start = std::int64_t{y} * reduced_.height();
    const int row = static_cast<int>(start / height);
    const std::int64_t boundary = (row + 1) * height;
    const float share =
        start + reduced_.height() <= boundary
            ? 1.0F
            : static_cast<float>(boundary - start) / static_cast<float>(reduced_.height());
    const std::size_t rowFloats = rowSums_.size();
    float* target = nullptr;
    if (anyOrder_) {
        target = sums_.data() + static_cast<std::size_t>(row) * rowFloats;
    } else {
        // Rows come in order, and a reduced row is never shorter than a row of the picture:
        // the row before this one's is complete.
        while (firstSummedRow_ < row) {
            FinishRow(firstSummedRow_, sums_.data());
            std::copy(sums_.begin() + static_cast<std::ptrdiff_t>(rowFloats), sums_.end(),
                      sums_.begin());
            std::fill(sums_.begin() + static_cast<std::ptrdiff_t>(rowFloats), sums_.end(), 0.0F);
            ++firstSummedRow_;
        }
        target = sums_.data();
    }
    const float rest = 1.0F - share;
    for (std::size_t i = 0; i < rowFloats; ++i) {
        target[i] += share * sums[i];
        target[i + rowFloats] += rest * sums[i];
    }
}

void RowReducer::FinishRow(int row, const float* sums) {
    if (row >= reduced_.height()) {
        return;
    }
    const Tables& tables = SharedTables();
    // Each reduced pixel holds the shares of (full / reduced) pixels in both directions.
    const double area =
        (double(full_.width()) / reduced_.width()) * (double(full_.height()) / reduced_.height());
    const float scale = static_cast<float>(kMax16 / area);
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(sink_ ? 0 : row));
    const auto encoded = [&](float sum) {
        const int index = std::clamp(static_cast<int>(sum * scale + 0.5F), 0, kMax16);
        return tables.encoded[static_cast<std::size_t>(index)];
    };
    for (int x = 0; x < reduced_.width(); ++x) {
        const float* pixel = sums + static_cast<std::size_t>(x) * 3;
        line[x] = qRgb(encoded(pixel[0]), encoded(pixel[1]), encoded(pixel[2]));
    }
    if (sink_) {
        sink_(row, 0, 1, line, reduced_.width());
    }
}

QImage RowReducer::Finish() {
    if (sinkPasses_) {
        // Every pixel went to the sink as it came.
        return {};
    }
    if (anyOrder_) {
        const std::size_t rowFloats = rowSums_.size();
        for (int row = 0; row < reduced_.height(); ++row) {
            FinishRow(row, sums_.data() + static_cast<std::size_t>(row) * rowFloats);
        }
    } else {
        for (; firstSummedRow_ < reduced_.height(); ++firstSummedRow_) {
            FinishRow(firstSummedRow_, sums_.data());
            std::copy(sums_.begin() + static_cast<std::ptrdiff_t>(rowSums_.size()), sums_.end(),
                      sums_.begin());
            std::fill(sums_.begin() + static_cast<std::ptrdiff_t>(rowSums_.size()), sums_.end(),
                      0.0F);
        }
    }
    if (sink_) {
        return {};
    }
    return std::move(image_);
}

QSize ReducedSize(QSize full, std::int64_t maxPixels) {
    const std::int64_t width = std::max(1, full.width());
    const std::int64_t height = std::max(1, full.height());
    maxPixels = std::max<std::int64_t>(1, maxPixels);
    if (width * height <= maxPixels) {
        return {static_cast<int>(width), static_cast<int>(height)};
    }
    const double scale = std::sqrt(double(maxPixels) / (double(width) * double(height)));
    std::int64_t reducedWidth = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::floor(double(width) * scale + 1e-6)), 1, width);
    std::int64_t reducedHeight = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::floor(double(height) * scale + 1e-6)), 1, height);
    // (Rounded up where the scale comes a hair short of a whole size; the loop below takes
    // back any pixel too many.) A side held at 1 pixel leaves the other the rest of the pixels.
    if (reducedHeight == 1) {
        reducedWidth = std::min(width, maxPixels);
    } else if (reducedWidth == 1) {
        reducedHeight = std::min(height, maxPixels);
    }
    while (reducedWidth * reducedHeight > maxPixels) {
        if (reducedWidth >= reducedHeight) {
            --reducedWidth;
        } else {
            --reducedHeight;
        }
    }
    return {static_cast<int>(reducedWidth), static_cast<int>(reducedHeight)};
}

} // namespace pictures
