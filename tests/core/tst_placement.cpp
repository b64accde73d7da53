// Where the extended mode's windows go: new windows clear of the control panel and whole on
// the screen, and the panel beside the main window as it is resized.
#include "workspace/Placement.h"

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

QTEST_APPLESS_MAIN(TestPlacement)
#include "tst_placement.moc"
