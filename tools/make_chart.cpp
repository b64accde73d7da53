// Makes the chart picture that the chart window shows: the eight paint colours that every mix
// is made of, as upright swatches on a white ground, with no text. The six colours lie on a
// ring in hue order (red at the top, then clockwise yellow, green, cyan, blue, magenta), black
// above white in the middle. The picture is stored as a 24-bit PNG.
//
// Usage: make_chart OUTPUT.png
// The program embeds the result as resources/pictures/chart.png.
#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdio>

namespace {

constexpr int kPictureWidth = 345;
constexpr int kPictureHeight = 431;

// A swatch's outer size, its 1-pixel black outline included.
constexpr int kSwatchWidth = 60;
constexpr int kSwatchHeight = 89;

struct Swatch {
    int left; // of the outline
    int top;
    QRgb fill;
};

constexpr Swatch kSwatches[] = {
    {133, 22, qRgb(255, 0, 0)},      // red: top, centre
    {30, 117, qRgb(255, 0, 255)},    // magenta: upper left
    {241, 121, qRgb(255, 255, 0)},   // yellow: upper right
    {131, 126, qRgb(0, 0, 0)},       // black: middle, upper; outline and fill alike
    {131, 228, qRgb(255, 255, 255)}, // white: middle, lower
    {29, 240, qRgb(0, 0, 255)},      // blue: lower left
    {241, 243, qRgb(0, 255, 0)},     // green: lower right
    {131, 327, qRgb(0, 255, 255)},   // cyan: bottom, centre
};

void FillRect(QImage& image, const QRect& rect, QRgb color) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            image.setPixel(x, y, color);
        }
    }
}

QImage MakeChart() {
    QImage chart(kPictureWidth, kPictureHeight, QImage::Format_RGB888);
    chart.fill(Qt::white);
    for (const Swatch& swatch : kSwatches) {
        const QRect outline(swatch.left, swatch.top, kSwatchWidth, kSwatchHeight);
        // The whole swatch black first; the fill inside it leaves exactly the outline.
        FillRect(chart, outline, qRgb(0, 0, 0));
        FillRect(chart, outline.adjusted(1, 1, -1, -1), swatch.fill);
    }
    return chart;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    // An RGB888 image is written as an 8-bit-per-channel RGB PNG without alpha: 24 bits.
    if (!MakeChart().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
