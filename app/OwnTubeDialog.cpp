/*
 * Checks and collects what is typed for a tube of the user's own: a name, two colours and the
 * parts of tube and white in the tint. Edits of the three text fields run Check, which redraws the
 * swatches and lets OK be pressed only while Problem finds nothing. Tube relies on the same
 * Problem, and ButtonBoxAccepted hands its result to onAdd. Begin empties the form for a new tube
 * but leaves the picked colour alone.
 */
#include "app/OwnTubeDialog.h"

#include "app/Swatches.h"
#include "app/Tubes.h"
#include "mixing/Recipe.h"
#include "paints/Paint.h"
#include "workspace/Sheet.h"

#include <QPushButton>

OwnTubeDialog::OwnTubeDialog(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    setModal(false);
    connect(NameEdit, &QLineEdit::textChanged, this, &OwnTubeDialog::NameEditChange);
    connect(MasstoneEdit, &QLineEdit::textChanged, this, &OwnTubeDialog::MasstoneEditChange);
    connect(TintEdit, &QLineEdit::textChanged, this, &OwnTubeDialog::TintEditChange);
    connect(MasstonePickedButton, &QPushButton::clicked, this,
            &OwnTubeDialog::MasstonePickedButtonClick);
    connect(TintPickedButton, &QPushButton::clicked, this, &OwnTubeDialog::TintPickedButtonClick);
    connect(ButtonBox, &QDialogButtonBox::accepted, this, &OwnTubeDialog::ButtonBoxAccepted);
    connect(ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    SetPicked(std::nullopt);
    Check();
}

void OwnTubeDialog::Begin(const QString& white) {
    NameEdit->clear();
    MasstoneEdit->clear();
    TintEdit->clear();
    TintPartsBox->setValue(1);
    WhitePartsBox->setValue(10);
    WhiteNameLabel->setText(QStringLiteral("parts of %1, by weight").arg(white));
    NameEdit->setFocus();
    // Clearing a field that is already empty sends no textChanged, so the check is run here in any
    // case.
    Check();
}

void OwnTubeDialog::SetPicked(std::optional<TColor> color) {
    picked_ = color;
    const QString hex =
        color ? QString::fromStdString(mixing::HexText(*color)) : QStringLiteral("none yet");
    for (QPushButton* button : {MasstonePickedButton, TintPickedButton}) {
        // Without a picked colour both buttons are off, and their click handlers test picked_
        // again before using it.
        button->setEnabled(color.has_value());
        button->setToolTip(QStringLiteral("The colour picked last on the picture: %1").arg(hex));
    }
}

std::optional<paints::OwnTube> OwnTubeDialog::Tube() const {
    if (!Problem().isEmpty()) {
        return std::nullopt;
    }
    // The colours can be dereferenced without a test because Problem has just parsed both fields;
    // dropping either check there would break this.
    return paints::OwnTube{workspace::OwnTubeName(NameEdit->text().toStdString()),
                           *ColourFromHex(MasstoneEdit->text()), *ColourFromHex(TintEdit->text()),
                           TintPartsBox->value(), WhitePartsBox->value()};
}

// Gives the first problem found, in the order of the form, or an empty string when a tube can be
// made. It asks for the chosen tubes at each call, so the same text can become a problem when the
// choice changes.
QString OwnTubeDialog::Problem() const {
    const QString name = NameEdit->text().trimmed();
    if (name.isEmpty()) {
        return QStringLiteral("Give the tube a name.");
    }
    // The recipes' CSV writes a tube's name as it is.
    if (QString::fromStdString(workspace::OwnTubeName(name.toStdString())) != name.simplified()) {
        return QStringLiteral("A tube's name cannot hold a comma or a double quote, or start with "
                              "=, +, - or @.");
    }
    const std::string kept = workspace::OwnTubeName(name.toStdString());
    for (const paints::Paint& paint : tubes::Chosen()->Set().paints) {
        // The name as it would be kept is compared, not the one typed, since that is the one that
        // would clash.
        if (paints::SameName(paint.name, kept)) {
            return QStringLiteral("There is a tube called \"%1\" already.")
                .arg(QString::fromUtf8(paint.name.data(), qsizetype(paint.name.size())));
        }
    }
    if (!ColourFromHex(MasstoneEdit->text())) {
        return QStringLiteral("Type the masstone as #RRGGBB, or use the picked colour.");
    }
    if (!ColourFromHex(TintEdit->text())) {
        return QStringLiteral("Type the tint as #RRGGBB, or use the picked colour.");
    }
    // Tested last, so a full choice is reported only once the fields themselves are in order.
    if (tubes::Choice().own.size() >= paints::kMostOwnTubes) {
        return QStringLiteral("A choice holds at most %1 tubes of one's own.")
            .arg(paints::kMostOwnTubes);
    }
    return {};
}

void OwnTubeDialog::Check() {
    for (const auto& [edit, swatch] :
         {std::pair{MasstoneEdit, MasstoneSwatch}, std::pair{TintEdit, TintSwatch}}) {
        const std::optional<TColor> color = ColourFromHex(edit->text());
        if (color) {
            swatch->setPixmap(SwatchPixmap({*color}));
        } else {
            // An empty pixmap takes away the swatch of the colour typed before, which would
            // otherwise stay beside text that no longer gives one.
            swatch->setPixmap(QPixmap());
        }
    }
    const QString problem = Problem();
    ProblemLabel->setText(problem);
    ButtonBox->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

void OwnTubeDialog::NameEditChange() {
    Check();
}

void OwnTubeDialog::MasstoneEditChange() {
    Check();
}

void OwnTubeDialog::TintEditChange() {
    Check();
}

void OwnTubeDialog::MasstonePickedButtonClick() {
    if (picked_) {
        MasstoneEdit->setText(QString::fromStdString(mixing::HexText(*picked_)));
    }
}

void OwnTubeDialog::TintPickedButtonClick() {
    if (picked_) {
        TintEdit->setText(QString::fromStdString(mixing::HexText(*picked_)));
    }
}

void OwnTubeDialog::ButtonBoxAccepted() {
    // The dialog is not modal, so the chosen tubes may have changed since the last Check; asking
    // again keeps a tube that no longer fits from being added, and the dialog then stays open.
    const std::optional<paints::OwnTube> tube = Tube();
    if (!tube) {
        return;
    }
    // The dialog closes before the callback runs; the tube is already a local copy, so it does not
    // depend on the fields any more.
    accept();
    if (onAdd) {
        onAdd(*tube);
    }
}

std::optional<TColor> ColourFromHex(const QString& text) {
    QString digits = text.trimmed();
    if (digits.startsWith(u'#')) {
        digits.remove(0, 1);
    } else if (digits.size() != 6) {
        return std::nullopt; // "#RGB" only with its "#"
    }
    if (digits.size() == 3) {
        // Each digit is doubled: "#abc" becomes "aabbcc", which gives 170, 187, 204.
        digits = QString(2, digits[0]) + QString(2, digits[1]) + QString(2, digits[2]);
    }
    bool ok = false;
    // At any other length ok stays false, and the text is refused below.
    const uint value = digits.size() == 6 ? digits.toUInt(&ok, 16) : 0;
    // Six characters need not be six digits: toUInt takes a leading plus sign, as in "+12345", and
    // spaces around a number, so these are refused by hand.
    if (!ok || digits.contains(u'+') || digits.contains(u'-') || digits.contains(u' ')) {
        return std::nullopt;
    }
    // Six hexadecimal digits reach 0xFFFFFF at most, so the red part needs no mask.
    return TColor::FromRgb(int(value >> 16), int(value >> 8 & 0xFF), int(value & 0xFF));
}
