// The pointer over the palette: the hover readout and the mix a click shows, with QTest
// mouse events on the main window's picture.
#include "StartUp.h"
#include "WidgetTestHelpers.h"

#include "mixing/Mixing.h"
#include "platform/Colors.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

const QString kParts = QStringLiteral(" Parts:   %1      ");
const QString kBlackParts = QStringLiteral("Parts:   %1  ");
const QString kOnlyBlack = QStringLiteral("Parts:   %1    ");

int CountPixels(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y) == color ? 1 : 0;
        }
    }
    return count;
}

// A label's caption while it is shown, "-" while it is hidden.
QString Shown(const TLabel* label) {
    return label->isVisible() ? label->text() : QStringLiteral("-");
}

// What the part labels, the swatch and the window caption show after a click.
struct MixView {
    QString primary, secondary, black, white;
};

MixView ReadMix() {
    return {Shown(Form2->Label1), Shown(Form2->Label2), Shown(Form2->Label3), Shown(Form2->Label4)};
}

} // namespace

class TestMix : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QLocale::setDefault(QLocale::c());
        startUp_ = std::make_unique<StartUp>();
    }
    void cleanup() { startUp_.reset(); }

    void hoverShowsColourAndComplement();
    void hoverOutsidePictureKeepsBox();
    void clickShowsParts_data();
    void clickShowsParts();
    void everyButtonClicks();
    void hiddenLabelsKeepStaleCaptions();
    void releaseOutsidePictureChangesNothing();
    void qualityIsReadAtClick();
    void mixIsReadableByAssistiveTechnology();

private:
    std::unique_ptr<StartUp> startUp_;
};

void TestMix::hoverShowsColourAndComplement() {
    // (70, 0) is (140, 70, 0) at level 140.
    MoveTo(70, 0);
    QCOMPARE(Form2->GroupBox2->Color(), TColor::FromRgb(140, 70, 0));
    QCOMPARE(Form2->GroupBox2->FontColor(), TColor::FromRgb(115, 185, 255));
    // On screen: the box filled with the colour, its caption drawn in the complement.
    const QImage box = Form2->GroupBox2->grab().toImage();
    QCOMPARE(box.pixelColor(box.width() / 2, box.height() / 2), QColor(140, 70, 0));
    QVERIFY(CountPixels(box, QColor(115, 185, 255)) > 20);
    // Black beside the figure gives a white caption; moving changes nothing of the mix.
    MoveTo(400, 400);
    QCOMPARE(Form2->GroupBox2->Color(), clBlack);
    QCOMPARE(Form2->GroupBox2->FontColor(), clWhite);
    QVERIFY(!Form2->Label5->isVisible());
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Tintavo software - Version1"));
}

void TestMix::hoverOutsidePictureKeepsBox() {
    MoveTo(139, 140);
    const TColor grey = TColor::FromRgb(140, 140, 140);
    QCOMPARE(Form2->GroupBox2->Color(), grey);
    // A drag that began on the picture reports positions beyond all four edges.
    for (const QPoint outside :
         {QPoint(-1, 10), QPoint(10, -1), QPoint(515, 10), QPoint(10, 515)}) {
        Form1->Image1MouseMove({}, outside.x(), outside.y());
        QCOMPARE(Form2->GroupBox2->Color(), grey);
        QCOMPARE(Form2->GroupBox2->FontColor(), TColor::FromRgb(115, 115, 115));
    }
}

void TestMix::clickShowsParts_data() {
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("secondary");
    QTest::addColumn<QString>("black");
    QTest::addColumn<QString>("white");
    QTest::addColumn<TColor>("primaryPaint");
    QTest::addColumn<TColor>("secondaryPaint");
    const QString hidden = QStringLiteral("-");
    const TColor red = mixing::kPaintRed, yellow = mixing::kPaintYellow,
                 magenta = mixing::kPaintMagenta, blue = mixing::kPaintBlue,
                 cyan = mixing::kPaintCyan;
    // Every colour at level 140 has black share 115: d is 1.50 at quality 10, 15.0 at 100.
    QTest::newRow("red (140, 0, 0), Q 10") << QPoint(0, 0) << 10 << kParts.arg(5) << hidden
                                           << kBlackParts.arg("1.50") << hidden << red << magenta;
    QTest::newRow("red (140, 0, 0), Q 100") << QPoint(0, 0) << 100 << kParts.arg(55) << hidden
                                            << kBlackParts.arg("15.0") << hidden << red << magenta;
    QTest::newRow("orange (140, 70, 0), Q 10")
        << QPoint(70, 0) << 10 << kParts.arg(3) << kParts.arg(3) << kBlackParts.arg("1.50")
        << hidden << red << yellow;
    QTest::newRow("orange (140, 70, 0), Q 100")
        << QPoint(70, 0) << 100 << kParts.arg(27) << kParts.arg(27) << kBlackParts.arg("15.0")
        << hidden << red << yellow;
    QTest::newRow("grey (140, 140, 140), Q 10")
        << QPoint(139, 140) << 10 << hidden << hidden << kBlackParts.arg("1.50") << kParts.arg(5)
        << blue << cyan;
    QTest::newRow("grey (140, 140, 140), Q 100")
        << QPoint(139, 140) << 100 << hidden << hidden << kBlackParts.arg("15.0") << kParts.arg(55)
        << blue << cyan;
    QTest::newRow("black beside the figure, Q 10") << QPoint(400, 400) << 10 << hidden << hidden
                                                   << kOnlyBlack.arg(10) << hidden << blue << cyan;
    QTest::newRow("black beside the figure, Q 100")
        << QPoint(400, 400) << 100 << hidden << hidden << kOnlyBlack.arg(100) << hidden << blue
        << cyan;
}

void TestMix::clickShowsParts() {
    QFETCH(QPoint, pixel);
    QFETCH(int, quality);
    QFETCH(QString, primary);
    QFETCH(QString, secondary);
    QFETCH(QString, black);
    QFETCH(QString, white);
    QFETCH(TColor, primaryPaint);
    QFETCH(TColor, secondaryPaint);

    Form2->TrackBar2->setValue(quality);
    ClickAt(pixel.x(), pixel.y());
    const MixView mix = ReadMix();
    QCOMPARE(mix.primary, primary);
    QCOMPARE(mix.secondary, secondary);
    QCOMPARE(mix.black, black);
    QCOMPARE(mix.white, white);

    // The labels carry their paints whether shown or not; the swatch and the box the colour.
    QCOMPARE(Form2->Label1->Color(), primaryPaint);
    QCOMPARE(Form2->Label2->Color(), secondaryPaint);
    QCOMPARE(Form2->Label3->Color(), clBlack);
    QCOMPARE(Form2->Label4->Color(), clWhite);
    const QColor clicked = Form1->Image1->Bitmap().pixelColor(pixel);
    QCOMPARE(Form2->Label5->palette().color(QPalette::Window), clicked);
    QCOMPARE(Form2->GroupBox1->Color(), platform::FromQColor(clicked));
    for (const TLabel* label : {Form2->Label5, Form2->Label6, Form2->Label7, Form2->Label8}) {
        QVERIFY2(label->isVisible(), qPrintable(label->objectName()));
    }
    QVERIFY(!Form2->Label11->isVisible());
    QCOMPARE(Form2->Label11->text(), QStringLiteral("R  %1   G %2   B  %3")
                                         .arg(clicked.red())
                                         .arg(clicked.green())
                                         .arg(clicked.blue()));
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Please visit WWW.TINTAVO.COM"));
}

void TestMix::everyButtonClicks() {
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        Form2->Label1->setVisible(false);
        ClickAt(0, 0, button);
        QCOMPARE(Shown(Form2->Label1), kParts.arg(5));
        QCOMPARE(MaxChannel, 140.0f); // the primary share of (140, 0, 0)
    }
}

void TestMix::hiddenLabelsKeepStaleCaptions() {
    ClickAt(70, 0); // red and yellow shown
    ClickAt(0, 0);  // pure red: the secondary label hides and keeps its caption
    QVERIFY(!Form2->Label2->isVisible());
    QCOMPARE(Form2->Label2->text(), kParts.arg(3));
    QCOMPARE(Form2->Label2->Color(), mixing::kPaintMagenta);
}

void TestMix::releaseOutsidePictureChangesNothing() {
    Form2->TrackBar2->setValue(100);
    ClickAt(70, 0);
    const MixView before = ReadMix();
    const QString rgb = Form2->Label11->text();
    const float state[] = {MaxChannel, MidChannel, MinChannel, BlackShare, WhiteShare};
    for (const QPoint outside :
         {QPoint(-3, 20), QPoint(20, -3), QPoint(600, 20), QPoint(20, 515)}) {
        Form1->Image1MouseUp(Qt::LeftButton, {}, outside.x(), outside.y());
        const MixView after = ReadMix();
        QCOMPARE(after.primary, before.primary);
        QCOMPARE(after.secondary, before.secondary);
        QCOMPARE(after.black, before.black);
        QCOMPARE(after.white, before.white);
        QCOMPARE(Form2->Label11->text(), rgb);
        QCOMPARE(Form2->Label5->Color(), TColor::FromRgb(140, 70, 0));
        const float now[] = {MaxChannel, MidChannel, MinChannel, BlackShare, WhiteShare};
        QVERIFY(std::equal(std::begin(state), std::end(state), std::begin(now)));
        QCOMPARE(PrimaryColor, mixing::kPaintRed);
        QCOMPARE(SecondaryColor, mixing::kPaintYellow);
    }
}

void TestMix::qualityIsReadAtClick() {
    ClickAt(0, 0);
    QCOMPARE(Shown(Form2->Label1), kParts.arg(5));
    QTest::keyClick(Form2->TrackBar2, Qt::Key_End);
    QCOMPARE(Form2->TrackBar2->Position(), 100);
    QCOMPARE(Shown(Form2->Label1), kParts.arg(5)); // unchanged until the next click
    ClickAt(0, 0);
    QCOMPARE(Shown(Form2->Label1), kParts.arg(55));
}

void TestMix::mixIsReadableByAssistiveTechnology() {
    MoveTo(70, 0);
    ClickAt(70, 0);
    // Labels are read by their text; the colour boxes and the swatch by their colour.
    QAccessibleInterface* black = QAccessible::queryAccessibleInterface(Form2->Label3);
    QVERIFY(black);
    QCOMPARE(black->text(QAccessible::Name), kBlackParts.arg("1.50"));
    const QString orange = QStringLiteral("red 140, green 70, blue 0");
    for (QWidget* box :
         std::initializer_list<QWidget*>{Form2->GroupBox2, Form2->GroupBox1, Form2->Label5}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Description), orange);
    }
}

QTEST_MAIN(TestMix)
#include "tst_mix.moc"
