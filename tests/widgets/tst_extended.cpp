// The extended mode: the palette at every level of the slider, and the user's own pictures
// opened, dropped and pasted in its place, read by the same pointer handlers.
#include "StartUp.h"
#include "WidgetTestHelpers.h"

#include "app/ExtendedMode.h"
#include "app/PictureView.h"
#include "app/Settings.h"
#include "mixing/Mixing.h"
#include "mixing/Recipe.h"
#include "palette/Palette.h"
#include "pictures/Picture.h"

#include <QBuffer>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <memory>

namespace {

// What the main window's picture holds after the palette is drawn at `level` over `before`.
QImage PaletteOver(QImage before, int level) {
    palette::DrawPalette({before.bits(), before.width(), before.height(), before.bytesPerLine()},
                         Form1->ClientWidth(), Form1->ClientHeight(), level);
    return before;
}

// The main window's bitmap before the palette is first drawn: the stored placeholder at the
// top left, white around it. In the extended mode nothing but the palette's figure and its
// black client area is ever drawn over it.
QImage StartBitmap() {
    const QImage placeholder =
        QImage(QStringLiteral(":/pictures/placeholder.bmp")).convertToFormat(QImage::Format_RGB888);
    QImage start(palette::kBitmapSize, palette::kBitmapSize, QImage::Format_RGB888);
    start.fill(Qt::white);
    for (int y = 0; y < placeholder.height(); ++y) {
        for (int x = 0; x < placeholder.width(); ++x) {
            start.setPixel(x, y, placeholder.pixel(x, y));
        }
    }
    return start;
}

// What the main window's picture holds after the palette is drawn at `level` in the
// extended mode, whatever it held before.
QImage PaletteAt(int level) {
    return PaletteOver(StartBitmap(), level);
}

// A picture of four colour blocks, smaller than the main window's picture.
QImage Blocks() {
    QImage image(120, 80, QImage::Format_RGB888);
    image.fill(QColor(200, 120, 40));
    for (int y = 0; y < 40; ++y) {
        for (int x = 60; x < 120; ++x) {
            image.setPixelColor(x, y, QColor(30, 90, 210));
        }
    }
    return image;
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

// The folder "Open Picture" starts in; the dialog is then cancelled.
QString OpenPictureFolder() {
    QString folder;
    QTimer::singleShot(0, Form2, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            folder = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    QTest::mouseClick(Form2->Button4, Qt::LeftButton);
    return folder;
}

QString StandardPictures() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QDir(pictures).exists() ? pictures : QDir::homePath();
}

QMessageBox* ShownMessage() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// The control panel while a picture is shown: "Pick color" in place of the level slider.
bool ShowsPickColor() {
    return Form2->BitBtn1->isVisible() && !Form2->TrackBar1->isVisible() &&
           !Form2->Label9->isVisible() && !Form2->Label10->isVisible();
}

// Whether the main window, as painted for the screen, shows the visible part of its picture's
// bitmap pixel for pixel.
bool ScreenShowsBitmap() {
    const QImage screen = Form1->screen()->grabWindow(Form1->winId()).toImage();
    const QRect visible = Form1->Image1->visibleRegion().boundingRect();
    const QImage shown = screen.copy(visible.translated(Form1->Image1->mapTo(Form1, QPoint())))
                             .convertToFormat(QImage::Format_RGB888);
    return !visible.isEmpty() && shown == Form1->Image1->Bitmap().copy(visible);
}

bool ShowsLevelSlider() {
    return !Form2->BitBtn1->isVisible() && Form2->TrackBar1->isVisible() &&
           Form2->TrackBar1->isEnabled() && Form2->Label9->isVisible() &&
           Form2->Label10->isVisible();
}

} // namespace

class TestExtended : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void levelChangesRedraw_data();
    void levelChangesRedraw();
    void keysAndDragRedrawAtTheShownPosition();
    void screenShowsEveryRedraw();
    void openPictureShowsItAndPickColorGoesBack();
    void paletteAgainKeepsNothingOfThePictureOrAnEarlierLevel();
    void newPictureClearsTheMixAndItsMarginIsNotPicked();
    void messageShowsAboveTheSplash();
    void pickedNumbersShownAndQualityFollowed();
    void sampleSizeAveragesAndTheRingMarksIt();
    void valueViewShowsGreysAndReadsColours();
    void hoverAndClickReadThePicture();
    void badFileLeavesPictureAndSaysWhy_data();
    void badFileLeavesPictureAndSaysWhy();
    void openPictureDialog();
    void dropAndPaste();
    void pictureFromTheCommandLine();
    void plainModeTakesNoPictures();
    void termsCreditThePaintMeasurements();
    void pictureKeysWorkFromTheControlPanel();
    void ctrlOOpensAPicture();
    void helpTellsHowToWorkOnAPicture();
    void openPictureStartsWhereTheLastOneWas();
    void damagedFoldersFileIsToldOfAndKept();
    void menuEntryOffersReadableFormats();
    void paletteRightButtonPicksAndOffersTheWayBack();

private:
    QString Save(const QImage& image, const QString& name);
    // The program ended and started again in the extended mode.
    void Restart();

    // The choice of paints the extended mode reads is the test's own (none).
    PrivateConfiguration configuration_;
    std::unique_ptr<StartUp> startUp_;
    std::unique_ptr<QTemporaryDir> folder_;
};

void TestExtended::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    // Each test starts with no folder remembered.
    QFile::remove(settings::FoldersPath());
    startUp_ = std::make_unique<StartUp>();
    // Plain-mode tests skip this.
    if (QByteArray(QTest::currentTestFunction()) != "plainModeTakesNoPictures") {
        extended::Start();
    }
}

void TestExtended::Restart() {
    startUp_.reset();
    startUp_ = std::make_unique<StartUp>();
    extended::Start();
}

void TestExtended::cleanup() {
    startUp_.reset();
    QVERIFY(!extended::Active()); // the mode ends with the windows
}

QString TestExtended::Save(const QImage& image, const QString& name) {
    const QString path = folder_->filePath(name);
    if (!image.save(path)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

void TestExtended::levelChangesRedraw_data() {
    QTest::addColumn<QList<int>>("levels");
    QTest::newRow("0") << QList<int>{0};
    QTest::newRow("1") << QList<int>{1};
    QTest::newRow("3") << QList<int>{3};
    QTest::newRow("140 again") << QList<int>{141, 140};
    QTest::newRow("255") << QList<int>{255};
    QTest::newRow("lower after higher") << QList<int>{255, 30};
}

void TestExtended::levelChangesRedraw() {
    QFETCH(QList<int>, levels);
    for (const int level : levels) {
        // As a drag does it: the thumb moves and the change is reported while it moves.
        Form2->TrackBar1->setSliderPosition(level);
        QCOMPARE(Form2->TrackBar1->Position(), level);
        QCOMPARE(Form1->Image1->Bitmap(), PaletteAt(level));
    }
    // Pixels named independently of the drawing: the grey corner and the figure's edge.
    const int level = levels.last();
    const QImage& bitmap = Form1->Image1->Bitmap();
    if (level > 0) {
        QCOMPARE(bitmap.pixelColor(level - 1, level), QColor(level, level, level));
    }
    if (2 * level < Form1->ClientWidth()) {
        QCOMPARE(bitmap.pixelColor(2 * level, 0), QColor(Qt::black));
    }
    QVERIFY(!Form7->isVisible());
    QVERIFY(!Form2->Timer1->Enabled());
}

void TestExtended::keysAndDragRedrawAtTheShownPosition() {
    TTrackBar* slider = Form2->TrackBar1;
    slider->setFocus();
    const struct {
        Qt::Key key;
        int level;
    } steps[] = {{Qt::Key_End, 255}, {Qt::Key_Up, 254}, {Qt::Key_PageUp, 252},
                 {Qt::Key_Home, 0},  {Qt::Key_Down, 1}, {Qt::Key_PageDown, 3}};
    for (const auto& [key, level] : steps) {
        QTest::keyClick(slider, key);
        QCOMPARE(slider->Position(), level);
        QCOMPARE(Form1->Image1->Bitmap(), PaletteAt(level));
    }

    // A drag: the figure follows the thumb before the button is released.
    const QPoint from = ThumbCentre(*slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, from + QPoint(0, 60), slider->mapToGlobal(from),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    const int dragged = slider->Position();
    QVERIFY2(dragged > 3, qPrintable(QString::number(dragged)));
    QCOMPARE(Form1->Image1->Bitmap().pixelColor(dragged - 1, dragged),
             QColor(dragged, dragged, dragged));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, from + QPoint(0, 60));
    QVERIFY(!Form7->isVisible());
}

void TestExtended::screenShowsEveryRedraw() {
    // Each level change paints only the part of the picture that it can change; what is on
    // the screen must still be the whole bitmap, also after a picture has been shown.
    QTRY_VERIFY(ScreenShowsBitmap());
    for (const int level : {141, 139, 255, 30, 0, 3, 1}) {
        Form2->TrackBar1->setSliderPosition(level);
        QTRY_VERIFY2(ScreenShowsBitmap(), qPrintable(QStringLiteral("level %1").arg(level)));
    }
    extended::OpenPictureFile(Save(Blocks(), QStringLiteral("blocks.png")));
    QTRY_VERIFY(ScreenShowsBitmap());
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QTRY_VERIFY(ScreenShowsBitmap());
    Form2->TrackBar1->setSliderPosition(20);
    QTRY_VERIFY(ScreenShowsBitmap());
}

void TestExtended::openPictureShowsItAndPickColorGoesBack() {
    QVERIFY(ShowsLevelSlider());
    extended::OpenPictureFile(Save(Blocks(), QStringLiteral("blocks.png")));
    // The picture fills the visible area, which needs no scroll bar.
    const QImage& bitmap = Form1->Image1->Bitmap();
    QCOMPARE(bitmap.size(), Form1->autoScroll->maximumViewportSize());
    QVERIFY(!Form1->autoScroll->horizontalScrollBar()->isVisible());
    QVERIFY(!Form1->autoScroll->verticalScrollBar()->isVisible());
    QCOMPARE(bitmap.pixelColor(0, 0), QColor(200, 120, 40));
    QCOMPARE(bitmap.pixelColor(119, 0), QColor(30, 90, 210));
    QCOMPARE(bitmap.pixelColor(120, 0), QColor(Qt::white));
    QCOMPARE(bitmap.pixelColor(0, 80), QColor(Qt::white));
    QVERIFY(ShowsPickColor());
    QVERIFY(!ShownMessage());

    // "Pick color" brings back the slider and the palette at the slider's position.
    Form2->TrackBar1->setValue(200);
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QVERIFY(ShowsLevelSlider());
    QCOMPARE(Form1->Image1->Bitmap(), PaletteAt(200));
    QVERIFY(!Form7->isVisible());
}

void TestExtended::paletteAgainKeepsNothingOfThePictureOrAnEarlierLevel() {
    // A picture wider than the main window's client area is fitted to its whole width;
    // the figure at the start level (255) reached past the client area too.
    QVERIFY(Form1->ClientWidth() < palette::kBitmapSize);
    QImage wide(1030, 1030, QImage::Format_RGB888);
    wide.fill(QColor(10, 200, 90));
    extended::OpenPictureFile(Save(wide, QStringLiteral("wide.png")));
    const QImage& shown = Form1->Image1->Bitmap();
    QCOMPARE(shown.pixelColor(shown.width() - 1, 0), QColor(10, 200, 90));
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    Form2->TrackBar1->setFocus();
    QTest::keyClick(Form2->TrackBar1, Qt::Key_Home);
    QCOMPARE(Form2->TrackBar1->Position(), 0);
    QCOMPARE(Form1->Image1->Bitmap(), PaletteAt(0));
    // Beyond the client area: white, as at start, also to the pointer.
    const int beyond = Form1->ClientWidth() + 3;
    for (const int y : {0, 5, 300}) {
        MoveTo(beyond, y);
        QCOMPARE(Form2->GroupBox2->Color(), clWhite);
    }
    QTRY_VERIFY(ScreenShowsBitmap());
}

void TestExtended::newPictureClearsTheMixAndItsMarginIsNotPicked() {
    // The "MIX" box as it is at start.
    struct LabelState {
        bool shown;
        QString text;
    };
    const auto mixState = [] {
        QList<LabelState> state;
        for (TLabel* label :
             {Form2->Label1, Form2->Label2, Form2->Label3, Form2->Label4, Form2->Label5,
              Form2->Label6, Form2->Label7, Form2->Label8, Form2->Label11}) {
            state.append({!label->isHidden(), label->text()});
        }
        return state;
    };
    const auto sameState = [](const QList<LabelState>& a, const QList<LabelState>& b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i].shown != b[i].shown || a[i].text != b[i].text) {
                return false;
            }
        }
        return true;
    };
    const QList<LabelState> atStart = mixState();
    const TColor startColour = Form2->GroupBox1->Color();
    const TColor startCurrent = Form2->GroupBox2->Color();
    const TColor startCurrentText = Form2->GroupBox2->FontColor();

    extended::OpenPictureFile(Save(Blocks(), QStringLiteral("first.png")));
    MoveTo(10, 10);
    ClickAt(10, 10);
    QVERIFY(!sameState(mixState(), atStart));
    QCOMPARE(Form2->GroupBox1->Color(), TColor::FromRgb(200, 120, 40));
    QCOMPARE(Form2->GroupBox2->Color(), TColor::FromRgb(200, 120, 40));

    // Nothing of the last picture stays in either box.
    extended::OpenPictureFile(Save(Blocks(), QStringLiteral("second.png")));
    QVERIFY(sameState(mixState(), atStart));
    QCOMPARE(Form2->GroupBox1->Color(), startColour);
    QCOMPARE(Form2->GroupBox2->Color(), startCurrent);
    QCOMPARE(Form2->GroupBox2->FontColor(), startCurrentText);

    // The white margin right of and below the 120 × 80 picture is not the picture.
    MoveTo(10, 10);
    QCOMPARE(Form2->GroupBox2->Color(), TColor::FromRgb(200, 120, 40));
    for (const QPoint margin : {QPoint(120, 10), QPoint(10, 80), QPoint(300, 300)}) {
        MoveTo(margin.x(), margin.y());
        QCOMPARE(Form2->GroupBox2->Color(), TColor::FromRgb(200, 120, 40));
        ClickAt(margin.x(), margin.y());
        QVERIFY(sameState(mixState(), atStart));
    }
    // Within it both work as ever; and on the palette again, everywhere.
    ClickAt(100, 10);
    QCOMPARE(Form2->GroupBox1->Color(), TColor::FromRgb(30, 90, 210));
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    Form2->TrackBar1->setValue(100);
    MoveTo(300, 300);
    QCOMPARE(Form2->GroupBox2->Color(), clBlack);
}

void TestExtended::messageShowsAboveTheSplash() {
    // At start the splash window stays on top of every other window for a few seconds; a
    // message about the picture on the command line must not hide under it.
    startUp_.reset();
    auto application = std::make_unique<TApplication>();
    StartProgram(*application);
    Form6->show();
    extended::Start(folder_->filePath(QStringLiteral("nowhere.jpg")));
    QTRY_VERIFY(ShownMessage());
    QVERIFY(Form6->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(ShownMessage()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ShownMessage()->close();
}

void TestExtended::hoverAndClickReadThePicture() {
    extended::OpenPictureFile(Save(Blocks(), QStringLiteral("blocks.png")));
    MoveTo(100, 10);
    QCOMPARE(Form2->GroupBox2->Color(), TColor::FromRgb(30, 90, 210));

    Form2->TrackBar2->setValue(20);
    ClickAt(10, 70);
    const TColor clicked = TColor::FromRgb(200, 120, 40);
    QCOMPARE(Form2->Label11->text(),
             QString::fromStdString(mixing::RgbText(clicked) + "\n" + mixing::HexText(clicked)));
    QCOMPARE(Form2->Label5->Color(), clicked);
    const mixing::ChannelOrder order = mixing::OrderChannels(clicked);
    const mixing::MixCaptions mix =
        mixing::Describe(order.MaxChannel, order.MidChannel, order.MinChannel, 20,
                         QLocale::system().decimalPoint().toStdString());
    QVERIFY(mix.primary.has_value());
    QCOMPARE(Form2->Label1->text(), QString::fromStdString(*mix.primary));
    QVERIFY(Form2->Label1->isVisible());
}

void TestExtended::pickedNumbersShownAndQualityFollowed() {
    extended::OpenPictureFile(Save(Blocks(), QStringLiteral("blocks.png")));
    QVERIFY(Form2->Label11->isHidden());
    Form2->TrackBar2->setValue(10);
    ClickAt(10, 70);
    const TColor clicked = TColor::FromRgb(200, 120, 40);
    TLabel* rgb = Form2->Label11;
    QVERIFY(!rgb->isHidden());
    QCOMPARE(rgb->text(), QStringLiteral("R  200   G 120   B  40\n#C87828"));
    QVERIFY(rgb->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // The whole text shows, within the panel and clear of its buttons.
    QVERIFY(rgb->size().expandedTo(rgb->sizeHint()) == rgb->size());
    QVERIFY(Form2->rect().contains(rgb->geometry()));
    for (QWidget* button :
         {static_cast<QWidget*>(Form2->Button1), static_cast<QWidget*>(Form2->Button3),
          static_cast<QWidget*>(Form2->Button4), static_cast<QWidget*>(Form2->BitBtn1)}) {
        QVERIFY2(!rgb->geometry().intersects(button->geometry()), qPrintable(button->objectName()));
    }
    // The mix follows the quality slider without another click, at each position.
    const mixing::ChannelOrder order = mixing::OrderChannels(clicked);
    const std::string separator = QLocale::system().decimalPoint().toStdString();
    for (const int quality : {40, 100, 15}) {
        Form2->TrackBar2->setFocus();
        Form2->TrackBar2->setSliderPosition(quality);
        const mixing::MixCaptions mix = mixing::Describe(order.MaxChannel, order.MidChannel,
                                                         order.MinChannel, quality, separator);
        QVERIFY(mix.primary && mix.white);
        QCOMPARE(Form2->Label1->text(), QString::fromStdString(*mix.primary));
        QVERIFY(!Form2->Label4->isHidden());
        QCOMPARE(Form2->Label4->text(), QString::fromStdString(*mix.white));
    }
}

void TestExtended::sampleSizeAveragesAndTheRingMarksIt() {
    // A black and white checkerboard on the left, a solid blue on the right, 60 × 40.
    const TColor blue = TColor::FromRgb(30, 90, 210);
    QImage picture(60, 40, QImage::Format_RGB888);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            picture.setPixelColor(x, y,
                                  x >= 30            ? QColor(30, 90, 210)
                                  : (x + y) % 2 == 0 ? QColor(Qt::white)
                                                     : QColor(Qt::black));
        }
    }
    extended::OpenPictureFile(Save(picture, QStringLiteral("checker.png")));
    // Grey levels in linear light, worked out here with sRGB's own formula: a sample of n
    // white pixels among `count` is that share of white's light.
    const auto grey = [](int white, int count) {
        const double linear = double(white) / count;
        const double encoded =
            linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
        const int level = int(std::lround(255 * encoded));
        return TColor::FromRgb(level, level, level);
    };

    MoveTo(10, 10);
    QCOMPARE(Form2->GroupBox2->Color(), clWhite); // one pixel at start

    // The picture's context menu offers the four sizes, the one in use checked.
    QMenu* menu = OpenPictureMenu(QPoint(10, 10));
    QVERIFY(menu);
    QStringList sizes;
    for (QAction* action : menu->actions()) {
        if (action->actionGroup()) {
            sizes << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString());
        }
    }
    QAction* fiveByFive = ActionNamed(*menu, QStringLiteral("5 × 5 pixels"));
    QCOMPARE(sizes,
             (QStringList{QStringLiteral("1 pixel *"), QStringLiteral("3 × 3 pixels"),
                          QStringLiteral("5 × 5 pixels"), QStringLiteral("11 × 11 pixels")}));
    QVERIFY(fiveByFive);
    fiveByFive->trigger();
    menu->close();

    const struct {
        QPoint at;
        TColor expected;
    } samples[] = {
        {{10, 10}, grey(13, 25)}, // centred on white: 13 white of 25
        {{11, 10}, grey(12, 25)}, // centred on black
        {{0, 0}, grey(5, 9)},     // the corner: the 3 × 3 within the picture
        {{0, 39}, grey(4, 9)},    // the bottom-left corner, centred on black
        {{58, 10}, blue},         // at the right edge: the white margin beyond is no part of it
        {{59, 39}, blue},
    };
    for (const auto& [at, expected] : samples) {
        MoveTo(at.x(), at.y());
        QCOMPARE(Form2->GroupBox2->Color(), expected);
    }
    ClickAt(10, 10);
    QCOMPARE(Form2->GroupBox1->Color(), grey(13, 25));

    // The ring: two lines, black outside white, just outside the 5 × 5 sample, at the
    // pointer and on the picked spot.
    MoveTo(40, 30);
    const QImage shown = Form1->Image1->grab().toImage();
    const auto ringAt = [&](QPoint centre) {
        return shown.pixelColor(centre + QPoint(-4, 0)) == QColor(Qt::black) &&
               shown.pixelColor(centre + QPoint(-3, 0)) == QColor(Qt::white) &&
               shown.pixelColor(centre + QPoint(0, 4)) == QColor(Qt::black) &&
               shown.pixelColor(centre + QPoint(2, 0)) ==
                   Form1->Image1->Bitmap().pixelColor(centre + QPoint(2, 0));
    };
    QVERIFY(ringAt(QPoint(10, 10)));
    QVERIFY(ringAt(QPoint(40, 30)));
    // Off the picture the pointer's ring goes; the picked one stays.
    MoveTo(200, 200);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Form1->Image1, &leave);
    const QImage after = Form1->Image1->grab().toImage();
    QCOMPARE(after.pixelColor(36, 30), QColor(30, 90, 210));
    QCOMPARE(after.pixelColor(6, 10), QColor(Qt::black));

    // The size is kept for the next picture; a new picture has no picked ring, only the
    // board's own white and black there.
    extended::OpenPictureFile(Save(picture, QStringLiteral("again.png")));
    QCOMPARE(extended::SampleSide(), 5);
    const QImage fresh = Form1->Image1->grab().toImage();
    QCOMPARE(fresh.pixelColor(6, 10), QColor(Qt::white));
    QCOMPARE(fresh.pixelColor(7, 10), QColor(Qt::black));
    MoveTo(11, 10);
    QCOMPARE(Form2->GroupBox2->Color(), grey(12, 25));
}

void TestExtended::valueViewShowsGreysAndReadsColours() {
    // Greys of the same lightness, worked out here from sRGB's and CIE's formulas.
    const auto valueGrey = [](QColor c) {
        const auto linear = [](int level) {
            const double v = level / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        const double y =
            0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
        const double encoded = y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1 / 2.4) - 0.055;
        const int level = int(std::lround(255 * encoded));
        return QColor(level, level, level);
    };
    const QColor colours[] = {QColor(200, 120, 40), QColor(30, 90, 210), QColor(10, 200, 90),
                              QColor(255, 0, 0)};
    QImage picture(80, 20, QImage::Format_RGB888);
    for (int x = 0; x < 80; ++x) {
        for (int y = 0; y < 20; ++y) {
            picture.setPixelColor(x, y, colours[x / 20]);
        }
    }
    extended::OpenPictureFile(Save(picture, QStringLiteral("values.png")));
    // Turned on from the picture's menu.
    QMenu* menu = OpenPictureMenu(QPoint(5, 5));
    QVERIFY(menu);
    QAction* values = ActionNamed(*menu, QStringLiteral("Values in greys (L*)"));
    QVERIFY(values && values->isCheckable() && !values->isChecked());
    values->trigger();
    menu->close();
    QVERIFY(extended::ValueView());

    const QImage shown = Form1->Image1->grab().toImage();
    for (int block = 0; block < 4; ++block) {
        const QPoint at(block * 20 + 10, 10);
        QCOMPARE(shown.pixelColor(at), valueGrey(colours[block]));
        // Hover and pick still read the colour.
        MoveTo(at.x(), at.y());
        QCOMPARE(
            Form2->GroupBox2->Color(),
            TColor::FromRgb(colours[block].red(), colours[block].green(), colours[block].blue()));
    }
    QCOMPARE(shown.pixelColor(100, 10), QColor(Qt::white)); // the margin stays white
    // A new picture shows in greys too; turned off, the colours show again.
    picture.fill(QColor(30, 90, 210));
    extended::OpenPictureFile(Save(picture, QStringLiteral("blue.png")));
    QCOMPARE(Form1->Image1->grab().toImage().pixelColor(10, 10), valueGrey(QColor(30, 90, 210)));
    extended::SetValueView(false);
    QCOMPARE(Form1->Image1->grab().toImage().pixelColor(10, 10), QColor(30, 90, 210));
}

void TestExtended::badFileLeavesPictureAndSaysWhy_data() {
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("name");
    const QByteArray png = Png(Blocks());
    QTest::newRow("missing") << QByteArray() << QStringLiteral("missing.png");
    QTest::newRow("not a picture") << QByteArray("just some text\n") << QStringLiteral("a.png");
    QTest::newRow("cut short") << png.left(png.size() / 3) << QStringLiteral("cut.png");
}

void TestExtended::badFileLeavesPictureAndSaysWhy() {
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    const QString path = folder_->filePath(name);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QImage before = Form1->Image1->Bitmap();
    extended::OpenPictureFile(path);
    QMessageBox* box = ShownMessage();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Open Picture"));
    QVERIFY2(box->text().contains(name), qPrintable(box->text()));
    QCOMPARE(box->textFormat(), Qt::PlainText); // a file's name is never read as markup
    QCOMPARE(Form1->Image1->Bitmap(), before);
    QVERIFY(ShowsLevelSlider());
    box->close();
}

void TestExtended::openPictureDialog() {
    const QString path = Save(Blocks(), QStringLiteral("dialog.png"));
    QString title;
    QString folder;
    QStringList filters;
    // The dialog runs its own event loop; answer it as a user does: type the path, Return.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        title = dialog->windowTitle();
        folder = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseClick(Form2->Button4, Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Open Picture"));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QCOMPARE(folder, QDir(pictures).exists() ? pictures : QDir::homePath());
    QVERIFY2(!filters.isEmpty() && filters.first().contains(QLatin1String("*.png")),
             qPrintable(filters.join(u'|')));
    QCOMPARE(Form1->Image1->Bitmap().pixelColor(0, 0), QColor(200, 120, 40));
    QVERIFY(ShowsPickColor());
    QVERIFY(!Form7->isVisible());
}

void TestExtended::dropAndPaste() {
    // A file dropped on the main window.
    const QString path = Save(Blocks(), QStringLiteral("dropped.png"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at(50, 50);
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form1, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at + QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton,
                        Qt::NoModifier);
    move.ignore();
    QApplication::sendEvent(Form1, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form1, &drop);
    QTRY_COMPARE(Form1->Image1->Bitmap().pixelColor(0, 0), QColor(200, 120, 40));
    QVERIFY(ShowsPickColor());

    // An encoded picture pasted with Ctrl+V on the control panel.
    QImage other(30, 30, QImage::Format_RGB888);
    other.fill(QColor(10, 200, 90));
    auto* encoded = new QMimeData;
    encoded->setData(QStringLiteral("image/png"), Png(other));
    QGuiApplication::clipboard()->setMimeData(encoded);
    Form2->activateWindow();
    QTest::keyClick(Form2, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Form1->Image1->Bitmap().pixelColor(0, 0), QColor(10, 200, 90));

    // A decoded picture pasted on the main window.
    QGuiApplication::clipboard()->setImage(Blocks());
    QTest::keyClick(Form1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Form1->Image1->Bitmap().pixelColor(0, 0), QColor(200, 120, 40));

    // Text is no picture: the message says so and the picture stays.
    QGuiApplication::clipboard()->setText(QStringLiteral("not a picture"));
    const QImage before = Form1->Image1->Bitmap();
    QTest::keyClick(Form1, Qt::Key_V, Qt::ControlModifier);
    QMessageBox* box = ShownMessage();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Open Picture"));
    QCOMPARE(Form1->Image1->Bitmap(), before);
    box->close();
}

void TestExtended::pictureFromTheCommandLine() {
    // A fresh start with a picture: it is shown before the main window first shows.
    startUp_.reset();
    const QString good = Save(Blocks(), QStringLiteral("start.png"));
    auto application = std::make_unique<TApplication>();
    StartProgram(*application);
    extended::Start(good);
    QCOMPARE(Form1->Image1->Bitmap().pixelColor(0, 0), QColor(200, 120, 40));
    QVERIFY(ShowsPickColor());
    application.reset();

    // A picture that cannot be opened: the palette, and the message once the loop runs.
    application = std::make_unique<TApplication>();
    StartProgram(*application);
    const QImage palette = Form1->Image1->Bitmap();
    extended::Start(folder_->filePath(QStringLiteral("nowhere.jpg")));
    QVERIFY(!ShownMessage());
    QTRY_VERIFY(ShownMessage());
    QVERIFY(ShownMessage()->text().contains(QLatin1String("nowhere.jpg")));
    QCOMPARE(Form1->Image1->Bitmap(), palette);
    QVERIFY(ShowsLevelSlider());
    ShownMessage()->close();
}

void TestExtended::plainModeTakesNoPictures() {
    QVERIFY(!extended::Active());
    QVERIFY(!Form1->acceptDrops());
    const QImage before = Form1->Image1->Bitmap();
    QGuiApplication::clipboard()->setImage(Blocks());
    QTest::keyClick(Form1, Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(Form2->Button4, Qt::LeftButton);
    QVERIFY(Form7->isVisible()); // the notice, as ever
    QCOMPARE(Form1->Image1->Bitmap(), before);
    QVERIFY(!Form2->BitBtn1->isVisible());
    QVERIFY(!Form5->Memo1->toPlainText().contains(QStringLiteral("PAINT MEASUREMENTS")));
    QVERIFY(!Form4->Memo1->toPlainText().contains(QStringLiteral("YOUR OWN PICTURES")));
    // Ctrl+O does nothing either: no dialog comes.
    Form2->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    bool asked = false;
    QTimer::singleShot(0, this, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            asked = true;
            modal->close();
        }
    });
    QTest::keyClick(Form2, Qt::Key_O, Qt::ControlModifier);
    QTest::qWait(20);
    QVERIFY(!asked);
    // No name line under the palette.
    QVERIFY(!Form1->findChild<QLabel*>(QStringLiteral("pictureNameLine")));
}

void TestExtended::paletteRightButtonPicksAndOffersTheWayBack() {
    // Before any picture: B does nothing, and the right button picks on the palette with no
    // menu, as ever.
    const QImage palette = Form1->Image1->Bitmap();
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QTest::keyClick(Form1, Qt::Key_B);
    QCOMPARE(Form1->Image1->Bitmap(), palette);
    QVERIFY(!extended::View()->Showing());
    const auto colourAt = [](int x, int y) {
        const QColor c = Form1->Image1->Bitmap().pixelColor(x, y);
        return TColor::FromRgb(c.red(), c.green(), c.blue());
    };
    ClickAt(40, 200, Qt::RightButton);
    QCOMPARE(Form2->Label5->Color(), colourAt(40, 200));
    QVERIFY(!OpenPictureMenu(QPoint(40, 200)));
    // Once a picture gave way to the palette, a right click there picks and then offers the way
    // back, named after the picture.
    extended::OpenPictureFile(Save(Blocks(), QStringLiteral("blocks.png")));
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    const QPoint at(220, 90);
    const TColor expected = colourAt(at.x(), at.y());
    QMenu* menu = OpenPictureMenu(at);
    QVERIFY(menu);
    QCOMPARE(Form2->Label5->Color(), expected);
    QAction* back = ActionNamed(*menu, QStringLiteral("Back to blocks.png"));
    QVERIFY(back);
    QCOMPARE(back->shortcut(), QKeySequence(Qt::Key_B));
    menu->close();
    QVERIFY(!extended::View()->Showing());
    QTest::keyClick(Form1, Qt::Key_B);
    QVERIFY(extended::View()->Showing());
    QVERIFY(ShowsPickColor());
}

void TestExtended::termsCreditThePaintMeasurements() {
    // After the terms as they stand, each set's source and licence, once.
    const QString terms = Form5->Memo1->toPlainText();
    QVERIFY(terms.startsWith(QStringLiteral("TERMS AND CONDITIONS")));
    QCOMPARE(terms.count(QStringLiteral("PAINT MEASUREMENTS")), 1);
    QVERIFY(
        terms.contains(QStringLiteral("Paint measurements from miciwan's PaintMixing, CC BY 4.0 "
                                      "(https://creativecommons.org/licenses/by/4.0/)")));
    QVERIFY(terms.contains(QStringLiteral("Revigo project")));
    QVERIFY(terms.indexOf(QStringLiteral("PAINT MEASUREMENTS")) >
            terms.indexOf(QStringLiteral("MINIMAL SYSTEM REQUIREMENTS")));
}

void TestExtended::menuEntryOffersReadableFormats() {
    // A file manager offers the program for these types: each must be one it can open.
    QFile entry(
        QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../packaging/com.tintavo.Tintavo.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList offered;
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith(QLatin1String("MimeType="))) {
            offered = line.mid(9).split(u';', Qt::SkipEmptyParts);
        }
    }
    QVERIFY(offered.contains(QStringLiteral("image/jpeg")));
    const QStringList readable = pictures::ReadableMimeTypes();
    for (const QString& type : offered) {
        QVERIFY2(readable.contains(type), qPrintable(type + " not in " + readable.join(u' ')));
    }
    for (const char* format : {"image/webp", "image/tiff"}) {
        QVERIFY2(readable.contains(QLatin1String(format)), format);
    }
}

void TestExtended::pictureKeysWorkFromTheControlPanel() {
    extended::OpenPictureFile(Save(Blocks(), QStringLiteral("keys.png")));
    PictureView* view = extended::View();
    QVERIFY(view->Fitted());
    const double fitted = view->Scale();
    Form2->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    Form2->Button4->setFocus();

    // The zoom keys, from a button and from the quality slider.
    QTest::keyClick(Form2->Button4, Qt::Key_Plus);
    QVERIFY(view->Scale() > fitted);
    QTest::keyClick(Form2->Button4, Qt::Key_Equal);
    const double twice = view->Scale();
    QTest::keyClick(Form2->Button4, Qt::Key_Minus);
    QVERIFY(view->Scale() < twice && view->Scale() > fitted);
    Form2->TrackBar2->setFocus();
    QTest::keyClick(Form2->TrackBar2, Qt::Key_0);
    QVERIFY(view->Fitted());
    QCOMPARE(view->Scale(), fitted);

    // The keyboard cursor starts in the middle of the 120 × 80 picture, at (60, 40), an orange
    // pixel; one up is blue, which Return picks. The keyboard stays with the control panel.
    Form2->Button4->setFocus();
    QTest::keyClick(Form2->Button4, Qt::Key_Up);
    QCOMPARE(Form2->GroupBox2->Color(), TColor::FromRgb(30, 90, 210));
    QTest::keyClick(Form2->Button4, Qt::Key_Return);
    QCOMPARE(Form2->GroupBox1->Color(), TColor::FromRgb(30, 90, 210));
    QCOMPARE(QApplication::focusWidget(), Form2->Button4);
    QVERIFY(!Form7->isVisible()); // "Open Picture" was not pressed

    // The quality slider keeps its arrow keys: they move it, not the cursor.
    Form2->TrackBar2->setFocus();
    const int quality = Form2->TrackBar2->Position();
    QTest::keyClick(Form2->TrackBar2,
                    quality > Form2->TrackBar2->minimum() ? Qt::Key_Left : Qt::Key_Right);
    QVERIFY(Form2->TrackBar2->Position() != quality);
    QCOMPARE(Form2->GroupBox2->Color(), TColor::FromRgb(30, 90, 210));
}

void TestExtended::ctrlOOpensAPicture() {
    // From either window, Ctrl+O asks for a picture as "Open Picture" does.
    for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2)}) {
        const QString path = Save(Blocks(), window->objectName() + QStringLiteral(".png"));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QString title;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                return;
            }
            title = dialog->windowTitle();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(title, QStringLiteral("Open Picture"));
        QCOMPARE(Form1->Image1->Bitmap().pixelColor(0, 0), QColor(200, 120, 40));
        QVERIFY(ShowsPickColor());
        QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton); // back to the palette
    }
}

void TestExtended::helpTellsHowToWorkOnAPicture() {
    // After the help as it stands and before the real paints, once.
    const QString help = Form4->Memo1->toPlainText();
    QVERIFY(help.startsWith(QStringLiteral("HELP")));
    QCOMPARE(help.count(QStringLiteral("YOUR OWN PICTURES")), 1);
    QVERIFY(help.indexOf(QStringLiteral("YOUR OWN PICTURES")) >
                help.indexOf(QStringLiteral("For more tips and tricks")) &&
            help.indexOf(QStringLiteral("YOUR OWN PICTURES")) <
                help.indexOf(QStringLiteral("RECIPES FROM REAL PAINTS")));
    for (const char* words :
         {"Right-click the picture", "Press A", "Press P", "+ and - keys", "press 0",
          "middle mouse button", "arrow keys", "Values in greys", "press B", "or R"}) {
        QVERIFY2(help.contains(QLatin1String(words)), words);
    }
}

void TestExtended::openPictureStartsWhereTheLastOneWas() {
    QCOMPARE(OpenPictureFolder(), StandardPictures());
    const QString evening = folder_->filePath(QStringLiteral("evening"));
    QVERIFY(QDir().mkpath(evening));
    extended::OpenPictureFile(Save(Blocks(), QStringLiteral("evening/EveningGlow.png")));
    QCOMPARE(OpenPictureFolder(), evening);
    QCOMPARE(Read(settings::FoldersPath()),
             QByteArray("Tintavo folders 1\npictures ") + evening.toUtf8() + "\n");

    // And in the next run. The file is written only when the folder changes: kept as another
    // program wrote it (with CRLF) while pictures come from the same folder.
    Restart();
    QCOMPARE(OpenPictureFolder(), evening);
    const QByteArray crlf = "Tintavo folders 1\r\npictures " + evening.toUtf8() + "\r\n";
    Write(settings::FoldersPath(), crlf);
    Restart();
    extended::OpenPictureFile(Save(Blocks(), QStringLiteral("evening/second.png")));
    QCOMPARE(Read(settings::FoldersPath()), crlf);
    extended::OpenPictureFile(Save(Blocks(), QStringLiteral("elsewhere.png")));
    QCOMPARE(OpenPictureFolder(), folder_->path());

    // A folder that has gone since: the standard one again.
    QVERIFY(QDir(folder_->path()).removeRecursively());
    QCOMPARE(OpenPictureFolder(), StandardPictures());
}

void TestExtended::damagedFoldersFileIsToldOfAndKept() {
    const QByteArray damaged("Tintavo folders 1\npictures\n");
    Write(settings::FoldersPath(), damaged);
    Restart();
    // One message, naming the file and why; the folders are the standard ones.
    QTRY_VERIFY(ShownMessage());
    QVERIFY(ShownMessage()->text().contains(QDir::toNativeSeparators(settings::FoldersPath())));
    QVERIFY(ShownMessage()->text().contains(QStringLiteral("Line 2 names no folder.")));
    ShownMessage()->close();
    QTest::qWait(50);
    QVERIFY(!ShownMessage());
    QCOMPARE(OpenPictureFolder(), StandardPictures());
    QCOMPARE(Read(settings::FoldersPath()), damaged);
    // Until a picture is opened, which writes it anew.
    extended::OpenPictureFile(Save(Blocks(), QStringLiteral("after.png")));
    QCOMPARE(Read(settings::FoldersPath()),
             QByteArray("Tintavo folders 1\npictures ") + folder_->path().toUtf8() + "\n");
}

QTEST_MAIN(TestExtended)
#include "tst_extended.moc"
