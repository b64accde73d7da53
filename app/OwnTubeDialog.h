#pragma once

#include "common/TColor.h"
#include "paints/Choice.h"
#include "ui_OwnTubeDialog.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

// "Add a tube of my own…": a tube in no set, known by two colours, its masstone and a tint of
// it in stated parts of the set's white, each typed as hex or taken from the colour picked last
// on the main window. The core estimates its constants from them. The dialog is not modal, so
// that both colours can be picked on a photo of the painted swatches while it is open.
class OwnTubeDialog : public QDialog, public Ui::OwnTubeDialog {
    Q_OBJECT

public:
    explicit OwnTubeDialog(QWidget* parent = nullptr);

    // Starts a new tube, for a set whose white is `white`.
    void Begin(const QString& white);
    // The colour picked last, which "Use the picked colour" takes; none disables the buttons.
    void SetPicked(std::optional<TColor> color);

    // The tube as typed, when it can be one.
    std::optional<paints::OwnTube> Tube() const;
    // Why what is typed is no tube yet (empty when it is one).
    QString Problem() const;

    // Called with the tube when the painter adds it (OK).
    std::function<void(const paints::OwnTube&)> onAdd;

    void NameEditChange();
    void MasstoneEditChange();
    void TintEditChange();
    void MasstonePickedButtonClick();
    void TintPickedButtonClick();
    void ButtonBoxAccepted();

private:
    void Check();

    std::optional<TColor> picked_;
};

// A colour typed as "#RRGGBB", "RRGGBB" or "#RGB" (spaces around it ignored), or none.
std::optional<TColor> ColourFromHex(const QString& text);
