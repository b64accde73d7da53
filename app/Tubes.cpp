#include "app/Tubes.h"

#include "app/Settings.h"
#include "paints/KubelkaMunk.h"
#include "workspace/Sheet.h"

#include <QPointer>

#include <algorithm>
#include <optional>
#include <utility>

namespace tubes {

namespace {

const QString kSettingsFile = QStringLiteral("paints.txt");

// The choice for the run, kept on the main window so that it ends with the windows.
class State : public QObject {
public:
    explicit State(QObject* parent) : QObject(parent), changes(new Changes(this)) {}

    paints::PaintChoice choice;
    std::shared_ptr<const paints::ChosenPaints> chosen;
    Changes* changes;
    // The finder of the choice at one quality; the paints it refers to stay with it.
    std::shared_ptr<const paints::ChosenPaints> finderPaints;
    std::optional<paints::RecipeFinder> finder;
    std::vector<std::optional<Swatches>> swatches;
};

QPointer<State> state;

// Own tubes' names made what the choice keeps.
paints::PaintChoice Cleaned(paints::PaintChoice choice) {
    for (paints::OwnTube& own : choice.own) {
        own.name = workspace::OwnTubeName(own.name);
    }
    if (choice.own.size() > paints::kMostOwnTubes) {
        choice.own.resize(paints::kMostOwnTubes);
    }
    return choice;
}

void Use(paints::PaintChoice choice) {
    state->choice = std::move(choice);
    state->chosen = std::make_shared<const paints::ChosenPaints>(state->choice);
    state->finder.reset();
    state->finderPaints.reset();
    state->swatches.assign(state->chosen->Set().paints.size(), std::nullopt);
}

} // namespace

QString SettingsPath() {
    return settings::FilePath(kSettingsFile);
}

QString Load(QObject* owner) {
    if (state) {
        return {};
    }
    state = new State(owner);
    Use(paints::PaintChoice());
    // A little more than the longest choice is read, so that a longer file is told as such.
    const settings::FileRead file =
        settings::ReadFile(kSettingsFile, qint64(paints::kLongestChoiceText) + 1);
    if (!file.exists || !file.problem.isEmpty()) {
        return file.problem;
    }
    const paints::ReadChoice read = paints::ReadChoiceText(
        std::string_view(file.bytes.constData(), std::size_t(file.bytes.size())));
    if (!read.choice) {
        return QString::fromStdString(read.problem);
    }
    Use(Cleaned(*read.choice));
    return {};
}

bool Loaded() {
    return !state.isNull();
}

const paints::PaintChoice& Choice() {
    return state->choice;
}

std::shared_ptr<const paints::ChosenPaints> Chosen() {
    return state->chosen;
}

Changes* Notifier() {
    return state ? state->changes : nullptr;
}

QString SetChoice(paints::PaintChoice choice) {
    choice = Cleaned(std::move(choice));
    if (choice == state->choice) {
        return {};
    }
    Use(std::move(choice));
    emit state->changes->Changed();
    return settings::WriteFile(kSettingsFile, paints::ChoiceText(state->choice));
}

paints::RecipeAnswer Find(TColor color, int quality) {
    quality = std::clamp(quality, 10, 100);
    if (!state->finder || state->finder->Quality() != quality ||
        state->finderPaints != state->chosen) {
        state->finder.reset();
        state->finderPaints = state->chosen;
        const paints::ChosenPaints& chosen = *state->finderPaints;
        state->finder.emplace(chosen.Set(), chosen.Tubes(), quality, chosen.MaxTubes());
    }
    return state->finder->Find(color);
}

Swatches SwatchesOf(int tube) {
    const paints::PaintSet& set = state->chosen->Set();
    auto& kept = state->swatches.at(std::size_t(tube));
    if (!kept) {
        const paints::Amount alone[] = {{tube, 1.0}};
        // The set's reference white is its first tube (the one an own tube is estimated with).
        const paints::Amount tint[] = {{tube, 1.0}, {0, double(kTintWhiteParts)}};
        const TColor masstone = paints::Predict(set, alone).shown.color;
        kept = Swatches{masstone, tube == 0 ? masstone : paints::Predict(set, tint).shown.color};
    }
    return *kept;
}

} // namespace tubes
