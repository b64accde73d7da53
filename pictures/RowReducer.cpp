#include "pictures/RowReducer.h"

#include "pictures/RowDecoder.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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

// An encoded 16-bit sample in linear light, and a linear value (in 65536 steps) encoded at
// 8 bits: a step of the latter is a twentieth of the darkest 8-bit step, so the tables lose
// nothing that the 8-bit picture keeps.
struct Tables {
    std::array<float, kMax16 + 1> linear{};
    std::array<std::uint8_t, kMax16 + 1> encoded{};
    Tables() {
        for (int i = 0; i <= kMax16; ++i) {
            linear[static_cast<std::size_t>(i)] = static_cast<float>(ToLinear(i / double{kMax16}));
            encoded[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
                std::lround(std::clamp(ToEncoded(i / double{kMax16}), 0.0, 1.0) * 255.0));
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

} // namespace

RowReducer::RowReducer(QSize full, QSize reduced, bool anyOrder, const SourceColours& colours)
    : full_(full), reduced_(reduced), anyOrder_(anyOrder) {
    SharedTables();
    if (const Profile source = SourceProfile(colours)) {
        const Profile screen(cmsCreate_sRGBProfile());
        transform_ =
            cmsCreateTransform(source.get(), TYPE_RGBA_16, screen.get(), TYPE_RGBA_16,
                               INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOOPTIMIZE);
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
    sums_.assign(rowFloats * static_cast<std::size_t>(anyOrder ? reduced.height() + 1 : 2), 0.0F);
    image_ = QImage(reduced, QImage::Format_RGB32);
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
    if (transform_ != nullptr) {
        cmsDoTransform(transform_, rgba, rgba, static_cast<cmsUInt32Number>(count));
    }
    const Tables& tables = SharedTables();
    std::fill(rowSums_.begin(), rowSums_.end(), 0.0F);
    float* sums = rowSums_.data();
    for (int i = 0; i < count; ++i) {
        const std::uint16_t* pixel = rgba + std::size_t{4} * static_cast<std::size_t>(i);
        const std::uint32_t alpha = pixel[3];
        const std::size_t x = static_cast<std::size_t>(x0 + i * dx);
        float* first = sums + static_cast<std::size_t>(column_[x]) * 3;
        const float share = columnShare_[x];
        const float rest = 1.0F - share;
        for (int c = 0; c < 3; ++c) {
            // Over white, in the encoded values, as the painter lays a picture over white.
            std::uint32_t value = pixel[c];
            if (alpha != kMax16) {
                value = (value * alpha + kMax16 * (kMax16 - alpha) + kMax16 / 2) / kMax16;
            }
            const float linear = tables.linear[value];
            first[c] += share * linear;
            first[c + 3] += rest * linear;
        }
    }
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
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(row));
    const auto encoded = [&](float sum) {
        const int index = std::clamp(static_cast<int>(sum * scale + 0.5F), 0, kMax16);
        return tables.encoded[static_cast<std::size_t>(index)];
    };
    for (int x = 0; x < reduced_.width(); ++x) {
        const float* pixel = sums + static_cast<std::size_t>(x) * 3;
        line[x] = qRgb(encoded(pixel[0]), encoded(pixel[1]), encoded(pixel[2]));
    }
}

QImage RowReducer::Finish() {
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
