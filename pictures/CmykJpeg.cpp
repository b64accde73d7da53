#include "pictures/CmykJpeg.h"

#include "pictures/JpegErrors.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <lcms2.h>

namespace pictures {

namespace {

struct Decoder {
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    JOCTET* profile = nullptr;
    unsigned int profileLength = 0;

    Decoder() {
        info.err = JumpingErrors(errors);
        jpeg_create_decompress(&info);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() {
        jpeg_destroy_decompress(&info);
        std::free(profile);
    }
};

// Reads the header and, for CMYK and YCCK, the embedded ICC profile.
bool ReadHeader(Decoder& decoder, Bytes data) {
    if (setjmp(decoder.errors.jump) != 0) {
        return false;
    }
    jpeg_mem_src(&decoder.info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_save_markers(&decoder.info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&decoder.info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    const J_COLOR_SPACE space = decoder.info.jpeg_color_space;
    if (space == JCS_CMYK || space == JCS_YCCK) {
        if (!jpeg_read_icc_profile(&decoder.info, &decoder.profile, &decoder.profileLength)) {
            decoder.profile = nullptr;
            decoder.profileLength = 0;
        }
    }
    return true;
}

bool StartDecoding(Decoder& decoder) {
    if (setjmp(decoder.errors.jump) != 0) {
        return false;
    }
    return jpeg_start_decompress(&decoder.info) == TRUE;
}

// Decodes every row into `inks` and converts it into the output's row.
bool DecodeRows(Decoder& decoder, JSAMPLE* inks, cmsHTRANSFORM transform, uchar* out,
                qsizetype stride) {
    if (setjmp(decoder.errors.jump) != 0) {
        return false;
    }
    jpeg_decompress_struct& info = decoder.info;
    while (info.output_scanline < info.output_height) {
        const JDIMENSION row = info.output_scanline;
        JSAMPROW rows[] = {inks};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) {
            return false;
        }
        cmsDoTransform(transform, inks, out + static_cast<qsizetype>(row) * stride,
                       info.output_width);
    }
    return true;
}

// The smallest numerator n of n/8 at which libjpeg's output still covers `atLeast`.
int ScaleNumerator(JDIMENSION width, JDIMENSION height, QSize atLeast) {
    if (!atLeast.isValid()) {
        return 8;
    }
    for (int n = 1; n < 8; ++n) {
        const auto scaled = [n](JDIMENSION side) { return (qint64{side} * n + 7) / 8; };
        if (scaled(width) >= atLeast.width() && scaled(height) >= atLeast.height()) {
            return n;
        }
    }
    return 8;
}

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

} // namespace

std::optional<QImage> DecodeProfiledCmykJpeg(Bytes data, QSize atLeast) {
    auto decoder = std::make_unique<Decoder>();
    if (!ReadHeader(*decoder, data) || decoder->profile == nullptr) {
        return std::nullopt; // not CMYK with a profile, or Qt's reader gives the reason
    }
    const Profile inks(cmsOpenProfileFromMem(decoder->profile, decoder->profileLength));
    if (!inks || cmsGetColorSpace(inks.get()) != cmsSigCmykData) {
        return std::nullopt; // a profile LittleCMS cannot use: the inks by plain arithmetic
    }
    const Profile screen(cmsCreate_sRGBProfile());
    // Photoshop, and every program since that writes the Adobe marker, stores CMYK inverted:
    // 255 is no ink.
    const cmsUInt32Number inkFormat =
        decoder->info.saw_Adobe_marker ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
    const Transform transform(
        cmsCreateTransform(inks.get(), inkFormat, screen.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0));
    if (!screen || !transform) {
        return std::nullopt;
    }

    jpeg_decompress_struct& info = decoder->info;
    info.out_color_space = JCS_CMYK;
    info.scale_num =
        static_cast<unsigned int>(ScaleNumerator(info.image_width, info.image_height, atLeast));
    info.scale_denom = 8;
    if (!StartDecoding(*decoder) || info.output_components != 4) {
        return QImage();
    }
    QImage image(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                 QImage::Format_RGB888);
    if (image.isNull()) {
        return QImage();
    }
    std::vector<JSAMPLE> inkRow(static_cast<std::size_t>(info.output_width) * 4);
    if (!DecodeRows(*decoder, inkRow.data(), transform.get(), image.bits(), image.bytesPerLine())) {
        return QImage();
    }
    return image;
}

} // namespace pictures
