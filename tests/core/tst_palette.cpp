// The palette drawing against the figure's description by regions, at every level.
#include "palette/Palette.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

// The colour of pixel (x, y) in the figure for level p >= 1, written from the figure's
// regions rather than from a drawing order; empty where nothing is drawn (the notch and
// everything outside the 2p × 2p square).
std::optional<Rgb> FigurePixel(int p, int x, int y) {
    if (x >= 2 * p || y >= 2 * p) {
        return std::nullopt;
    }
    if (y <= p - 1) {
        if (x <= p - 1) {
            return Rgb{p, x, y}; // red face
        }
        return Rgb{2 * p - 1 - x, p, y}; // green face
    }
    if (y - 1 <= x) {
        return Rgb{2 * p - 1 - x, 2 * p - y, p}; // blue face, right triangle
    }
    if (x <= 2 * p - y && x <= y - 2) {
        return Rgb{2 * p - y, x, p}; // blue face, left triangle
    }
    return std::nullopt; // notch
}

// A 515 × 515 bitmap with a stride wider than its rows, filled with one colour.
struct Bitmap {
    static constexpr int kSize = palette::kBitmapSize;
    static constexpr int kStride = kSize * 3 + 7;
    std::vector<std::uint8_t> bytes;

    explicit Bitmap(Rgb fill) : bytes(static_cast<std::size_t>(kStride) * kSize) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                Set(x, y, fill);
            }
        }
    }
    palette::PixelView View() { return {bytes.data(), kSize, kSize, kStride}; }
    std::uint8_t* At(int x, int y) { return bytes.data() + y * kStride + 3 * x; }
    Rgb Get(int x, int y) {
        const std::uint8_t* px = At(x, y);
        return {px[0], px[1], px[2]};
    }
    void Set(int x, int y, Rgb c) {
        std::uint8_t* px = At(x, y);
        for (int i = 0; i < 3; ++i) {
            px[i] = static_cast<std::uint8_t>(c[static_cast<std::size_t>(i)]);
        }
    }
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kMarker{1, 2, 3}; // a colour the palette never draws at these places

QString Describe(int x, int y, Rgb got, Rgb want) {
    return QStringLiteral("pixel (%1, %2) is (%3, %4, %5), expected (%6, %7, %8)")
        .arg(x)
        .arg(y)
        .arg(got[0])
        .arg(got[1])
        .arg(got[2])
        .arg(want[0])
        .arg(want[1])
        .arg(want[2]);
}

// Compares every pixel with what a draw at `level`, over `before`, with the black fill of
// the given client area, must leave.
void VerifyDraw(Bitmap& bitmap, const Bitmap& before, int level, int clientWidth,
                int clientHeight) {
    Bitmap previous = before;
    for (int y = 0; y < Bitmap::kSize; ++y) {
        for (int x = 0; x < Bitmap::kSize; ++x) {
            Rgb want = previous.Get(x, y);
            if (x < clientWidth && y < clientHeight) {
                want = kBlack;
            }
            if (level >= 1) {
                if (const auto figure = FigurePixel(level, x, y)) {
                    want = *figure;
                }
            } else if (x == 0 && y == 0) {
                want = kBlack;
            }
            const Rgb got = bitmap.Get(x, y);
            if (got != want) {
                QFAIL(qPrintable(QStringLiteral("level %1: ").arg(level) +
                                 Describe(x, y, got, want)));
            }
        }
    }
}

} // namespace

Q_DECLARE_METATYPE(Rgb)

class TestPalette : public QObject {
    Q_OBJECT

private slots:
    void everyLevelMatchesTheFigure_data();
    void everyLevelMatchesTheFigure();
    void knownPixels_data();
    void knownPixels();
    void levelZeroLeavesOnlyBlack();
    void redrawAtLowerLevelClearsOnlyTheClientArea();
    void redrawChangesOnlyTheLargerFigure_data();
    void redrawChangesOnlyTheLargerFigure();
};

void TestPalette::everyLevelMatchesTheFigure_data() {
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<int>("clientHeight");
    // The main window's client area at its stored size, one larger than the bitmap, and
    // one smaller than most figures.
    QTest::newRow("stored client area") << 503 << 525;
    QTest::newRow("larger than the bitmap") << 800 << 600;
    QTest::newRow("smaller than the figure") << 100 << 60;
}

void TestPalette::everyLevelMatchesTheFigure() {
    QFETCH(int, clientWidth);
    QFETCH(int, clientHeight);
    const Bitmap white(kWhite);
    for (int level = 0; level <= palette::kMaxLevel; ++level) {
        Bitmap bitmap = white;
        palette::DrawPalette(bitmap.View(), clientWidth, clientHeight, level);
        VerifyDraw(bitmap, white, level, clientWidth, clientHeight);
    }
}

void TestPalette::knownPixels_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<Rgb>("colour");
    const struct {
        int level, x, y;
        Rgb colour;
    } cases[] = {
        {140, 0, 0, {140, 0, 0}},
        {140, 139, 0, {140, 139, 0}},
        {140, 140, 0, {139, 140, 0}},
        {140, 279, 0, {0, 140, 0}},
        {140, 0, 140, {140, 0, 140}},
        {140, 139, 140, {140, 140, 140}},
        {140, 140, 140, {139, 140, 140}},
        {140, 279, 140, {0, 140, 140}},
        {140, 0, 279, {1, 0, 140}},
        {140, 279, 279, {0, 1, 140}},
        {140, 139, 142, kBlack},
        {140, 140, 142, kBlack},
        {140, 140, 279, kBlack},
        {140, 280, 0, kBlack},
        {140, 0, 280, kBlack},
        {1, 0, 0, {1, 0, 0}},
        {1, 1, 0, {0, 1, 0}},
        {1, 0, 1, {1, 1, 1}},
        {1, 1, 1, {0, 1, 1}},
        {3, 2, 5, kBlack},
        {3, 3, 5, kBlack},
        {3, 1, 5, {1, 1, 3}},
        {255, 254, 255, kWhite},
        {255, 509, 509, {0, 1, 255}},
    };
    for (const auto& c : cases) {
        QTest::addRow("level %d (%d, %d)", c.level, c.x, c.y) << c.level << c.x << c.y << c.colour;
    }
}

void TestPalette::knownPixels() {
    QFETCH(int, level);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(Rgb, colour);
    Bitmap bitmap(kMarker);
    palette::DrawPalette(bitmap.View(), 515, 515, level);
    QCOMPARE(bitmap.Get(x, y), colour);
}

void TestPalette::levelZeroLeavesOnlyBlack() {
    // Even with no client area to fill, the corner pixel is set to black.
    Bitmap bitmap(kWhite);
    palette::DrawPalette(bitmap.View(), 0, 0, 0);
    QCOMPARE(bitmap.Get(0, 0), kBlack);
    QCOMPARE(bitmap.Get(1, 0), kWhite);
    QCOMPARE(bitmap.Get(0, 1), kWhite);
}

void TestPalette::redrawAtLowerLevelClearsOnlyTheClientArea() {
    Bitmap bitmap(kWhite);
    palette::DrawPalette(bitmap.View(), 503, 525, 255);
    const Bitmap before = bitmap;
    palette::DrawPalette(bitmap.View(), 300, 200, 100);
    VerifyDraw(bitmap, before, 100, 300, 200);
    // Spot checks of what stays: the larger figure beyond the client area, white beyond the
    // first fill.
    QCOMPARE(bitmap.Get(400, 10), (Rgb{509 - 400, 255, 10}));
    QCOMPARE(bitmap.Get(480, 300), (Rgb{509 - 480, 510 - 300, 255}));
    QCOMPARE(bitmap.Get(512, 3), kWhite);
}

void TestPalette::redrawChangesOnlyTheLargerFigure_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    const struct {
        int from, to;
    } pairs[] = {{140, 141}, {141, 140}, {255, 254}, {0, 255}, {255, 0},
                 {1, 0},     {0, 0},     {3, 1},     {2, 200}, {140, 140}};
    for (const auto& pair : pairs) {
        QTest::addRow("%d to %d", pair.from, pair.to) << pair.from << pair.to;
    }
}

// Every pixel that a redraw over the same client area changes lies within the larger
// FigureSide square of the two levels, for client areas larger and smaller than the figures.
void TestPalette::redrawChangesOnlyTheLargerFigure() {
    QFETCH(int, from);
    QFETCH(int, to);
    const int side = std::max(palette::FigureSide(from), palette::FigureSide(to));
    for (const auto& [clientWidth, clientHeight] : {std::pair{503, 525}, {100, 60}, {0, 0}}) {
        Bitmap bitmap(kMarker);
        palette::DrawPalette(bitmap.View(), clientWidth, clientHeight, from);
        Bitmap before = bitmap;
        palette::DrawPalette(bitmap.View(), clientWidth, clientHeight, to);
        for (int y = 0; y < Bitmap::kSize; ++y) {
            for (int x = 0; x < Bitmap::kSize; ++x) {
                if ((x >= side || y >= side) && bitmap.Get(x, y) != before.Get(x, y)) {
                    QFAIL(qPrintable(
                        QStringLiteral("client %1 x %2: ").arg(clientWidth).arg(clientHeight) +
                        Describe(x, y, bitmap.Get(x, y), before.Get(x, y))));
                }
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestPalette)
#include "tst_palette.moc"
