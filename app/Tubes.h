#pragma once

#include "common/TColor.h"
#include "paints/Choice.h"
#include "paints/Recipes.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <string_view>

// The painter's own tubes in the extended mode: the choice of real paints the recipes mix from
// (a set, the tubes of it they own, the most tubes a recipe uses, tubes of their own), kept
// between runs as paints::ChoiceText in a small settings file in the user's configuration
// folder (app/Settings.h). One choice for the run, loaded when the extended mode starts; the plain
// program never reads or writes the file.
namespace tubes {

// Tells that the choice changed (a tube ticked, another set, a tube of one's own), for the
// windows that show recipes.
class Changes : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void Changed();
};

// Reads the settings file, once a run, into the choice the recipes use; `owner` keeps the
// choice for as long as it lives (the main window). Without a file the choice is every tube of
// the first set. A file that cannot be read, or does not hold a choice of paints, is ignored
// and left as it is until the painter changes the choice: the return value then says why, as
// a sentence, for one message; empty when all went well.
QString Load(QObject* owner);

// Whether Load has run and its owner lives.
bool Loaded();

// The file the choice is kept in: <configuration folder>/Tintavo/paints.txt.
QString SettingsPath();

const paints::PaintChoice& Choice();
// The choice made usable: its set with the own tubes estimated and added, and the tubes chosen.
// Shared, so that work on another thread keeps the paints it started with.
std::shared_ptr<const paints::ChosenPaints> Chosen();

// Makes `choice` the painter's (own tubes' names made CSV-safe, see workspace::OwnTubeName): the
// recipes follow, Changes() tells, and the settings file is written. Returns why the file could not
// be written, or nothing.
QString SetChoice(paints::PaintChoice choice);

Changes* Notifier();

// The recipe of `color` from the chosen tubes at `quality` (10 … 100). One finder is kept for
// the choice and the quality, and made again when either changes.
paints::RecipeAnswer Find(TColor color, int quality);

// What a tube of the chosen set looks like: its masstone, and a tint of 1 part of it in
// kTintWhiteParts parts of the set's white.
inline constexpr int kTintWhiteParts = 4;
struct Swatches {
    TColor masstone;
    TColor tint;
};
Swatches SwatchesOf(int tube);

} // namespace tubes
