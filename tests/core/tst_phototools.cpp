// The photo tools of the picture workspace: value grouping and a picture's dominant colours.
#include "TestPicture.h"
#include "colour/Cie.h"
#include "colour/DeltaE.h"
#include "workspace/DominantColours.h"
#include "workspace/Grid.h"
#include "workspace/ValueGroups.h"
#include "workspace/ZoomView.h"

#include <QTest>

#include <cmath>
#include <vector>

Q_DECLARE_METATYPE(std::vector<double>)

class TestPhotoTools : public QObject {
    Q_OBJECT

private slots:
    void evenThresholds() {
        QCOMPARE(workspace::EvenThresholds(2), std::vector<double>{50.0});
        QCOMPARE(workspace::EvenThresholds(4), (std::vector<double>{25.0, 50.0, 75.0}));
        QCOMPARE(workspace::EvenThresholds(9).size(), std::size_t{8});
        QCOMPARE(workspace::EvenThresholds(1), workspace::EvenThresholds(2));
        QCOMPARE(workspace::EvenThresholds(12), workspace::EvenThresholds(9));
        for (int count = 2; count <= 9; ++count) {
            QVERIFY(workspace::ValidThresholds(workspace::EvenThresholds(count)));
        }
    }

    void invalidThresholds_data() {
        QTest::addColumn<std::vector<double>>("thresholds");
        QTest::newRow("none") << std::vector<double>{};
        QTest::newRow("descending") << std::vector<double>{60.0, 40.0};
        QTest::newRow("equal") << std::vector<double>{50.0, 50.0};
        QTest::newRow("below 0") << std::vector<double>{-1.0};
        QTest::newRow("above 100") << std::vector<double>{100.5};
        QTest::newRow("not a number") << std::vector<double>{NAN};
        QTest::newRow("ten values") << std::vector<double>{10, 20, 30, 40, 50, 60, 70, 80, 90};
    }

    // A grouping that cannot be leaves the picture as it was.
    void invalidThresholds() {
        QFETCH(std::vector<double>, thresholds);
        QVERIFY(!workspace::ValidThresholds(thresholds));
        const TestPicture from(2, 1, [](int, int) { return TColor::FromRgb(90, 90, 90); });
        TestPicture to(2, 1, [](int, int) { return TColor::FromRgb(1, 2, 3); });
        QVERIFY(!workspace::ToValueGroups(from.View(), thresholds, {to.bytes.data(), 2, 1, 6}));
        QCOMPARE(to.At(1, 0), TColor::FromRgb(1, 2, 3));
    }

    // Each lightness to its value (a threshold belongs to the value above it) and the range
    // each value covers.
    void valuesAndRanges() {
        const std::vector<double> thresholds = {20.0, 45.0, 80.0};
        const std::pair<double, int> cases[] = {{0.0, 0},  {19.99, 0}, {20.0, 1}, {44.9, 1},
                                                {45.0, 2}, {79.9, 2},  {80.0, 3}, {100.0, 3}};
        for (const auto& [lightness, value] : cases) {
            QCOMPARE(workspace::ValueOf(lightness, thresholds), value);
        }
        QCOMPARE(workspace::RangeOf(0, thresholds).low, 0.0);
        QCOMPARE(workspace::RangeOf(0, thresholds).high, 20.0);
        QCOMPARE(workspace::RangeOf(2, thresholds).low, 45.0);
        QCOMPARE(workspace::RangeOf(2, thresholds).high, 80.0);
        QCOMPARE(workspace::RangeOf(3, thresholds).high, 100.0);
    }

    // The greys, worked out by hand: L* 0, 50 and 100 are #000000, #777777 (Y 0.1842, level
    // 118.9) and #FFFFFF; two values are black and white.
    void picturesGrouped() {
        QCOMPARE(workspace::ValueGroupGrey(0, 3), TColor::FromRgb(0, 0, 0));
        QCOMPARE(workspace::ValueGroupGrey(1, 3), TColor::FromRgb(119, 119, 119));
        QCOMPARE(workspace::ValueGroupGrey(2, 3), TColor::FromRgb(255, 255, 255));
        // A dark red (L* 25.4), an ochre (L* 60.2), a pale blue (L* 81.7) and a mid grey (L*
        // 53.6), in two values and in four.
        const TColor colours[] = {TColor::FromRgb(120, 20, 20), TColor::FromRgb(200, 130, 40),
                                  TColor::FromRgb(180, 205, 240), TColor::FromRgb(128, 128, 128)};
        const TestPicture from(4, 1, [&](int x, int) { return colours[x]; });
        TestPicture to(4, 1, [](int, int) { return TColor{}; });
        QVERIFY(workspace::ToValueGroups(from.View(), std::vector<double>{50.0},
                                         {to.bytes.data(), 4, 1, 12}));
        const TColor black = TColor::FromRgb(0, 0, 0), white = TColor::FromRgb(255, 255, 255);
        QCOMPARE(to.At(0, 0), black);
        QCOMPARE(to.At(1, 0), white);
        QCOMPARE(to.At(2, 0), white);
        QCOMPARE(to.At(3, 0), white);
        QVERIFY(workspace::ToValueGroups(from.View(), std::vector<double>{30.0, 55.0, 80.0},
                                         {to.bytes.data(), 4, 1, 12}));
        const int values[] = {0, 2, 3, 1};
        for (int x = 0; x < 4; ++x) {
            QCOMPARE(to.At(x, 0), workspace::ValueGroupGrey(values[x], 4));
            QCOMPARE(workspace::ValueOfColor(colours[x], std::vector<double>{30.0, 55.0, 80.0}),
                     values[x]);
        }
    }

    // Four flat blocks, of 40, 30, 20 and 10 % of the picture: those four colours exactly,
    // with their shares, the largest first, however many colours are asked for.
    void fourBlocks() {
        const TColor blocks[] = {TColor::FromRgb(30, 60, 140), TColor::FromRgb(200, 170, 90),
                                 TColor::FromRgb(110, 20, 30), TColor::FromRgb(250, 250, 245)};
        const TestPicture picture(100, 10, [&](int x, int) {
            return blocks[x < 40 ? 0 : x < 70 ? 1 : x < 90 ? 2 : 3];
        });
        for (const int count : {4, 8, 16}) {
            const std::vector<workspace::DominantColour> found =
                workspace::DominantColours(picture.View(), count);
            QCOMPARE(found.size(), std::size_t{4});
            const double shares[] = {0.4, 0.3, 0.2, 0.1};
            for (std::size_t i = 0; i < 4; ++i) {
                QCOMPARE(found[i].color, blocks[i]);
                QCOMPARE(found[i].share, shares[i]);
            }
        }
        QVERIFY(workspace::DominantColours({}, 4).empty());
    }

    // Five colours with noise (a fixed sequence): five colours near them, with their shares,
    // and the same answer every time.
    void noisyColoursFound() {
        const TColor centres[] = {TColor::FromRgb(40, 90, 60), TColor::FromRgb(210, 120, 50),
                                  TColor::FromRgb(90, 110, 200), TColor::FromRgb(235, 225, 200),
                                  TColor::FromRgb(60, 40, 35)};
        std::uint32_t state = 12345;
        const auto noise = [&state] {
            state = state * 1664525u + 1013904223u;
            return int(state >> 24) % 13 - 6; // -6 … 6
        };
        const TestPicture picture(200, 100, [&](int x, int) {
            const TColor c = centres[x / 40];
            return TColor::FromRgb(c.Red() + noise(), c.Green() + noise(), c.Blue() + noise());
        });
        const std::vector<workspace::DominantColour> found =
            workspace::DominantColours(picture.View(), 5);
        QCOMPARE(found.size(), std::size_t{5});
        for (const TColor centre : centres) {
            const auto near = std::find_if(found.begin(), found.end(), [&](const auto& f) {
                return colour::DeltaE2000(colour::LabFromColor(f.color),
                                          colour::LabFromColor(centre)) < 2.0;
            });
            QVERIFY2(near != found.end(), qPrintable(QString::number(centre.value, 16)));
            QVERIFY(std::fabs(near->share - 0.2) < 0.01);
        }
        const std::vector<workspace::DominantColour> again =
            workspace::DominantColours(picture.View(), 5);
        for (std::size_t i = 0; i < found.size(); ++i) {
            QCOMPARE(again[i].color, found[i].color);
            QCOMPARE(again[i].share, found[i].share);
        }
    }

    // A 3 × 2 grid and squares of 250 on a 1000 × 600 picture; squares too small for the
    // picture are made larger; nothing on an empty picture.
    void gridLines() {
        workspace::GridShape cells;
        cells.columns = 3;
        cells.rows = 2;
        const workspace::GridLines split = workspace::LinesOf(cells, 1000, 600);
        QCOMPARE(split.x, (std::vector<double>{0.0, 1000.0 / 3, 2000.0 / 3, 1000.0}));
        QCOMPARE(split.y, (std::vector<double>{0.0, 300.0, 600.0}));
        workspace::GridShape squares;
        squares.kind = workspace::GridShape::Kind::Squares;
        squares.side = 250;
        const workspace::GridLines stepped = workspace::LinesOf(squares, 1000, 600);
        QCOMPARE(stepped.x, (std::vector<double>{0.0, 250.0, 500.0, 750.0, 1000.0}));
        QCOMPARE(stepped.y, (std::vector<double>{0.0, 250.0, 500.0, 600.0}));
        squares.side = 1;
        QCOMPARE(workspace::LinesOf(squares, 1000, 600).x.size(), std::size_t{101});
        cells.columns = 1000;
        QCOMPARE(workspace::LinesOf(cells, 1000, 600).x.size(), std::size_t{101});
        QVERIFY(workspace::LinesOf(cells, 0, 600).x.empty());
    }

    // The lines follow the zoom and the pan: fitted, zoomed about a point and panned, each
    // line is in the view pixel that shows its picture coordinate; the far edges stay on the
    // picture's last pixels.
    void gridInView() {
        const std::vector<double> lines = {0.0, 250.0, 500.0, 750.0, 1000.0};
        workspace::ZoomView zoom(1000, 600, 500, 400);
        QCOMPARE(workspace::LinesInView(lines, zoom.Left(), zoom.Scale(), 500),
                 (std::vector<int>{0, 125, 250, 375, 499}));
        // Zoomed to 2 about view point (250, 100): picture point 500 stays at view 250, the
        // lines at 250 and 750 fall outside, the edges far outside.
        zoom.ZoomAbout(2.0, 250, 100);
        QCOMPARE(workspace::LinesInView(lines, zoom.Left(), zoom.Scale(), 500),
                 std::vector<int>{250});
        // Dragged 100 view pixels left: the picture moves 50 of its pixels.
        zoom.Pan(-100, 0);
        QCOMPARE(workspace::LinesInView(lines, zoom.Left(), zoom.Scale(), 500),
                 std::vector<int>{150});
        // A line between two view pixels at a fractional scale goes in the one that holds it.
        QCOMPARE(workspace::LinesInView({0.0, 3.0, 10.0}, 0.0, 1.5, 100),
                 (std::vector<int>{0, 4, 14}));
    }
};

QTEST_APPLESS_MAIN(TestPhotoTools)
#include "tst_phototools.moc"
