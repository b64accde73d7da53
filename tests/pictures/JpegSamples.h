#pragma once

// JPEGs written with libjpeg itself, for the kinds that Qt's writer does not make (it always
// samples chroma 4:2:0 and never writes restart markers): other chroma sampling, restart
// intervals, RGB and CMYK, arithmetic coding.

#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace samples {

struct JpegOptions {
    // The luma's sampling factors; the chroma's are 1.
    int lumaH = 2;
    int lumaV = 2;
    // Restart markers every this many MCUs (0: none).
    unsigned restartInterval = 0;
    J_COLOR_SPACE space = JCS_YCbCr; // or JCS_GRAYSCALE, JCS_RGB, JCS_CMYK
    bool progressive = false;
    bool arithmetic = false;
    int quality = 90;
};

// Ends the compression and hands back the JPEG that jpeg_mem_dest collects in `out` and
// `size`, which the finish sets: they are taken by reference.
inline QByteArray Finished(jpeg_compress_struct& cinfo, unsigned char*& out, unsigned long& size) {
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    std::free(out);
    return bytes;
}

inline QByteArray LibjpegEncoded(const QImage& source, const JpegOptions& options) {
    const bool cmyk = options.space == JCS_CMYK;
    const bool grey = options.space == JCS_GRAYSCALE;
    const QImage image =
        source.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors); // a fault ends the test program with libjpeg's message
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    cinfo.input_components = grey ? 1 : cmyk ? 4 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, options.space);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.space == JCS_YCbCr) {
        cinfo.comp_info[0].h_samp_factor = options.lumaH;
        cinfo.comp_info[0].v_samp_factor = options.lumaV;
    }
    cinfo.restart_interval = options.restartInterval;
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    if (options.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(image.width()) *
                             static_cast<std::size_t>(cinfo.input_components));
    while (cinfo.next_scanline < cinfo.image_height) {
        const uchar* line = image.constScanLine(static_cast<int>(cinfo.next_scanline));
        for (int x = 0; x < image.width(); ++x) {
            if (grey) {
                row[static_cast<std::size_t>(x)] = line[x];
            } else if (cmyk) {
                for (int c = 0; c < 3; ++c) {
                    row[static_cast<std::size_t>(4 * x + c)] =
                        static_cast<JSAMPLE>(255 - line[3 * x + c]);
                }
                row[static_cast<std::size_t>(4 * x + 3)] = 0;
            } else {
                for (int c = 0; c < 3; ++c) {
                    row[static_cast<std::size_t>(3 * x + c)] = line[3 * x + c];
                }
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    return Finished(cinfo, out, size);
}

// A CMYK JPEG of `width` × `height` whose inks (four bytes a pixel, stored as Adobe's programs
// store them: 255 is no ink) are `inks`, carrying the ICC profile `profile`, at quality 100.
inline QByteArray LibjpegCmykEncoded(const std::vector<JSAMPLE>& inks, int width, int height,
                                     const QByteArray& profile) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_CMYK); // writes the Adobe marker
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(profile.constData()),
                           static_cast<unsigned int>(profile.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[] = {const_cast<JSAMPLE*>(inks.data()) +
                           static_cast<std::size_t>(cinfo.next_scanline) *
                               static_cast<std::size_t>(width) * 4};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    return Finished(cinfo, out, size);
}

} // namespace samples
