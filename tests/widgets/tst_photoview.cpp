// The photo tools of the extended mode on a picture: opened from the picture's menu, the main
// colours picked and sent to the sheet, the value groups shown while their window is, the grid
// drawn over the picture as it is zoomed, and the picture mirrored.
#include "PdfText.h"
#include "StartUp.h"
#include "WidgetTestHelpers.h"

#include "app/ExtendedMode.h"
#include "app/GridOverlay.h"
#include "app/GridWindow.h"
#include "app/MainColoursWindow.h"
#include "app/PhotoTools.h"
#include "app/PictureView.h"
#include "app/SheetWindow.h"
#include "app/ValueGroupsWindow.h"
#include "mixing/Recipe.h"
#include "workspace/ValueGroups.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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
        for (const char* name :
             {"Value groups…", "Main colours…", "Grid…", "Mirrored left to right"}) {
            QVERIFY2(ActionNamed(*menu, QString::fromUtf8(name)), name);
        }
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

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<StartUp> startUp_;
};

QTEST_MAIN(TestPhotoView)
#include "tst_photoview.moc"
