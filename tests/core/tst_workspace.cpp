// The picture workspace's arithmetic: a sample's average in linear light, a picture reduced
// by an area filter in linear light, the value greys (CIE L*), and zooming and panning a
// picture in its view.
#include "TestPicture.h"
#include "colour/Cie.h"
#include "workspace/Reduce.h"
#include "workspace/Sample.h"
#include "workspace/Value.h"
#include "workspace/ZoomView.h"

#include <QTest>

#include <vector>

Q_DECLARE_METATYPE(TColor)
Q_DECLARE_METATYPE(std::optional<TColor>)
Q_DECLARE_METATYPE(workspace::ViewSquare)

namespace {

// A picture of `width` × `height` whose pixels `colour(x, y)` gives.
using Picture = TestPicture;

// Black and white in a checkerboard, white at (0, 0); a red column at x = 6.
Picture Checker() {
    return Picture(7, 5, [](int x, int y) {
        if (x == 6) {
            return TColor::FromRgb(255, 0, 0);
        }
        return (x + y) % 2 == 0 ? clWhite : clBlack;
    });
}

} // namespace

class TestWorkspace : public QObject {
    Q_OBJECT

private slots:
    void sampleAverage_data();
    void sampleAverage();
    void viewAverage_data();
    void viewAverage();
    void reduceArea_data();
    void reduceArea();
    void shiftPixels();
    void lightnessAndValueGrey_data();
    void lightnessAndValueGrey();
    void valueGreysOfAPicture();
    void fitsThePictureToTheView();
    void zoomKeepsThePointUnderThePointer();
    void zoomKeepsThePointWhileThePictureIsShorter();
    void zoomBesideThePictureAndPanBack();
    void zoomAndPanStayWithinLimits();
    void resizeKeepsAFittedViewFitted();
};

void TestWorkspace::sampleAverage_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("side");
    QTest::addColumn<TColor>("expected");
    const TColor halfLight = TColor::FromRgb(188, 188, 188);
    QTest::newRow("one pixel, white") << 2 << 2 << 1 << clWhite;
    QTest::newRow("one pixel, black") << 3 << 2 << 1 << clBlack;
    // 5 white and 4 black in linear light: 5/9 of white's light.
    QTest::newRow("3 × 3 on white") << 2 << 2 << 3 << TColor::FromRgb(197, 197, 197);
    QTest::newRow("3 × 3 on black") << 3 << 2 << 3 << TColor::FromRgb(178, 178, 178);
    // At the corner only the 2 × 2 within the picture count: 2 white, 2 black.
    QTest::newRow("3 × 3 at the corner") << 0 << 0 << 3 << halfLight;
    // The 2 × 2 at the bottom-right corner: (5, 3) white, (5, 4) black, and red twice.
    QTest::newRow("3 × 3 at the far corner") << 6 << 4 << 3 << TColor::FromRgb(225, 137, 137);
    // 11 × 11 covers the whole 7 × 5 picture: 15 white, 15 black, 5 red of 35.
    QTest::newRow("11 × 11 past every edge") << 3 << 2 << 11 << TColor::FromRgb(199, 175, 175);
    QTest::newRow("even side taken as the next odd one")
        << 2 << 2 << 2 << TColor::FromRgb(197, 197, 197);
}

void TestWorkspace::sampleAverage() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, side);
    QFETCH(TColor, expected);
    const Picture picture = Checker();
    const std::optional<TColor> average = workspace::SampleAverage(picture.View(), x, y, side);
    QVERIFY(average.has_value());
    QCOMPARE(average->Red(), expected.Red());
    QCOMPARE(average->Green(), expected.Green());
    QCOMPARE(average->Blue(), expected.Blue());
}

void TestWorkspace::viewAverage_data() {
    QTest::addColumn<workspace::ViewSquare>("square");
    QTest::addColumn<std::optional<TColor>>("expected");
    // Reduced, a view pixel 1.5 picture pixels wide from (0.5, 0): half of white (0, 0), all
    // of black (1, 0), a quarter of black (0, 1), half of white (1, 1): 1 of 2.25 is white.
    QTest::newRow("reduced, the area under it")
        << workspace::ViewSquare{0.5, 0, 1.5, 1} << std::optional(TColor::FromRgb(178, 178, 178));
    // Two view pixels wide at (6, 4): of its 2 × 2 only the red corner lies on the picture.
    QTest::newRow("reduced, clipped to the picture")
        << workspace::ViewSquare{6, 4, 2, 1} << std::optional(TColor::FromRgb(255, 0, 0));
    // Enlarged 4 ×, 3 × 3 view pixels from (5.5, 0): their centres lie on black (5, 0) twice
    // and red (6, 0) once a row: a third of red's light.
    QTest::newRow("enlarged, the pixel under each centre")
        << workspace::ViewSquare{5.5, 0, 0.25, 3} << std::optional(TColor::FromRgb(156, 0, 0));
    QTest::newRow("enlarged, beside the picture")
        << workspace::ViewSquare{6.9, 0, 0.25, 3} << std::optional<TColor>();
    QTest::newRow("no side") << workspace::ViewSquare{0, 0, 1, 0} << std::optional<TColor>();
}

void TestWorkspace::viewAverage() {
    QFETCH(workspace::ViewSquare, square);
    QFETCH(std::optional<TColor>, expected);
    const std::optional<TColor> average = workspace::ViewAverage(Checker().View(), square);
    QCOMPARE(average.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(average->Red(), expected->Red());
        QCOMPARE(average->Green(), expected->Green());
        QCOMPARE(average->Blue(), expected->Blue());
    }
}

void TestWorkspace::reduceArea_data() {
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("reds");
    // Halved, each two by two of the checkerboard is half white in linear light, #BCBCBC
    // (188), not the #808080 of the numbers' average; the red column and the last row stand
    // alone past the picture's edge.
    QTest::newRow("halved") << 0.0 << 2.0 << 4 << QList<int>{188, 188, 188, 255, 188, 188,
                                                             188, 255, 188, 188, 188, 255};
    // 1.5 picture pixels a view pixel from 0.5, as the sample of the same square: 1 of 2.25
    // white (178), then 1.25 of 2.25 (197) where the rows' weights fall the other way.
    QTest::newRow("a step of 1.5") << 0.5 << 1.5 << 1 << QList<int>{178, 178, 197};
    // Before the picture's left edge a view pixel covers nothing of it and stays as it was.
    QTest::newRow("beside the picture")
        << -3.0 << 1.5 << 3 << QList<int>{7, 7, 197, 7, 7, 197, 7, 7, 178};
}

void TestWorkspace::reduceArea() {
    QFETCH(double, left);
    QFETCH(double, step);
    QFETCH(int, width);
    QFETCH(QList<int>, reds);
    const Picture picture = Checker();
    const int height = int(reds.size()) / width;
    std::vector<std::uint8_t> out(std::size_t(3 * width * height), 7);
    workspace::ReduceArea(picture.View(), left, 0.0, step, {out.data(), width, height, 3 * width});
    QList<int> shown;
    for (int pixel = 0; pixel < width * height; ++pixel) {
        shown.append(out[std::size_t(3 * pixel)]);
        // Grey stays grey: every channel is reduced alike.
        const bool red = reds[pixel] == 255 && out[std::size_t(3 * pixel + 1)] == 0;
        QVERIFY(red || out[std::size_t(3 * pixel + 1)] == out[std::size_t(3 * pixel)]);
    }
    QCOMPARE(shown, reds);
}

void TestWorkspace::shiftPixels() {
    // A 4 × 3 view whose pixels count 0 … 11 (red), moved one right and one up: what comes
    // in (the left column, the bottom row) keeps what it held.
    std::vector<std::uint8_t> view(3 * 12);
    for (std::size_t pixel = 0; pixel < 12; ++pixel) {
        view[3 * pixel] = std::uint8_t(pixel);
    }
    workspace::ShiftPixels({view.data(), 4, 3, 12}, 1, -1);
    QList<int> reds;
    for (std::size_t pixel = 0; pixel < 12; ++pixel) {
        reds.append(view[3 * pixel]);
    }
    QCOMPARE(reds, (QList<int>{0, 4, 5, 6, 4, 8, 9, 10, 8, 9, 10, 11}));
    // Down and left, the other way round.
    workspace::ShiftPixels({view.data(), 4, 3, 12}, -2, 1);
    QCOMPARE(int(view[3 * 4]), 5);
    QCOMPARE(int(view[3 * 9]), 10);
    QCOMPARE(int(view[3 * 1]), 4); // the top row came in and kept what it held
}

void TestWorkspace::lightnessAndValueGrey_data() {
    QTest::addColumn<TColor>("color");
    QTest::addColumn<double>("lightness");
    QTest::addColumn<int>("grey");
    QTest::newRow("white") << clWhite << 100.0 << 255;
    QTest::newRow("black") << clBlack << 0.0 << 0;
    QTest::newRow("middle grey") << TColor::FromRgb(119, 119, 119) << 50.034 << 119;
    QTest::newRow("red") << TColor::FromRgb(255, 0, 0) << 53.233 << 127;
    QTest::newRow("green") << TColor::FromRgb(0, 255, 0) << 87.737 << 220;
    QTest::newRow("blue") << TColor::FromRgb(0, 0, 255) << 32.303 << 76;
    QTest::newRow("near black, the straight part") << TColor::FromRgb(1, 1, 1) << 0.274 << 1;
    QTest::newRow("ochre") << TColor::FromRgb(204, 119, 34) << 58.176 << 140;
}

void TestWorkspace::lightnessAndValueGrey() {
    QFETCH(TColor, color);
    QFETCH(double, lightness);
    QFETCH(int, grey);
    const auto lightnessOf = [](TColor c) {
        return colour::LightnessFromLuminance(colour::Luminance(c));
    };
    QVERIFY2(std::abs(lightnessOf(color) - lightness) < 0.001,
             qPrintable(QString::number(lightnessOf(color))));
    QCOMPARE(workspace::ValueGrey(color), TColor::FromRgb(grey, grey, grey));
    // The grey has the colour's lightness, within a level's worth.
    QVERIFY(std::abs(lightnessOf(workspace::ValueGrey(color)) - lightness) < 0.5);
}

void TestWorkspace::valueGreysOfAPicture() {
    const Picture picture = Checker();
    std::vector<std::uint8_t> out(picture.bytes.size() + 3, 7); // one pixel more, untouched
    workspace::ToValueGreys(picture.View(),
                            {out.data(), picture.width, picture.height, 3 * picture.width});
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = &out[std::size_t(3 * (y * picture.width + x))];
            const int expected = x == 6 ? 127 : (x + y) % 2 == 0 ? 255 : 0;
            QCOMPARE(int(p[0]), expected);
            QCOMPARE(int(p[1]), expected);
            QCOMPARE(int(p[2]), expected);
        }
    }
    QCOMPARE(int(out.back()), 7);
}

void TestWorkspace::fitsThePictureToTheView() {
    // A 24-megapixel photo in a window: the longer side decides.
    workspace::ZoomView photo(6000, 4000, 1000, 800);
    QCOMPARE(photo.Scale(), 1000.0 / 6000.0);
    QVERIFY(photo.Fitted());
    QCOMPARE(photo.MaxLeft(), 0.0);
    QCOMPARE(photo.MaxTop(), 0.0);
    // The whole picture is within the view: its far corner maps inside it.
    QVERIFY(photo.ViewX(6000) <= 1000.0 && photo.ViewY(4000) <= 800.0);
    // A tall one in the same view.
    QCOMPARE(workspace::ZoomView(3000, 4000, 1000, 800).Scale(), 800.0 / 4000.0);
    // A small picture is shown pixel for pixel, not enlarged.
    QCOMPARE(workspace::ZoomView(100, 50, 515, 515).Scale(), 1.0);
}

void TestWorkspace::zoomKeepsThePointUnderThePointer() {
    // A view of the picture's proportions, so that neither side starts at a pan limit.
    workspace::ZoomView view(6000, 4000, 1200, 800);
    const double x = 300;
    const double y = 500;
    for (int step = 0; step < 6; ++step) {
        const double pictureX = view.PictureX(x);
        const double pictureY = view.PictureY(y);
        view.StepAbout(+1, x, y);
        QVERIFY2(std::abs(view.PictureX(x) - pictureX) < 1e-9, qPrintable(QString::number(step)));
        QVERIFY(std::abs(view.PictureY(y) - pictureY) < 1e-9);
    }
    QVERIFY(!view.Fitted());
    QVERIFY(std::abs(view.Scale() - std::pow(1.25, 6) / 5.0) < 1e-12);
    // Stepping back out about the same point returns to the fitted view.
    view.StepAbout(-20, x, y);
    QVERIFY(view.Fitted());
    QCOMPARE(view.Left(), 0.0);
    QCOMPARE(view.Top(), 0.0);
}

void TestWorkspace::zoomKeepsThePointWhileThePictureIsShorter() {
    // A landscape picture in a taller view: fitted, white shows below it. Twelve steps in and
    // twelve back out about a point near its bottom keep that point under the pointer at
    // every step, though the picture is shorter than the view at first and leaves white
    // beside it; back at the fitted scale it is where it started.
    workspace::ZoomView view(1030, 618, 1000, 800);
    const double x = 700;
    const double y = 550;
    const double pictureX = view.PictureX(x);
    const double pictureY = view.PictureY(y);
    QVERIFY(view.ViewY(618) < 800);
    for (const int direction : {+1, -1}) {
        for (int step = 0; step < 12; ++step) {
            view.StepAbout(direction, x, y);
            QVERIFY2(std::abs(view.PictureX(x) - pictureX) < 1e-9 &&
                         std::abs(view.PictureY(y) - pictureY) < 1e-9,
                     qPrintable(QStringLiteral("%1 step %2").arg(direction).arg(step)));
        }
    }
    QVERIFY(view.Fitted());
    QVERIFY(std::abs(view.Left()) < 1e-9 && std::abs(view.Top()) < 1e-9);
}

void TestWorkspace::zoomBesideThePictureAndPanBack() {
    // A small picture at the view's top left, zoomed about a point in the white beside it:
    // the picture's nearest corner stays where it was, so the picture stays in view.
    workspace::ZoomView view(400, 300, 1000, 800);
    view.ZoomAbout(2.0, 900, 700);
    QCOMPARE(view.ViewX(400), 400.0);
    QCOMPARE(view.ViewY(300), 300.0);
    QCOMPARE(view.CoveredLeft(), 0);
    QCOMPARE(view.CoveredRight(), 400);
    QCOMPARE(view.CoveredBottom(), 300);
    // Cut at the top left, it is beyond its limits (wholly in the view while smaller than
    // it): a pan moves it back towards them but never further out, and stops at them.
    view.Pan(-50, 0);
    QCOMPARE(view.Left(), 200.0);
    view.Pan(300, 200);
    QCOMPARE(view.Left(), 50.0);
    QCOMPARE(view.Top(), 50.0);
    view.Pan(300, 200);
    QCOMPARE(view.Left(), view.MinLeft());
    QCOMPARE(view.MinLeft(), -100.0);
    QCOMPARE(view.Top(), -50.0);
    // Now wholly in view, white at its left and above it.
    QCOMPARE(view.CoveredLeft(), 200);
    QCOMPARE(view.CoveredRight(), 1000);
    view.Pan(-10000, -10000);
    QCOMPARE(view.Left(), 0.0);
    QCOMPARE(view.Top(), 0.0);
}

void TestWorkspace::zoomAndPanStayWithinLimits() {
    workspace::ZoomView view(600, 400, 300, 200);
    view.ZoomAbout(1000, 0, 0);
    QCOMPARE(view.Scale(), workspace::ZoomView::kMaxScale);
    // At the bottom-right corner zooming about it keeps the picture's corner there.
    view.Fit();
    view.ZoomAbout(2.0, 300, 200);
    QCOMPARE(view.Left(), 600 - 300 / 2.0);
    QCOMPARE(view.Top(), 400 - 200 / 2.0);
    QCOMPARE(view.ViewX(600), 300.0);
    // A drag beyond the edges stops there.
    view.Pan(-10000, -10000);
    QCOMPARE(view.Left(), view.MaxLeft());
    QCOMPARE(view.Top(), view.MaxTop());
    view.Pan(10000, 10000);
    QCOMPARE(view.Left(), 0.0);
    QCOMPARE(view.Top(), 0.0);
    view.Pan(-20, -10); // 20 view pixels are 10 picture pixels at 2 ×
    QCOMPARE(view.Left(), 10.0);
    QCOMPARE(view.Top(), 5.0);
    view.ScrollTo(-5, 1e9);
    QCOMPARE(view.Left(), 0.0);
    QCOMPARE(view.Top(), view.MaxTop());
    // Below the fitted scale is the fitted scale.
    view.ZoomAbout(0.01, 10, 10);
    QVERIFY(view.Fitted());
}

void TestWorkspace::resizeKeepsAFittedViewFitted() {
    workspace::ZoomView view(6000, 4000, 1000, 800);
    view.Resize(1500, 1200);
    QVERIFY(view.Fitted());
    QCOMPARE(view.Scale(), 1500.0 / 6000.0);
    view.ZoomAbout(1.0, 0, 0);
    view.ScrollTo(5000, 3500); // as far as it goes: 6000 - 1500, 4000 - 1200
    QCOMPARE(view.Left(), 4500.0);
    QCOMPARE(view.Top(), 2800.0);
    view.Resize(2000, 1000);
    QCOMPARE(view.Scale(), 1.0);
    QCOMPARE(view.Left(), 4000.0); // no gap at the right
    QCOMPARE(view.Top(), 2800.0);  // still within the limit
    // Zoomed out by a larger window: the fitted scale rises past the zoomed one.
    view.Resize(8000, 6000);
    QVERIFY(view.Fitted());
    QCOMPARE(view.Left(), 0.0);
}

QTEST_APPLESS_MAIN(TestWorkspace)
#include "tst_workspace.moc"
