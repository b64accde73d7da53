#pragma once

// The area filter behind the pictures decoded in rows (pictures/RowDecoder.h): rows of RGBA
// at 16 bits a sample go in, in the file's colours; the reduced picture comes out in sRGB,
// over white. Each input pixel covers a rectangle of the reduced picture that overlaps at
// most two of its columns and two of its rows; it adds its linear-light colour to them in
// proportion to the area it covers, so that every reduced pixel is the mean of the picture
// under it.

#include "pictures/RowDecoder.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace pictures {

// A LittleCMS profile to convert from, or none for a picture in sRGB.
struct SourceColours {
    // An embedded ICC profile (RGB only; another kind is ignored, as Qt's reader does).
    std::span<const std::uint8_t> icc;
    // Without a profile: a PNG's gAMA (the encoding exponent, 0.45455 for 1/2.2), with its
    // cHRM chromaticities when `hasChromaticities`: white x, y, then red, green, blue.
    double gamma = 0.0;
    bool hasChromaticities = false;
    double chromaticities[8] = {};
};

class RowReducer {
public:
    // A picture of `full` pixels reduced to `reduced` (no larger in either side). With
    // `anyOrder`, rows may come in any order, a few of their pixels at a time (the passes of an
    // interlaced PNG), and the reduced picture's sums are held whole; otherwise rows come in
    // order, each once, and only two reduced rows are summed at a time.
    // With `sink` (and `reduced` the same as `full`), the pixels go there converted and none
    // is kept: Finish then gives a null picture. Rows in order go as whole rows once each is
    // finished; with `anyOrder`, the pixels of each call go as they are added.
    RowReducer(QSize full, QSize reduced, bool anyOrder, const SourceColours& colours,
               RowSink sink = {});
    ~RowReducer();
    RowReducer(const RowReducer&) = delete;
    RowReducer& operator=(const RowReducer&) = delete;

    // Pixels of row `y` at columns x0, x0 + dx, ... (`count` of them): R, G, B, A at 16 bits,
    // not premultiplied. The samples are converted in place.
    void AddRow(int y, int x0, int dx, std::uint16_t* rgba, int count);
    // The same at 8 bits a sample: summed as it is where the colours need no conversion,
    // else converted at 16 bits.
    void AddRow8(int y, int x0, int dx, const std::uint8_t* rgba, int count);
    // Whether the colours are converted from a profile.
    bool ConvertsColours() const { return shaper_ || transform_ != nullptr; }
    // The reduced picture, Format_RGB32 (the opener's working format, which it then takes
    // without a copy); every row must have been added.
    QImage Finish();

private:
    // The row's pixels into rowSums_, and rowSums_ into the reduced rows row `y` covers.
    template <typename Sample>
    void SumAcross(const Sample* rgba, int x0, int dx, int count, const float* toLinear);
    void SumDown(int y);
    // The pixels just summed across, converted, to the sink (with `anyOrder`).
    void SinkPixels(int y, int x0, int dx, int count);
    void FinishRow(int row, const float* sums);

    QSize full_;
    QSize reduced_;
    bool anyOrder_;
    // Pixels go to the sink as they come, a pass of an interlaced PNG at a time.
    bool sinkPasses_;
    struct MatrixShaper;
    std::unique_ptr<MatrixShaper> shaper_;
    void* transform_ = nullptr;
    std::vector<std::uint16_t> wide_;
    // For each column of the picture: the reduced column it starts in and the share of its
    // width that falls there (the rest falls in the next column).
    std::vector<int> column_;
    std::vector<float> columnShare_;
    // One row's sums across the reduced columns (one extra, which the last column spills
    // nothing into), R, G, B.
    std::vector<float> rowSums_;
    // The reduced rows' sums: two in order (the row being summed and the next), all with
    // `anyOrder_`.
    std::vector<float> sums_;
    int firstSummedRow_ = 0;
    QImage image_;
    RowSink sink_;
};

} // namespace pictures
