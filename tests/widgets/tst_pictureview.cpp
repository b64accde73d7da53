// The extended mode's picture view: fitted to the visible area at every window size, reduced
// in linear light, zoomed about the pointer, panned within the picture, sampled as it shows
// the picture, and read at full size after a reduced first decode (a large JPEG in tiles).
#include "../pictures/SamplePictures.h"
#include "StartUp.h"
#include "WidgetTestHelpers.h"

#include "app/ExtendedMode.h"
#include "app/PictureView.h"
#include "mixing/Recipe.h"
#include "pictures/JpegTiles.h"
#include "pictures/Picture.h"
#include "workspace/Reduce.h"
#include "workspace/Sample.h"

#include <QCursor>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QWheelEvent>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// A picture whose every pixel has its own colour: red and green are x and y below 256 and
// blue counts the 256-pixel blocks, so that the pixel read tells where it lies.
QImage Numbered(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, QColor(x % 256, y % 256, 16 * (x / 256) + (y / 256)));
        }
    }
    return image;
}

TColor NumberedAt(int x, int y) {
    return TColor::FromRgb(x % 256, y % 256, 16 * (x / 256) + (y / 256));
}

// Black and white pixels, alternating as on a chessboard.
QImage Checkerboard(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, (x + y) % 2 == 0 ? Qt::white : Qt::black);
        }
    }
    return image;
}

// Fine detail and grain in every channel, as in a photo: a pixel from the wrong place, or a
// reduction from the wrong level, shows.
QImage Grainy(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    quint32 seed = 2027;
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 26);
            line[3 * x] = uchar((x * 3 + grain) % 256);
            line[3 * x + 1] = uchar((y * 2 + x / 9 * 40 + grain) % 256);
            line[3 * x + 2] = uchar(((x ^ y) * 5 + grain) % 256);
        }
    }
    return image;
}

// The view's bitmap against the full-size picture `full` (as shown, so mirrored when the view
// is): enlarged, each view pixel the picture pixel under its centre; reduced, the area filter
// over the picture pixels under it. The number of view pixels that differ.
int DifferingFromFull(const PictureView& view, const QImage& full) {
    const QImage& bitmap = Form1->Image1->Bitmap();
    const QRect covered = view.Covered();
    QImage expected = bitmap.copy();
    if (view.Scale() < 1.0) {
        workspace::ReduceArea(
            {full.constBits(), full.width(), full.height(), full.bytesPerLine()},
            view.PictureAt(QPointF(covered.topLeft())).x(),
            view.PictureAt(QPointF(covered.topLeft())).y(), 1.0 / view.Scale(),
            {expected.bits() + covered.top() * expected.bytesPerLine() + 3 * covered.left(),
             covered.width(), covered.height(), expected.bytesPerLine()});
    }
    int differing = 0;
    for (int y = covered.top(); y <= covered.bottom(); ++y) {
        for (int x = covered.left(); x <= covered.right(); ++x) {
            QRgb wanted = expected.pixel(x, y);
            if (view.Scale() >= 1.0) {
                const QPointF at = view.PictureAt(QPointF(x + 0.5, y + 0.5));
                wanted = full.pixel(int(at.x()), int(at.y()));
            }
            differing += bitmap.pixel(x, y) != wanted;
        }
    }
    return differing;
}

void WheelAt(QPointF at, int notches, Qt::KeyboardModifiers modifiers) {
    QWheelEvent wheel(at, Form1->Image1->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Form1->Image1, &wheel);
}

void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
    Form1->Image1->setFocus();
    QMouseEvent press(QEvent::MouseButtonPress, from, Form1->Image1->mapToGlobal(from), button,
                      button, Qt::NoModifier);
    QApplication::sendEvent(Form1->Image1, &press);
    QMouseEvent move(QEvent::MouseMove, to, Form1->Image1->mapToGlobal(to), Qt::NoButton, button,
                     Qt::NoModifier);
    QApplication::sendEvent(Form1->Image1, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, Form1->Image1->mapToGlobal(to), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Form1->Image1, &release);
}

TColor Hovered(int x, int y) {
    MoveTo(x, y);
    return Form2->GroupBox2->Color();
}

} // namespace

class TestPictureView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fitsTheVisibleArea_data();
    void fitsTheVisibleArea();
    void samplesWhatTheViewShows();
    void zoomKeepsThePointUnderThePointer();
    void panStaysWithinThePicture();
    void aPanDrawsWhatADrawAnewDoes_data();
    void aPanDrawsWhatADrawAnewDoes();
    void theRingFollowsThePickedSpot();
    void largeJpegReadAtFullSize();
    void largeJpegZoomedShowsItsFullSizeTiles_data();
    void largeJpegZoomedShowsItsFullSizeTiles();
    void jpegBeyondQtsLimitReachesItsOwnPixels();
    void largePngReachesItsOwnPixels();
    void wholeLevelsLieOnTheUprightGrid();
    void keyboardMovesTheCursorAndPicks();
    void aLeaveWhileThePointerStaysKeepsItsSpot();

private:
    QString Save(const QImage& image, const QString& name, const char* format = nullptr,
                 int quality = -1);

    std::unique_ptr<StartUp> startUp_;
    std::unique_ptr<QTemporaryDir> folder_;
};

void TestPictureView::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    startUp_ = std::make_unique<StartUp>();
    extended::Start();
}

void TestPictureView::cleanup() {
    startUp_.reset();
}

QString TestPictureView::Save(const QImage& image, const QString& name, const char* format,
                              int quality) {
    const QString path = folder_->filePath(name);
    if (!image.save(path, format, quality)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

void TestPictureView::fitsTheVisibleArea_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("at start") << QSize();
    QTest::newRow("wide") << QSize(1200, 500);
    QTest::newRow("tall") << QSize(300, 700);
    QTest::newRow("large") << QSize(1400, 1100);
}

void TestPictureView::fitsTheVisibleArea() {
    QFETCH(QSize, window);
    // The main window keeps its frame's resizing and maximising in the extended mode.
    QVERIFY(Form1->maximumWidth() > Form1->width() && Form1->maximumHeight() > Form1->height());
    QVERIFY(Form1->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const int width = 1200;
    const int height = 900;
    extended::OpenPictureFile(Save(Numbered(width, height), QStringLiteral("numbered.png")));
    if (window.isValid()) {
        Form1->resize(window);
        QCoreApplication::processEvents();
    }
    // The control panel kept beside a widened window stands over its view on this small
    // screen, and a picture is then fitted beside it (tst_placement, e2e.test_workspace_windows):
    // moved clear, the view is fitted whole.
    Form2->move(Form1->frameGeometry().right() + 40, Form1->y());
    QTRY_VERIFY(!Form2->frameGeometry().intersects(Form1->frameGeometry()));
    QCoreApplication::processEvents();
    // The bitmap takes the whole visible area: no scroll bar, nothing hidden behind one.
    QScrollArea* area = Form1->autoScroll;
    const QImage& bitmap = Form1->Image1->Bitmap();
    // (The picture's name line takes the foot of the window, under the view.)
    QCOMPARE(bitmap.width(), Form1->width());
    QVERIFY(bitmap.height() <= Form1->height());
    QCOMPARE(bitmap.size(), area->viewport()->size());
    QVERIFY(!area->horizontalScrollBar()->isVisible() && !area->verticalScrollBar()->isVisible());

    // Fitted: the whole picture shows at the largest scale that fits (never enlarged).
    const double scale =
        std::min({1.0, double(bitmap.width()) / width, double(bitmap.height()) / height});
    // The view pixels whose centres lie on the picture.
    const QSize covered(int(std::ceil(width * scale - 0.5)), int(std::ceil(height * scale - 0.5)));
    QVERIFY(scale == 1.0 || covered.width() == bitmap.width() ||
            covered.height() == bitmap.height());
    // The view's corners read the picture under them (reduced, the few picture pixels a view
    // pixel covers, within a level or two of the one under its centre); the last view pixels
    // still show the picture, and beyond them nothing is read.
    const auto pictureAt = [scale](int view) { return int(std::floor((view + 0.5) / scale)); };
    const auto near = [](TColor read, TColor expected) {
        return std::abs(read.Red() - expected.Red()) <= 2 &&
               std::abs(read.Green() - expected.Green()) <= 2 && read.Blue() == expected.Blue();
    };
    QVERIFY(near(Hovered(0, 0), NumberedAt(pictureAt(0), pictureAt(0))));
    const QPoint last(covered.width() - 1, covered.height() - 1);
    QVERIFY(
        near(Hovered(last.x(), last.y()), NumberedAt(pictureAt(last.x()), pictureAt(last.y()))));
    QVERIFY(near(extended::View()->SampleAt(last.x(), last.y(), 1).value_or(clWhite),
                 NumberedAt(pictureAt(last.x()), pictureAt(last.y()))));
    QVERIFY(bitmap.pixelColor(last) != QColor(Qt::white));
    if (covered.width() < bitmap.width()) {
        QCOMPARE(bitmap.pixelColor(covered.width(), 0), QColor(Qt::white));
        const TColor before = Hovered(5, 5);
        QCOMPARE(Hovered(covered.width(), 5), before);
    }
    if (covered.height() < bitmap.height()) {
        QCOMPARE(bitmap.pixelColor(0, covered.height()), QColor(Qt::white));
    }
}

void TestPictureView::samplesWhatTheViewShows() {
    // Reduced to fit, a chessboard shows as the grey it makes from afar, half of white's
    // light (#BCBCBC), not the darker average of the numbers (#808080); a sample of one view
    // pixel, or of 3 × 3, reads that grey too, not one black or white pixel under it.
    extended::OpenPictureFile(Save(Checkerboard(2000, 1600), QStringLiteral("board.png")));
    PictureView* view = extended::View();
    QVERIFY(view->Scale() < 0.3);
    const QImage& bitmap = Form1->Image1->Bitmap();
    for (const QPoint at : {QPoint(100, 100), QPoint(101, 100), QPoint(37, 211)}) {
        const QColor shown = bitmap.pixelColor(at);
        QVERIFY2(std::abs(shown.red() - 188) <= 1 && shown.green() == shown.red(),
                 qPrintable(shown.name()));
        for (const int side : {1, 3}) {
            const std::optional<TColor> read = view->SampleAt(at.x(), at.y(), side);
            QVERIFY(read.has_value());
            QVERIFY2(std::abs(read->Red() - shown.red()) <= 1 && read->Blue() == read->Red(),
                     qPrintable(QStringLiteral("%1 at %2").arg(read->Red()).arg(side)));
        }
    }
    // Zoomed to 16 view pixels a picture pixel, one view pixel, and 3 × 3 of them, read the
    // picture pixel they show.
    view->ZoomAbout(16.0, QPointF(0, 0));
    for (const int side : {1, 3}) {
        QCOMPARE(view->SampleAt(8, 8, side), std::optional(clWhite));
        QCOMPARE(view->SampleAt(24, 8, side), std::optional(clBlack));
    }
    // At 4 ×, 11 × 11 view pixels about the one that shows the middle of (0, 0) reach 4
    // into its neighbours, and 3 past the picture's edge, which do not count: 8 × 8 view
    // pixels, half on white, half on black, averaged in linear light.
    view->ZoomAbout(4.0, QPointF(0, 0));
    QCOMPARE(view->SampleAt(1, 1, 11), std::optional(TColor::FromRgb(188, 188, 188)));
}

void TestPictureView::zoomKeepsThePointUnderThePointer() {
    const int width = 1000;
    const int height = 800;
    extended::OpenPictureFile(Save(Numbered(width, height), QStringLiteral("numbered.png")));
    PictureView* view = extended::View();
    const double fitted = view->Scale();
    QVERIFY(view->Fitted() && fitted < 1.0);
    // Fitted, the picture is shorter than the view, with white below it. Ctrl + wheel about a
    // point, in steps, up to the largest zoom: the picture point under the pointer stays
    // there at every step, while the picture is still shorter than the view too.
    QVERIFY(view->Covered().height() < Form1->Image1->Bitmap().height());
    const QPointF at(201.5, 343.5);
    const QPointF point = view->PictureAt(at);
    for (int notch = 0; notch < 20; ++notch) {
        WheelAt(at, 1, Qt::ControlModifier);
        const QPointF now = view->ViewAt(point);
        QVERIFY2(std::abs(now.x() - at.x()) < 1e-6 && std::abs(now.y() - at.y()) < 1e-6,
                 qPrintable(QStringLiteral("%1: %2, %3").arg(notch).arg(now.x()).arg(now.y())));
    }
    QCOMPARE(view->Scale(), 16.0);
    // At 16 view pixels a picture pixel, each shows as a square of its own colour, and the
    // readout at the pointer is that pixel.
    const QPoint pixel(int(std::floor(point.x())), int(std::floor(point.y())));
    QCOMPARE(Hovered(int(at.x()), int(at.y())), NumberedAt(pixel.x(), pixel.y()));
    const QPointF corner = view->ViewAt(QPointF(pixel));
    const QImage& bitmap = Form1->Image1->Bitmap();
    const QColor colour = bitmap.pixelColor(int(std::ceil(corner.x())), int(std::ceil(corner.y())));
    QCOMPARE(bitmap.pixelColor(int(std::ceil(corner.x())) + 14, int(std::ceil(corner.y())) + 14),
             colour);
    const TColor expected = NumberedAt(pixel.x(), pixel.y());
    QCOMPARE(colour, QColor(expected.Red(), expected.Green(), expected.Blue()));
    // `-` steps out about the keyboard cursor, here where the pointer reads; `0` and a
    // double click fit the picture again.
    // The cursor is the view pixel that shows the middle of the pixel read.
    const QPointF middle = view->ViewAt(QPointF(pixel) + QPointF(0.5, 0.5));
    const QPointF cursor(std::floor(middle.x()) + 0.5, std::floor(middle.y()) + 0.5);
    const QPointF spot = view->PictureAt(cursor);
    QTest::keyClick(Form1->Image1, Qt::Key_Minus);
    QCOMPARE(view->Scale(), 16.0 / 1.25);
    QVERIFY(std::abs(view->ViewAt(spot).x() - cursor.x()) < 1e-6 &&
            std::abs(view->ViewAt(spot).y() - cursor.y()) < 1e-6);
    QTest::keyClick(Form1->Image1, Qt::Key_0);
    QVERIFY(view->Fitted());
    QTest::keyClick(Form1->Image1, Qt::Key_Plus);
    QCOMPARE(view->Scale(), fitted * 1.25);
    QTest::mouseDClick(Form1->Image1, Qt::LeftButton, {}, QPoint(40, 40));
    QVERIFY(view->Fitted());
    // Zooming out stops at the fitted view.
    WheelAt(at, -3, Qt::ControlModifier);
    QCOMPARE(view->Scale(), fitted);
}

void TestPictureView::panStaysWithinThePicture() {
    const int width = 400;
    const int height = 300;
    extended::OpenPictureFile(Save(Numbered(width, height), QStringLiteral("numbered.png")));
    PictureView* view = extended::View();
    QCOMPARE(view->Scale(), 1.0); // smaller than the view: pixel for pixel
    view->ZoomAbout(4.0, QPointF(0, 0));
    const QSize shown = Form1->Image1->Bitmap().size();
    // A middle-button drag far to the right and down shows the top-left corner; one far the
    // other way, the bottom-right corner, with no gap beyond.
    Drag(Qt::MiddleButton, QPoint(10, 10), QPoint(4000, 4000));
    QCOMPARE(view->PictureAt(QPointF(0, 0)), QPointF(0, 0));
    QCOMPARE(Hovered(0, 0), NumberedAt(0, 0));
    Drag(Qt::MiddleButton, QPoint(400, 400), QPoint(-4000, -4000));
    QCOMPARE(Hovered(shown.width() - 1, shown.height() - 1), NumberedAt(width - 1, height - 1));
    // A drag that pans picks nothing; a plain click still picks.
    const TColor mixBefore = Form2->GroupBox1->Color();
    Drag(Qt::MiddleButton, QPoint(100, 100), QPoint(150, 130));
    QCOMPARE(Form2->GroupBox1->Color(), mixBefore);
    // Space + drag pans as the middle button does.
    const QPointF before = view->PictureAt(QPointF(0, 0));
    QTest::keyPress(Form1->Image1, Qt::Key_Space);
    Drag(Qt::LeftButton, QPoint(100, 100), QPoint(140, 100));
    QTest::keyRelease(Form1->Image1, Qt::Key_Space);
    QCOMPARE(view->PictureAt(QPointF(0, 0)), before - QPointF(10, 0));
    QCOMPARE(Form2->GroupBox1->Color(), mixBefore);
    // The wheel pans too: a notch up, 60 view pixels.
    WheelAt(QPointF(50, 50), 1, Qt::NoModifier);
    QCOMPARE(view->PictureAt(QPointF(0, 0)), before - QPointF(10, 15));
    ClickAt(8, 8);
    QCOMPARE(Form2->GroupBox1->Color(), Hovered(8, 8));
}

void TestPictureView::aPanDrawsWhatADrawAnewDoes_data() {
    QTest::addColumn<double>("scale");
    QTest::newRow("reduced") << 0.3;
    QTest::newRow("enlarged") << 3.0;
}

void TestPictureView::aPanDrawsWhatADrawAnewDoes() {
    // A pan by whole view pixels moves what was drawn and draws only what comes in: the view
    // is then what drawing it whole gives, to the pixel.
    QFETCH(double, scale);
    // Within pictures::kRowReducedBytes, so opened whole: no full-size tiles arrive meanwhile.
    extended::OpenPictureFile(Save(Numbered(3200, 2400), QStringLiteral("numbered.png")));
    PictureView* view = extended::View();
    view->ZoomAbout(scale, QPointF(200.5, 200.5));
    Drag(Qt::MiddleButton, QPoint(100, 100), QPoint(137, 71));
    Drag(Qt::MiddleButton, QPoint(100, 100), QPoint(90, 123));
    QVERIFY(view->Scale() == scale && !view->Fitted());
    const QImage panned = Form1->Image1->Bitmap().copy();
    extended::SetValueView(false); // draws the view anew, whole
    QCOMPARE(Form1->Image1->Bitmap(), panned);
}

void TestPictureView::theRingFollowsThePickedSpot() {
    extended::OpenPictureFile(Save(Numbered(300, 200), QStringLiteral("numbered.png")));
    extended::SetSampleSide(3);
    ClickAt(50, 40);
    // Zoomed 4 × about the picked spot: the ring marks the sample's 3 × 3 view pixels about
    // the one that shows the middle of the picked pixel, black outside white, just outside
    // them. Picture pixel 50 lies 50 to 53 view pixels across (picture point 50 stays at 50),
    // its middle in view pixel 52.
    extended::View()->ZoomAbout(4.0, QPointF(50, 40));
    MoveTo(250, 180);
    const QImage shown = Form1->Image1->grab().toImage();
    const QRect sample(51, 41, 3, 3);
    QCOMPARE(shown.pixelColor(sample.left() - 2, sample.center().y()), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(sample.left() - 1, sample.center().y()), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(sample.right() + 2, sample.center().y()), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(sample.center().x(), sample.bottom() + 2), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(sample.center()),
             Form1->Image1->Bitmap().pixelColor(sample.center()));
}

void TestPictureView::largeJpegReadAtFullSize() {
    // Stripes two pixels wide: a reduced decode blurs them to grey, the full size keeps them.
    QImage stripes(3200, 2400, QImage::Format_RGB888);
    for (int x = 0; x < stripes.width(); ++x) {
        const QColor colour = (x / 2) % 2 == 0 ? Qt::white : Qt::black;
        for (int y = 0; y < stripes.height(); ++y) {
            stripes.setPixelColor(x, y, colour);
        }
    }
    extended::OpenPictureFile(Save(stripes, QStringLiteral("stripes.jpg"), "JPEG", 95));
    PictureView* view = extended::View();
    QVERIFY(view->Pixels().width() < 1600); // shown first from the reduced decode
    // Then its full-size pixels in tiles, and whole levels from half its size down.
    QVERIFY(view->HasFullSize());
    QCOMPARE(view->FinestSize(), QSize(3200, 2400));
    QTRY_COMPARE_WITH_TIMEOUT(view->Pixels().size(), QSize(1600, 1200), 20000);
    // Zoomed in, a stripe reads as black or white, as the picture holds it.
    view->ZoomAbout(16.0, QPointF(0, 0));
    for (const int x : {8, 40, 72}) {
        const TColor read = Hovered(x, 10);
        const int expected = (x / 16 / 2) % 2 == 0 ? 255 : 0;
        QVERIFY2(std::abs(read.Red() - expected) < 40, qPrintable(QString::number(read.Red())));
    }
}

void TestPictureView::largeJpegZoomedShowsItsFullSizeTiles_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("4 : 1") << 4.0 << false;
    QTest::newRow("1 : 1") << 1.0 << false;
    QTest::newRow("1 : 2, from the tiles reduced") << 0.5 << false;
    QTest::newRow("4 : 1 mirrored") << 4.0 << true;
    QTest::newRow("1 : 2 mirrored") << 0.5 << true;
}

// Zoomed in, the view shows the picture's own pixels as the whole decode has them, once the
// tiles in view have arrived (drawn from the whole levels until then); so do the samples.
void TestPictureView::largeJpegZoomedShowsItsFullSizeTiles() {
    QFETCH(double, scale);
    QFETCH(bool, mirrored);
    const QString path = Save(Grainy(2100, 1500), QStringLiteral("grainy.jpg"), "JPEG", 90);
    extended::OpenPictureFile(path);
    PictureView* view = extended::View();
    QVERIFY(view->HasFullSize());
    QTRY_COMPARE_WITH_TIMEOUT(view->Pixels().width(), 1050, 20000);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QImage full = pictures::ReadFullSize(file.readAll());
    QCOMPARE(full.size(), QSize(2100, 1500));
    if (mirrored) {
        view->SetMirrored(true);
        full.mirror(true, false);
    }
    view->ZoomAbout(scale, QPointF(200, 150));
    view->Pan(QPointF(-731, -437)); // away from the top left, over tile boundaries
    QTRY_COMPARE_WITH_TIMEOUT(DifferingFromFull(*view, full), 0, 10000);
    // A sample reads the full-size pixels under its view pixels.
    for (const int side : {1, 5}) {
        const QRect square = *view->SampleInView(*view->PixelAt(100, 120), side);
        const QPointF at = view->PictureAt(QPointF(square.topLeft()));
        const std::optional<TColor> expected = workspace::ViewAverage(
            {full.constBits(), full.width(), full.height(), full.bytesPerLine()},
            {at.x(), at.y(), 1.0 / view->Scale(), side});
        QCOMPARE(view->SampleAt(100, 120, side), expected);
    }
    view->SetMirrored(false);
}

// A JPEG whose full size Qt's reader refuses (over its 128 MiB allocation limit, so only a
// reduced size could be read before): zoomed in, the view shows its own pixels.
void TestPictureView::jpegBeyondQtsLimitReachesItsOwnPixels() {
    const QString path = Save(Grainy(7200, 4800), QStringLiteral("large.jpg"), "JPEG", 85);
    extended::OpenPictureFile(path);
    PictureView* view = extended::View();
    QCOMPARE(view->Full(), QSize(7200, 4800));
    QVERIFY(view->HasFullSize());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto tiles = pictures::JpegTiles::Open(file.readAll());
    // The whole levels within their bound: a quarter of the size each way.
    QTRY_COMPARE_WITH_TIMEOUT(view->Pixels().size(), QSize(1800, 1200), 30000);
    view->ZoomAbout(3.0, QPointF(0, 0));
    view->Pan(QPointF(-15000, -9000));
    const QPointF topLeft = view->PictureAt(QPointF(0, 0));
    const QRect inView(topLeft.toPoint(), QSize(40, 40));
    const QImage expected = tiles->Read(inView);
    const auto shown = [&] {
        int differing = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QPointF at = view->PictureAt(QPointF(x * 3 + 1.5, y * 3 + 1.5));
                differing +=
                    Form1->Image1->Bitmap().pixel(x * 3, y * 3) !=
                    expected.pixel(int(at.x()) - inView.left(), int(at.y()) - inView.top());
            }
        }
        return differing;
    };
    QCOMPARE(QPoint(int(view->PictureAt(QPointF(1.5, 1.5)).x()),
                    int(view->PictureAt(QPointF(1.5, 1.5)).y())),
             inView.topLeft());
    QTRY_COMPARE_WITH_TIMEOUT(shown(), 0, 10000);
}

// An 8000 × 6000 PNG, too large for Qt's reader, opens reduced and then reaches its own pixels
// at 1 : 1 from its file of full-size tiles: a checker of single pixels, which the reduced
// picture shows as grey. Where the tiles' file cannot be written, the view stays on the
// reduced picture.
void TestPictureView::largePngReachesItsOwnPixels() {
    const QSize size(8000, 6000);
    QImage checker(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = checker.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            std::memset(line + 3 * x, (x + y) % 2 != 0 ? 255 : 0, 3);
        }
    }
    const QString path = Save(checker, QStringLiteral("checker.png"));
    checker = QImage();
    const auto at100 = [](PictureView* view) {
        view->ZoomAbout(1.0, QPointF(0, 0));
        view->Pan(QPointF(-4000, -3000));
    };
    // How many of the view's top left 64 × 64 pixels are not the picture's own.
    const auto differing = [](PictureView* view) {
        int count = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const QPointF at = view->PictureAt(QPointF(x + 0.5, y + 0.5));
                const int own = (int(at.x()) + int(at.y())) % 2 != 0 ? 255 : 0;
                count += Form1->Image1->Bitmap().pixel(x, y) != qRgb(own, own, own);
            }
        }
        return count;
    };

    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder_->filePath(QStringLiteral("missing"))));
    extended::OpenPictureFile(path);
    PictureView* view = extended::View();
    QCOMPARE(view->Full(), size);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    QCoreApplication::processEvents();
    qputenv("TMPDIR", before);
    QVERIFY(!view->HasFullSize());
    QCOMPARE(view->Pixels().size(), QSize(3344, 2508));
    at100(view);
    QVERIFY(differing(view) > 64 * 64 / 4);

    extended::OpenPictureFile(path);
    QTRY_VERIFY_WITH_TIMEOUT(view->HasFullSize(), 60000);
    at100(view);
    QCOMPARE(view->Scale(), 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(differing(view), 0, 10000);
}

// The whole levels made from the stored rows in one pass are those of the whole decode turned
// upright, in every orientation: each pixel averages the same two by two pixels of the
// picture as shown. A tight bound gives a coarser first level.
void TestPictureView::wholeLevelsLieOnTheUprightGrid() {
    const QByteArray jpeg = samples::Encoded(Grainy(301, 203), "jpg", 90);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QByteArray turned = samples::WithExifOrientation(jpeg, orientation);
        const pictures::OpenedPicture opened = pictures::OpenPictureBytes(turned);
        const std::vector<QImage> expected = PictureView::Levels(opened.decoded);
        const auto tiles = pictures::JpegTiles::Open(turned);
        QVERIFY(tiles);
        const PictureView::WholeLevels whole = PictureView::ReduceWhole(*tiles, 1 << 20);
        QCOMPARE(whole.factor, 0.5);
        QCOMPARE(whole.levels.size(), expected.size() - 1);
        QVERIFY2(whole.levels.front() == expected[1], qPrintable(QString::number(orientation)));
    }
    const auto tiles = pictures::JpegTiles::Open(jpeg);
    const PictureView::WholeLevels small = PictureView::ReduceWhole(*tiles, 76 * 51 * 3);
    QCOMPARE(small.factor, 0.25);
    QCOMPARE(small.levels.front().size(), QSize(76, 51));
}

void TestPictureView::keyboardMovesTheCursorAndPicks() {
    extended::OpenPictureFile(Save(Numbered(300, 200), QStringLiteral("numbered.png")));
    QImage* bitmap = &Form1->Image1->Bitmap();
    Form1->Image1->setFocus();
    // The cursor starts in the middle of the picture; Shift moves it ten pixels.
    QTest::keyClick(Form1->Image1, Qt::Key_Right);
    QCOMPARE(Form2->GroupBox2->Color(), NumberedAt(151, 100));
    QTest::keyClick(Form1->Image1, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(Form2->GroupBox2->Color(), NumberedAt(151, 110));
    QVERIFY(Form1->Image1->accessibleName().startsWith(QStringLiteral("Colour at the cursor: ")));
    QVERIFY(Form1->Image1->accessibleName().contains(
        QString::fromStdString(mixing::HexText(NumberedAt(151, 110)))));
    // The ring marks it.
    const QImage shown = Form1->Image1->grab().toImage();
    QCOMPARE(shown.pixelColor(149, 110), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(150, 110), QColor(Qt::white));
    // Enter picks there, and the mix is announced.
    QTest::keyClick(Form1->Image1, Qt::Key_Return);
    QCOMPARE(Form2->GroupBox1->Color(), NumberedAt(151, 110));
    const mixing::Recipe recipe =
        mixing::WorkOut(NumberedAt(151, 110), Form2->TrackBar2->Position(),
                        QLocale::system().decimalPoint().toStdString());
    const QString heading = QString::fromStdString(mixing::RecipeLines(recipe)).section('\n', 0, 0);
    QCOMPARE(Form1->Image1->accessibleName().left(heading.size() + 7),
             QStringLiteral("Picked ") + heading);

    // Zoomed in, the cursor stops at the picture's edge and pans the view as it leaves it.
    PictureView* view = extended::View();
    view->ZoomAbout(8.0, QPointF(0, 0));
    MoveTo(4, 4);
    QCOMPARE(Form2->GroupBox2->Color(), NumberedAt(0, 0));
    QTest::keyClick(Form1->Image1, Qt::Key_Left);
    QCOMPARE(Form2->GroupBox2->Color(), NumberedAt(0, 0));
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(Form1->Image1, Qt::Key_Right, Qt::ShiftModifier);
    }
    QCOMPARE(Form2->GroupBox2->Color(), NumberedAt(100, 0));
    QVERIFY(view->PictureAt(QPointF(0, 0)).x() > 30); // panned: 503 view pixels show 63
    QVERIFY(view->ViewAt(QPointF(100.5, 0.5)).x() < bitmap->width());

    // On the palette the cursor reads the bitmap's pixels, one at a time.
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    bitmap = &Form1->Image1->Bitmap();
    Form1->Image1->setFocus();
    const QPoint middle(Form1->ClientWidth() / 2, Form1->ClientHeight() / 2);
    QTest::keyClick(Form1->Image1, Qt::Key_Up);
    const QColor under = bitmap->pixelColor(middle + QPoint(0, -1));
    QCOMPARE(Form2->GroupBox2->Color(), TColor::FromRgb(under.red(), under.green(), under.blue()));
    QTest::keyClick(Form1->Image1, Qt::Key_Enter);
    QCOMPARE(Form2->GroupBox1->Color(), TColor::FromRgb(under.red(), under.green(), under.blue()));
}

QTEST_MAIN(TestPictureView)
void TestPictureView::aLeaveWhileThePointerStaysKeepsItsSpot() {
    extended::OpenPictureFile(Save(Numbered(300, 200), QStringLiteral("numbered.png")));
    Form1->Image1->setFocus();
    MoveTo(40, 30);
    QCOMPARE(Form2->GroupBox2->Color(), NumberedAt(40, 30));
    // A menu closing sends a leave though the pointer has not moved: the keyboard cursor
    // still starts where the pointer reads.
    QCursor::setPos(Form1->Image1->mapToGlobal(QPoint(40, 30)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Form1->Image1, &leave);
    QTest::keyClick(Form1->Image1, Qt::Key_Right);
    QCOMPARE(Form2->GroupBox2->Color(), NumberedAt(41, 30));
    // Once the pointer has gone, a leave ends the reading: the cursor starts in the middle.
    QCursor::setPos(Form1->Image1->mapToGlobal(QPoint(-50, -50)));
    QApplication::sendEvent(Form1->Image1, &leave);
    QTest::keyClick(Form1->Image1, Qt::Key_Right);
    QCOMPARE(Form2->GroupBox2->Color(), NumberedAt(151, 100));
}

#include "tst_pictureview.moc"
