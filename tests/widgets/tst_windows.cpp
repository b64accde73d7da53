// The chart, help, terms and notice windows: their frames and controls, the handlers that
// show and hide them, the texts, the chart picture and the website links.
#include "StartUp.h"
#include "WidgetTestHelpers.h"

#include "windows/Website.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

// Looks a window up by object name through the form globals. The array is filled again on each
// call, so it holds the windows of the test now running. All seven globals must be set, because
// every form before the match is dereferenced.
TForm* FormNamed(const QString& name) {
    TForm* const forms[] = {Form1, Form2, Form3, Form4, Form5, Form6, Form7};
    for (TForm* form : forms) {
        if (form->objectName() == name) {
            return form;
        }
    }
    return nullptr;
}

// A control given as "TForm4/Button1".
template <class Control = QWidget> Control* ControlNamed(const QString& path) {
    // The path needs both parts, as at(1) has no value to give without a slash. findChild searches
    // the whole tree below the form by object name and type, so a control of another class than
    // Control yields null just as a missing one does.
    const QStringList parts = path.split(u'/');
    TForm* form = FormNamed(parts.at(0));
    return form ? form->findChild<Control*>(parts.at(1)) : nullptr;
}

// The visible windows among the chart, help, terms and notice windows.
QStringList VisibleInfoWindows() {
    // Names come out in the fixed order TForm3, TForm4, TForm5, TForm7, whatever order the windows
    // were opened in. Lists compared with this result must be written in that order.
    QStringList visible;
    for (TForm* form : std::initializer_list<TForm*>{Form3, Form4, Form5, Form7}) {
        if (form->isVisible()) {
            visible.append(form->objectName());
        }
    }
    return visible;
}

// toPlainText() separates paragraphs with a line feed, so a text that ends in a line break gives
// an empty last entry. The line numbers and counts in the text tests include that entry.
QStringList Lines(const QPlainTextEdit& memo) {
    return memo.toPlainText().split(u'\n');
}

// Takes the addresses handed to the desktop instead of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public slots:
    // QDesktopServices calls this slot by its name, "Open", so renaming it means changing the
    // strings in initTestCase() as well.
    void Open(const QUrl& url) { opened.append(url); }

public:
    // Addresses in the order they were opened. init() empties the list, so a count of 1 means one
    // click within the current test row.
    QList<QUrl> opened;
};

// The chart as it must look: white, with eight swatches of 60 × 89 pixels, each a 1-pixel
// black outline around its fill.
QImage ExpectedChart() {
    // The places and fills repeat the table in tools/make_chart.cpp on purpose: the test draws its
    // own chart and does not rely on the tool's code. Moving or recolouring a swatch means
    // changing both tables and making the picture again.
    const struct {
        int left;
        int top;
        QRgb fill;
    } swatches[] = {
        {133, 22, qRgb(255, 0, 0)},  {30, 117, qRgb(255, 0, 255)},    {241, 121, qRgb(255, 255, 0)},
        {131, 126, qRgb(0, 0, 0)},   {131, 228, qRgb(255, 255, 255)}, {29, 240, qRgb(0, 0, 255)},
        {241, 243, qRgb(0, 255, 0)}, {131, 327, qRgb(0, 255, 255)},
    };
    QImage chart(345, 431, QImage::Format_RGB888);
    chart.fill(Qt::white);
    for (const auto& swatch : swatches) {
        for (int y = 0; y < 89; ++y) {
            for (int x = 0; x < 60; ++x) {
                // Offsets run from 0 to 59 across and 0 to 88 down, which leaves a fill of 58 × 87
                // pixels. The red swatch at 133,22 therefore has its outline corners at 133,22 and
                // 192,110.
                const bool outline = x == 0 || y == 0 || x == 59 || y == 88;
                chart.setPixel(swatch.left + x, swatch.top + y,
                               outline ? qRgb(0, 0, 0) : swatch.fill);
            }
        }
    }
    return chart;
}

// The first pixel where two images of the same size differ, or an empty string.
QString FirstDifference(const QImage& actual, const QImage& expected) {
    // Scans row by row, so the pixel reported is the leftmost one in the topmost row that differs.
    // Only the size of the expected image is used, so callers compare the sizes first.
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb got = actual.pixel(x, y);
            const QRgb want = expected.pixel(x, y);
            // The mask drops the alpha byte, so images with and without an alpha channel can be
            // compared by colour alone.
            if ((got & 0xFFFFFF) != (want & 0xFFFFFF)) {
                // Colours are padded to six hexadecimal digits, so a pure green reads #00ff00 and
                // not #ff00.
                return QStringLiteral("pixel (%1, %2) is #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(got & 0xFFFFFF, 6, 16, QChar(u'0'))
                    .arg(want & 0xFFFFFF, 6, 16, QChar(u'0'));
            }
        }
    }
    return {};
}

} // namespace

// Qt Test runs the private slots by name: a slot ending in _data fills the table for the test of
// the same name, and that test runs once per row. init() and cleanup() surround each row, not just
// each function, so a row can't depend on what an earlier row did to the windows.
class TestWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void frames_data();
    void frames();
    void controls_data();
    void controls();
    void hideAndShowHandlers_data();
    void hideAndShowHandlers();
    void showingAVisibleWindowDoesNotRaiseIt_data();
    void showingAVisibleWindowDoesNotRaiseIt();
    void closeButtonOnlyHides();
    void noticeClosedByItsButtonComesBack();
    void typedTextStays_data();
    void typedTextStays();
    void helpText();
    void termsText();
    void linkLabels_data();
    void linkLabels();
    void chartPicture();

private:
    // Registered with QDesktopServices as a bare pointer, so it has to stay alive until
    // cleanupTestCase() has removed the handlers.
    UrlCatcher urls_;
    // Holds the program's start-up object for the length of one test row.
    std::unique_ptr<StartUp> startUp_;
};

void TestWindows::initTestCase() {
    // No browser is ever started: the desktop hands web addresses to the catcher.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls_, "Open");
    // Handlers are kept per scheme, so http and https each need their own registration.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls_, "Open");
}

// Removes the handlers while urls_ still exists; otherwise QDesktopServices would keep an object
// that is about to be destroyed.
void TestWindows::cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

// The tests use the form globals with no other set-up than this object. The list of addresses is
// cleared after it is built, so anything opened during start-up is not counted in a test.
void TestWindows::init() {
    startUp_ = std::make_unique<StartUp>();
    urls_.opened.clear();
}

// Destroys the start-up object before the next init(). Without this, the assignment there would
// construct the new StartUp while the old one was still alive.
void TestWindows::cleanup() {
    startUp_.reset();
}

// Values are streamed into a row in the order of the columns and with exactly their types, so a
// new column needs a value at the same place in every row.
void TestWindows::frames_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("framePosition");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<bool>("fixedSize");
    QTest::addColumn<Qt::WindowType>("type");
    QTest::addColumn<bool>("minimize");
    QTest::addColumn<bool>("maximize");
    QTest::addColumn<QStringList>("focusOrder");

    QTest::newRow("chart") << "TForm3"
                           << "All necessary colors" << QPoint(153, 2) << QSize(346, 484) << true
                           << Qt::Window << true << false << QStringList{"Button1"};
    QTest::newRow("help") << "TForm4"
                          << "Help" << QPoint(1, 3) << QSize(486, 516) << false << Qt::Window
                          << true << true << QStringList{"Memo1", "Button1", "Button2"};
    QTest::newRow("terms") << "TForm5"
                           << "Terms and Conditions" << QPoint(3, 1) << QSize(486, 520) << false
                           << Qt::Window << true << true << QStringList{"Memo1", "Button1"};
    // The notice is the one window here of dialog type. It has neither a minimize nor a maximize
    // button, and no control in it takes the focus, so its focus order is empty.
    QTest::newRow("notice") << "TForm7"
                            << "MESSAGE" << QPoint(0, 113) << QSize(536, 117) << true << Qt::Dialog
                            << false << false << QStringList{};
}

void TestWindows::frames() {
    QFETCH(QString, form);
    QFETCH(QString, caption);
    QFETCH(QPoint, framePosition);
    QFETCH(QSize, clientSize);
    QFETCH(bool, fixedSize);
    QFETCH(Qt::WindowType, type);
    QFETCH(bool, minimize);
    QFETCH(bool, maximize);
    QFETCH(QStringList, focusOrder);

    TForm* window = FormNamed(form);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(QPoint(window->Left(), window->Top()), framePosition);
    QCOMPARE(window->size(), clientSize);
    // A fixed size shows as equal minimum and maximum sizes; a sizeable window must have them
    // different.
    QCOMPARE(window->minimumSize() == window->maximumSize(), fixedSize);
    QCOMPARE(window->windowType(), type);
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), minimize);
    QCOMPARE(bool(flags & Qt::WindowMaximizeButtonHint), maximize);
    QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
    // The windows exist from start-up but stay hidden until a handler shows them.
    QVERIFY(!window->isVisible());
    QCOMPARE(FocusOrder(window), focusOrder);

    // Without layouts the controls keep their places when a sizeable window grows.
    if (!fixedSize) {
        // The sizeable rows are help and terms, and both have a Button1; another sizeable row
        // would need one too. For terms, the window grows from 486 × 520 to 606 × 610 while the
        // button must stay at 8,472.
        const QRect button = ControlNamed(form + QStringLiteral("/Button1"))->geometry();
        window->resize(clientSize + QSize(120, 90));
        QCOMPARE(ControlNamed(form + QStringLiteral("/Button1"))->geometry(), button);
    }
}

void TestWindows::controls_data() {
    QTest::addColumn<QString>("control");
    // For labels, which size themselves to their caption, only the place is compared.
    QTest::addColumn<QRect>("geometry");
    // A null QString() leaves the caption unchecked, which suits pictures and text boxes. The link
    // labels pass null too, because linkLabels() compares their captions.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("fontPixels");

    QTest::newRow("chart picture") << "TForm3/Image1" << QRect(0, 0, 345, 425) << QString() << 11;
    QTest::newRow("chart link") << "TForm3/Label13" << QRect(0, 439, 0, 0) << QString() << 11;
    // The button reaches 7 pixels past the right and 5 past the bottom of the client area.
    QTest::newRow("chart close") << "TForm3/Button1" << QRect(8, 456, 345, 33) << "CLOSE WINDOW"
                                 << 11;
    // The text box is 489 pixels wide in a client area of 486, so at the window's starting size
    // its last 3 columns lie outside.
    QTest::newRow("help text") << "TForm4/Memo1" << QRect(0, 8, 489, 377) << QString() << 11;
    QTest::newRow("help terms") << "TForm4/Button1" << QRect(16, 424, 233, 33)
                                << "Terms and Conditions" << 11;
    QTest::newRow("help close") << "TForm4/Button2" << QRect(296, 424, 153, 33) << "Close" << 11;
    QTest::newRow("help link") << "TForm4/Label13" << QRect(16, 473, 0, 0) << QString() << 21;
    QTest::newRow("terms text") << "TForm5/Memo1" << QRect(8, 8, 473, 441) << QString() << 11;
    QTest::newRow("terms hint") << "TForm5/Label1" << QRect(152, 456, 0, 0)
                                << "Please use PageDown key to read all content" << 11;
    QTest::newRow("terms close") << "TForm5/Button1" << QRect(8, 472, 473, 25) << "Close" << 11;
    QTest::newRow("terms link") << "TForm5/Label13" << QRect(128, 504, 0, 0) << QString() << 11;
    QTest::newRow("notice 1") << "TForm7/Label1" << QRect(24, 35, 0, 0)
                              << "Choosing another palette level and picking colors" << 16;
    QTest::newRow("notice 2") << "TForm7/Label2" << QRect(24, 63, 0, 0)
                              << "from a picture are not available in this version." << 16;
}

void TestWindows::controls() {
    QFETCH(QString, control);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(int, fontPixels);

    QWidget* widget = ControlNamed(control);
    QVERIFY(widget);
    if (auto* label = qobject_cast<TLabel*>(widget)) {
        // The 0 × 0 sizes in the label rows are never compared; topLeft() still gives the place of
        // an empty rectangle.
        QCOMPARE(label->pos(), geometry.topLeft());
        // The whole caption stays inside the window.
        QVERIFY(label->parentWidget()->rect().contains(label->geometry()));
    } else {
        QCOMPARE(widget->geometry(), geometry);
    }
    // The test is for null, not for empty: a row with "" would demand an empty caption. A row with
    // a caption must name a label or a button, since the text is read from one of these two.
    if (!caption.isNull()) {
        auto* label = qobject_cast<QLabel*>(widget);
        auto* button = qobject_cast<QAbstractButton*>(widget);
        QCOMPARE(label ? label->text() : button->text(), caption);
    }
    QCOMPARE(widget->font().pixelSize(), fontPixels);
}

// Both lists follow the order of VisibleInfoWindows(). The button's own window has to be in
// visibleBefore, because the click needs a visible button.
void TestWindows::hideAndShowHandlers_data() {
    QTest::addColumn<QStringList>("visibleBefore");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("visibleAfter");

    QTest::newRow("chart closes") << QStringList{"TForm3"} << "TForm3/Button1" << QStringList{};
    QTest::newRow("chart closes alone")
        << QStringList{"TForm3", "TForm4"} << "TForm3/Button1" << QStringList{"TForm4"};
    QTest::newRow("help opens terms")
        << QStringList{"TForm4"} << "TForm4/Button1" << QStringList{"TForm4", "TForm5"};
    QTest::newRow("help opens open terms")
        << QStringList{"TForm4", "TForm5"} << "TForm4/Button1" << QStringList{"TForm4", "TForm5"};
    QTest::newRow("help closes, terms stay")
        << QStringList{"TForm4", "TForm5"} << "TForm4/Button2" << QStringList{"TForm5"};
    QTest::newRow("terms close, help stays")
        << QStringList{"TForm4", "TForm5"} << "TForm5/Button1" << QStringList{"TForm4"};
    QTest::newRow("terms close") << QStringList{"TForm5"} << "TForm5/Button1" << QStringList{};
}

void TestWindows::hideAndShowHandlers() {
    QFETCH(QStringList, visibleBefore);
    QFETCH(QString, button);
    QFETCH(QStringList, visibleAfter);

    for (const QString& form : visibleBefore) {
        // Shown directly and not through the program's buttons, so a row can start from any
        // combination of windows. The comparison after the loop also proves that no other info
        // window is open.
        FormNamed(form)->setVisible(true);
    }
    QCOMPARE(VisibleInfoWindows(), visibleBefore);
    auto* pushButton = ControlNamed<QPushButton>(button);
    QVERIFY(pushButton);
    QTest::mouseClick(pushButton, Qt::LeftButton);
    QCOMPARE(VisibleInfoWindows(), visibleAfter);
    // Whatever the info windows do, these two windows must stay open.
    QVERIFY(Form1->isVisible());
    QVERIFY(Form2->isVisible());
}

void TestWindows::showingAVisibleWindowDoesNotRaiseIt_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shows");

    QTest::newRow("chart") << "TForm2/Button3"
                           << "TForm3";
    QTest::newRow("help") << "TForm2/Button1"
                          << "TForm4";
    QTest::newRow("terms") << "TForm4/Button1"
                           << "TForm5";
    QTest::newRow("notice") << "TForm2/Button4"
                            << "TForm7";
}

void TestWindows::showingAVisibleWindowDoesNotRaiseIt() {
    QFETCH(QString, button);
    QFETCH(QString, shows);

    Form4->setVisible(true); // holds the button that shows the terms
    TForm* target = FormNamed(shows);
    auto* pushButton = ControlNamed<QPushButton>(button);
    // The first click shows the target and thereby gives it a native window, which the signal spy
    // further down needs.
    QTest::mouseClick(pushButton, Qt::LeftButton);
    QVERIFY(target->isVisible());

    // Another window comes to the front and covers it.
    Form1->activateWindow();
    // Activation goes through the window system and may arrive later, so this keeps processing
    // events until Form1 is active or the time runs out.
    QTRY_COMPARE(QApplication::activeWindow(), Form1);

    // Watches the native window, so hiding and showing it again would be noticed even if it ended
    // up visible. Created after the first click, it counts changes from the second click alone.
    QSignalSpy visibility(target->windowHandle(), &QWindow::visibleChanged);
    QTest::mouseClick(pushButton, Qt::LeftButton);
    // Delivers events still waiting, so that a late change of visibility or of the active window
    // would show up in the checks below.
    QCoreApplication::processEvents();
    QVERIFY(target->isVisible());
    QCOMPARE(visibility.count(), 0);
    QCOMPARE(QApplication::activeWindow(), Form1);
}

void TestWindows::closeButtonOnlyHides() {
    for (TForm* form : std::initializer_list<TForm*>{Form3, Form4, Form5, Form7}) {
        // Showing the form creates its native window; until then windowHandle() would have nothing
        // to close.
        form->setVisible(true);
        // The window manager's close, as from the title bar's close button.
        QVERIFY(form->windowHandle()->close());
        QVERIFY2(!form->isVisible(), qPrintable(form->objectName()));
        // With this attribute the close would delete the form and leave its global pointing at
        // freed memory.
        QVERIFY(!form->testAttribute(Qt::WA_DeleteOnClose));
    }
    // All still there, reachable through their globals, and shown again the usual way.
    QTest::mouseClick(Form2->Button3, Qt::LeftButton);
    // Has to come before the next click, because the button that shows the terms is in the help
    // window opened here.
    QTest::mouseClick(Form2->Button1, Qt::LeftButton);
    QTest::mouseClick(Form4->Button1, Qt::LeftButton);
    // TForm7 is missing because no click above reopens the notice;
    // noticeClosedByItsButtonComesBack() covers that. The extra parentheses keep the commas of the
    // list from splitting the macro's arguments.
    QCOMPARE(VisibleInfoWindows(), (QStringList{"TForm3", "TForm4", "TForm5"}));
    QVERIFY(!Application->Terminated());
}

// The notice can be brought up by a key on the track bar or by Button4. It is closed before each
// further try, so both ways have to show it again from the hidden state.
void TestWindows::noticeClosedByItsButtonComesBack() {
    Form2->TrackBar1->setFocus();
    QTest::keyClick(Form2->TrackBar1, Qt::Key_Down);
    QVERIFY(Form7->isVisible());
    QVERIFY(Form7->windowHandle()->close());
    QVERIFY(!Form7->isVisible());

    QTest::keyClick(Form2->TrackBar1, Qt::Key_Down);
    QVERIFY(Form7->isVisible());

    QVERIFY(Form7->windowHandle()->close());
    QTest::mouseClick(Form2->Button4, Qt::LeftButton);
    QVERIFY(Form7->isVisible());
}

// The show and hide columns name the buttons that open and close the window holding the memo, so
// the test goes through the program's own handlers.
void TestWindows::typedTextStays_data() {
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("show");
    QTest::addColumn<QString>("hide");

    QTest::newRow("help") << "TForm4/Memo1"
                          << "TForm2/Button1"
                          << "TForm4/Button2";
    QTest::newRow("terms") << "TForm5/Memo1"
                           << "TForm4/Button1"
                           << "TForm5/Button1";
}

void TestWindows::typedTextStays() {
    QFETCH(QString, memo);
    QFETCH(QString, show);
    QFETCH(QString, hide);

    Form4->setVisible(true); // holds the button that shows the terms
    auto* text = ControlNamed<QPlainTextEdit>(memo);
    QTest::mouseClick(ControlNamed<QPushButton>(show), Qt::LeftButton);
    QVERIFY(text->window()->isVisible());
    QVERIFY(!text->isReadOnly());

    // A note typed at the end of the first line.
    QString edited = text->toPlainText();
    // The expected text is built separately before any key is sent. It relies on the memo having a
    // line feed, which marks the end of the first line.
    edited.insert(edited.indexOf(u'\n'), QStringLiteral(" my note"));
    text->setFocus();
    // The caret starts at the beginning of the text. End moves it to the end of the displayed
    // line, so the first line must be short enough not to wrap, or the note would land in the
    // middle of it.
    QTest::keyClick(text, Qt::Key_End);
    QTest::keyClicks(text, QStringLiteral(" my note"));
    QCOMPARE(text->toPlainText(), edited);
    // In the help row the first line is "HELP", 4 characters, and the note has 8, so the caret
    // stands at 12. Hiding and showing the window must keep this position as well as the text.
    const int caret = text->textCursor().position();

    QTest::mouseClick(ControlNamed<QPushButton>(hide), Qt::LeftButton);
    QVERIFY(!text->window()->isVisible());
    QTest::mouseClick(ControlNamed<QPushButton>(show), Qt::LeftButton);
    QVERIFY(text->window()->isVisible());
    QCOMPARE(text->toPlainText(), edited);
    QCOMPARE(text->textCursor().position(), caret);
}

void TestWindows::helpText() {
    const QPlainTextEdit& memo = *Form4->Memo1;
    const QStringList lines = Lines(memo);
    QCOMPARE(lines.size(), 28);
    // Together with the line count this shows that each line is a paragraph of its own: a soft
    // line break would also appear as a line feed in the plain text, but would not add a block.
    QCOMPARE(memo.blockCount(), 28);
    QCOMPARE(lines.at(0), QStringLiteral("HELP"));
    QCOMPARE(lines.at(1), QStringLiteral("What is Tintavo software ?"));
    QVERIFY(lines.at(2).contains(QStringLiteral("16777216")));
    QCOMPARE(lines.at(5), QString());
    QCOMPARE(lines.at(6), QStringLiteral("How it work ?"));
    QCOMPARE(lines.at(25), QString());
    QCOMPARE(lines.at(27), QString());

    // The numbered steps come in order; the fourth and the sixth read exactly so.
    int previous = 6;
    for (int step = 1; step <= 6; ++step) {
        const QString number = QString::number(step) + u'.';
        int at = previous + 1;
        while (at < lines.size() && !lines.at(at).startsWith(number)) {
            ++at;
        }
        QVERIFY2(at < 18, qPrintable(QStringLiteral("step %1").arg(step)));
        previous = at;
    }
    QVERIFY(lines.contains(QStringLiteral("4.Select your color by clicking onto it")));
    // After the loop, previous is the line of step 6. A tab follows its number, while step 4 has
    // no space at all after its number.
    QCOMPARE(lines.at(previous), QStringLiteral("6.\tYou are ready to paint."));

    QCOMPARE(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!memo.isReadOnly());
    // A text box shows the desktop's window colour, not the form's.
    QCOMPARE(memo.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

void TestWindows::termsText() {
    const QPlainTextEdit& memo = *Form5->Memo1;
    const QStringList lines = Lines(memo);
    QCOMPARE(lines.size(), 95);
    QCOMPARE(memo.blockCount(), 95);
    // Terms first, then the system requirements with each of their subjects, then a note.
    const qsizetype requirements = lines.indexOf(QStringLiteral("MINIMAL SYSTEM REQUIREMENTS"));
    // Also fails when the heading is absent, since indexOf() then returns -1.
    QVERIFY(requirements > 10);
    qsizetype previous = requirements;
    for (const char* subject :
         {"Operating system:", "Processor:", "Memory:", "Disk space:", "Screen resolution:"}) {
        // Matches a whole line, so each subject must stand alone on its line. The search covers
        // the full text from the top: the first occurrence has to lie below the previous subject,
        // and a missing one gives -1 and fails.
        const qsizetype at = lines.indexOf(QString::fromLatin1(subject));
        QVERIFY2(at > previous, subject);
        previous = at;
    }
    // Unlike the help text, this one must not end in a line break, which would leave an empty last
    // line.
    QVERIFY(!lines.last().isEmpty());
    QCOMPARE(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!memo.isReadOnly());
}

// The spaces around and inside the captions are part of the comparison. The chart's caption
// differs from the other three in its ending.
void TestWindows::linkLabels_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");

    QTest::newRow("control panel") << "TForm2/Label13"
                                   << "    Click here to visit   www.tintavo.com      ";
    QTest::newRow("chart") << "TForm3/Label13"
                           << "    Click here to visit   www.tintavo.com and download it.      ";
    QTest::newRow("help") << "TForm4/Label13"
                          << "    Click here to visit   www.tintavo.com      ";
    QTest::newRow("terms") << "TForm5/Label13"
                           << "    Click here to visit   www.tintavo.com      ";
}

void TestWindows::linkLabels() {
    QFETCH(QString, label);
    QFETCH(QString, caption);

    auto* link = ControlNamed<TLabel>(label);
    QVERIFY(link);
    QCOMPARE(link->text(), caption);
    QCOMPARE(link->palette().color(QPalette::Window), QColor(Qt::white));
    // The white background colour is painted only with this switched on, so the colour check above
    // would mean little without it.
    QVERIFY(link->autoFillBackground());

    // The info windows start hidden, and the label needs a visible window to be clicked. The list
    // is taken after this, as it differs from row to row.
    link->window()->setVisible(true);
    const QStringList visibleBefore = VisibleInfoWindows();
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    // Compares the whole list, so the click must open exactly one address, and opening it twice
    // would fail too.
    QCOMPARE(urls_.opened, QList<QUrl>{QUrl(QString::fromLatin1(website::kUrl))});
    QCOMPARE(VisibleInfoWindows(), visibleBefore);

    // A press that ends outside the label opens nothing.
    QTest::mousePress(link, Qt::LeftButton, {}, link->rect().center());
    // The release is still sent to the label, as it is for a real press that drags away, but at a
    // point 5 pixels beyond its bottom right corner. The count stays at the 1 left by the click
    // above.
    QTest::mouseRelease(link, Qt::LeftButton, {}, link->rect().bottomRight() + QPoint(5, 5));
    QCOMPARE(urls_.opened.size(), 1);
}

void TestWindows::chartPicture() {
    // Stored as a 24-bit picture: a PNG of 8-bit red, green and blue without alpha.
    QFile stored(QStringLiteral(":/pictures/chart.png"));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray png = stored.readAll();
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    // A PNG starts with an 8-byte signature, then the first chunk's 4-byte length, so the chunk
    // type is at 12. Its data begins at 16 with width and height, 4 bytes each, high byte first:
    // 0x159 is 345 and 0x1af is 431.
    QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(png.mid(16, 8).toHex(), QByteArray("00000159000001af")); // 345 × 431
    QCOMPARE(int(png.at(24)), 8);                                     // bits per channel
    QCOMPARE(int(png.at(25)), 2);                                     // colour type: RGB

    const QImage expected = ExpectedChart();
    const QImage decoded = QImage::fromData(png);
    QCOMPARE(decoded.size(), QSize(345, 431));
    const QString storedDifference = FirstDifference(decoded, expected);
    // Checking the stored file before the window tells a wrong picture apart from one that is
    // loaded or painted wrongly.
    QVERIFY2(storedDifference.isEmpty(), qPrintable(storedDifference));

    // The chart window shows it unscaled from its top-left corner; the bottom 6 rows of
    // the picture, all white, fall below the image control.
    TImage& image = *Form3->Image1;
    // With automatic sizing the control could take the picture's height of 431 instead of keeping
    // its own 425.
    QVERIFY(!image.AutoSize());
    QCOMPARE(image.Bitmap().size(), QSize(345, 431));
    const QString bitmapDifference = FirstDifference(image.Bitmap(), expected);
    QVERIFY2(bitmapDifference.isEmpty(), qPrintable(bitmapDifference));
    // Paints the control into a picture, which tests what is displayed and not just what is
    // stored. The size check expects one image pixel per control pixel, so it needs an unscaled
    // display.
    const QImage shown = image.grab().toImage();
    QCOMPARE(shown.size(), QSize(345, 425));
    // Cropping to 425 rows loses no swatch: the lowest, at top 327 and 89 high, ends at row 415.
    const QString shownDifference = FirstDifference(shown, expected.copy(0, 0, 345, 425));
    QVERIFY2(shownDifference.isEmpty(), qPrintable(shownDifference));
}

// Provides main(), which creates the application object and runs the class. The .moc file has to
// be included after it because the Q_OBJECT classes are defined in this source file and not in a
// header.
QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
