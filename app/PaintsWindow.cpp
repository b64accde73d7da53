/*
 * Shows the shared paint choice and the recipe for the colour picked last, and turns what the
 * painter does here into new choices. Each handler that edits the choice copies tubes::Choice(),
 * alters the copy and hands it to Choose, which stores it through tubes::SetChoice; the Changed
 * notice then has ShowChoice refill the controls and ShowRecipe work out the mix again. While
 * ShowChoice fills the controls, filling_ is set, so that their signals are not taken for the
 * painter's. The functions at the end keep one window and the last colour, so that a pick made
 * before the window exists is still there when it opens.
 */
#include "app/PaintsWindow.h"

#include "app/OwnTubeDialog.h"
#include "app/ReachView.h"
#include "app/Swatches.h"
#include "app/Tubes.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "mixing/Json.h"
#include "mixing/Recipe.h"
#include "paints/Sets.h"
#include "recipes/PaintRecipe.h"

#include <QHeaderView>
#include <QListWidgetItem>
#include <QLocale>
#include <QTableWidgetItem>

#include <algorithm>
#include <string>

namespace {

// Where a row of the tube list keeps its tube's index in the chosen set.
constexpr int kTubeRole = Qt::UserRole;

// The length comes from the view, so the text needs no closing null; its bytes are read as UTF-8.
QString FromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Taken from the system's locale, not the program's default one, and asked for again at each
// recipe.
std::string Separator() {
    return QLocale::system().decimalPoint().toStdString();
}

QString PartsText(int parts) {
    return parts == 1 ? QStringLiteral("1 part") : QStringLiteral("%1 parts").arg(parts);
}

// A recipe as it is read out: "17 parts yellow oxide, 1 part red oxide, 2 parts white; mixes
// #B37A43, ΔE2000 5.8, the nearest these paints reach."
std::string Spoken(const paints::PaintSet& set, const paints::PaintRecipe& recipe,
                   const std::string& separator) {
    std::string text;
    // The recipe names its tubes by index into set.paints, so `set` must be the set the recipe was
    // found for. The comma goes in front of a tube when text already holds one, so the first gets
    // none.
    for (const paints::TubeParts& tube : recipe.tubes) {
        text += (text.empty() ? "" : ", ") + std::to_string(tube.parts) +
                (tube.parts == 1 ? " part " : " parts ") +
                std::string(set.paints[std::size_t(tube.tube)].name);
    }
    text += "; mixes " + mixing::HexText(recipe.prediction.shown.color);
    // The hex above is the colour as it can be shown; this says when the mix itself lies outside
    // what sRGB holds.
    if (!recipe.prediction.shown.inGamut) {
        text += " (outside sRGB)";
    }
    // The number is cut to one decimal, while the words are chosen from the full value, so a
    // difference close to a limit may read as though it were on the other side.
    return text + ", \u0394E2000 " + mixing::FixedText(recipe.deltaE, 1, separator) + ", " +
           std::string(paints::Words(paints::ClosenessOf(recipe.deltaE))) + ".";
}

// The credit of a set's measurements, with its licence unless the credit names it.
QString Credit(const paints::PaintSet& set) {
    QString credit = FromStd(set.credit);
    // An empty licence counts as found in any credit, so it adds no stray comma.
    if (set.credit.find(set.licence) == std::string_view::npos) {
        credit += QStringLiteral(", ") + FromStd(set.licence);
    }
    return QStringLiteral("Measurements: ") + credit;
}

} // namespace

PaintsWindow::PaintsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setupUi(this);
    setObjectName(QStringLiteral("PaintsWindow"));
    // The box's rows stand in the order of PaintSets(), which SetBoxChange relies on to turn a row
    // back into a set.
    for (const paints::PaintSet& set : paints::PaintSets()) {
        SetBox->addItem(FromStd(set.name));
    }
    RecipeTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    RecipeTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Room for a recipe's four tubes, and no more: the rest of the window goes to the tubes.
    RecipeTable->setFixedHeight(RecipeTable->horizontalHeader()->sizeHint().height() +
                                4 * RecipeTable->verticalHeader()->defaultSectionSize() +
                                2 * RecipeTable->frameWidth());
    // activated comes from the painter's own choice alone, not from setCurrentText. itemChanged
    // and valueChanged also come when the program sets a value, which is why their handlers look
    // at filling_.
    connect(SetBox, &QComboBox::activated, this, &PaintsWindow::SetBoxChange);
    connect(TubeList, &QListWidget::itemChanged, this, &PaintsWindow::TubeListClickCheck);
    connect(TubeList, &QListWidget::currentRowChanged, this, &PaintsWindow::TubeListClick);
    connect(MostTubesBox, &QSpinBox::valueChanged, this, &PaintsWindow::MostTubesBoxChange);
    connect(ReachBox, &QCheckBox::toggled, this, &PaintsWindow::ReachBoxClick);
    connect(AddOwnButton, &QPushButton::clicked, this, &PaintsWindow::AddOwnButtonClick);
    connect(RemoveOwnButton, &QPushButton::clicked, this, &PaintsWindow::RemoveOwnButtonClick);
    // The recipe follows the choice at once; the quality slider shows the picked colour's mix
    // again, which hands the window its colour again (paintswindow::Picked).
    connect(tubes::Notifier(), &tubes::Changes::Changed, this, [this] {
        ShowChoice();
        ShowRecipe();
    });
    ShowChoice();
    // The window is still hidden here, so this returns at once; showEvent brings the first recipe.
    ShowRecipe();
}

// The colour is kept even while the window is hidden, when ShowRecipe does nothing; showEvent then
// catches up with the latest one.
void PaintsWindow::SetPicked(std::optional<TColor> color) {
    picked_ = color;
    ShowRecipe();
}

void PaintsWindow::ShowChoice() {
    // Ticks and the number of tubes set below send the same signals as the painter's clicks.
    // Without the flag their handlers would read a half-filled list and store it as the new
    // choice.
    filling_ = true;
    // Held to the end, so that the set, the ticks and the missing names all come from one and the
    // same choice.
    const std::shared_ptr<const paints::ChosenPaints> chosen = tubes::Chosen();
    const paints::PaintSet& set = chosen->Set();
    SetBox->setCurrentText(FromStd(set.name));
    SetTitleLabel->setText(FromStd(set.title));
    SetCreditLabel->setText(Credit(set));
    const std::vector<int>& ticked = chosen->Tubes();
    // Each row's text and tooltip (its swatches' colours).
    std::vector<std::pair<QString, QString>> rows;
    for (std::size_t i = 0; i < set.paints.size(); ++i) {
        const int tube = static_cast<int>(i);
        const paints::Paint& paint = set.paints[i];
        QString text = FromStd(paint.name);
        if (!paint.pigment.empty()) {
            text += QStringLiteral(" (%1)").arg(FromStd(paint.pigment));
        }
        if (chosen->Estimated(tube)) {
            text += QStringLiteral(" \u2014 estimated from two colours");
        }
        const tubes::Swatches swatches = tubes::SwatchesOf(tube);
        // The tooltip spells out both swatch colours, so comparing tooltips below also finds a
        // tube whose name stayed while its colours changed, such as an own tube estimated again
        // with another set's white.
        rows.emplace_back(text, QStringLiteral("Masstone %1, 1 : %2 with white %3")
                                    .arg(FromStd(mixing::HexText(swatches.masstone)))
                                    .arg(tubes::kTintWhiteParts)
                                    .arg(FromStd(mixing::HexText(swatches.tint))));
    }
    // The rows stay while the tubes do (a tick changed, the most tubes): the list keeps its
    // place and the row that was ticked, whose own change this may answer.
    bool sameTubes = TubeList->count() == static_cast<int>(rows.size());
    // Stops at the first row that differs. A tick alone changes neither text nor tooltip, so the
    // rows are kept; one changed row has the whole list built again.
    for (int row = 0; sameTubes && row < TubeList->count(); ++row) {
        sameTubes = TubeList->item(row)->text() == rows[std::size_t(row)].first &&
                    TubeList->item(row)->toolTip() == rows[std::size_t(row)].second;
    }
    // Read before clear(), which leaves the list without a current row.
    const int current = TubeList->currentRow();
    if (!sameTubes) {
        TubeList->clear();
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int tube = static_cast<int>(i);
        QListWidgetItem* item = sameTubes ? TubeList->item(tube) : nullptr;
        if (!item) {
            const tubes::Swatches swatches = tubes::SwatchesOf(tube);
            // Giving TubeList as the parent appends the item and makes the list its owner, so row
            // and tube index stay equal. The setters that follow already send itemChanged, which
            // filling_ silences.
            item = new QListWidgetItem(QIcon(SwatchPixmap({swatches.masstone, swatches.tint})),
                                       rows[i].first, TubeList);
            item->setToolTip(rows[i].second);
            item->setData(kTubeRole, tube);
            // A tube of one's own is always in the choice; it goes by removing it.
            item->setFlags(chosen->Estimated(tube) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                                   : Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                                                         Qt::ItemIsUserCheckable);
        }
        // Own tubes get no check state at all, since setting one would draw a box beside them. The
        // search needs Tubes() in ascending order.
        if (item->flags() & Qt::ItemIsUserCheckable) {
            item->setCheckState(std::binary_search(ticked.begin(), ticked.end(), tube)
                                    ? Qt::Checked
                                    : Qt::Unchecked);
        }
    }
    // Keeps the place as far as the list reaches: after the last of 8 rows (row 7) is removed,
    // min(7, 6) selects row 6. With no current row, -1 stays -1.
    TubeList->setCurrentRow(std::min(current, TubeList->count() - 1));
    MostTubesBox->setValue(chosen->MaxTubes());
    // At the limit the button is off, which is what keeps the dialog from being opened for one
    // tube too many.
    AddOwnButton->setEnabled(tubes::Choice().own.size() < paints::kMostOwnTubes);
    QStringList notes;
    if (!chosen->Missing().empty()) {
        QStringList missing;
        for (const std::string& name : chosen->Missing()) {
            missing.append(FromStd(name));
        }
        notes.append(QStringLiteral("Not among the paints, left out: %1.")
                         .arg(missing.join(QStringLiteral(", "))));
    }
    // The reason stays in problem_ until the next Choose, so a refill in between shows it again.
    if (!problem_.isEmpty()) {
        notes.append(problem_);
    }
    StatusLabel->setText(notes.join(u'\n'));
    StatusLabel->setVisible(!notes.isEmpty());
    filling_ = false;
    // Called outright, because setCurrentRow sends nothing when the row number stays the same,
    // although another tube may now stand in that row.
    TubeListClick();
}

void PaintsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowRecipe();
}

// Builds the recipe twice side by side, as widgets and as one spoken text, so both must be changed
// together.
void PaintsWindow::ShowRecipe() {
    // A hidden window works out nothing; it shows the recipe as it is when it shows again.
    if (!isVisible()) {
        return;
    }
    // Emptied before the cases part, so that neither the early return nor a choice without tubes
    // leaves an old recipe standing.
    RecipeTable->setRowCount(0);
    AlternativesList->clear();
    if (!picked_) {
        RecipeHeadingLabel->setText(
            QStringLiteral("Pick a colour on the picture or the palette for its recipe from "
                           "these tubes."));
        TargetSwatch->clear();
        PredictedSwatch->clear();
        ResultLabel->clear();
        AlternativesLabel->setVisible(false);
        AlternativesList->setVisible(false);
        // An empty text also tells paintswindow::Picked that there is nothing to announce.
        spoken_.clear();
        RecipeBox->setAccessibleDescription(spoken_);
        return;
    }
    const int quality = Form2->TrackBar2->Position();
    const paints::RecipeAnswer answer = tubes::Find(*picked_, quality);
    // The answer's tubes are indices into this set's paints, so it has to be the same choice that
    // Find has just worked from.
    const std::shared_ptr<const paints::ChosenPaints> chosen = tubes::Chosen();
    const paints::PaintSet& set = chosen->Set();
    const std::string separator = Separator();
    const std::string heading = mixing::ColorHeading(*picked_) + " from " + std::string(set.name) +
                                " at quality " + std::to_string(quality);
    RecipeHeadingLabel->setText(FromStd(heading) + u':');
    TargetSwatch->setPixmap(SwatchPixmap({*picked_}, QSize(40, 40)));
    std::string spoken = "Recipe for " + heading + ": ";
    if (answer.best.tubes.empty()) {
        PredictedSwatch->clear();
        ResultLabel->setText(QStringLiteral("No tube to mix with."));
        spoken += "no tube to mix with.";
    } else {
        const paints::PaintRecipe& best = answer.best;
        // The rows must exist first, as setItem does not place an item beyond the row count. The
        // table owns the items once they are set.
        RecipeTable->setRowCount(static_cast<int>(best.tubes.size()));
        for (std::size_t i = 0; i < best.tubes.size(); ++i) {
            const paints::TubeParts& tube = best.tubes[i];
            const tubes::Swatches swatches = tubes::SwatchesOf(tube.tube);
            auto* name =
                new QTableWidgetItem(QIcon(SwatchPixmap({swatches.masstone, swatches.tint})),
                                     FromStd(set.paints[std::size_t(tube.tube)].name));
            auto* parts = new QTableWidgetItem(PartsText(tube.parts));
            parts->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            RecipeTable->setItem(static_cast<int>(i), 0, name);
            RecipeTable->setItem(static_cast<int>(i), 1, parts);
        }
        const colour::GamutMapped& shown = best.prediction.shown;
        PredictedSwatch->setPixmap(SwatchPixmap({shown.color}, QSize(40, 40)));
        // All five values go into one arg call, which fills the places in a single pass, so a
        // value is never searched for place marks itself. %3 is empty for a mix within sRGB.
        ResultLabel->setText(QStringLiteral("Picked %1, mixes %2%3\n\u0394E2000 %4 (%5)")
                                 .arg(FromStd(mixing::HexText(*picked_)),
                                      FromStd(mixing::HexText(shown.color)),
                                      shown.inGamut ? QString() : QStringLiteral(" (outside sRGB)"),
                                      FromStd(mixing::FixedText(best.deltaE, 1, separator)),
                                      FromStd(paints::Words(paints::ClosenessOf(best.deltaE)))));
        spoken += Spoken(set, best, separator);
        for (const paints::PaintRecipe& alternative : answer.alternatives) {
            // Not a leak: the list given as parent takes the item and deletes it in clear().
            new QListWidgetItem(QIcon(SwatchPixmap({alternative.prediction.shown.color})),
                                FromStd(recipes::PaintRecipeLine(set, alternative, separator)),
                                AlternativesList);
            spoken += " With fewer tubes: " + Spoken(set, alternative, separator);
        }
    }
    AlternativesLabel->setVisible(!answer.alternatives.empty());
    AlternativesList->setVisible(!answer.alternatives.empty());
    spoken_ = FromStd(spoken);
    RecipeBox->setAccessibleDescription(spoken_);
}

// Every edit made in this window ends here. SetChoice answers with the reason when the choice
// could not be kept and with an empty text otherwise, which also wipes the reason left from an
// earlier try.
void PaintsWindow::Choose(const paints::PaintChoice& choice) {
    problem_ = tubes::SetChoice(choice);
    if (!problem_.isEmpty()) {
        problem_ = QStringLiteral("The choice could not be kept for the next start: ") + problem_;
    }
    // The window shows the choice again through the notice of its change; a failure to keep it
    // shows even when nothing else changed.
    ShowChoice();
}

void PaintsWindow::SetBoxChange(int index) {
    const std::span<const paints::PaintSet> sets = paints::PaintSets();
    if (filling_ || index < 0 || std::size_t(index) >= sets.size()) {
        return;
    }
    paints::PaintChoice choice = tubes::Choice();
    // Choosing the set already in use must stop here, as going on would clear its ticks.
    if (paints::SameName(choice.set, sets[std::size_t(index)].name)) {
        return;
    }
    // Another set's tubes start all ticked; the own tubes stay, estimated with its white.
    choice.set = std::string(sets[std::size_t(index)].name);
    choice.tubes.clear();
    Choose(choice);
}

// Gathers the ticks of all rows anew instead of changing one name, so the stored choice matches
// the list whatever it held before. Tubes are stored by name, looked up through the index each row
// carries.
void PaintsWindow::TubeListClickCheck(QListWidgetItem* item) {
    if (filling_ || !(item->flags() & Qt::ItemIsUserCheckable)) {
        return;
    }
    const paints::PaintSet& set = tubes::Chosen()->Set();
    std::vector<std::string> ticked;
    for (int row = 0; row < TubeList->count(); ++row) {
        const QListWidgetItem* tube = TubeList->item(row);
        if ((tube->flags() & Qt::ItemIsUserCheckable) && tube->checkState() == Qt::Checked) {
            ticked.emplace_back(set.paints[std::size_t(tube->data(kTubeRole).toInt())].name);
        }
    }
    if (ticked.empty()) {
        // A choice names at least one tube of its set (naming none would mean all of them).
        filling_ = true;
        // Setting the tick back sends itemChanged again, which filling_ stops from coming in here.
        // The stored choice was not touched, so list and choice agree again.
        item->setCheckState(Qt::Checked);
        filling_ = false;
        StatusLabel->setText(QStringLiteral("At least one tube of the set stays ticked."));
        StatusLabel->setVisible(true);
        return;
    }
    paints::PaintChoice choice = tubes::Choice();
    choice.tubes = std::move(ticked);
    Choose(choice);
}

// Runs on a change of row and at the end of ShowChoice. Without a current row the button goes off,
// as it does on a tube of the set, which can be unticked but not removed.
void PaintsWindow::TubeListClick() {
    const QListWidgetItem* item = TubeList->currentItem();
    RemoveOwnButton->setEnabled(item && tubes::Chosen()->Estimated(item->data(kTubeRole).toInt()));
}

void PaintsWindow::MostTubesBoxChange(int value) {
    // Also reached from ShowChoice's setValue, where the value comes from the choice and must not
    // be stored again.
    if (filling_) {
        return;
    }
    paints::PaintChoice choice = tubes::Choice();
    choice.maxTubes = value;
    Choose(choice);
}

void PaintsWindow::ReachBoxClick(bool checked) {
    // Made at the first tick and from then on switched on and off.
    if (!reach_) {
        reach_ = new ReachView(Form1->Image1);
        reach_->onReady = [this](bool ready) { ShowReachState(ready); };
        connect(tubes::Notifier(), &tubes::Changes::Changed, reach_, &ReachView::ChoiceChanged);
    }
    reach_->SetOn(checked);
    // Asked for after SetOn, as the view may be ready at once; otherwise onReady changes the label
    // later.
    ShowReachState(reach_->Ready());
}

void PaintsWindow::ShowReachState(bool ready) {
    // An onReady that comes after the box was unticked clears the label and does not bring the
    // text back.
    if (!reach_ || !reach_->On()) {
        ReachStatusLabel->clear();
        ReachStatusLabel->setVisible(false);
        return;
    }
    ReachStatusLabel->setText(
        ready ? QStringLiteral("Hatched in grey: what these tubes cannot mix within \u0394E 5.")
              : QStringLiteral("Working out what these tubes can mix\u2026"));
    ReachStatusLabel->setVisible(true);
}

void PaintsWindow::AddOwnButtonClick() {
    if (!ownDialog_) {
        ownDialog_ = new OwnTubeDialog(this);
        ownDialog_->onAdd = [this](const paints::OwnTube& tube) {
            // Read when the tube is added, not when the dialog opens: the dialog is not modal, so
            // the choice may have changed meanwhile.
            paints::PaintChoice choice = tubes::Choice();
            choice.own.push_back(tube);
            Choose(choice);
            // Own tubes stand after the set's, so the new one is in the last row.
            TubeList->setCurrentRow(TubeList->count() - 1);
        };
    }
    const paints::PaintSet& set = tubes::Chosen()->Set();
    // The set's first paint is taken as its white, so the set must have at least one paint.
    ownDialog_->Begin(FromStd(set.paints.front().name));
    // Picks reach the dialog through paintswindow::Picked once it exists; this gives it the one
    // made before.
    ownDialog_->SetPicked(paintswindow::LastPicked());
    ownDialog_->show();
    ownDialog_->raise();
    ownDialog_->activateWindow();
}

void PaintsWindow::RemoveOwnButtonClick() {
    const QListWidgetItem* item = TubeList->currentItem();
    const std::shared_ptr<const paints::ChosenPaints> chosen = tubes::Chosen();
    if (!item || !chosen->Estimated(item->data(kTubeRole).toInt())) {
        return;
    }
    // The own tubes follow the set's, in the choice's order.
    const std::size_t own = std::size_t(item->data(kTubeRole).toInt()) -
                            (chosen->Set().paints.size() - tubes::Choice().own.size());
    paints::PaintChoice choice = tubes::Choice();
    // With 12 paints of which 2 are own, tube 11 gives 11 - (12 - 2) = 1, the second own tube. An
    // index out of range, even one wrapped round below zero, removes nothing.
    if (own < choice.own.size()) {
        choice.own.erase(choice.own.begin() + static_cast<std::ptrdiff_t>(own));
        Choose(choice);
    }
}

namespace paintswindow {

namespace {

// Goes null by itself when the window is deleted, so Show makes a new one.
QPointer<PaintsWindow> window;
std::optional<TColor> lastPicked;

} // namespace

void Show() {
    if (!window) {
        window = new PaintsWindow(Form1);
        // Still hidden, the window just stores the colour; show() below then has showEvent find
        // the recipe once.
        window->SetPicked(lastPicked);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QString Picked(std::optional<TColor> color) {
    lastPicked = color;
    if (!window) {
        return {};
    }
    // Comes before SpokenRecipe is read, so that the text belongs to this colour. A hidden window
    // still holds the text of an earlier one, hence the empty answer below.
    window->SetPicked(color);
    if (window->OwnDialog()) {
        window->OwnDialog()->SetPicked(color);
    }
    return window->isVisible() ? window->SpokenRecipe() : QString();
}

std::optional<TColor> LastPicked() {
    return lastPicked;
}

PaintsWindow* Window() {
    return window;
}

} // namespace paintswindow
