// Start-up, the control panel's controls and handlers, the palette in the main window, the
// timers, and the two ways the program ends.
#include "StartUp.h"
#include "WidgetTestHelpers.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

// Goes through pixelColor, so it works whatever the image's format, and drops alpha. A point
// outside the image gives an invalid QColor whose channels read 0, so a mistyped coordinate can
// look like a black pixel.
Rgb PixelOf(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return {c.red(), c.green(), c.blue()};
}

} // namespace

// Each test gets its own program start: init builds a StartUp and cleanup destroys it, so moved
// sliders, shortened timers and closed windows do not carry over to the next test.
class TestSpine : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and also before each data row, so the nine rows
    // of sliderKeys mean nine start-ups.
    void init() { startUp_ = std::make_unique<StartUp>(); }
    // Runs after a failed test too, and after exitReleasesPanelThenMainWindow, where Form1 and
    // Form2 are already null when StartUp is torn down.
    void cleanup() { startUp_.reset(); }

    void windowsAtStart();
    void controlPanelAtStart();
    void sliderSettings();
    // Qt Test pairs this with sliderKeys by the _data suffix; renaming one without the other
    // leaves the test without its rows.
    void sliderKeys_data();
    void sliderKeys();
    void paletteDrawnBeforeFirstShow();
    void sliderChangeShowsNoticeButKeepsPalette();
    void clickOnThumbShowsNotice();
    void noticeHidesOnePeriodAfterFirstChange();
    void showingAVisibleWindowChangesNothing();
    void splashHiddenByMainWindowTimer();
    void pickColorRedrawsAtSliderPosition();
    void exitReleasesPanelThenMainWindow();
    void closingMainWindowEndsProgram();
    void exitEndsEventLoop();
    void closingOtherWindowsOnlyHides();

private:
    // Owns the running program; the tests use the global forms only between init and cleanup,
    // while this is set.
    std::unique_ptr<StartUp> startUp_;
};

void TestSpine::windowsAtStart() {
    QCOMPARE(Application->MainForm(), Form1);
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Tintavo software - Version1"));
    QCOMPARE(Form2->windowTitle(), QStringLiteral("Control panel"));
    QCOMPARE(Form1->size(), QSize(503, 525));
    QCOMPARE(Form2->size(), QSize(290, 525));
    QCOMPARE(Form6->size(), QSize(756, 341));
    QCOMPARE(Form1->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(Form6->palette().color(QPalette::Window), QColor(Qt::red));

    // Shown: main window, control panel, splash; the others exist hidden.
    for (QWidget* shown : std::initializer_list<QWidget*>{Form1, Form2, Form6}) {
        QVERIFY2(shown->isVisible(), qPrintable(shown->objectName()));
    }
    for (QWidget* hidden : std::initializer_list<QWidget*>{Form3, Form4, Form5, Form7}) {
        QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
    }

    // The control panel and the splash stay on top; the panel is a fixed tool window
    // without buttons, the splash has no frame at all.
    QVERIFY(Form2->windowFlags() & Qt::WindowStaysOnTopHint);
    // Compared through windowType() because Qt::Tool shares bits with other window types: a plain
    // flag test would also succeed for an ordinary window.
    QCOMPARE(Form2->windowType(), Qt::Tool);
    QVERIFY(!(Form2->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                      Qt::WindowMaximizeButtonHint)));
    QCOMPARE(Form2->minimumSize(), Form2->maximumSize());
    QVERIFY(Form6->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(Form6->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!(Form1->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(Form1->windowFlags() & Qt::WindowMaximizeButtonHint);

    QVERIFY(Form1->Timer1->Enabled());
    QCOMPARE(Form1->Timer1->Interval(), 4000);
    // The panel's timer waits for the first notice, whereas the main window's timer runs from the
    // start to hide the splash.
    QVERIFY(!Form2->Timer1->Enabled());
    QCOMPARE(Form2->Timer1->Interval(), 5000);
}

void TestSpine::controlPanelAtStart() {
    // The mix labels are hidden until a colour is clicked; the quality caption stays.
    for (TLabel* label : {Form2->Label1, Form2->Label2, Form2->Label3, Form2->Label4, Form2->Label5,
                          Form2->Label7, Form2->Label8, Form2->Label11}) {
        // isVisible() is also false for a child of a hidden window, so this check means something
        // only because the panel itself was found visible at start.
        QVERIFY2(!label->isVisible(), qPrintable(label->objectName()));
    }
    QVERIFY(Form2->Label6->isVisible());
    QVERIFY(!Form2->BitBtn1->isVisible());
    // The stored pictures that are not part of a form's picture: the "Pick color" glyph and
    // the icon that every window takes.
    QCOMPARE(Form2->BitBtn1->icon().availableSizes(), QList<QSize>{QSize(32, 32)});
    QCOMPARE(Form1->windowIcon().availableSizes(), QList<QSize>{QSize(48, 48)});
    // Equal cache keys mean that both windows share one icon, not two separately loaded copies
    // that look alike.
    QCOMPARE(Form2->windowIcon().cacheKey(), Form1->windowIcon().cacheKey());

    // Spaces are part of the captions and are compared exactly. The Label6 text is 7 + 43 + 7 = 57
    // characters, which spreads "Low" and "High" over the width of the caption.
    const struct {
        QWidget* control;
        QString caption;
    } captions[] = {
        {Form2->Label9, QStringLiteral("   DARKER   ")},
        {Form2->Label10, QStringLiteral(" BRIGHTER ")},
        {Form2->Label11, QStringLiteral("R G B value")},
        {Form2->Label13, QStringLiteral("    Click here to visit   www.tintavo.com      ")},
        {Form2->Label6, QStringLiteral("    Low") + QString(43, u' ') + QStringLiteral("High   ")},
        {Form2->Label7, QStringLiteral(" MIX  : ")},
        {Form2->Label5, QStringLiteral("COLOR")},
        {Form2->Label8, QStringLiteral("=")},
        {Form2->GroupBox1, QStringLiteral("MIX")},
        {Form2->GroupBox2, QStringLiteral("CURRENT COLOR")},
        {Form2->GroupBox3, QStringLiteral("    Q U A L I T Y      ")},
        {Form2->Button1, QStringLiteral("Help")},
        {Form2->Button2, QStringLiteral("Exit")},
        {Form2->Button3, QStringLiteral("Show all necessary colors for blending")},
        {Form2->Button4, QStringLiteral("Open Picture")},
        {Form2->BitBtn1, QStringLiteral("Pick color")},
    };
    for (const auto& [control, caption] : captions) {
        // Stays empty if a control is neither a label, a group box nor a button. No expected
        // caption is empty, so a control of another kind fails the comparison instead of slipping
        // through.
        QString text;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            text = label->text();
        } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
            text = box->title();
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            text = button->text();
        }
        QCOMPARE(text, caption);
    }

    // Fonts in pixels at 96 dpi; the "CURRENT COLOR" caption is red on its own colour.
    QCOMPARE(Form2->font().pixelSize(), 11);
    QCOMPARE(Form2->Label5->font().pixelSize(), 43);
    QCOMPARE(Form2->Label1->font().pixelSize(), 21);
    QCOMPARE(Form2->Label6->font().pixelSize(), 16);
    QVERIFY(Form2->GroupBox2->font().bold());
    // The stored family is not installed here: the text shows in the family of the same
    // narrow metrics that the layouts were made for.
    QCOMPARE(QFontInfo(Form2->Label5->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(Form2->GroupBox2->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(Form2->GroupBox2->FontColor(), clRed);
    QCOMPARE(Form2->Label9->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(Form2->Label9->palette().color(QPalette::WindowText), QColor(Qt::white));

    // Exit and Help reach 4 pixels past the bottom of the client area.
    QCOMPARE(Form2->Button2->geometry(), QRect(216, 496, 65, 33));
    QCOMPARE(Form2->Button1->geometry(), QRect(160, 496, 57, 33));
    // QRect::bottom() is top + height - 1, hence the + 1: 496 + 33 - 1 = 528, and 528 + 1 - 525 =
    // 4.
    QCOMPARE(Form2->Button2->geometry().bottom() + 1 - Form2->height(), 4);

    // Compared by object name, so that a mismatch prints readable names rather than pointers.
    const QStringList expectedOrder{Form2->TrackBar1->objectName(), Form2->Button2->objectName(),
                                    Form2->Button4->objectName(),   Form2->TrackBar2->objectName(),
                                    Form2->Button1->objectName(),   Form2->Button3->objectName()};
    QCOMPARE(FocusOrder(Form2), expectedOrder);
}

void TestSpine::sliderSettings() {
    const TTrackBar& level = *Form2->TrackBar1;
    QCOMPARE(level.orientation(), Qt::Vertical);
    QCOMPARE(level.minimum(), 0);
    QCOMPARE(level.maximum(), 255);
    // The start level decides the first palette: paletteDrawnBeforeFirstShow expects pixels built
    // from 140.
    QCOMPARE(level.Position(), 140);
    QCOMPARE(level.singleStep(), 1);
    QCOMPARE(level.pageStep(), 2);
    QCOMPARE(level.tickPosition(), QSlider::TicksRight);
    QCOMPARE(level.tickInterval(), 1);
    QVERIFY(level.invertedAppearance()); // minimum at the top
    QCOMPARE(level.cursor().shape(), Qt::PointingHandCursor);

    const TTrackBar& quality = *Form2->TrackBar2;
    QCOMPARE(quality.orientation(), Qt::Horizontal);
    QCOMPARE(quality.minimum(), 10);
    QCOMPARE(quality.maximum(), 100);
    QCOMPARE(quality.Position(), 10);
    // The single step is larger than the page step, so on this slider an arrow key moves further
    // than Page Up. The rows of sliderKeys depend on both values.
    QCOMPARE(quality.singleStep(), 5);
    QCOMPARE(quality.pageStep(), 2);
    QCOMPARE(quality.tickPosition(), QSlider::TicksBelow);
    QVERIFY(!quality.invertedAppearance());
}

void TestSpine::sliderKeys_data() {
    QTest::addColumn<bool>("levelSlider");
    QTest::addColumn<int>("start");
    // Keys travel through the table as int and are cast back to Qt::Key in sliderKeys.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("quality right") << false << 10 << int(Qt::Key_Right) << 15;
    QTest::newRow("quality left at minimum") << false << 10 << int(Qt::Key_Left) << 10;
    // 98 + 5 would be 103; the slider clamps it to its maximum of 100.
    QTest::newRow("quality right near maximum") << false << 98 << int(Qt::Key_Right) << 100;
    // One page step: 50 + 2 = 52, not the 5 of an arrow key.
    QTest::newRow("quality page up") << false << 50 << int(Qt::Key_PageUp) << 52;
    QTest::newRow("quality end") << false << 40 << int(Qt::Key_End) << 100;
    QTest::newRow("quality home") << false << 40 << int(Qt::Key_Home) << 10;
    // The level slider has its minimum at the top: Down moves the thumb down, to higher.
    QTest::newRow("level down") << true << 140 << int(Qt::Key_Down) << 141;
    QTest::newRow("level up") << true << 140 << int(Qt::Key_Up) << 139;
    QTest::newRow("level page down") << true << 140 << int(Qt::Key_PageDown) << 142;
}

void TestSpine::sliderKeys() {
    QFETCH(bool, levelSlider);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    TTrackBar* slider = levelSlider ? Form2->TrackBar1 : Form2->TrackBar2;
    slider->setValue(start);
    // The event goes straight to the slider, so the test does not depend on which widget has the
    // focus.
    QTest::keyClick(slider, static_cast<Qt::Key>(key));
    QCOMPARE(slider->Position(), expected);
}

void TestSpine::paletteDrawnBeforeFirstShow() {
    const QImage& bitmap = Form1->Image1->Bitmap();
    QCOMPARE(bitmap.size(), QSize(515, 515));
    QCOMPARE(bitmap.format(), QImage::Format_RGB888);
    QCOMPARE(Form1->Image1->size(), QSize(515, 515));
    QCOMPARE(Form1->Image1->cursor().shape(), Qt::PointingHandCursor);
    // The drawing follows the level slider: red at the origin equals the level, and the pixel at
    // (level - 1, level) has all three channels at the level. That is (139, 140) here and (19, 20)
    // in pickColorRedrawsAtSliderPosition, where the level is 20.
    QCOMPARE(PixelOf(bitmap, 0, 0), (Rgb{140, 0, 0}));
    QCOMPARE(PixelOf(bitmap, 139, 140), (Rgb{140, 140, 140}));
    QCOMPARE(PixelOf(bitmap, 279, 279), (Rgb{0, 1, 140}));
    QCOMPARE(PixelOf(bitmap, 140, 142), (Rgb{0, 0, 0}));
    // Column 502 is the last one inside the client width of 503, so it is black down to the bottom
    // row; the 12 columns from 503 to 514 are checked below.
    QCOMPARE(PixelOf(bitmap, 502, 514), (Rgb{0, 0, 0}));
    // The black fill covers the main window's client width only; the rest stays white.
    for (int x = 503; x < 515; ++x) {
        QCOMPARE(PixelOf(bitmap, x, 0), (Rgb{255, 255, 255}));
        QCOMPARE(PixelOf(bitmap, x, 514), (Rgb{255, 255, 255}));
    }
}

void TestSpine::sliderChangeShowsNoticeButKeepsPalette() {
    // A copy, not a reference: QImage shares its data until one side is written, so a redraw would
    // leave this one with the old pixels. A reference would be compared with itself and match
    // whatever happened.
    const QImage before = Form1->Image1->Bitmap();
    Form2->TrackBar1->setFocus();
    QTest::keyClick(Form2->TrackBar1, Qt::Key_Down);
    QCOMPARE(Form2->TrackBar1->Position(), 141);
    QVERIFY(Form7->isVisible());
    QVERIFY(Form2->Timer1->Enabled());
    QCOMPARE(Form1->Image1->Bitmap(), before);

    // Hidden again so that the next check can only succeed if the button itself brings the notice
    // back.
    Form7->setVisible(false);
    QTest::mouseClick(Form2->Button4, Qt::LeftButton);
    QVERIFY(Form7->isVisible());
}

// The press and release on the thumb leave the value at 140, so the notice must not depend on the
// value having changed.
void TestSpine::clickOnThumbShowsNotice() {
    TTrackBar* slider = Form2->TrackBar1;
    const QPoint thumb = ThumbCentre(*slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, thumb);
    QCOMPARE(slider->Position(), 140);
    QVERIFY(Form7->isVisible());
}

void TestSpine::noticeHidesOnePeriodAfterFirstChange() {
    // A shorter period keeps the test quick; a second notice within it must not restart it.
    constexpr int period = 600;
    // Set before the first notice starts the timer, so the whole measured wait uses the short
    // period.
    Form2->Timer1->setInterval(period);
    QElapsedTimer clock;
    clock.start();
    Form2->TrackBar1Change();
    QTest::qWait(period / 2);
    // Comes at about 300 ms. If it restarted the timer, the notice would go at about 900 ms, past
    // the 800 ms allowed below; without a restart it goes at about 600 ms.
    QTest::mouseClick(Form2->Button4, Qt::LeftButton);
    QVERIFY(Form7->isVisible());
    // The generous limit of 1800 ms only waits for the notice to go; the elapsed time checked next
    // is what tells a restarted timer from an untouched one.
    QTRY_VERIFY_WITH_TIMEOUT(!Form7->isVisible(), 3 * period);
    QVERIFY2(clock.elapsed() < period + period / 3,
             qPrintable(QStringLiteral("hidden after %1 ms").arg(clock.elapsed())));
    QVERIFY(Form2->Timer1->Enabled()); // it keeps ticking
}

void TestSpine::showingAVisibleWindowChangesNothing() {
    Form2->Button3Click();
    QVERIFY(Form3->isVisible());
    // The spy comes after the first click because windowHandle() is null until the native window
    // exists, and so that it counts only what the second click does. Hiding and showing again
    // would be seen as two changes, even though the window ends up visible.
    QSignalSpy shown(Form3->windowHandle(), &QWindow::visibleChanged);
    Form2->Button3Click();
    QVERIFY(Form3->isVisible());
    QCOMPARE(shown.count(), 0);

    Form2->Button1Click();
    QVERIFY(Form4->isVisible());
}

void TestSpine::splashHiddenByMainWindowTimer() {
    QVERIFY(Form6->isVisible());
    // Shortened from 4000 ms so that the wait of at most 2000 ms suffices.
    Form1->Timer1->setInterval(100);
    QTRY_VERIFY_WITH_TIMEOUT(!Form6->isVisible(), 2000);
    // Long enough for about three more ticks of 100 ms, which would reveal a handler that toggles
    // the splash instead of hiding it.
    QTest::qWait(300); // later ticks keep it hidden
    QVERIFY(!Form6->isVisible());
    QVERIFY(Form1->Timer1->Enabled());
    QVERIFY(Form1->isVisible());
    QVERIFY(Form2->isVisible());
}

void TestSpine::pickColorRedrawsAtSliderPosition() {
    Form2->TrackBar1->setValue(20);
    // Moving the slider alone leaves the picture as it was; this handler is what draws the palette
    // for level 20.
    Form2->BitBtn1Click();
    const QImage& bitmap = Form1->Image1->Bitmap();
    QCOMPARE(PixelOf(bitmap, 0, 0), (Rgb{20, 0, 0}));
    QCOMPARE(PixelOf(bitmap, 19, 20), (Rgb{20, 20, 20}));
    QCOMPARE(PixelOf(bitmap, 100, 10), (Rgb{0, 0, 0})); // inside the client area: cleared
    QVERIFY(!Form2->BitBtn1->isVisible());
    QVERIFY(Form2->Label9->isVisible());
    QVERIFY(Form2->Label10->isVisible());
    QVERIFY(Form2->TrackBar1->isEnabled());
}

void TestSpine::exitReleasesPanelThenMainWindow() {
    // Another window stays open, so ending the program cannot rest on the last window having been
    // closed.
    Form4->setVisible(true);
    std::vector<QString> destroyed;
    for (QObject* form : std::initializer_list<QObject*>{Form1, Form2}) {
        // The name is captured by value now, because destroyed is emitted from the QObject
        // destructor, when the form part of the object is already gone.
        connect(form, &QObject::destroyed, this,
                [&destroyed, name = form->objectName()] { destroyed.push_back(name); });
    }
    QTest::mouseClick(Form2->Button2, Qt::LeftButton);
    // Nothing is destroyed inside the click; the event loop is asked to end.
    QVERIFY(Form1 != nullptr);
    QVERIFY(Form2 != nullptr);
    QVERIFY(destroyed.empty());
    QVERIFY(Application->Terminated());

    // Deferred deletions are normally carried out by the event loop, and none is running here, so
    // they are delivered by hand. Until this call both forms must still exist, since the click
    // handler belongs to one of them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Order matters here: the panel goes first, then the main window.
    QCOMPARE(destroyed, (std::vector<QString>{QStringLiteral("TForm2"), QStringLiteral("TForm1")}));
    QCOMPARE(Form1, nullptr);
    QCOMPARE(Form2, nullptr);
    QVERIFY(Form4 != nullptr); // destroyed with the application object
}

void TestSpine::closingMainWindowEndsProgram() {
    // With a second window visible, closing the main window must end the program by itself and not
    // as the last window closed.
    Form3->setVisible(true);
    QVERIFY(Form1->close());
    QVERIFY(Application->Terminated());
    QVERIFY(!Form1->isVisible());
}

void TestSpine::exitEndsEventLoop() {
    // The event loop itself must end, with the control panel refusing to be closed.
    Form3->setVisible(true);
    // Queued rather than clicked directly: exec() blocks, so the click has to arrive from inside
    // the running loop.
    QTimer::singleShot(0, this, [] { QTest::mouseClick(Form2->Button2, Qt::LeftButton); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If Exit fails to end the loop, this ends it after 5 seconds with code 1, and the comparison
    // with 0 fails instead of the run hanging.
    connect(&watchdog, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    QCOMPARE(QApplication::exec(), 0);
}

void TestSpine::closingOtherWindowsOnlyHides() {
    for (TForm* form : std::initializer_list<TForm*>{Form3, Form4, Form5, Form7}) {
        // Becomes null if the form is destroyed, which the raw pointer could not tell; it is
        // checked before form is used again.
        const QPointer<TForm> window(form);
        form->setVisible(true);
        QVERIFY(form->close());
        // Carries out any deletion that closing may have queued, so that a form set to delete
        // itself on close is caught here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window); // still there, only hidden
        QVERIFY2(!form->isVisible(), qPrintable(form->objectName()));
    }
    // The control panel has no close button; a close offered by the window manager anyway
    // is refused.
    QVERIFY(!Form2->close());
    QVERIFY(Form2->isVisible());
    QVERIFY(!Application->Terminated());
}

QTEST_MAIN(TestSpine)
#include "tst_spine.moc"
