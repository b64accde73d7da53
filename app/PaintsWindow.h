#pragma once

#include "app/OwnTubeDialog.h"
#include "app/ReachView.h"
#include "common/TColor.h"
#include "paints/Choice.h"
#include "ui_PaintsWindow.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QListWidgetItem;

// The extended mode's "Paints" window: the painter's own tubes (a set, its tubes ticked with a
// swatch of each one's masstone and of a tint with white, tubes of their own added and removed,
// the most tubes a recipe uses), the real-paint recipe of the colour picked last at the
// quality slider's total, and the view of what the tubes can mix. The choice is tubes::'s,
// kept between runs.
class PaintsWindow : public QWidget, public Ui::PaintsWindow {
    Q_OBJECT

public:
    explicit PaintsWindow(QWidget* parent = nullptr);

    // The colour whose recipe shows: the one picked last on the main window, none before a
    // pick or after a new picture.
    void SetPicked(std::optional<TColor> color);
    std::optional<TColor> Picked() const { return picked_; }

    // The recipe shown, as a screen reader reads it (RecipeBox's accessible description): the
    // colour, each tube with its parts, the predicted colour and its ΔE2000, then the recipes
    // with fewer tubes. Empty before a pick.
    QString SpokenRecipe() const { return spoken_; }

    // The view of what the tubes can mix, once asked for; the dialog of a tube of one's own,
    // once opened.
    ReachView* Reach() const { return reach_; }
    OwnTubeDialog* OwnDialog() const { return ownDialog_; }

    void SetBoxChange(int index);
    void TubeListClickCheck(QListWidgetItem* item);
    void TubeListClick();
    void MostTubesBoxChange(int value);
    void ReachBoxClick(bool checked);
    void AddOwnButtonClick();
    void RemoveOwnButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The controls as the choice is (after any change of it).
    void ShowChoice();
    void ShowRecipe();
    void ShowReachState(bool ready);
    void Choose(const paints::PaintChoice& choice);

    std::optional<TColor> picked_;
    QString spoken_;
    QString problem_; // why the last choice could not be kept in the settings file
    bool filling_ = false;
    QPointer<ReachView> reach_;
    QPointer<OwnTubeDialog> ownDialog_;
};

// The Paints window of the extended mode, one for the run, made when it is first shown.
namespace paintswindow {

// Shows the window, raised and active (P on the main window or the control panel, "Paints…"
// in the picture's menu).
void Show();

// The colour picked last on the main window (none when a new picture cleared the mix), whose
// recipe the window shows. Returns that recipe as a screen reader reads it while the window
// shows, for the pick's announcement; empty otherwise.
QString Picked(std::optional<TColor> color);

// The colour picked last, for the dialog of a tube of one's own.
std::optional<TColor> LastPicked();

// The window, once made (for tests).
PaintsWindow* Window();

} // namespace paintswindow
