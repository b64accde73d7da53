// The extended mode's Paints window: tubes ticked, a pick's recipe read as a screen reader
// reads it and held to tintavo-mix --paints, following the quality slider and the tubes; the
// choice kept between runs, a damaged settings file told once and kept until the choice
// changes, the plain program leaving it alone; a tube of one's own; what the tubes can mix
// hatched over the palette and a picture; the mixing sheet's real-paint column, CSV and PDF.
//
// Environment: TINTAVO_MIX (tintavo-mix, which the recipes are held to).
#include "PdfText.h"
#include "StartUp.h"
#include "WidgetTestHelpers.h"

#include "app/ExtendedMode.h"
#include "app/OwnTubeDialog.h"
#include "app/PaintsWindow.h"
#include "app/PictureView.h"
#include "app/ReachView.h"
#include "app/SheetWindow.h"
#include "app/Tubes.h"
#include "colour/Cie.h"
#include "colour/DeltaE.h"
#include "mixing/Recipe.h"
#include "paints/Choice.h"
#include "paints/Reach.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <optional>

namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// tintavo-mix run with `arguments`; its standard output.
QByteArray Mix(const QStringList& arguments) {
    QProcess mix;
    mix.start(qEnvironmentVariable("TINTAVO_MIX"), arguments);
    if (!mix.waitForFinished(30000) || mix.exitCode() != 0) {
        qWarning("tintavo-mix %s: %s", qPrintable(arguments.join(u' ')),
                 mix.readAllStandardError().constData());
        return {};
    }
    return mix.readAllStandardOutput();
}

// --paints SET:TUBE,… as the window's choice has it, with the most tubes.
QStringList PaintsArguments() {
    const paints::PaintChoice& choice = tubes::Choice();
    QStringList tubes;
    for (const std::string& tube : choice.tubes) {
        tubes.append(QString::fromStdString(tube));
    }
    return {QStringLiteral("--paints"),
            QString::fromStdString(choice.set) +
                (tubes.isEmpty() ? QString() : u':' + tubes.join(u',')),
            QStringLiteral("--max-tubes"), QString::number(choice.maxTubes)};
}

// tintavo-mix's JSON of `color` from the window's choice at `quality`.
QJsonObject MixJson(TColor color, int quality) {
    const QByteArray output =
        Mix(PaintsArguments() + QStringList{QStringLiteral("--json"), QStringLiteral("-q"),
                                            QString::number(quality),
                                            QString::fromStdString(mixing::HexText(color))});
    return QJsonDocument::fromJson(output).object();
}

PaintsWindow* Window() {
    return paintswindow::Window();
}

// The recipe as a screen reader gets it: the recipe box's accessible description.
QString Spoken() {
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(Window()->RecipeBox);
    return box ? box->text(QAccessible::Description) : QString();
}

// One recipe of the spoken text, and as tintavo-mix's JSON gives it.
struct SaidRecipe {
    QString tubes; // "17 parts yellow oxide, 1 part red oxide, 2 parts white"
    QString predicted;
    bool inGamut = true;
    double deltaE = 0;
    QString words;
};

std::vector<SaidRecipe> FromSpoken(const QString& text, QString* heading) {
    std::vector<SaidRecipe> said;
    const QRegularExpressionMatch whole =
        QRegularExpression(QStringLiteral("^Recipe for (.*?): (.*)$")).match(text);
    if (!whole.hasMatch()) {
        return said;
    }
    *heading = whole.captured(1);
    const QRegularExpression one(
        QStringLiteral("^(.*); mixes (#[0-9A-F]{6})( \\(outside sRGB\\))?, \u0394E2000 "
                       "(\\d+)[.,](\\d), (.*)\\.$"));
    for (const QString& part : whole.captured(2).split(QStringLiteral(" With fewer tubes: "))) {
        const QRegularExpressionMatch match = one.match(part);
        if (!match.hasMatch()) {
            return {};
        }
        said.push_back({match.captured(1), match.captured(2), match.captured(3).isEmpty(),
                        (match.captured(4) + u'.' + match.captured(5)).toDouble(),
                        match.captured(6)});
    }
    return said;
}

SaidRecipe FromJson(const QJsonObject& recipe) {
    QStringList tubes;
    for (const QJsonValue& tube : recipe[QStringLiteral("tubes")].toArray()) {
        const int parts = tube[QStringLiteral("parts")].toInt();
        tubes.append(QStringLiteral("%1 %2 %3")
                         .arg(parts)
                         .arg(parts == 1 ? QStringLiteral("part") : QStringLiteral("parts"))
                         .arg(tube[QStringLiteral("name")].toString()));
    }
    return {tubes.join(QStringLiteral(", ")), recipe[QStringLiteral("predicted")].toString(),
            recipe[QStringLiteral("in_gamut")].toBool(),
            recipe[QStringLiteral("delta_e2000")].toDouble(),
            recipe[QStringLiteral("match")].toString()};
}

// The spoken recipe of `color` at `quality` is tintavo-mix's: each tube and its parts, the
// predicted colour and whether sRGB shows it, the ΔE2000 (one decimal against tintavo-mix's
// two) and its words, then the same for each recipe with fewer tubes.
void CompareWithTintavoMix(TColor color, int quality) {
    const QJsonObject json = MixJson(color, quality);
    QVERIFY(!json.isEmpty());
    QString heading;
    const std::vector<SaidRecipe> said = FromSpoken(Spoken(), &heading);
    QVERIFY2(!said.empty(), qPrintable(Spoken()));
    QCOMPARE(heading, QStringLiteral("%1 from %2 at quality %3")
                          .arg(QString::fromStdString(mixing::ColorHeading(color)),
                               json[QStringLiteral("paint_set")].toString())
                          .arg(quality));
    std::vector<SaidRecipe> expected{FromJson(json)};
    for (const QJsonValue& alternative : json[QStringLiteral("alternatives")].toArray()) {
        expected.push_back(FromJson(alternative.toObject()));
    }
    QCOMPARE(said.size(), expected.size());
    for (std::size_t i = 0; i < said.size(); ++i) {
        QCOMPARE(said[i].tubes, expected[i].tubes);
        QCOMPARE(said[i].predicted, expected[i].predicted);
        QCOMPARE(said[i].inGamut, expected[i].inGamut);
        QVERIFY2(std::abs(said[i].deltaE - expected[i].deltaE) <= 0.0501,
                 qPrintable(
                     QStringLiteral("%1 against %2").arg(said[i].deltaE).arg(expected[i].deltaE)));
        QCOMPARE(said[i].words, expected[i].words);
    }
    // The window shows the same: a row a tube, the mixture's colour.
    QCOMPARE(Window()->RecipeTable->rowCount(), json[QStringLiteral("tubes")].toArray().size());
    QVERIFY(Window()->ResultLabel->text().contains(expected[0].predicted));
}

// Presses `key` on `window` once it is active, as a shortcut needs.
void PressOn(QWidget* window, Qt::Key key) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, key);
}

// Ticks exactly the tubes named in the window's list, by the keyboard (Space on each row
// that has to change).
void Tick(const QStringList& names) {
    QListWidget* list = Window()->TubeList;
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int row = 0; row < list->count(); ++row) {
        QCOMPARE(list->currentRow(), row);
        QListWidgetItem* item = list->item(row);
        const std::string_view name = tubes::Chosen()->Set().paints[std::size_t(row)].name;
        const bool wanted = names.contains(QString::fromUtf8(name.data(), qsizetype(name.size())));
        if ((item->checkState() == Qt::Checked) != wanted &&
            (item->flags() & Qt::ItemIsUserCheckable)) {
            QTest::keyClick(list, Qt::Key_Space);
        }
        QTest::keyClick(list, Qt::Key_Down);
    }
}

// Chooses the set of that name with the keyboard.
void ChooseSet(const QString& name) {
    QComboBox* box = Window()->SetBox;
    box->setFocus();
    const int wanted = box->findText(name);
    QVERIFY(wanted >= 0);
    while (box->currentIndex() != wanted) {
        QTest::keyClick(box, box->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
    }
    QCOMPARE(QString::fromStdString(tubes::Choice().set), name);
}

void SetMostTubes(int most) {
    QSpinBox* box = Window()->MostTubesBox;
    box->setFocus();
    while (box->value() != most) {
        QTest::keyClick(box, box->value() < most ? Qt::Key_Up : Qt::Key_Down);
    }
    QCOMPARE(tubes::Choice().maxTubes, most);
}

// Moves the quality slider by its keys to `quality` (a multiple of 5).
void SetQuality(int quality) {
    Form2->TrackBar2->setFocus();
    while (Form2->TrackBar2->Position() != quality) {
        QTest::keyClick(Form2->TrackBar2,
                        Form2->TrackBar2->Position() < quality ? Qt::Key_Right : Qt::Key_Left);
    }
}

// The colour a click picks on the palette at (x, y): its pixel.
TColor PaletteColour(int x, int y) {
    const QColor pixel = Form1->Image1->Bitmap().pixelColor(x, y);
    return TColor::FromRgb(pixel.red(), pixel.green(), pixel.blue());
}

QMessageBox* ShownMessage() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

} // namespace

class TestPaintsWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recipeFollowsThePickTheQualityAndTheTubes_data();
    void recipeFollowsThePickTheQualityAndTheTubes();
    void choiceSurvivesARestart();
    void damagedSettingsFileIsToldOnceAndKept_data();
    void damagedSettingsFileIsToldOnceAndKept();
    void plainProgramLeavesThePaintsAlone();
    void ownTubeAddedUsedAndRemoved();
    void reachHatchesWhatTheTubesCannotMix();
    void sheetCarriesTheRecipes();

private:
    void Start();
    void Restart();

    std::unique_ptr<PrivateConfiguration> configuration_;
    std::unique_ptr<StartUp> startUp_;
    std::unique_ptr<QTemporaryDir> folder_;
};

void TestPaintsWindow::init() {
    configuration_ = std::make_unique<PrivateConfiguration>();
    folder_ = std::make_unique<QTemporaryDir>();
}

void TestPaintsWindow::cleanup() {
    if (QMessageBox* box = ShownMessage()) {
        box->close();
    }
    startUp_.reset();
    QVERIFY(!Window()); // the window goes with the main window
    configuration_.reset();
}

// The program in the extended mode, with the Paints window shown by P on the main window.
void TestPaintsWindow::Start() {
    startUp_ = std::make_unique<StartUp>();
    extended::Start();
    PressOn(Form1, Qt::Key_P);
    QVERIFY(Window() && Window()->isVisible());
    QCOMPARE(Window()->windowTitle(), QStringLiteral("Paints"));
}

// Ends the program and starts it again, with the same configuration folder.
void TestPaintsWindow::Restart() {
    startUp_.reset();
    QVERIFY(!Window());
    Start();
}

void TestPaintsWindow::recipeFollowsThePickTheQualityAndTheTubes_data() {
    QTest::addColumn<QString>("set");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<int>("most");
    QTest::addColumn<QPoint>("point"); // on the palette at level 140
    QTest::newRow("acrylics, an earthy palette")
        << "acrylics"
        << QStringList{"white", "yellow oxide", "red oxide", "blue green shade", "black"} << 3
        << QPoint(60, 30);
    QTest::newRow("historical oils, four a recipe")
        << "historical-oils"
        << QStringList{"lead white", "chrome yellow", "vermilion", "ultramarine blue", "bone black"}
        << 4 << QPoint(220, 150);
}

void TestPaintsWindow::recipeFollowsThePickTheQualityAndTheTubes() {
    QFETCH(QString, set);
    QFETCH(QStringList, ticked);
    QFETCH(int, most);
    QFETCH(QPoint, point);
    Start();
    QVERIFY(Spoken().isEmpty()); // nothing picked yet
    ChooseSet(set);
    Tick(ticked);
    SetMostTubes(most);
    QCOMPARE(int(tubes::Choice().tubes.size()), ticked.size());

    // A click on the palette: the recipe of its colour at the slider's quality.
    const TColor colour = PaletteColour(point.x(), point.y());
    ClickAt(point.x(), point.y());
    CompareWithTintavoMix(colour, 10);
    // The pick's announcement on the picture carries it too while the window shows.
    QVERIFY(Form1->Image1->accessibleName().endsWith(Spoken()));

    // The quality slider: the recipe follows at once.
    SetQuality(35);
    CompareWithTintavoMix(colour, 35);

    // A tube of the recipe unticked: the recipe does without it.
    const QString first =
        MixJson(colour, 35)[QStringLiteral("tubes")][0][QStringLiteral("name")].toString();
    QVERIFY(!first.isEmpty());
    QStringList fewer = ticked;
    fewer.removeAll(first);
    Tick(fewer);
    QVERIFY(!Spoken().contains(first));
    CompareWithTintavoMix(colour, 35);

    // A pick by the keyboard: the cursor from where the pointer read, moved by an arrow key,
    // and Return.
    MoveTo(point.x(), point.y());
    QTest::keyClick(Form1->Image1, Qt::Key_Right);
    QTest::keyClick(Form1->Image1, Qt::Key_Return);
    const TColor moved = PaletteColour(point.x() + 1, point.y());
    QCOMPARE(Form2->GroupBox1->Color(), moved);
    CompareWithTintavoMix(moved, 35);
}

void TestPaintsWindow::choiceSurvivesARestart() {
    Start();
    ChooseSet(QStringLiteral("historical-oils"));
    Tick({"zinc white", "minium", "cobalt blue", "viridian"});
    SetMostTubes(4);
    paints::PaintChoice own = tubes::Choice();
    own.own.push_back(
        {"my umber", TColor::FromRgb(0x6B, 0x4A, 0x2F), TColor::FromRgb(0xD9, 0xCB, 0xBD), 1, 8});
    tubes::SetChoice(own);
    const paints::PaintChoice chosen = tubes::Choice();
    QCOMPARE(chosen.tubes,
             (std::vector<std::string>{"zinc white", "minium", "cobalt blue", "viridian"}));
    QCOMPARE(chosen.maxTubes, 4);
    const QByteArray kept = Read(tubes::SettingsPath());
    QCOMPARE(kept, QByteArray::fromStdString(paints::ChoiceText(chosen)));
    QVERIFY(tubes::SettingsPath().startsWith(configuration_->Path()));

    Restart();
    QCOMPARE(tubes::Choice(), chosen);
    QCOMPARE(Window()->SetBox->currentText(), QStringLiteral("historical-oils"));
    QCOMPARE(Window()->MostTubesBox->value(), 4);
    QStringList tickedRows, estimatedRows;
    for (int row = 0; row < Window()->TubeList->count(); ++row) {
        const QListWidgetItem* item = Window()->TubeList->item(row);
        if (item->checkState() == Qt::Checked) {
            tickedRows.append(item->text());
        }
        if (item->text().contains(QStringLiteral("estimated from two colours"))) {
            estimatedRows.append(item->text());
        }
    }
    QCOMPARE(tickedRows, (QStringList{"zinc white (PW4)", "minium (PR105)", "cobalt blue (PB28)",
                                      "viridian (PG18)"}));
    QCOMPARE(estimatedRows, QStringList{"my umber \u2014 estimated from two colours"});
    // Nothing changed: nothing written.
    QCOMPARE(Read(tubes::SettingsPath()), kept);
}

void TestPaintsWindow::damagedSettingsFileIsToldOnceAndKept_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("another program's") << QByteArray("GIMP Palette\nName: Sunset\n");
    QTest::newRow("a number of tubes beyond 4")
        << QByteArray("Tintavo paints 1\nset acrylics\nmost 9\n");
    QTest::newRow("an own tube cut short")
        << QByteArray("Tintavo paints 1\nset acrylics\nown #A0522D #E8C9\n");
    QTest::newRow("no set") << QByteArray("Tintavo paints 1\nmost 3\ntube white\n");
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QTest::newRow("far too long") << QByteArray("Tintavo paints 1\nset acrylics\n") +
                                         QByteArray(70000, 'x');
}

void TestPaintsWindow::damagedSettingsFileIsToldOnceAndKept() {
    QFETCH(QByteArray, file);
    const paints::ReadChoice read =
        paints::ReadChoiceText(std::string_view(file.constData(), std::size_t(file.size())));
    QVERIFY(!read.choice);
    Write(tubes::SettingsPath(), file);

    startUp_ = std::make_unique<StartUp>();
    extended::Start();
    // One message, with the reader's reason, once the program is up.
    QTRY_VERIFY_WITH_TIMEOUT(ShownMessage(), 5000);
    QMessageBox* box = ShownMessage();
    QCOMPARE(box->windowTitle(), QStringLiteral("Paints"));
    QVERIFY2(box->text().contains(QString::fromStdString(read.problem)), qPrintable(box->text()));
    QVERIFY(box->text().contains(QDir::toNativeSeparators(tubes::SettingsPath())));
    box->close();
    QTest::qWait(50);
    QVERIFY(!ShownMessage());

    // The recipes mix from every tube of the acrylics meanwhile; the file stays as it was.
    PressOn(Form1, Qt::Key_P);
    QCOMPARE(tubes::Choice(), paints::PaintChoice());
    ClickAt(60, 30);
    QVERIFY(!Spoken().isEmpty());
    QCOMPARE(Read(tubes::SettingsPath()), file);

    // A change of the choice writes it anew.
    Tick({"white", "red", "cold yellow", "blue green shade"});
    const QByteArray written = Read(tubes::SettingsPath());
    const paints::ReadChoice now =
        paints::ReadChoiceText(std::string_view(written.constData(), std::size_t(written.size())));
    QVERIFY2(now.choice, now.problem.c_str());
    QCOMPARE(*now.choice, tubes::Choice());
}

void TestPaintsWindow::plainProgramLeavesThePaintsAlone() {
    const QByteArray damaged("not a choice of paints\n");
    Write(tubes::SettingsPath(), damaged);
    startUp_ = std::make_unique<StartUp>();
    PressOn(Form1, Qt::Key_P);
    QTest::qWait(1600); // longer than a message at start waits for the program to be active
    QVERIFY(!Window());
    QVERIFY(!ShownMessage());
    QVERIFY(!tubes::Loaded());
    QCOMPARE(Read(tubes::SettingsPath()), damaged);
    QVERIFY(!Form4->Memo1->toPlainText().contains(QStringLiteral("REAL PAINTS")));

    // The extended mode's help says what a real-paint recipe is, once.
    startUp_ = std::make_unique<StartUp>();
    extended::Start();
    const QString help = Form4->Memo1->toPlainText();
    QCOMPARE(help.count(QStringLiteral("RECIPES FROM REAL PAINTS")), 1);
    QVERIFY(help.contains(QStringLiteral("Parts are by weight")));
    QVERIFY(help.contains(QStringLiteral("\u0394E (CIEDE2000)")));
    QVERIFY(help.indexOf(QStringLiteral("REAL PAINTS")) > help.indexOf(QStringLiteral("HELP")));
}

void TestPaintsWindow::ownTubeAddedUsedAndRemoved() {
    Start();
    QTest::mouseClick(Window()->AddOwnButton, Qt::LeftButton);
    OwnTubeDialog* dialog = Window()->OwnDialog();
    QVERIFY(dialog && dialog->isVisible());
    QPushButton* ok = dialog->ButtonBox->button(QDialogButtonBox::Ok);
    QVERIFY(!ok->isEnabled());
    QVERIFY(!dialog->MasstonePickedButton->isEnabled()); // nothing picked yet
    QVERIFY(dialog->WhiteNameLabel->text().contains(QStringLiteral("white")));

    // A name a CSV table would break on is refused, and so is a tube's name of the set.
    QTest::keyClicks(dialog->NameEdit, QStringLiteral("sienna, burnt"));
    QVERIFY(dialog->ProblemLabel->text().contains(QStringLiteral("comma")));
    dialog->NameEdit->setText(QStringLiteral("Red Oxide"));
    QVERIFY(dialog->ProblemLabel->text().contains(QStringLiteral("already")));
    dialog->NameEdit->setText(QStringLiteral("my sienna"));

    // Its masstone from a pick on the palette while the dialog is open, its tint typed.
    const TColor masstone = PaletteColour(100, 60);
    ClickAt(100, 60);
    QVERIFY(dialog->MasstonePickedButton->isEnabled());
    QTest::mouseClick(dialog->MasstonePickedButton, Qt::LeftButton);
    QCOMPARE(dialog->MasstoneEdit->text(), QString::fromStdString(mixing::HexText(masstone)));
    QVERIFY(!ok->isEnabled());
    QTest::keyClicks(dialog->TintEdit, QStringLiteral("#e8c9b0"));
    dialog->WhitePartsBox->setValue(10);
    QVERIFY2(ok->isEnabled(), qPrintable(dialog->ProblemLabel->text()));
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());

    const std::vector<paints::OwnTube> expected{
        {"my sienna", masstone, TColor::FromRgb(0xE8, 0xC9, 0xB0), 1, 10}};
    QCOMPARE(tubes::Choice().own, expected);
    const QListWidgetItem* row = Window()->TubeList->item(Window()->TubeList->count() - 1);
    QCOMPARE(row->text(), QStringLiteral("my sienna \u2014 estimated from two colours"));
    QVERIFY(Read(tubes::SettingsPath())
                .contains("own " + QByteArray::fromStdString(mixing::HexText(masstone)) +
                          " #E8C9B0 1 10 my sienna\n"));
    // The tube mixes as its masstone looks (estimated by the core), and the recipe of that
    // colour is the tube alone.
    const int tube = int(tubes::Chosen()->Set().paints.size()) - 1;
    QVERIFY(tubes::Chosen()->Estimated(tube));
    const double masstoneOff = colour::DeltaE2000(
        colour::LabFromColor(masstone), colour::LabFromColor(tubes::SwatchesOf(tube).masstone));
    QVERIFY2(masstoneOff < 2.0, qPrintable(QString::number(masstoneOff)));
    ClickAt(100, 60);
    QVERIFY2(Spoken().contains(QStringLiteral(": 10 parts my sienna; mixes")),
             qPrintable(Spoken()));

    // Removed again (only an own tube can be): the row, the choice and the file lose it.
    Window()->TubeList->setCurrentRow(0);
    QVERIFY(!Window()->RemoveOwnButton->isEnabled());
    Window()->TubeList->setCurrentRow(Window()->TubeList->count() - 1);
    QVERIFY(Window()->RemoveOwnButton->isEnabled());
    QTest::mouseClick(Window()->RemoveOwnButton, Qt::LeftButton);
    QVERIFY(tubes::Choice().own.empty());
    QCOMPARE(Window()->TubeList->count(), int(tubes::Chosen()->Set().paints.size()));
    QVERIFY(!Read(tubes::SettingsPath()).contains("my sienna"));
    QVERIFY(!Spoken().contains(QStringLiteral("my sienna")));
}

void TestPaintsWindow::reachHatchesWhatTheTubesCannotMix() {
    Start();
    Tick({"white", "yellow oxide", "blue green shade"});
    const QImage palette = Form1->Image1->Bitmap();
    QTest::mouseClick(Window()->ReachBox, Qt::LeftButton);
    ReachView* reach = Window()->Reach();
    QVERIFY(reach && reach->On());
    QTRY_VERIFY_WITH_TIMEOUT(reach->Ready(), 20000);
    QVERIFY(Window()->ReachStatusLabel->text().contains(QStringLiteral("cannot mix")));
    const std::shared_ptr<const paints::ChosenPaints> chosen = tubes::Chosen();
    const paints::Reach truth(chosen->Set(), chosen->Tubes(), chosen->MaxTubes());

    // Spread over the figure: each pixel's mark is what Reach says of its colour, some of
    // each kind; the hatching shows over what cannot be mixed only.
    const auto checkMarks = [&](const QImage& shown, int step, const QRect& area) {
        int reachable = 0, not_ = 0;
        const QImage drawn = reach->grab().toImage();
        for (int y = area.top() + 3; y < area.bottom(); y += step) {
            for (int x = area.left() + 3; x < area.right(); x += step) {
                const QColor pixel = shown.pixelColor(x, y);
                const bool can =
                    truth.Reachable(TColor::FromRgb(pixel.red(), pixel.green(), pixel.blue()));
                QCOMPARE(reach->ReachableAt({x, y}), std::optional<bool>(can));
                ++(can ? reachable : not_);
                QCOMPARE(qAlpha(drawn.pixel(x, y)) == 0, can);
            }
        }
        QVERIFY(reachable > 0 && not_ > 0);
    };
    checkMarks(palette, 17, QRect(0, 0, 280, 280));
    // Picks still read the true colours.
    QCOMPARE(Form1->Image1->Bitmap(), palette);
    ClickAt(20, 130);
    QCOMPARE(Form2->GroupBox1->Color(), PaletteColour(20, 130));

    // Another level: marked anew.
    Form2->TrackBar1->setSliderPosition(200);
    QTRY_VERIFY_WITH_TIMEOUT(reach->Ready(), 20000);
    checkMarks(Form1->Image1->Bitmap(), 23, QRect(0, 0, 400, 400));

    // A picture of four blocks, and its value view: marked by its colours, not its greys.
    QImage picture(40, 40, QImage::Format_RGB888);
    const QColor blocks[] = {QColor(200, 40, 40), QColor(70, 120, 80), QColor(30, 40, 200),
                             QColor(180, 150, 60)};
    for (int i = 0; i < 4; ++i) {
        picture.fill(blocks[i]);
    }
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            picture.setPixelColor(x, y, blocks[(y / 20) * 2 + x / 20]);
        }
    }
    const QString path = folder_->filePath(QStringLiteral("blocks.png"));
    QVERIFY(picture.save(path));
    extended::OpenPictureFile(path);
    extended::SetValueView(true);
    QTRY_VERIFY_WITH_TIMEOUT(reach->Ready(), 20000);
    bool greyWouldDiffer = false;
    for (int i = 0; i < 4; ++i) {
        const QColor colour = blocks[i];
        const QPointF centre(10 + 20 * (i % 2), 10 + 20 * (i / 2));
        const QPointF at = extended::View()->ViewAt(centre);
        const bool can =
            truth.Reachable(TColor::FromRgb(colour.red(), colour.green(), colour.blue()));
        QCOMPARE(reach->ReachableAt(at.toPoint()), std::optional<bool>(can));
        const QColor grey = Form1->Image1->Bitmap().pixelColor(at.toPoint());
        greyWouldDiffer =
            greyWouldDiffer ||
            can != truth.Reachable(TColor::FromRgb(grey.red(), grey.green(), grey.blue()));
    }
    QVERIFY(greyWouldDiffer);
    // The white margin beside the picture is no part of it.
    QCOMPARE(reach->ReachableAt({Form1->Image1->width() - 2, 2}), std::nullopt);

    // Turned off, nothing is hatched.
    QTest::mouseClick(Window()->ReachBox, Qt::LeftButton);
    QVERIFY(!reach->isVisible());
    QVERIFY(!reach->Ready());
}

void TestPaintsWindow::sheetCarriesTheRecipes() {
    Start();
    Tick({"white", "warm yellow", "red oxide", "violet", "green", "black"});
    SetQuality(30);
    const TColor colours[] = {TColor::FromRgb(140, 100, 40), TColor::FromRgb(200, 180, 150),
                              TColor::FromRgb(40, 90, 60), TColor::FromRgb(20, 20, 30)};
    for (const TColor colour : colours) {
        sheet::Add(colour);
    }
    SheetWindow* sheetWindow = sheet::Window();
    auto* table = sheetWindow->findChild<QTableWidget*>(QStringLiteral("sheetTable"));
    table->item(1, 1)->setText(QStringLiteral("Linen, \"pale\""));

    // The CSV and tintavo-mix --paints --csv on the palette the sheet saves: the same bytes.
    const QString palette = folder_->filePath(QStringLiteral("sheet.gpl"));
    const QString csv = folder_->filePath(QStringLiteral("sheet.csv"));
    QVERIFY(sheetWindow->SaveTo(palette));
    QVERIFY(sheetWindow->ExportCsvTo(csv));
    const QByteArray mixed =
        Mix(PaintsArguments() + QStringList{QStringLiteral("--csv"), QStringLiteral("-q"),
                                            QStringLiteral("30"), palette});
    QVERIFY(!mixed.isEmpty());
    QCOMPARE(Read(csv), mixed);

    // The table's column and the PDF: each colour's tubes with their parts and the mixture.
    const QString pdf = folder_->filePath(QStringLiteral("sheet.pdf"));
    QVERIFY(sheetWindow->ExportPdfTo(pdf));
    const QString text = PdfText(Read(pdf));
    QVERIFY2(text.contains(QStringLiteral("Mixing sheet")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Recipes at quality 30 · real paints from acrylics: "
                                         "white, warm yellow, red oxide")));
    for (int row = 0; row < 4; ++row) {
        const QJsonObject json = MixJson(colours[row], 30);
        QStringList lines;
        for (const QJsonValue& tube : json[QStringLiteral("tubes")].toArray()) {
            const int parts = tube[QStringLiteral("parts")].toInt();
            lines.append(QStringLiteral("%1 %2 %3")
                             .arg(parts)
                             .arg(parts == 1 ? QStringLiteral("part") : QStringLiteral("parts"))
                             .arg(tube[QStringLiteral("name")].toString()));
        }
        const QString predicted = json[QStringLiteral("predicted")].toString();
        const QStringList cell = table->item(row, 7)->text().split(u'\n');
        QCOMPARE(cell.mid(0, lines.size()), lines);
        QVERIFY(cell.last().startsWith(QStringLiteral("\u2192 ") + predicted));
        for (const QString& line : lines) {
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" in\n") + text));
        }
        QVERIFY2(text.contains(QStringLiteral("\u2192 ") + predicted), qPrintable(predicted));
    }
    QCOMPARE(table->horizontalHeaderItem(7)->text(), QStringLiteral("From acrylics at quality 30"));

    // An own tube in the choice: its name in the CSV's tube columns, which tintavo-mix cannot
    // reproduce.
    paints::PaintChoice choice = tubes::Choice();
    choice.own.push_back(
        {"deep umber", TColor::FromRgb(20, 20, 30), TColor::FromRgb(190, 190, 200), 1, 10});
    tubes::SetChoice(choice);
    QVERIFY(sheetWindow->ExportCsvTo(csv));
    QVERIFY(Read(csv).split('\n')[4].contains(",acrylics,deep umber,"));
}

QTEST_MAIN(TestPaintsWindow)
#include "tst_paintswindow.moc"
