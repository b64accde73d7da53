// Makes the splash window's outline: the website address as one line of bold sans-serif
// lettering, turned into the region data that the shaped-window component reads from the
// window definition. Each row of lettering pixels becomes rectangles one pixel high, left to
// right; the lettering's ink fills rows 28 to 63 and spans x 14 to 616 of the 756 × 341
// window. The output is the framed byte property "Mask2" (name, tag, count, payload).
//
// Usage: make_lettering OUTPUT
// The program embeds the result as resources/splash/ShapedForm1.Mask2.
#include "common/WebsiteAddress.h"
#include "outline/RegionData.h"
#include "outline/StoredProperty.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr int kWindowWidth = 756;
constexpr int kWindowHeight = 341;
constexpr int kInkLeft = 14;
constexpr int kInkTop = 28;
constexpr int kInkWidth = 603; // x 14 to 616
constexpr int kInkHeight = 36; // rows 28 to 63, the baseline under row 63
constexpr int kCoverage = 128;
constexpr int kStretch = 140;

// Where the ink of a rendering lies, relative to the pen's start on the baseline.
struct Ink {
    int left = 0;
    int top = 0;
    int right = 0; // exclusive
    int bottom = 0;
};

QFont LetteringFont(int pixelSize, qreal spacing) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(pixelSize);
    // Letters widened rather than spaced apart, so that the line keeps its weight.
    font.setStretch(kStretch);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    // Unhinted outlines, so that the result depends on the font alone.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Renders the text in black on white with its pen at `origin` on the baseline.
QImage Render(const QFont& font, const QString& text, QSize size, QPoint origin) {
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(origin, text);
    return image;
}

bool IsInk(const QImage& image, int x, int y) {
    return image.constScanLine(y)[x] < 256 - kCoverage;
}

std::optional<Ink> Measure(const QFont& font, const QString& text) {
    const QPoint origin(100, 200);
    const QImage image = Render(font, text, QSize(1600, 300), origin);
    std::optional<Ink> ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!IsInk(image, x, y)) {
                continue;
            }
            if (!ink) {
                ink = Ink{x, y, x + 1, y + 1};
            }
            ink->left = std::min(ink->left, x);
            ink->top = std::min(ink->top, y);
            ink->right = std::max(ink->right, x + 1);
            ink->bottom = std::max(ink->bottom, y + 1);
        }
    }
    if (ink) {
        ink->left -= origin.x();
        ink->right -= origin.x();
        ink->top -= origin.y();
        ink->bottom -= origin.y();
    }
    return ink;
}

regiondata::Region RowsOfInk(const QImage& image) {
    regiondata::Region region;
    for (int y = 0; y < image.height(); ++y) {
        int x = 0;
        while (x < image.width()) {
            if (!IsInk(image, x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && IsInk(image, x, y)) {
                ++x;
            }
            region.rects.push_back({start, y, x, y + 1});
        }
    }
    return region;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_lettering OUTPUT\n");
        return 2;
    }
    // Fonts need the GUI application, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    const QString text =
        QString::fromLatin1(website::Host().data(), static_cast<qsizetype>(website::Host().size()));

    // The size whose ink stands kInkHeight rows above the baseline, then the letter spacing
    // that makes the line kInkWidth pixels wide.
    int pixelSize = 0;
    for (int size = 20; size <= 120 && pixelSize == 0; ++size) {
        const std::optional<Ink> ink = Measure(LetteringFont(size, 0), text);
        if (ink && ink->bottom - ink->top >= kInkHeight) {
            pixelSize = size;
        }
    }
    if (pixelSize == 0) {
        std::fprintf(stderr, "make_lettering: no font size gives the lettering's height\n");
        return 1;
    }
    qreal spacing = 0;
    std::optional<Ink> ink = Measure(LetteringFont(pixelSize, spacing), text);
    for (int step = 0; step < 400 && ink && ink->right - ink->left != kInkWidth; ++step) {
        spacing += ink->right - ink->left < kInkWidth ? 0.05 : -0.05;
        ink = Measure(LetteringFont(pixelSize, spacing), text);
    }
    if (!ink || ink->right - ink->left != kInkWidth || ink->bottom - ink->top != kInkHeight) {
        std::fprintf(stderr, "make_lettering: the lettering does not fit its bounds\n");
        return 1;
    }

    const QFont font = LetteringFont(pixelSize, spacing);
    const QPoint origin(kInkLeft - ink->left, kInkTop - ink->top);
    const QImage lettering = Render(font, text, QSize(kWindowWidth, kWindowHeight), origin);
    const regiondata::Region region = RowsOfInk(lettering);

    const std::vector<std::uint8_t> payload = regiondata::WritePayload(region);
    const std::vector<std::uint8_t> framed = stored::FrameBinaryProperty("Mask2", payload);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(framed.data(), 1, framed.size(), out) != framed.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "make_lettering: cannot write %s\n", argv[1]);
        return 1;
    }

    long pixels = 0;
    for (const regiondata::Rect& rect : region.rects) {
        pixels += rect.right - rect.left;
    }
    const regiondata::Rect bounds = regiondata::Bounds(region);
    std::printf("%s: \"%s\" in %s %dpx bold, spacing %.2f\n", argv[1], qPrintable(text),
                qPrintable(QFontInfo(font).family()), pixelSize, spacing);
    std::printf("%zu rectangles, bounds %d,%d to %d,%d, %ld pixels, payload %zu bytes\n",
                region.rects.size(), bounds.left, bounds.top, bounds.right, bounds.bottom, pixels,
                payload.size());
    return 0;
}
