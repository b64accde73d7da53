// The mixing sheet's window in the extended mode: colours added, renamed, removed, reordered
// and undone; recipes that follow the quality slider; the sheet saved and opened through the
// window's dialogs; the CSV and the one-page PDF; and the question about unsaved changes when
// the sheet or the program is closed.
#include "StartUp.h"
#include "WidgetTestHelpers.h"

#include "app/ExtendedMode.h"
#include "app/Settings.h"
#include "app/SheetWindow.h"
#include "app/Tubes.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

const TColor kOchre = TColor::FromRgb(140, 100, 40);
const TColor kOrange = TColor::FromRgb(255, 128, 0);
const TColor kGrey = TColor::FromRgb(128, 128, 128);

QTableWidget* Table() {
    return sheet::Window()->findChild<QTableWidget*>(QStringLiteral("sheetTable"));
}

QPushButton* Button(const char* name) {
    return sheet::Window()->findChild<QPushButton*>(QLatin1String(name));
}

// The table's column of names, top to bottom.
QStringList Names() {
    QStringList names;
    for (int row = 0; row < Table()->rowCount(); ++row) {
        names.append(Table()->item(row, 1)->text());
    }
    return names;
}

int SelectedRow() {
    const QList<QTableWidgetItem*> selected = Table()->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

void SelectRow(int row) {
    Table()->setCurrentCell(row, 1);
}

// Runs `answer` on the next modal dialog as soon as it shows: the dialog runs its own event
// loop, so it is answered from a timer, as a user would answer it.
void WhenModal(QObject* context, std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer(context);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, context, [timer, tries, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Answers a file dialog: types `path` in its name field and presses Return.
void TypePath(QWidget* modal, const QString& path, QString* title = nullptr) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
        return;
    }
    if (title) {
        *title = dialog->windowTitle();
    }
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

// Answers the question about unsaved changes with `button`; `asked` says that it came.
void Answer(QWidget* modal, QMessageBox::StandardButton button, QString* asked) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
        return;
    }
    *asked = box->text();
    box->button(button)->click();
}

// The warning the sheet's window shows (without waiting for it), if any.
QMessageBox* ShownWarning() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The black line of a recipe, with the decimal separator the control panel uses.
QString Black(const QString& whole, const QString& fraction) {
    return QStringLiteral("black: %1%2%3 parts")
        .arg(whole, QLocale::system().decimalPoint(), fraction);
}

} // namespace

class TestSheet : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addRenameRemoveMoveAndUndo();
    void recipesFollowTheQuality();
    void saveAndOpenThroughTheWindow();
    void openingABadFileSaysWhyAndKeepsTheSheet();
    void exportsCsvAndOnePagePdf();
    void unsavedChangesAreAskedAbout_data();
    void unsavedChangesAreAskedAbout();
    void nothingIsAskedWithoutUnsavedChanges();
    void pickedColoursReachTheSheet();
    void selectedRowsSwatchesShowTheirColours();
    void saveOffersThePicturesNameInTheLastFolder();

private:
    // The choice of paints the extended mode reads is the test's own (none).
    PrivateConfiguration configuration_;
    std::unique_ptr<StartUp> startUp_;
    std::unique_ptr<QTemporaryDir> folder_;
};

void TestSheet::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    // Each test starts with no folder remembered.
    QFile::remove(settings::FoldersPath());
    startUp_ = std::make_unique<StartUp>();
    extended::Start();
}

void TestSheet::cleanup() {
    if (QMessageBox* box = ShownWarning()) {
        box->close();
    }
    if (Application->Terminated()) {
        // The program was ended with no event loop running, which leaves every later loop
        // (the next test's dialogs) to end at once; a loop that runs and ends clears that.
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(0); });
        QApplication::exec();
    }
    startUp_.reset();
    QVERIFY(!sheet::Window()); // the sheet goes with the main window
}

void TestSheet::addRenameRemoveMoveAndUndo() {
    QVERIFY(!sheet::Window());
    sheet::Add(kOchre);
    sheet::Add(kOrange);
    sheet::Add(kGrey);
    SheetWindow* window = sheet::Window();
    QVERIFY(window && window->isVisible() && window->isWindow());
    QCOMPARE(window->windowTitle(), QStringLiteral("Mixing sheet"));
    QCOMPARE(Names(), (QStringList{"#8C6428", "#FF8000", "#808080"}));
    QCOMPARE(SelectedRow(), 2); // the colour added last
    QCOMPARE(Table()->item(1, 2)->text(), QStringLiteral("255"));
    QCOMPARE(Table()->item(1, 3)->text(), QStringLiteral("128"));
    QCOMPARE(Table()->item(1, 4)->text(), QStringLiteral("0"));
    QCOMPARE(Table()->item(1, 5)->text(), QStringLiteral("#FF8000"));
    QVERIFY(!Table()->item(1, 0)->icon().isNull());
    QCOMPARE(Table()->item(1, 0)->icon().pixmap(40, 24).toImage().pixelColor(20, 12),
             QColor(255, 128, 0));

    // Renamed in place, as a user does: the editor, a name, Return. The sheet keeps one line
    // with single spaces.
    // The window's keys work while it is active.
    sheet::Show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    Table()->editItem(Table()->item(0, 1));
    auto* editor = Table()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("  Raw   sienna, café "));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(Names(), (QStringList{"Raw sienna, café", "#FF8000", "#808080"}));
    QCOMPARE(window->Sheet().Entries()[0].name, std::string("Raw sienna, café"));

    // Removed with the button, and with the Delete key.
    SelectRow(1);
    QTest::mouseClick(Button("removeButton"), Qt::LeftButton);
    QCOMPARE(Names(), (QStringList{"Raw sienna, café", "#808080"}));
    QCOMPARE(SelectedRow(), 1);
    QTest::keyClick(Table(), Qt::Key_Delete);
    QCOMPARE(Names(), (QStringList{"Raw sienna, café"}));

    // Undone with Ctrl+Z and the button: each removed colour comes back where it was,
    // selected; then the name.
    QTest::keyClick(Table(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Names(), (QStringList{"Raw sienna, café", "#808080"}));
    QCOMPARE(SelectedRow(), 1);
    QTest::mouseClick(Button("undoButton"), Qt::LeftButton);
    QCOMPARE(Names(), (QStringList{"Raw sienna, café", "#FF8000", "#808080"}));
    QCOMPARE(SelectedRow(), 1);
    QTest::mouseClick(Button("undoButton"), Qt::LeftButton);
    QCOMPARE(Names(), (QStringList{"#8C6428", "#FF8000", "#808080"}));
    QTest::mouseClick(Button("redoButton"), Qt::LeftButton);
    QCOMPARE(Names(), (QStringList{"Raw sienna, café", "#FF8000", "#808080"}));

    // Reordered: the moved colour stays selected, and the buttons say where it can go.
    SelectRow(2);
    QVERIFY(!Button("moveDownButton")->isEnabled());
    QTest::mouseClick(Button("moveUpButton"), Qt::LeftButton);
    QTest::mouseClick(Button("moveUpButton"), Qt::LeftButton);
    QCOMPARE(Names(), (QStringList{"#808080", "Raw sienna, café", "#FF8000"}));
    QCOMPARE(SelectedRow(), 0);
    QVERIFY(!Button("moveUpButton")->isEnabled());
    QTest::keyClick(Table(), Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(Names(), (QStringList{"Raw sienna, café", "#808080", "#FF8000"}));
    QTest::keyClick(Table(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Names(), (QStringList{"#808080", "Raw sienna, café", "#FF8000"}));
    QCOMPARE(SelectedRow(), 0);
    QVERIFY(Button("undoButton")->isEnabled());

    // Undone to the start: an empty sheet, nothing left to undo.
    while (Button("undoButton")->isEnabled()) {
        QTest::mouseClick(Button("undoButton"), Qt::LeftButton);
    }
    QCOMPARE(Table()->rowCount(), 0);
    QVERIFY(!Button("removeButton")->isEnabled());
}

void TestSheet::recipesFollowTheQuality() {
    sheet::Add(kOchre);
    sheet::Add(kOrange);
    const auto recipe = [](int row) { return Table()->item(row, 6)->text().split(u'\n'); };
    QCOMPARE(recipe(0), (QStringList{"primary red: 2 parts", "secondary yellow: 2 parts",
                                     Black("1", "50"), "white: 2 parts"}));
    QCOMPARE(recipe(1), (QStringList{"primary red: 5 parts", "secondary yellow: 5 parts"}));
    QCOMPARE(Table()->horizontalHeaderItem(6)->text(), QStringLiteral("Recipe at quality 10"));

    // The quality slider moved as a user moves it: every recipe follows at once.
    Form2->TrackBar2->setFocus();
    QTest::keyClick(Form2->TrackBar2, Qt::Key_End);
    QCOMPARE(Form2->TrackBar2->Position(), 100);
    QCOMPARE(recipe(0), (QStringList{"primary red: 16 parts", "secondary yellow: 24 parts",
                                     Black("15", "0"), "white: 16 parts"}));
    QCOMPARE(recipe(1), (QStringList{"primary red: 50 parts", "secondary yellow: 50 parts"}));
    QCOMPARE(Table()->horizontalHeaderItem(6)->text(), QStringLiteral("Recipe at quality 100"));

    // A colour added now is mixed at the slider's quality too.
    sheet::Add(kGrey);
    QCOMPARE(recipe(2), (QStringList{Black("16", "6"), "white: 50 parts"}));
}

void TestSheet::saveAndOpenThroughTheWindow() {
    sheet::Add(kOchre);
    sheet::Add(kOrange);
    sheet::Add(kGrey);
    SheetWindow* window = sheet::Window();
    Table()->item(2, 1)->setText(QStringLiteral("Storm grey\tat dusk ☁"));
    QCOMPARE(Names().last(), QStringLiteral("Storm grey at dusk ☁"));
    QVERIFY(window->HasUnsavedChanges());

    // "Save…": the name typed without a suffix gets ".gpl".
    const QString typed = folder_->filePath(QStringLiteral("study"));
    const QString path = typed + QStringLiteral(".gpl");
    QString title;
    WhenModal(window, [&](QWidget* modal) { TypePath(modal, typed, &title); });
    QTest::mouseClick(Button("saveButton"), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Save Mixing Sheet"));
    QCOMPARE(window->FilePath(), path);
    QVERIFY(!window->HasUnsavedChanges());
    QCOMPARE(Read(path), QByteArray("GIMP Palette\n"
                                    "Name: study\n"
                                    "Columns: 3\n"
                                    "# Mixing sheet from Tintavo: R G B and the colour's name\n"
                                    "140 100  40\t#8C6428\n"
                                    "255 128   0\t#FF8000\n"
                                    "128 128 128\tStorm grey at dusk ☁\n"));

    // Changed, then "Open…": the unsaved change is asked about first (Discard), then the file
    // chosen; the sheet is the saved one again.
    SelectRow(0);
    QTest::mouseClick(Button("removeButton"), Qt::LeftButton);
    QVERIFY(window->HasUnsavedChanges());
    QString asked;
    WhenModal(window, [&](QWidget* modal) {
        Answer(modal, QMessageBox::Discard, &asked);
        WhenModal(window, [&](QWidget* next) { TypePath(next, path, &title); });
    });
    QTest::mouseClick(Button("openButton"), Qt::LeftButton);
    QCOMPARE(asked, QStringLiteral("Save changes to the mixing sheet?"));
    QCOMPARE(title, QStringLiteral("Open Mixing Sheet"));
    QCOMPARE(Names(), (QStringList{"#8C6428", "#FF8000", "Storm grey at dusk ☁"}));
    QCOMPARE(window->Sheet().Entries()[2].color, kGrey);
    QVERIFY(!window->HasUnsavedChanges());
    QVERIFY(!Button("undoButton")->isEnabled()); // an opened sheet starts its own history

    // Ctrl+S saves to the opened file without asking.
    sheet::Show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    SelectRow(2);
    QTest::keyClick(Table(), Qt::Key_Up, Qt::AltModifier);
    QTest::keyClick(Table(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!window->HasUnsavedChanges());
    QVERIFY(Read(path).endsWith("128 128 128\tStorm grey at dusk ☁\n255 128   0\t#FF8000\n"));
}

void TestSheet::openingABadFileSaysWhyAndKeepsTheSheet() {
    sheet::Add(kOchre);
    SheetWindow* window = sheet::Window();
    const QString path = folder_->filePath(QStringLiteral("colours.json"));
    QFile json(path);
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write("{\"colours\": [\"#8C6428\"]}\n");
    json.close();
    QVERIFY(!window->OpenFrom(path));
    QMessageBox* box = ShownWarning();
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Could not open \"%1\".\n\nThis is not a palette file (it "
                                         "looks like JSON).")
                              .arg(QDir::toNativeSeparators(path)));
    box->close();
    QCOMPARE(Names(), QStringList{"#8C6428"});

    // A palette with a line that is not a colour opens without it, says which, and is not
    // written back over unasked.
    const QString gpl = folder_->filePath(QStringLiteral("odd.gpl"));
    QFile odd(gpl);
    QVERIFY(odd.open(QIODevice::WriteOnly));
    odd.write("GIMP Palette\n10 20 30\tDeep\nSky blue\n");
    odd.close();
    QVERIFY(window->OpenFrom(gpl));
    QCOMPARE(Names(), QStringList{"Deep"});
    box = ShownWarning();
    QVERIFY(box);
    QVERIFY2(box->text().contains(QLatin1String("Line 3: 'Sky blue' is not a colour line")),
             qPrintable(box->text()));
    box->close();
    QCOMPARE(window->FilePath(), QString());
}

void TestSheet::exportsCsvAndOnePagePdf() {
    sheet::Add(kOrange);
    SheetWindow* window = sheet::Window();
    Table()->item(0, 1)->setText(QStringLiteral("Burnt \"orange\""));
    Form2->TrackBar2->setFocus();
    QTest::keyClick(Form2->TrackBar2, Qt::Key_Right);
    QTest::keyClick(Form2->TrackBar2, Qt::Key_Right);
    QCOMPARE(Form2->TrackBar2->Position(), 20);

    // The CSV at the slider's quality, as tintavo-mix --csv writes it, then the real paints'
    // columns (held to tintavo-mix --paints in widgets.tst_paintswindow).
    const QString csv = folder_->filePath(QStringLiteral("recipes"));
    WhenModal(window, [&](QWidget* modal) { TypePath(modal, csv); });
    QTest::mouseClick(Button("csvButton"), Qt::LeftButton);
    const QList<QByteArray> lines = Read(csv + QStringLiteral(".csv")).split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0],
             QByteArray("name,hex,red,green,blue,quality,primary_paint,primary_parts,"
                        "secondary_paint,secondary_parts,black_parts,only_black,white_parts,"
                        "paint_set,tube_1,parts_1,tube_2,parts_2,tube_3,parts_3,tube_4,parts_4,"
                        "predicted,in_gamut,delta_e2000,match\r"));
    QVERIFY2(lines[1].startsWith("\"Burnt \"\"orange\"\"\",#FF8000,255,128,0,20,red,10,yellow,10,,"
                                 "false,,acrylics,"),
             lines[1].constData());
    QVERIFY(lines[1].endsWith('\r'));
    QCOMPARE(lines[2], QByteArray());

    // The PDF: one page, however many colours the sheet holds.
    for (int i = 0; i < 60; ++i) {
        window->Add(TColor::FromRgb(4 * i, 255 - 4 * i, 128));
    }
    const QString pdf = folder_->filePath(QStringLiteral("easel"));
    WhenModal(window, [&](QWidget* modal) { TypePath(modal, pdf); });
    QTest::mouseClick(Button("pdfButton"), Qt::LeftButton);
    const QByteArray document = Read(pdf + QStringLiteral(".pdf"));
    QVERIFY2(document.startsWith("%PDF-"), document.left(16).constData());
    QVERIFY(document.contains("%%EOF"));
    // Page objects, not the page tree ("/Type /Pages").
    const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s])"));
    QCOMPARE(QString::fromLatin1(document).count(page), 1);
    // An A4 page: 210 × 297 mm, 595 × 842 points.
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"))
            .match(QString::fromLatin1(document));
    QVERIFY(box.hasMatch());
    QCOMPARE(qRound(box.captured(1).toDouble()), 595);
    QCOMPARE(qRound(box.captured(2).toDouble()), 842);
    QVERIFY(!ShownWarning());
}

void TestSheet::unsavedChangesAreAskedAbout_data() {
    QTest::addColumn<bool>("program"); // the whole program ends, or only the sheet closes
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    const auto rows = [](const char* what, bool program) {
        QTest::addRow("%s, Save", what) << program << int(QMessageBox::Save) << true << true;
        QTest::addRow("%s, Discard", what) << program << int(QMessageBox::Discard) << true << false;
        QTest::addRow("%s, Cancel", what) << program << int(QMessageBox::Cancel) << false << false;
    };
    rows("sheet", false);
    rows("program", true);
}

void TestSheet::unsavedChangesAreAskedAbout() {
    QFETCH(bool, program);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    sheet::Add(kOchre);
    SheetWindow* window = sheet::Window();
    const QString path = folder_->filePath(QStringLiteral("kept.gpl"));
    QVERIFY(window->SaveTo(path));
    sheet::Add(kGrey); // unsaved (the extended mode asks before the main window closes)

    QString asked;
    WhenModal(window, [&](QWidget* modal) {
        Answer(modal, static_cast<QMessageBox::StandardButton>(answer), &asked);
    });
    if (program) {
        Form1->close();
        QCOMPARE(Application->Terminated(), closes);
        QCOMPARE(Form1->isVisible(), !closes);
    } else {
        window->close();
        QCOMPARE(window->isVisible(), !closes);
        // Closed, the sheet is put away: the next colour starts a new one.
        QCOMPARE(Table()->rowCount(), closes ? 0 : 2);
    }
    QCOMPARE(asked, QStringLiteral("Save changes to the mixing sheet?"));
    QCOMPARE(Read(path).contains("128 128 128\t#808080"), saved);
}

void TestSheet::nothingIsAskedWithoutUnsavedChanges() {
    QVERIFY(sheet::MayEndProgram()); // no sheet yet
    sheet::Add(kOchre);
    SheetWindow* window = sheet::Window();
    bool asked = false;
    WhenModal(window, [&](QWidget* modal) {
        asked = true;
        modal->close();
    });

    // A new sheet emptied again, and a saved sheet, are put away without a question.
    SelectRow(0);
    QTest::mouseClick(Button("removeButton"), Qt::LeftButton);
    QVERIFY(window->Sheet().Modified());
    QVERIFY(sheet::MayEndProgram());
    window->close();
    QVERIFY(!window->isVisible());
    sheet::Add(kGrey);
    QVERIFY(window->isVisible());
    QVERIFY(window->SaveTo(folder_->filePath(QStringLiteral("saved.gpl"))));
    QVERIFY(sheet::MayEndProgram());
    Form1->close();
    QVERIFY(Application->Terminated());
    QVERIFY(!asked);
}

void TestSheet::pickedColoursReachTheSheet() {
    // A key of a window that is active, as a shortcut needs.
    const auto pressA = [](QWidget* window) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_A);
    };
    // Nothing picked yet: A shows the sheet, empty, and its "Add picked colour" waits.
    pressA(Form1);
    QVERIFY(sheet::Window() && sheet::Window()->isVisible());
    QCOMPARE(Table()->rowCount(), 0);
    QVERIFY(!Button("addPickedButton")->isEnabled());

    // A colour picked on the palette: A on the main window or the control panel adds it, and
    // so does the sheet's button.
    ClickAt(139, 140);
    const TColor grey = Form2->GroupBox1->Color();
    QCOMPARE(grey, TColor::FromRgb(140, 140, 140));
    pressA(Form1);
    pressA(Form2);
    QVERIFY(Button("addPickedButton")->isEnabled());
    QTest::mouseClick(Button("addPickedButton"), Qt::LeftButton);
    QCOMPARE(Names(), (QStringList{"#8C8C8C", "#8C8C8C", "#8C8C8C"}));

    // On a picture, from its menu; a new picture leaves nothing picked.
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(QColor(200, 120, 40));
    const QString path = folder_->filePath(QStringLiteral("ochre.png"));
    QVERIFY(picture.save(path));
    extended::OpenPictureFile(path);
    QVERIFY(!Button("addPickedButton")->isEnabled());
    ClickAt(10, 10);
    QMenu* menu = OpenPictureMenu(QPoint(10, 10));
    QVERIFY(menu);
    QAction* add = ActionNamed(*menu, QStringLiteral("Add to sheet"));
    QVERIFY(add && add->isEnabled());
    add->trigger();
    menu->close();
    QCOMPARE(Names().last(), QStringLiteral("#C87828"));

    // The Exit button asks about the unsaved sheet; "Cancel" keeps the program.
    QString asked;
    WhenModal(sheet::Window(), [&](QWidget* modal) { Answer(modal, QMessageBox::Cancel, &asked); });
    QTest::mouseClick(Form2->Button2, Qt::LeftButton);
    QCOMPARE(asked, QStringLiteral("Save changes to the mixing sheet?"));
    QVERIFY(!Application->Terminated());
    QVERIFY(Form1->isVisible());
}

void TestSheet::selectedRowsSwatchesShowTheirColours() {
    // The mixture's swatch is in the real-paint column, which shows once the tubes are loaded.
    QVERIFY(tubes::Loaded());
    const TColor ochre = TColor::FromRgb(0xAA, 0x6F, 0x37);
    sheet::Add(kGrey);
    sheet::Add(ochre);
    sheet::Show();
    QVERIFY(QTest::qWaitForWindowExposed(sheet::Window()));
    // The colour at the middle of the swatch of (row, column) as the table paints it.
    const auto swatchColour = [](int row, int column) {
        const QRect cell = Table()->visualItemRect(Table()->item(row, column));
        const QImage shown = Table()->viewport()->grab().toImage();
        const int side = Table()->iconSize().height() / 2;
        return shown.pixelColor(cell.left() + side, cell.center().y());
    };
    const TColor mixture =
        tubes::Find(ochre, sheet::Window()->Quality()).best.prediction.shown.color;
    for (const int row : {0, 1}) {
        SelectRow(row);
        QCOMPARE(SelectedRow(), row);
        // Selected or not, a swatch is its colour.
        QCOMPARE(swatchColour(1, 0), QColor(0xAA, 0x6F, 0x37));
        QCOMPARE(swatchColour(1, 7), QColor(mixture.Red(), mixture.Green(), mixture.Blue()));
    }
}

void TestSheet::saveOffersThePicturesNameInTheLastFolder() {
    // Where "Save…" starts and the name it offers; the dialog is then answered with `typed`, or
    // cancelled.
    const auto offered = [this](const QString& typed = QString()) {
        QString start;
        WhenModal(sheet::Window(), [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            start = QDir(dialog->directory().absolutePath())
                        .filePath(
                            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text());
            if (typed.isEmpty()) {
                dialog->reject();
            } else {
                TypePath(modal, typed);
            }
        });
        QTest::mouseClick(Button("saveButton"), Qt::LeftButton);
        return start;
    };
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString standard = QDir(documents).exists() ? documents : QDir::homePath();

    // Colours from the palette: the sheet's own name.
    ClickAt(139, 140);
    extended::AddToSheet();
    QCOMPARE(offered(), QDir(standard).filePath(QStringLiteral("Mixing sheet.gpl")));
    // From a picture: its name.
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(QColor(200, 120, 40));
    const QString photo = folder_->filePath(QStringLiteral("EveningGlow.jpg"));
    QVERIFY(picture.save(photo));
    extended::OpenPictureFile(photo);
    ClickAt(10, 10);
    extended::AddToSheet();
    QCOMPARE(offered(), QDir(standard).filePath(QStringLiteral("EveningGlow.gpl")));
    // Saved elsewhere, that folder is where the next sheet is offered, also in the next run.
    const QString sheets = folder_->filePath(QStringLiteral("sheets"));
    QVERIFY(QDir().mkpath(sheets));
    offered(QDir(sheets).filePath(QStringLiteral("dusk")));
    QCOMPARE(sheet::Window()->FilePath(), QDir(sheets).filePath(QStringLiteral("dusk.gpl")));
    QVERIFY(sheet::Window()->close());
    startUp_.reset();
    startUp_ = std::make_unique<StartUp>();
    extended::Start();
    ClickAt(139, 140);
    extended::AddToSheet();
    QCOMPARE(offered(), QDir(sheets).filePath(QStringLiteral("Mixing sheet.gpl")));
}

QTEST_MAIN(TestSheet)
#include "tst_sheet.moc"
