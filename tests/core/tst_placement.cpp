// Where the extended mode's windows go: new windows clear of the control panel and whole on
// the screen, the panel beside the main window as it is resized, and a picture fitted beside
// the panel where it stands over the main window's view.
#include "workspace/Placement.h"
#include "workspace/ZoomView.h"

#include <QTest>

using workspace::Box;

Q_DECLARE_METATYPE(Box)

namespace {

// The laptop screen a tester used, and the control panel's frame where it stands at start.
const Box kLaptop{0, 0, 1366, 768};
const Box kPanel{503, 1, 292, 548};

QByteArray Printable(const Box& box) {
    return QByteArray::number(box.x) + ", " + QByteArray::number(box.y) + " " +
           QByteArray::number(box.width) + " x " + QByteArray::number(box.height);
}

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void newWindowsClearOfThePanel_data();
    void newWindowsClearOfThePanel();
    void panelBesideTheMainWindow_data();
    void panelBesideTheMainWindow();
    void fitAreaBesideThePanel_data();
    void fitAreaBesideThePanel();
    void zoomFitsBesideThePanelAndReachesTheWholeView();
};

void TestPlacement::newWindowsClearOfThePanel_data() {
    QTest::addColumn<Box>("wanted");
    QTest::addColumn<Box>("panel");
    QTest::addColumn<Box>("screen");
    QTest::addColumn<Box>("placed");
    QTest::addColumn<int>("leastHeight"); // the least width is 400
    // The mixing sheet (1042 × 466 with its frame) centred on the main window: right of the
    // panel, where most of it shows, cut to that band's width.
    QTest::newRow("sheet on a laptop")
        << Box{300, 200, 1042, 466} << kPanel << kLaptop << Box{795, 200, 571, 466} << 200;
    // Whole below the panel is nearer than whole right of it.
    QTest::newRow("sheet on a wide screen")
        << Box{300, 200, 1042, 466} << kPanel << Box{0, 0, 1920, 1080} << Box{300, 549, 1042, 466}
        << 200;
    QTest::newRow("already clear and whole")
        << Box{800, 100, 400, 300} << kPanel << kLaptop << Box{800, 100, 400, 300} << 200;
    QTest::newRow("clear but past the screen's corner")
        << Box{1200, 600, 400, 300} << kPanel << kLaptop << Box{966, 468, 400, 300} << 200;
    // Right of the panel there are 5 pixels, below it 51: too little for the least size.
    QTest::newRow("only the left band holds it")
        << Box{0, 0, 1042, 466} << kPanel << Box{0, 0, 800, 600} << Box{0, 0, 503, 466} << 200;
    QTest::newRow("no band holds it") << Box{50, 50, 1042, 466} << Box{100, 0, 600, 600}
                                      << Box{0, 0, 800, 600} << Box{0, 50, 800, 466} << 200;
    QTest::newRow("on a second screen, whole")
        << Box{1400, 100, 1042, 466} << kPanel << Box{1366, 0, 1920, 1080}
        << Box{1400, 100, 1042, 466} << 200;
    QTest::newRow("on a second screen, past its edge")
        << Box{2900, 100, 1042, 466} << kPanel << Box{1366, 0, 1920, 1080}
        << Box{2244, 100, 1042, 466} << 200;
}

void TestPlacement::newWindowsClearOfThePanel() {
    QFETCH(Box, wanted);
    QFETCH(Box, panel);
    QFETCH(Box, screen);
    QFETCH(Box, placed);
    QFETCH(int, leastHeight);
    const Box got = workspace::PlaceClearOf(wanted, panel, screen, 400, leastHeight);
    QVERIFY2(got == placed, Printable(got).constData());
    QVERIFY(screen.Contains(got));
    if (panel.Overlaps(screen) && QByteArray(QTest::currentDataTag()) != "no band holds it") {
        QVERIFY(!got.Overlaps(panel));
    }
}

void TestPlacement::panelBesideTheMainWindow_data() {
    QTest::addColumn<Box>("main"); // the frame's place and the client's width
    QTest::addColumn<Box>("panel");
    QTest::newRow("at start") << Box{0, 0, 503, 0} << kPanel;
    QTest::newRow("wider") << Box{0, 0, 800, 0} << Box{800, 1, 292, 548};
    // Maximised: the panel at the screen's right edge.
    QTest::newRow("as wide as the screen") << Box{0, 0, 1366, 0} << Box{1074, 1, 292, 548};
    QTest::newRow("moved right and down")
        << Box{900, 400, 503, 0} << Box{kLaptop.width - 292, 768 - 548, 292, 548};
}

void TestPlacement::panelBesideTheMainWindow() {
    QFETCH(Box, main);
    QFETCH(Box, panel);
    const Box got = workspace::PanelBeside(main.x, main.y, main.width, 0, 1, kPanel.width,
                                           kPanel.height, kLaptop);
    QVERIFY2(got == panel, Printable(got).constData());
}

// A maximised main window's view on the laptop (1366 × 716 under the title and above the name
// line), and the panel's frame over it at the screen's right edge.
constexpr int kViewWidth = 1366;
constexpr int kViewHeight = 716;
const Box kPanelOverView{1074, -22, 292, 548};
const Box kWholeView{0, 0, kViewWidth, kViewHeight};

void TestPlacement::fitAreaBesideThePanel_data() {
    QTest::addColumn<Box>("panel"); // in the view's pixels
    QTest::addColumn<int>("pictureWidth");
    QTest::addColumn<int>("pictureHeight");
    QTest::addColumn<Box>("area");
    QTest::newRow("no panel") << Box{} << 6000 << 4000 << kWholeView;
    QTest::newRow("panel beside the view") << Box{1366, 0, 292, 548} << 6000 << 4000 << kWholeView;
    QTest::newRow("touching the view's edge")
        << Box{-292, 0, 292, 548} << 6000 << 4000 << kWholeView;
    // A photo fits larger left of the panel than below it.
    QTest::newRow("maximised, a photo")
        << kPanelOverView << 6000 << 4000 << Box{0, 0, 1074, kViewHeight};
    // A panorama fits larger in the full width below the panel.
    QTest::newRow("maximised, a panorama")
        << kPanelOverView << 6000 << 1000 << Box{0, 526, kViewWidth, 190};
    // Whole at 1 : 1 both left of and above a panel at the view's foot: the first, left.
    QTest::newRow("a small picture, a tie")
        << Box{1000, 500, 400, 300} << 400 << 300 << Box{0, 0, 1000, kViewHeight};
    QTest::newRow("panel over the view's left part")
        << Box{-100, 10, 392, 548} << 6000 << 4000 << Box{292, 0, 1074, kViewHeight};
    QTest::newRow("panel in the middle, the wider side")
        << Box{400, 0, 300, 716} << 1000 << 1000 << Box{700, 0, 666, kViewHeight};
    // Beside a panel that hides nearly all the view, the picture would be a speck.
    QTest::newRow("only a sliver uncovered")
        << Box{40, -10, 1400, 800} << 6000 << 4000 << kWholeView;
    QTest::newRow("panel over all the view") << Box{-5, -5, 2000, 1000} << 600 << 400 << kWholeView;
}

void TestPlacement::fitAreaBesideThePanel() {
    QFETCH(Box, panel);
    QFETCH(int, pictureWidth);
    QFETCH(int, pictureHeight);
    QFETCH(Box, area);
    const Box got = workspace::FitArea(kViewWidth, kViewHeight, panel, pictureWidth, pictureHeight);
    QVERIFY2(got == area, Printable(got).constData());
}

void TestPlacement::zoomFitsBesideThePanelAndReachesTheWholeView() {
    workspace::ZoomView view(6000, 4000, kViewWidth, kViewHeight);
    QCOMPARE(view.FittedScale(), double(kViewHeight) / 4000);
    // The panel comes over the fitted view: the picture fits again, whole left of it.
    view.SetHidden(kPanelOverView);
    QVERIFY(view.Fitted());
    QCOMPARE(view.FittedScale(), 1074.0 / 6000);
    QCOMPARE(view.CoveredLeft(), 0);
    QCOMPARE(view.CoveredTop(), 0);
    QVERIFY(view.CoveredRight() <= kPanelOverView.x);
    // Zoomed in, the picture takes the whole view, and a zoom about a point under the panel
    // keeps the picture point there.
    view.ZoomAbout(0.5, 500, 100);
    QCOMPARE(view.CoveredRight(), kViewWidth);
    const double under = view.PictureX(1200);
    view.StepAbout(1, 1200, 100);
    QCOMPARE(view.PictureX(1200), under);
    view.Pan(-3000, 0);
    QCOMPARE(view.CoveredRight(), kViewWidth);
    // Fit, and a resize of a fitted view, bring it back beside the panel.
    view.Fit();
    QCOMPARE(view.Scale(), 1074.0 / 6000);
    view.Resize(kViewWidth, 500);
    QVERIFY(view.Fitted());
    QCOMPARE(view.FitArea(), (Box{0, 0, 1074, 500}));
    // The panel at the screen's foot, over the top of a panorama's view: the picture fits
    // below it, at the foot band's top-left corner.
    workspace::ZoomView wide(6000, 1000, kViewWidth, kViewHeight);
    wide.SetHidden(kPanelOverView);
    QCOMPARE(wide.CoveredTop(), 526);
    QCOMPARE(wide.CoveredLeft(), 0);
    // The panel hidden: the whole view again.
    wide.SetHidden({});
    QCOMPARE(wide.CoveredTop(), 0);
    QCOMPARE(wide.Scale(), kViewWidth / 6000.0);
    // A zoomed view keeps its zoom when the panel moves over it.
    wide.ZoomAbout(1.0, 10, 10);
    wide.SetHidden(kPanelOverView);
    QCOMPARE(wide.Scale(), 1.0);
}

QTEST_APPLESS_MAIN(TestPlacement)
#include "tst_placement.moc"
