// The photo tools of the extended mode on a picture: opened from the picture's menu, the main
// colours picked and sent to the sheet, the value groups shown while their window is, the grid
// drawn over the picture as it is zoomed, the picture mirrored, and the sheet's colours marked
// on it; the picture's name line, and the way back to the picture from the palette.
#include "PdfText.h"
#include "StartUp.h"
#include "WidgetTestHelpers.h"

#include "app/ExtendedMode.h"
#include "app/GridOverlay.h"
#include "app/GridWindow.h"
#include "app/MainColoursWindow.h"
#include "app/PhotoTools.h"
#include "app/PictureView.h"
#include "app/SampleRing.h"
#include "app/SheetMarks.h"
#include "app/SheetWindow.h"
#include "app/ValueGroupsWindow.h"
#include "mixing/Recipe.h"
#include "pictures/Picture.h"
#include "workspace/Reduce.h"
#include "workspace/ValueGroups.h"
#include "workspace/ZoomView.h"

#include <QBuffer>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

const QColor kOrange(200, 120, 40);
const QColor kBlue(30, 90, 210);

// 120 × 80, orange with its top-right quarter blue: smaller than the view, so shown pixel for
// pixel at the view's top left.
QImage Blocks() {
    QImage image(120, 80, QImage::Format_RGB888);
    image.fill(kOrange);
    for (int y = 0; y < 40; ++y) {
        for (int x = 60; x < 120; ++x) {
            image.setPixelColor(x, y, kBlue);
        }
    }
    return image;
}

TColor ToTColor(const QColor& colour) {
    return TColor::FromRgb(colour.red(), colour.green(), colour.blue());
}

QColor Shown(int x, int y) {
    return Form1->Image1->grab().toImage().pixelColor(x, y);
}

QLabel* NameLine() {
    return Form1->findChild<QLabel*>(QStringLiteral("pictureNameLine"));
}

// The name line is at the foot of the main window, right under the view, which draws the
// picture into all of its area and no more.
bool NameLineUnderTheView() {
    const QRect line = NameLine()->geometry();
    const QRect area = Form1->autoScroll->geometry();
    return NameLine()->isVisible() && line.bottom() + 1 == Form1->height() &&
           area.bottom() + 1 == line.top() && !area.intersects(line) &&
           Form1->Image1->Bitmap().size() == Form1->autoScroll->maximumViewportSize();
}

void ActivateMainWindow() {
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

// Grain on gradients: no two neighbours alike, so that a view drawn from the nearest pixels
// differs from one drawn with the area filter almost everywhere.
QImage Grain(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    quint32 seed = 31;
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 25);
            line[3 * x] = uchar((x / 7 + grain) % 256);
            line[3 * x + 1] = uchar((y / 5 + 2 * grain) % 256);
            line[3 * x + 2] = uchar((x + y + 3 * grain) % 256);
        }
    }
    return image;
}

void CtrlWheelAt(QPointF at) {
    QWheelEvent wheel(at, Form1->Image1->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Form1->Image1, &wheel);
}

// The view pixels of the bitmap that differ from the area filter's reduction of `full` (the
// picture at its own size) at the view's zoom.
int DifferingFromReduced(const PictureView& view, const QImage& full) {
    const QImage& bitmap = Form1->Image1->Bitmap();
    const QRect covered = view.Covered();
    QImage expected = bitmap.copy();
    const QPointF from = view.PictureAt(QPointF(covered.topLeft()));
    workspace::ReduceArea(
        {full.constBits(), full.width(), full.height(), full.bytesPerLine()}, from.x(), from.y(),
        1.0 / view.Scale(),
        {expected.bits() + covered.top() * expected.bytesPerLine() + 3 * covered.left(),
         covered.width(), covered.height(), expected.bytesPerLine()});
    int differing = 0;
    for (int y = covered.top(); y <= covered.bottom(); ++y) {
        differing += std::memcmp(bitmap.constScanLine(y) + 3 * covered.left(),
                                 expected.constScanLine(y) + 3 * covered.left(),
                                 3 * std::size_t(covered.width())) != 0;
    }
    return differing;
}

// The marks drawn, as (number, centre) pairs.
std::vector<std::pair<int, QPointF>> MarksShown() {
    std::vector<std::pair<int, QPointF>> shown;
    for (const SheetMarks::Mark& mark : phototools::Marks()->Marks()) {
        shown.emplace_back(mark.number, mark.centre);
    }
    return shown;
}

} // namespace

class TestPhotoView : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        startUp_ = std::make_unique<StartUp>();
        extended::Start();
        const QString path = folder_->filePath("blocks.png");
        QVERIFY(Blocks().save(path));
        extended::OpenPictureFile(path);
        QVERIFY(extended::View()->Showing());
    }

    void cleanup() { startUp_.reset(); }

    void menuOffersTheTools() {
        QMenu* menu = OpenPictureMenu(QPoint(5, 5));
        QVERIFY(menu);
        for (const char* name : {"Value groups…", "Main colours…", "Grid…",
                                 "Mirrored left to right", "Sheet's colours marked"}) {
            QVERIFY2(ActionNamed(*menu, QString::fromUtf8(name)), name);
        }
        ActionNamed(*menu, QStringLiteral("Sheet's colours marked"))->trigger();
        QVERIFY(phototools::SheetMarksShown());
        ActionNamed(*menu, QStringLiteral("Main colours…"))->trigger();
        menu->close();
        QVERIFY(phototools::MainColours() && phototools::MainColours()->isVisible());
    }

    // The picture's two colours, the larger first; one clicked is picked as a click on the
    // picture picks it; all go onto the mixing sheet; the palette lists none.
    void mainColoursPickedAndSent() {
        phototools::ShowMainColours();
        MainColoursWindow* window = phototools::MainColours();
        QCOMPARE(window->ColourList->count(), 2);
        QCOMPARE(window->ColourList->item(0)->text(), QString("#C87828, 75 % of the picture"));
        QCOMPARE(window->ColourList->item(1)->text(), QString("#1E5AD2, 25 % of the picture"));
        window->ColourListActivate(window->ColourList->item(1));
        const TColor blue = ToTColor(kBlue);
        QCOMPARE(Form2->Label11->text(),
                 QString::fromStdString(mixing::RgbText(blue) + "\n" + mixing::HexText(blue)));
        window->AllToSheetButtonClick();
        const std::vector<workspace::SheetEntry>& entries = sheet::Window()->Sheet().Entries();
        QCOMPARE(entries.size(), std::size_t{2});
        QCOMPARE(entries[0].color, ToTColor(kOrange));
        QCOMPARE(entries[1].color, blue);
        QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton); // "Pick color": the palette
        QCOMPARE(window->ColourList->count(), 0);
    }

    // In two values the orange (L* 60) is white and the blue (L* 40) black, while the window
    // shows; the value under the pointer is told; closed, the colours show again. Hover reads
    // the colours throughout.
    void valueGroupsWhileTheirWindowShows() {
        phototools::ShowValueGroups();
        ValueGroupsWindow* window = phototools::ValueGroups();
        window->CountBox->setValue(2);
        QCOMPARE(Shown(10, 70), QColor(Qt::white));
        QCOMPARE(Shown(100, 10), QColor(Qt::black));
        MoveTo(100, 10);
        QCOMPARE(Form2->GroupBox2->Color(), ToTColor(kBlue));
        QCOMPARE(window->HoverLabel->text(),
                 QString("Under the pointer: value 1 of 2, L* 0 to 50"));
        window->close();
        QCOMPARE(Shown(100, 10), kBlue);
    }

    // Three columns and two rows over the 120 × 80 picture: a bar on each line, over the
    // picture, never in the bitmap that hovers read; zoomed, the bars follow the lines.
    void gridOverThePicture() {
        phototools::ShowGrid();
        GridWindow* window = phototools::Grid();
        window->RowsBox->setValue(2);
        window->ShowBox->setChecked(true);
        GridOverlay* grid = phototools::Overlay();
        QVERIFY(grid->isVisible());
        PictureView* view = extended::View();
        const auto columns = [&] {
            std::vector<int> xs;
            for (const QRect& bar : grid->Bars()) {
                if (bar.width() < bar.height()) {
                    xs.push_back(bar.x());
                }
            }
            return xs;
        };
        QCOMPARE(columns(), (std::vector<int>{0, 40, 80, 119}));
        QCOMPARE(Form1->Image1->grab().toImage().pixelColor(40, 70), QColor(Qt::black));
        QCOMPARE(Form1->Image1->Bitmap().pixelColor(40, 70), kOrange);
        MoveTo(40, 70);
        QCOMPARE(Form2->GroupBox2->Color(), ToTColor(kOrange));
        // Zoomed to 4 about view point (100, 50): each line's bar is where the view shows it.
        view->ZoomAbout(4.0, QPointF(100, 50));
        for (const int x : columns()) {
            const double line = view->PictureAt(QPointF(x + 0.5, 0)).x();
            QVERIFY2(std::fmod(line, 40.0) < 0.25 + 1e-9 || std::fmod(line, 40.0) > 39.75 - 1e-9,
                     qPrintable(QString::number(line)));
        }
        QVERIFY(!columns().empty());
        // With the grid over the picture, `+` still zooms about the spot the pointer reads.
        view->Fit();
        MoveTo(90, 30);
        const QPointF spot = view->PictureAt(QPointF(90.5, 30.5));
        QTest::keyClick(Form1->Image1, Qt::Key_Plus);
        QVERIFY(std::abs(view->ViewAt(spot).x() - 90.5) < 1e-6);
        window->ShowBox->setChecked(false);
        QVERIFY(!grid->isVisible());
    }

    // Mirrored with M, the blue quarter is drawn, read and picked at the top left; M again
    // undoes it.
    void mirrored() {
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key_M);
        QVERIFY(extended::Mirrored());
        QCOMPARE(Form1->Image1->Bitmap().pixelColor(10, 10), kBlue);
        QCOMPARE(Form1->Image1->Bitmap().pixelColor(100, 10), kOrange);
        MoveTo(10, 10);
        QCOMPARE(Form2->GroupBox2->Color(), ToTColor(kBlue));
        ClickAt(100, 10);
        QCOMPARE(Form2->Label5->Color(), ToTColor(kOrange));
        QTest::keyClick(Form1, Qt::Key_M);
        QVERIFY(!extended::Mirrored());
        QCOMPARE(Form1->Image1->Bitmap().pixelColor(10, 10), kOrange);
        MoveTo(10, 10);
        QCOMPARE(Form2->GroupBox2->Color(), ToTColor(kOrange));
    }

    // A colour picked on the picture goes onto the sheet with its picture and spot (in the
    // file's own pixels, also when mirrored), told over its name; one of the main colours, or a
    // pick on the palette, without.
    void sheetKeepsWherePicksCameFrom() {
        ClickAt(100, 10);
        extended::AddToSheet();
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key_M);
        ClickAt(10, 70); // shows the orange at the file's pixel (109, 70)
        extended::AddToSheet();
        phototools::ShowMainColours();
        phototools::MainColours()->ColourListActivate(
            phototools::MainColours()->ColourList->item(1));
        extended::AddToSheet();
        const std::vector<workspace::SheetEntry>& entries = sheet::Window()->Sheet().Entries();
        QCOMPARE(entries.size(), std::size_t{3});
        QCOMPARE(entries[0].source, (workspace::SheetSource{"blocks.png", 100, 10}));
        QCOMPARE(entries[1].source, (workspace::SheetSource{"blocks.png", 109, 70}));
        QVERIFY(!entries[2].source);
        QTableWidget* table = sheet::Window()->findChild<QTableWidget*>();
        QVERIFY(table);
        QCOMPARE(table->item(0, 1)->toolTip(), QString("Picked at 100, 10 of blocks.png"));
        QCOMPARE(table->item(2, 1)->toolTip(), QString());
        // The page for the easel names the picture.
        const QString pdf = folder_->filePath("sheet.pdf");
        QVERIFY(sheet::Window()->ExportPdfTo(pdf));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = PdfText(file.readAll());
        QVERIFY2(text.contains("from blocks.png · Recipes at quality"), qPrintable(text));
    }

    // The name line tells the picture shown and its size, under the view (never over the
    // picture), at the foot of the window as it is resized; a new picture, a pasted one and the
    // palette each change it.
    void nameLineTellsThePicture() {
        QVERIFY(NameLine());
        QCOMPARE(NameLine()->text(), QString("blocks.png · 120 × 80"));
        QVERIFY(NameLineUnderTheView());
        QImage wide(300, 200, QImage::Format_RGB888);
        wide.fill(kBlue);
        const QString path = folder_->filePath("wide view.png");
        QVERIFY(wide.save(path));
        extended::OpenPictureFile(path);
        QCOMPARE(NameLine()->text(), QString("wide view.png · 300 × 200"));
        QCOMPARE(NameLine()->accessibleName(), QString("wide view.png · 300 × 200"));
        const QSize before = Form1->size();
        Form1->resize(before + QSize(150, 90));
        QTRY_COMPARE(Form1->size(), before + QSize(150, 90));
        QTRY_VERIFY(NameLineUnderTheView());
        // The picture's last row is drawn in the view, above the line.
        QCOMPARE(Form1->Image1->Bitmap().pixelColor(10, 199), kBlue);
        QVERIFY(Form1->autoScroll->geometry().bottom() >=
                Form1->Image1->mapTo(Form1, QPoint(0, 199)).y());
        QMimeData pasted;
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && Blocks().save(&buffer, "PNG"));
        pasted.setData(QStringLiteral("image/png"), png);
        extended::OpenPictureData(pasted, extended::Source::Pasted);
        QCOMPARE(NameLine()->text(), QString("Pasted picture · 120 × 80"));
        QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
        QVERIFY(!NameLine()->isVisible());
        QCOMPARE(Form1->autoScroll->geometry().bottom() + 1, Form1->height());
        Form1->resize(before);
    }

    // "Pick color" and then B (or the palette's menu) shows the picture again at the zoom and pan
    // it was left at, mirrored as the view is now; the rings start afresh, the mix stays the
    // palette's pick, picks go onto the sheet with the picture's name again. One picture is
    // kept: the last shown.
    void backToThePictureAsItWasLeft() {
        PictureView* view = extended::View();
        view->ZoomAbout(4.0, QPointF(100, 50));
        view->Pan(QPointF(-30, -20));
        const double scale = view->Scale();
        const QPointF corner = view->PictureAt(QPointF(0, 0));
        QVERIFY(!view->Fitted());
        const QImage zoomed = Form1->Image1->Bitmap();
        auto* ring = Form1->Image1->findChild<SampleRing*>();
        ClickAt(50, 30);
        QVERIFY(ring->Picked());
        QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
        QVERIFY(!view->Showing());
        QVERIFY(extended::CanGoBack());
        ClickAt(300, 300); // a pick on the palette
        const TColor fromPalette = Form2->Label5->Color();
        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_B);
        QVERIFY(view->Showing());
        QCOMPARE(view->Scale(), scale);
        QCOMPARE(view->PictureAt(QPointF(0, 0)), corner);
        QCOMPARE(Form1->Image1->Bitmap(), zoomed);
        QCOMPARE(NameLine()->text(), QString("blocks.png · 120 × 80"));
        QVERIFY(NameLineUnderTheView());
        QVERIFY(Form2->BitBtn1->isVisible() && !Form2->TrackBar1->isVisible());
        QVERIFY(!ring->Picked() && !ring->Hover());
        QCOMPARE(Form2->Label5->Color(), fromPalette);
        QVERIFY(!extended::CanGoBack());
        ClickAt(10, 10);
        extended::AddToSheet();
        QCOMPARE(sheet::Window()->Sheet().Entries().back().source->picture,
                 std::string("blocks.png"));

        // Through the palette's menu, which a right click opens once it picked there; mirrored
        // meanwhile, the picture comes back mirrored.
        view->Fit();
        QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
        extended::SetMirrored(true);
        QMenu* menu = OpenPictureMenu(QPoint(20, 20));
        QVERIFY(menu);
        QAction* back = ActionNamed(*menu, QStringLiteral("Back to blocks.png"));
        QVERIFY(back);
        back->trigger();
        menu->close();
        QVERIFY(view->Showing());
        QCOMPARE(Form1->Image1->Bitmap().pixelColor(10, 10), kBlue);
        QCOMPARE(Form1->Image1->Bitmap().pixelColor(100, 10), kOrange);
        MoveTo(10, 10);
        QCOMPARE(Form2->GroupBox2->Color(), ToTColor(kBlue));
        extended::SetMirrored(false);

        // Another picture shown since: it is the one kept.
        QImage other(90, 60, QImage::Format_RGB888);
        other.fill(kBlue);
        const QString path = folder_->filePath("other.png");
        QVERIFY(other.save(path));
        extended::OpenPictureFile(path);
        QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
        QCOMPARE(extended::LastPictureTitle(), QString("other.png"));
        extended::BackToPicture();
        QCOMPARE(view->Full(), QSize(90, 60));
        QCOMPARE(NameLine()->text(), QString("other.png · 90 × 60"));
    }

    // Back to a large JPEG zoomed in: its full-size pixels are kept with it, so a stripe one
    // pixel wide still reads as black or white, where any reduced copy blurs it to grey.
    void backToALargeJpegKeepsItsFullSize() {
        QImage stripes(3200, 2400, QImage::Format_RGB888);
        for (int x = 0; x < stripes.width(); ++x) {
            const QColor colour = x % 2 == 0 ? Qt::white : Qt::black;
            for (int y = 0; y < stripes.height(); ++y) {
                stripes.setPixelColor(x, y, colour);
            }
        }
        const QString path = folder_->filePath("stripes.jpg");
        QVERIFY(stripes.save(path, "JPEG", 100));
        extended::OpenPictureFile(path);
        PictureView* view = extended::View();
        QTRY_COMPARE_WITH_TIMEOUT(view->Pixels().size(), QSize(1600, 1200), 20000);
        view->ZoomAbout(16.0, QPointF(0, 0));
        QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
        extended::BackToPicture();
        QVERIFY(view->Showing());
        QCOMPARE(view->Scale(), 16.0);
        QVERIFY(view->HasFullSize());
        // Until the tiles under the pointer are decoded the readout is the whole levels'
        // grey; it is read again when they arrive.
        for (const int x : {8, 24, 40, 56}) {
            MoveTo(x, 10);
            const int expected = (x / 16) % 2 == 0 ? 255 : 0;
            QTRY_VERIFY2_WITH_TIMEOUT(std::abs(Form2->GroupBox2->Color().Red() - expected) < 40,
                                      qPrintable(QString::number(x)), 10000);
        }
    }

    // A large JPEG that gives way to the palette before its whole levels are made: they are
    // made all the same and kept with it, so that back to it the view is drawn from them.
    void largeJpegLeftBeforeItsLevelsAreMadeGetsThem() {
        const QString path = folder_->filePath("grain-left.jpg");
        QVERIFY(Grain(3200, 2400).save(path, "JPEG", 90));
        extended::OpenPictureFile(path);
        PictureView* view = extended::View();
        QVERIFY(view->HasFullSize());
        // The levels are handed over through the event loop, which has not run since.
        QVERIFY(view->Pixels().width() < 1600);
        QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
        QVERIFY(!view->Showing());
        QVERIFY(view->Pixels().width() < 1600);
        QTRY_COMPARE_WITH_TIMEOUT(view->Pixels().size(), QSize(1600, 1200), 20000);
        extended::BackToPicture();
        QVERIFY(view->Showing());
        QVERIFY(view->HasFullSize());
        QCOMPARE(view->Pixels().size(), QSize(1600, 1200));
    }

    // A PNG too large for Qt's reader, whose file of full-size tiles is still being written
    // when it gives way to the palette: the tiles are kept with it too.
    void largePngLeftBeforeItsTilesAreWrittenGetsThem() {
        PictureView* view = extended::View();
        QImage checker(6000, 5800, QImage::Format_RGB888);
        for (int y = 0; y < checker.height(); ++y) {
            uchar* line = checker.scanLine(y);
            for (int x = 0; x < checker.width(); ++x) {
                std::memset(line + 3 * x, (x + y) % 2 != 0 ? 255 : 0, 3);
            }
        }
        const QString png = folder_->filePath("checker.png");
        QVERIFY(checker.save(png));
        checker = QImage();
        extended::OpenPictureFile(png);
        QCOMPARE(view->Full(), QSize(6000, 5800));
        QVERIFY(!view->HasFullSize());
        QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
        QVERIFY(!view->Showing());
        QTRY_VERIFY_WITH_TIMEOUT(view->HasFullSize(), 60000);
        extended::BackToPicture();
        QVERIFY(view->Showing());
        QVERIFY(view->HasFullSize());
    }

    // A zoom step by the wheel below one to one shows a draft at once: each view pixel the
    // pixel under its centre of the coarsest level at least as dense as the view. A pan goes
    // on in drafts; once the zoom rests the view is drawn whole, as the area filter draws it
    // from the same zoom and pan. Samples read the picture, the same in a draft.
    void zoomStepDraftsThenDrawsWholeAtRest() {
        const QImage grain = Grain(1600, 1200);
        const QString path = folder_->filePath("grain.png");
        QVERIFY(grain.save(path));
        extended::OpenPictureFile(path);
        PictureView* view = extended::View();
        const double fitted = view->Scale();
        QVERIFY(fitted < 0.4);
        const QPointF at(200.5, 150.5);
        const QPointF by(-7, -5);
        // Drawn whole at once, for comparison: a step in, then a pan.
        view->ZoomAbout(fitted * workspace::ZoomView::kStep, at);
        QVERIFY(!view->Drafted());
        const QImage whole = Form1->Image1->Bitmap().copy();
        view->Pan(by);
        const QImage panned = Form1->Image1->Bitmap().copy();
        view->Fit();

        CtrlWheelAt(at);
        QCOMPARE(view->Scale(), fitted * workspace::ZoomView::kStep);
        QVERIFY(view->Drafted());
        const QImage& bitmap = Form1->Image1->Bitmap();
        QVERIFY(bitmap != whole);
        const std::vector<QImage> levels = PictureView::Levels(grain);
        std::size_t level = 0;
        while (level + 1 < levels.size() && std::ldexp(1.0, -int(level + 1)) >= view->Scale()) {
            ++level;
        }
        QVERIFY(level > 0);
        const double factor = std::ldexp(1.0, -int(level));
        const QRect covered = view->Covered();
        int differing = 0;
        for (int y = covered.top(); y <= covered.bottom(); y += 3) {
            for (int x = covered.left(); x <= covered.right(); x += 3) {
                const QPointF spot = view->PictureAt(QPointF(x + 0.5, y + 0.5)) * factor;
                differing += bitmap.pixel(x, y) != levels[level].pixel(int(std::floor(spot.x())),
                                                                       int(std::floor(spot.y())));
            }
        }
        QCOMPARE(differing, 0);
        const std::optional<TColor> sample = view->SampleAt(120, 90, 3);
        view->Pan(by);
        QVERIFY(view->Drafted());
        QVERIFY(bitmap != panned);
        const std::optional<TColor> sampleInDraft = view->SampleAt(130, 100, 3);
        QTRY_VERIFY(!view->Drafted());
        QCOMPARE(bitmap, panned);
        QCOMPARE(view->SampleAt(130, 100, 3), sampleInDraft);
        QVERIFY(sample.has_value());
        // Enlarged, the nearest pixels are the view drawn whole: no draft.
        view->ZoomAbout(0.9, at);
        CtrlWheelAt(at);
        QVERIFY(view->Scale() > 1.0 && !view->Drafted());
    }

    // A large JPEG stepped into a zoom drawn from its full-size tiles: the tiles that arrive
    // while the draft shows leave it as it is (no mix of draft and whole cells); once the zoom
    // rests the view is the full-size pixels reduced by the area filter.
    void tilesArrivingDuringADraftWaitForTheRest() {
        const QString path = folder_->filePath("grain.jpg");
        QVERIFY(Grain(3200, 2400).save(path, "JPEG", 90));
        extended::OpenPictureFile(path);
        PictureView* view = extended::View();
        QTRY_COMPARE_WITH_TIMEOUT(view->Pixels().width(), 1600, 20000);
        QVERIFY(view->HasFullSize());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QImage full = pictures::ReadFullSize(file.readAll());
        QCOMPARE(full.size(), QSize(3200, 2400));
        // Between a half and a quarter of the whole levels' pixels a view pixel: drawn whole
        // from the tiles.
        view->ZoomAbout(0.3 / workspace::ZoomView::kStep, QPointF(100, 100));
        CtrlWheelAt(QPointF(100, 100));
        QVERIFY(view->Scale() > 0.25 && view->Scale() < 1.0);
        QVERIFY(view->Drafted());
        const QImage draft = Form1->Image1->Bitmap().copy();
        QElapsedTimer waited;
        waited.start();
        while (view->Drafted() && waited.elapsed() < 10000) {
            QCOMPARE(Form1->Image1->Bitmap(), draft);
            QTest::qWait(5);
        }
        QVERIFY(!view->Drafted());
        QTRY_COMPARE_WITH_TIMEOUT(DifferingFromReduced(*view, full), 0, 10000);
        QVERIFY(Form1->Image1->Bitmap() != draft);
    }

    // R marks the sheet's colours picked on this picture with rings numbered by their rows:
    // over the picture, not in its bitmap; at their spots through zoom, pan and mirror; the
    // numbers following a move, a removal and its undo; none for another picture's colours or
    // one without a spot.
    void sheetColoursMarkedWithNumberedRings() {
        ClickAt(100, 10);
        extended::AddToSheet();
        ClickAt(20, 60);
        extended::AddToSheet();
        phototools::ShowMainColours();
        phototools::MainColours()->ColourListActivate(
            phototools::MainColours()->ColourList->item(0));
        extended::AddToSheet();
        QVERIFY(!phototools::SheetMarksShown());
        ActivateMainWindow();
        QTest::keyClick(Form1, Qt::Key_R);
        QVERIFY(phototools::SheetMarksShown());
        QVERIFY(phototools::Marks()->isVisible());
        using Marks = std::vector<std::pair<int, QPointF>>;
        QCOMPARE(MarksShown(), (Marks{{1, {100.5, 10.5}}, {2, {20.5, 60.5}}}));
        // The ring's lines (black and white) over the blue, seven pixels right of the spot; the
        // bitmap that hovers read is the picture's.
        const QColor ringPixel = Shown(107, 10);
        QVERIFY2(ringPixel.red() == ringPixel.green() && ringPixel.green() == ringPixel.blue(),
                 qPrintable(ringPixel.name()));
        QCOMPARE(Form1->Image1->Bitmap().pixelColor(107, 10), kBlue);

        // Zoomed and panned: each ring's centre is on its own picture pixel, moved.
        PictureView* view = extended::View();
        view->ZoomAbout(1.5, QPointF(60, 35));
        view->Pan(QPointF(10, 10));
        const Marks zoomed = MarksShown();
        QCOMPARE(zoomed.size(), std::size_t{2});
        const QPoint spots[] = {{100, 10}, {20, 60}};
        for (std::size_t i = 0; i < zoomed.size(); ++i) {
            const QPointF centre = zoomed[i].second;
            QCOMPARE(view->PixelAt(int(centre.x()), int(centre.y())), spots[i]);
            const QPointF corner = view->PictureAt({0, 0});
            QVERIFY(std::abs(centre.x() - (spots[i].x() + 0.5 - corner.x()) * 1.5) < 1e-6);
            QVERIFY(std::abs(centre.y() - (spots[i].y() + 0.5 - corner.y()) * 1.5) < 1e-6);
        }
        // Mirrored (fitted, pixel for pixel): at the mirrored spots.
        view->Fit();
        QTest::keyClick(Form1, Qt::Key_M);
        QCOMPARE(MarksShown(), (Marks{{1, {19.5, 10.5}}, {2, {99.5, 60.5}}}));
        QTest::keyClick(Form1, Qt::Key_M);

        // The numbers follow the sheet's rows.
        SheetWindow* window = sheet::Window();
        auto* table = window->findChild<QTableWidget*>();
        table->selectRow(0);
        window->MoveSelectedDown();
        QCOMPARE(MarksShown(), (Marks{{1, {20.5, 60.5}}, {2, {100.5, 10.5}}}));
        table->selectRow(0);
        window->RemoveSelected();
        QCOMPARE(MarksShown(), (Marks{{1, {100.5, 10.5}}}));
        window->Undo();
        QCOMPARE(MarksShown(), (Marks{{1, {20.5, 60.5}}, {2, {100.5, 10.5}}}));

        // Another picture: none of these colours came from it.
        QImage other(90, 60, QImage::Format_RGB888);
        other.fill(kBlue);
        const QString path = folder_->filePath("other.png");
        QVERIFY(other.save(path));
        extended::OpenPictureFile(path);
        QVERIFY(MarksShown().empty());
        extended::OpenPictureFile(folder_->filePath("blocks.png"));
        QCOMPARE(MarksShown().size(), std::size_t{2});
        QTest::keyClick(Form1, Qt::Key_R);
        QVERIFY(!phototools::SheetMarksShown());
        QVERIFY(!phototools::Marks()->isVisible());
    }

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<StartUp> startUp_;
};

QTEST_MAIN(TestPhotoView)
#include "tst_photoview.moc"
