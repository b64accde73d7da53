// Real paints: the embedded tables against a fresh fit of the measurements, the model's
// predictions against what was measured and against what painters know, and the recipe
// search: round trips, tubes alone, the painter's choice of tubes.
#include "colour/DeltaE.h"
#include "paints/Choice.h"
#include "paints/Fit.h"
#include "paints/KubelkaMunk.h"
#include "paints/Reach.h"
#include "paints/Recipes.h"
#include "paints/Sets.h"
#include "tools/PaintData.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace {

// The fit runs once, on the first call, and its result lives until the program ends. Both tests
// that read it therefore share one fit, and references into it stay valid between them.
const std::vector<paintdata::FittedSet>& Refit() {
    static const std::vector<paintdata::FittedSet> sets = paintdata::FitAll(TINTAVO_PAINT_DATA);
    return sets;
}

// qFatal ends the whole run instead of failing one test. QVERIFY could not be used here, since it
// returns without a value, and callers may use the reference without a check of their own.
const paints::PaintSet& Set(const char* name) {
    const paints::PaintSet* set = paints::FindSet(name);
    if (!set) {
        qFatal("no paint set %s", name);
    }
    return *set;
}

// The index returned is the tube's place in set.paints, the same number that amounts and recipes
// use to name a tube.
int Tube(const paints::PaintSet& set, const char* name) {
    const std::optional<int> tube = paints::FindTube(set, name);
    if (!tube) {
        qFatal("no tube %s", name);
    }
    return *tube;
}

std::vector<int> AllTubes(const paints::PaintSet& set) {
    std::vector<int> tubes;
    for (std::size_t i = 0; i < set.paints.size(); ++i) {
        tubes.push_back(static_cast<int>(i));
    }
    return tubes;
}

// The amounts are taken by value so that callers can write a braced list in the call. They are
// relative parts and need not add up to 1.
colour::Lab LabOf(const paints::PaintSet& set, std::vector<paints::Amount> amounts) {
    return paints::Predict(set, amounts).lab;
}

// atan2 answers from -180 to 180, so a negative angle is moved up a full turn: a = -10, b = -10
// gives -135, returned as 225. That lets a range such as 100 to 200 be tested with two plain
// comparisons.
double HueDegrees(const colour::Lab& lab) {
    const double h = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    return h < 0.0 ? h + 360.0 : h;
}

// Failure messages use this to show a whole recipe. Names are passed with their length, so nothing
// here depends on a closing zero byte.
QString Describe(const paints::PaintSet& set, const paints::PaintRecipe& recipe) {
    QString text;
    for (const paints::TubeParts& tube : recipe.tubes) {
        text +=
            QString("%1 %2, ")
                .arg(tube.parts)
                .arg(QString::fromUtf8(set.paints[std::size_t(tube.tube)].name.data(),
                                       qsizetype(set.paints[std::size_t(tube.tube)].name.size())));
    }
    return text + QString("dE %1").arg(recipe.deltaE);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows for the slot
// of the same name without that ending. The class has no fields: tests share nothing but the fit
// kept by Refit, and random tests start their own generator from a set seed so that a failure can
// be repeated.
class TestPaints : public QObject {
    Q_OBJECT

private slots:
    void tablesAreTheirMeasurementsFitted();
    void fitReproducesItsOwnSamples();
    void hidingReflectanceOfAKnownLayer();
    void mixturesBehaveAsPaintsDo();
    void tubeNamesMatchLoosely();
    void closenessWords_data();
    void closenessWords();
    void mixableColoursComeBack_data();
    void mixableColoursComeBack();
    void aTubesOwnColourIsThatTubeAlone();
    void partsAddUpToTheQuality();
    void recipesUseOnlyTheChosenTubes();
    void alternativesUseFewerTubes();
    void reachAgreesWithEveryMixture();
    void tubeEstimatedFromTwoColours();
    void choiceRoundTrips();
    void damagedOrForeignChoices_data();
    void damagedOrForeignChoices();
    void chosenPaintsAddOwnTubes();
};

void TestPaints::tablesAreTheirMeasurementsFitted() {
    const std::vector<paintdata::FittedSet>& fitted = Refit();
    const std::span<const paints::PaintSet> embedded = paints::PaintSets();
    // Sets are matched by position, so the order of the embedded tables counts as well as their
    // content. A failed QCOMPARE leaves the test, which keeps the loop below from reading past the
    // end of the shorter list.
    QCOMPARE(embedded.size(), fitted.size());
    // The tolerance is relative for values above 1 and absolute below: 50 may differ by 5e-6,
    // while 0.002 may differ by 1e-7. A purely relative one would shrink to nothing for constants
    // near zero.
    const auto close = [](double a, double b) {
        return std::abs(a - b) <= 1e-7 * std::max(1.0, std::abs(b));
    };
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        const paintdata::FittedSet& fresh = fitted[i];
        const paints::PaintSet& table = embedded[i];
        QCOMPARE(std::string(table.name), fresh.name);
        QCOMPARE(std::string(table.credit), fresh.credit);
        QVERIFY(close(table.surface.external, fresh.surface.external));
        QVERIFY(close(table.surface.internal, fresh.surface.internal));
        // Paints are paired by index as well, so the counts have to agree before the loop starts.
        QCOMPARE(table.paints.size(), fresh.paints.size());
        for (std::size_t p = 0; p < fresh.paints.size(); ++p) {
            const paints::Paint& paint = table.paints[p];
            QCOMPARE(std::string(paint.key), fresh.paints[p].key);
            QCOMPARE(std::string(paint.name), fresh.paints[p].name);
            QCOMPARE(std::string(paint.pigment), fresh.paints[p].pigment);
            QCOMPARE(paint.white, fresh.paints[p].white);
            for (std::size_t band = 0; band < colour::kBands; ++band) {
                QVERIFY2(close(paint.k[band], fresh.paints[p].constants.k[band]) &&
                             close(paint.s[band], fresh.paints[p].constants.s[band]),
                         qPrintable(QString("%1 band %2: run tools/fit_paints again")
                                        .arg(QString::fromStdString(fresh.paints[p].key))
                                        .arg(band)));
            }
        }
    }
}

void TestPaints::fitReproducesItsOwnSamples() {
    // The masstones and tints the constants were solved from come back within ΔE 1; the
    // mixtures fitted by least squares (the black ladder, lead white with black) within 2.
    for (const paintdata::FittedSet& set : Refit()) {
        // The prediction uses the embedded table, found by name, and not the constants just
        // fitted. The test thus covers the tables as well as the fit.
        const paints::PaintSet& table = Set(set.name.c_str());
        // Each pair holds a pointer to a list of sample ids and the largest ΔE allowed for it; the
        // pointers avoid copying the lists.
        for (const auto& [ids, limit] :
             {std::pair{&set.fittedExactly, 1.0}, std::pair{&set.fittedClosely, 2.0}}) {
            for (const std::string& id : *ids) {
                // The sample is mixed on paper from its recorded amounts, and the Lab that comes
                // out is compared with the Lab of its measured spectrum.
                const paintdata::Sample& sample = paintdata::SampleOf(set, id);
                const double error = colour::DeltaE2000(
                    LabOf(table, paintdata::AmountsOf(set, sample)),
                    colour::LabFromXyz(colour::XyzFromReflectance(sample.measured)));
                QVERIFY2(error <= limit, qPrintable(QString("%1 %2: %3")
                                                        .arg(QString::fromStdString(set.name))
                                                        .arg(QString::fromStdString(id))
                                                        .arg(error)));
            }
        }
        // With an empty list the loops above would pass without checking anything.
        QVERIFY(!set.fittedExactly.empty());
    }
    // The oils keep samples back; the acrylics have none to keep.
    QVERIFY(Refit()[0].heldOut.size() >= 13);
}

void TestPaints::hidingReflectanceOfAKnownLayer() {
    // A film of K = 0.6, S = 2 and thickness 0.5 over two grounds, worked out with
    // Kubelka's hyperbolic solution: its R∞ must come back from the two readings.
    const double k = 0.6, s = 2.0, thickness = 0.5;
    // With k / s = 0.3, a is 1.3, b is about 0.831 and the hiding reflectance a - b about 0.469.
    const double a = 1.0 + k / s;
    const double b = std::sqrt(a * a - 1.0);
    const double bsx = b * s * thickness;
    // rho is what the film reflects with nothing behind it, and tau is the share of light it lets
    // through.
    const double rho = std::sinh(bsx) / (a * std::sinh(bsx) + b * std::cosh(bsx));
    const double tau = b / (a * std::sinh(bsx) + b * std::cosh(bsx));
    const double infinite = a - b;
    // Light passes the film, returns from the ground and passes again, and part of it bounces
    // between the two; the denominator sums those bounces. The grounds 0.05 and 0.85 give readings
    // of about 0.403 and 0.558, on either side of the 0.469 to be found.
    const auto over = [&](double ground) {
        return rho + tau * tau * ground / (1.0 - rho * ground);
    };
    // Each spectrum holds one value in all its bands, so reading a single band of the result is
    // enough.
    colour::Spectrum overBlack, overWhite, black, white;
    black.fill(0.05);
    white.fill(0.85);
    overBlack.fill(over(0.05));
    overWhite.fill(over(0.85));
    const colour::Spectrum found =
        paints::fit::HidingReflectance(overBlack, overWhite, black, white);
    QVERIFY2(std::abs(found[0] - infinite) < 1e-9, qPrintable(QString::number(found[0])));
    // This reaches the same figure by the direct formula from the ratio k / s, so the two routes
    // are held to each other.
    QVERIFY(std::abs(found[0] - paints::InfiniteReflectance(k / s)) < 1e-9);
    // A film that hides already reads the same over both: that reading.
    overBlack.fill(0.4);
    // Equal readings mean that no light reaches the ground, so the pair says nothing about
    // thickness and the reading is itself the answer.
    overWhite.fill(0.4);
    QCOMPARE(paints::fit::HidingReflectance(overBlack, overWhite, black, white)[3], 0.4);
}

void TestPaints::mixturesBehaveAsPaintsDo() {
    for (const char* name : {"acrylics", "historical-oils"}) {
        const paints::PaintSet& set = Set(name);
        const int white = 0; // each set's reference white comes first
        // The mixtures below use index 0 as the white, so the test stops here if another paint has
        // taken that place.
        QVERIFY(set.paints[white].white);
        // The name is a plain char pointer; without the string_view, == would compare addresses
        // and not letters.
        const int black = Tube(set, std::string_view(name) == "acrylics" ? "black" : "BoneBlack");
        for (std::size_t tube = 1; tube < set.paints.size(); ++tube) {
            const int t = static_cast<int>(tube);
            // A set may hold further whites, and adding the reference white to one of those need
            // not make it lighter.
            if (set.paints[tube].white) {
                continue;
            }
            // More white is lighter, step by step.
            double previous = LabOf(set, {{t, 1.0}}).l;
            // The first comparison is with the tube alone, so even a quarter part of white has to
            // lighten it. After that each step is held to the one before.
            for (const double whiteParts : {0.25, 1.0, 4.0, 16.0}) {
                const double lightness = LabOf(set, {{t, 1.0}, {white, whiteParts}}).l;
                QVERIFY2(lightness > previous,
                         qPrintable(QString("%1 with %2 white").arg(tube).arg(whiteParts)));
                previous = lightness;
            }
            // More black is darker, in a tint (a tube alone may be darker than the black).
            if (t != black) {
                // The start is now the 1 : 1 tint, not the last value of the white steps. Black
                // itself is left out, as its mixture would name the same tube twice.
                previous = LabOf(set, {{t, 1.0}, {white, 1.0}}).l;
                for (const double blackParts : {0.05, 0.25, 1.0}) {
                    const double lightness =
                        LabOf(set, {{t, 1.0}, {white, 1.0}, {black, blackParts}}).l;
                    QVERIFY2(lightness < previous, qPrintable(QString::number(tube)));
                    previous = lightness;
                }
            }
            // Parts are proportions: twice every amount is the same paint.
            const colour::Lab once = LabOf(set, {{t, 1.0}, {white, 3.0}});
            const colour::Lab twice = LabOf(set, {{t, 2.0}, {white, 6.0}});
            QVERIFY(colour::DeltaE76(once, twice) < 1e-9);
        }
    }
    // A blue and a yellow make a green, though neither is one.
    const paints::PaintSet& oils = Set("historical-oils");
    const colour::Lab oilGreen =
        LabOf(oils, {{Tube(oils, "UltramarineBlue"), 1.0}, {Tube(oils, "ChromeYellow"), 1.0}});
    const paints::PaintSet& acrylics = Set("acrylics");
    const colour::Lab acrylicGreen = LabOf(
        acrylics, {{Tube(acrylics, "blue red shade"), 1.0}, {Tube(acrylics, "cold yellow"), 2.0}});
    for (const colour::Lab& green : {oilGreen, acrylicGreen}) {
        // The hue range alone would let a near grey through: a = -0.1, b = 0.1 has a hue of 135
        // degrees. The limit on a asks for a visible green.
        QVERIFY2(HueDegrees(green) > 100.0 && HueDegrees(green) < 200.0 && green.a < -5.0,
                 qPrintable(QString("%1 %2 %3").arg(green.l).arg(green.a).arg(green.b)));
    }
}

void TestPaints::tubeNamesMatchLoosely() {
    // Set names are matched loosely too: here a capital letter, further down an underscore in
    // place of the hyphen.
    const paints::PaintSet& acrylics = Set("Acrylics");
    QCOMPARE(paints::FindTube(acrylics, "Yellow-Oxide"),
             paints::FindTube(acrylics, "yellow oxide"));
    QCOMPARE(paints::FindTube(acrylics, "yellowoxide"), paints::FindTube(acrylics, "YELLOW_OXIDE"));
    // Two empty results compare equal, so the comparisons above would also pass for a name that is
    // not found. This line shows that yellow oxide really is a tube of the set.
    QVERIFY(paints::FindTube(acrylics, "yellow oxide").has_value());
    // Part of a name is not a match, even where a tube's name begins with it.
    QVERIFY(!paints::FindTube(acrylics, "yellow").has_value());
    const paints::PaintSet& oils = Set("historical_oils");
    // The data's own names and the names shown are one tube.
    QCOMPARE(paints::FindTube(oils, "Vermillion"), paints::FindTube(oils, "vermilion"));
    QCOMPARE(paints::FindTube(oils, "UltramarineBlue"), paints::FindTube(oils, "ultramarine blue"));
    QCOMPARE(paints::FindTube(oils, "zinc-white"), paints::FindTube(oils, "ZincWhite"));
    QVERIFY(paints::FindTube(oils, "BoneBlack").has_value());
    QVERIFY(!paints::FindTube(oils, "").has_value());
    // An unknown set gives a null pointer, which is what the helper Set tests for.
    QVERIFY(paints::FindSet("gouache") == nullptr);
}

void TestPaints::closenessWords_data() {
    QTest::addColumn<double>("deltaE");
    QTest::addColumn<QString>("words");
    QTest::newRow("exact") << 0.0 << "a match";
    QTest::newRow("2") << 2.0 << "a match";
    QTest::newRow("just over 2") << 2.01 << "close";
    QTest::newRow("5") << 5.0 << "close";
    QTest::newRow("just over 5") << 5.01 << "the nearest these paints reach";
}

void TestPaints::closenessWords() {
    QFETCH(double, deltaE);
    QFETCH(QString, words);
    const std::string_view said = paints::Words(paints::ClosenessOf(deltaE));
    QCOMPARE(QString::fromUtf8(said.data(), qsizetype(said.size())), words);
}

void TestPaints::mixableColoursComeBack_data() {
    QTest::addColumn<QString>("set");
    QTest::addColumn<int>("quality");
    QTest::newRow("acrylics at 10") << "acrylics" << 10;
    QTest::newRow("acrylics at 37") << "acrylics" << 37;
    QTest::newRow("acrylics at 100") << "acrylics" << 100;
    QTest::newRow("oils at 10") << "historical-oils" << 10;
    QTest::newRow("oils at 60") << "historical-oils" << 60;
}

void TestPaints::mixableColoursComeBack() {
    // Mixtures of up to three tubes in whole parts of the quality, shown in sRGB: a search
    // for the colour shown comes back within ΔE 1 of it.
    QFETCH(QString, set);
    QFETCH(int, quality);
    const paints::PaintSet& paints = Set(qPrintable(set));
    const paints::RecipeFinder finder(paints, AllTubes(paints), quality);
    // The quality doubles as the seed, so rows of different quality draw different mixtures, and
    // each row draws the same ones on every run.
    std::mt19937 random(static_cast<unsigned>(quality));
    int tried = 0;
    while (tried < 60) {
        const int count = 1 + int(random() % 3);
        std::vector<paints::Amount> amounts;
        int left = quality;
        for (int i = 0; i < count; ++i) {
            // Every tube gets at least one part, and the last takes what is left. With quality 10
            // and three tubes, the first draws from 1 + random % 7, so 1 to 7, leaving 3 or more;
            // from 3 left the second can draw only 1, and the last gets 2. The modulus is
            // therefore at least 1 for the qualities used here.
            const int parts =
                i == count - 1 ? left : 1 + int(random() % unsigned(left - count + i));
            left -= parts;
            // A tube may be drawn twice, so three amounts can turn out to be a mixture of two
            // tubes.
            amounts.push_back({int(random() % paints.paints.size()), double(parts)});
        }
        const paints::Prediction mixed = paints::Predict(paints, amounts);
        // Outside sRGB the colour shown is not the colour mixed, so finding it again would prove
        // nothing. Such draws are not counted, and the loop goes on until 60 have been searched.
        if (!mixed.shown.inGamut) {
            continue;
        }
        ++tried;
        const paints::RecipeAnswer answer = finder.Find(mixed.shown.color);
        int total = 0;
        for (const paints::TubeParts& tube : answer.best.tubes) {
            total += tube.parts;
        }
        // This also catches an empty recipe, whose total would be 0.
        QCOMPARE(total, quality);
        QVERIFY2(answer.best.deltaE <= 1.0,
                 qPrintable(QString("#%1: %2")
                                .arg(mixed.shown.color.value, 6, 16, QChar('0'))
                                .arg(Describe(paints, answer.best))));
    }
}

void TestPaints::aTubesOwnColourIsThatTubeAlone() {
    for (const char* name : {"acrylics", "historical-oils"}) {
        const paints::PaintSet& set = Set(name);
        for (const int quality : {10, 100}) {
            const paints::RecipeFinder finder(set, AllTubes(set), quality);
            int inGamut = 0;
            for (std::size_t tube = 0; tube < set.paints.size(); ++tube) {
                const paints::Prediction alone =
                    paints::Predict(set, std::vector<paints::Amount>{{int(tube), 1.0}});
                if (!alone.shown.inGamut) {
                    continue; // its sRGB colour is another colour
                }
                ++inGamut;
                const paints::RecipeAnswer answer = finder.Find(alone.shown.color);
                // The size is tested first because an empty recipe has no tubes[0] to read. The
                // prediction was made from an amount of 1.0, but the recipe has to give the tube
                // all its parts: 10 of 10, or 100 of 100.
                QVERIFY2(answer.best.tubes.size() == 1 && answer.best.tubes[0].tube == int(tube) &&
                             answer.best.tubes[0].parts == quality,
                         qPrintable(QString("%1: %2").arg(tube).arg(Describe(set, answer.best))));
            }
            // Tubes out of gamut are skipped, so without this count the test could pass having
            // searched for almost nothing.
            QVERIFY(inGamut >= 8);
        }
    }
}

void TestPaints::partsAddUpToTheQuality() {
    // Odd qualities, where the table's per cent do not split into whole parts, with few
    // tubes, where a touch of a strong paint keeps its part.
    const paints::PaintSet& set = Set("historical-oils");
    const std::vector<int> chosen = {Tube(set, "ZincWhiteLinseed"), Tube(set, "ChromeYellowOtero"),
                                     Tube(set, "ViridianGreen")};
    std::mt19937 random(17);
    // None of these divides 100. A share of 35 per cent at quality 11 is 3.85 parts, so shares
    // must be rounded in a way that still adds up to 11.
    for (const int quality : {11, 13, 17, 23, 51, 99}) {
        const paints::RecipeFinder finder(set, chosen, quality);
        for (int i = 0; i < 30; ++i) {
            // Most random colours need not be mixable from three tubes. The sum has to hold
            // however far off the recipe is.
            const TColor colour =
                TColor::FromRgb(int(random() % 256), int(random() % 256), int(random() % 256));
            const paints::RecipeAnswer answer = finder.Find(colour);
            for (const paints::PaintRecipe* recipe : {&answer.best}) {
                int total = 0;
                for (const paints::TubeParts& tube : recipe->tubes) {
                    // A tube whose share rounds to nothing must be absent from the recipe, not
                    // listed with 0 parts.
                    QVERIFY(tube.parts >= 1);
                    total += tube.parts;
                }
                QVERIFY2(total == quality, qPrintable(QString("quality %1, #%2: %3")
                                                          .arg(quality)
                                                          .arg(colour.value, 6, 16, QChar('0'))
                                                          .arg(Describe(set, *recipe))));
            }
        }
    }
}

void TestPaints::recipesUseOnlyTheChosenTubes() {
    const paints::PaintSet& set = Set("acrylics");
    const std::vector<int> chosen = {Tube(set, "white"), Tube(set, "red oxide"),
                                     Tube(set, "yellow oxide"), Tube(set, "black")};
    // Repeats and tubes the set does not have are dropped.
    const paints::RecipeFinder finder(
        set, {chosen[0], chosen[1], chosen[1], chosen[2], chosen[3], 99, -1});
    std::mt19937 random(3);
    for (int i = 0; i < 40; ++i) {
        const paints::RecipeAnswer answer = finder.Find(
            TColor::FromRgb(int(random() % 256), int(random() % 256), int(random() % 256)));
        // The finder was made without a quality or a limit on tubes, so this holds the default
        // limit to three, although four different tubes are on offer.
        QVERIFY(!answer.best.tubes.empty() && answer.best.tubes.size() <= 3);
        for (const paints::PaintRecipe* recipe : {&answer.best}) {
            for (const paints::TubeParts& tube : recipe->tubes) {
                QVERIFY(std::find(chosen.begin(), chosen.end(), tube.tube) != chosen.end());
            }
        }
    }
    // A pale earth tone takes white, and white goes last.
    const paints::RecipeAnswer pale = finder.Find(TColor::FromRgb(216, 196, 160));
    // The size comes first so that back() is not called on an empty recipe.
    QVERIFY2(pale.best.tubes.size() >= 2 &&
                 set.paints[std::size_t(pale.best.tubes.back().tube)].white,
             qPrintable(Describe(set, pale.best)));
    // No tube at all: nothing to say.
    const paints::RecipeFinder none(set, {});
    // With no tubes the search still returns an answer, and its best recipe is empty.
    QVERIFY(none.Find(clWhite).best.tubes.empty());
}

void TestPaints::alternativesUseFewerTubes() {
    const paints::PaintSet& set = Set("historical-oils");
    // Up to four tubes are allowed here, which leaves room for alternatives with three, two or
    // one.
    const paints::RecipeFinder finder(set, AllTubes(set), 20, 4);
    std::mt19937 random(11);
    int offered = 0;
    for (int i = 0; i < 200; ++i) {
        const paints::RecipeAnswer answer = finder.Find(
            TColor::FromRgb(int(random() % 256), int(random() % 256), int(random() % 256)));
        QVERIFY(answer.alternatives.size() <= 2);
        // The count is carried along, so each alternative must use fewer tubes than the one before
        // it and not just fewer than the best: four, then three, then two would pass.
        std::size_t tubes = answer.best.tubes.size();
        for (const paints::PaintRecipe& alternative : answer.alternatives) {
            QVERIFY(alternative.tubes.size() < tubes);
            // Fewer tubes may cost up to 2 ΔE: beside a best of 1.0 an alternative at 3.0 is
            // allowed and one at 3.1 is not. The 1e-9 absorbs rounding.
            QVERIFY(alternative.deltaE <= answer.best.deltaE + 2.0 + 1e-9);
            tubes = alternative.tubes.size();
            ++offered;
        }
    }
    // Searches without alternatives skip the inner loop, so at least one must have been offered
    // for its checks to mean anything.
    QVERIFY(offered > 0);
}

void TestPaints::reachAgreesWithEveryMixture() {
    // Held to the plain question: is any mixture of the table within ΔE 5 of the colour?
    const paints::PaintSet& set = Set("historical-oils");
    const std::vector<int> tubes = {Tube(set, "ZincWhite"), Tube(set, "UltramarineBlue"),
                                    Tube(set, "ChromeYellow"), Tube(set, "Vermillion"),
                                    Tube(set, "BoneBlack")};
    const paints::Reach reach(set, tubes, 3);
    const paints::MixtureTable table(set, tubes, 3, 20, true);
    // Equal counts show that Reach works from as many mixtures as the table searched in full
    // below.
    QCOMPARE(reach.Mixtures(), table.Size());
    std::vector<std::uint8_t> pixels;
    int reachable = 0;
    for (unsigned i = 0; i < 400; ++i) {
        // The unsigned product wraps, and its low 24 bits become the colour; i = 1 gives #3779b1.
        // The multiplier is odd, so the 400 values of i give 400 different colours, spread about
        // without a generator.
        const std::uint32_t rgb = (i * 2654435761u) & 0xFFFFFF;
        const TColor color = TColor::FromRgb(int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
        const colour::Lab lab = colour::LabFromColor(color);
        // Starting from infinity, the first distance always replaces it. The loop then asks every
        // mixture in turn, slowly but with no shortcut that could hide an error.
        double least = INFINITY;
        for (std::size_t k = 0; k < table.Size(); ++k) {
            least = std::min(least, colour::DeltaE2000(lab, table.LabAt(k)));
        }
        // The comparison fails both ways: for a colour wrongly called reachable and for one
        // wrongly refused. A distance of exactly 5 counts as reachable.
        QVERIFY2(reach.Reachable(color) == (least <= 5.0),
                 qPrintable(QString("#%1: %2").arg(rgb, 6, 16, QChar('0')).arg(least)));
        reachable += least <= 5.0;
        pixels.insert(pixels.end(),
                      {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)});
    }
    QVERIFY(reachable > 20 && reachable < 380); // both answers are asked
    // Marking a picture (20 × 20, a row padded to 64 bytes) gives each pixel that answer.
    std::vector<std::uint8_t> picture(20 * 64, 0);
    for (int y = 0; y < 20; ++y) {
        // The source rows are 60 bytes apart and the picture's rows 64, so row 3 is copied from
        // offset 180 to offset 192. The last 4 bytes of each row stay zero.
        std::memcpy(&picture[std::size_t(y) * 64], &pixels[std::size_t(y) * 60], 60);
    }
    // The 9 is neither answer, so a pixel that Mark passes over shows up as a mismatch. The marks
    // have no padding: one byte per pixel, with rows following directly.
    std::vector<std::uint8_t> marks(400, 9);
    reach.Mark(picture.data(), 20, 20, 64, marks.data());
    for (std::size_t i = 0; i < 400; ++i) {
        const TColor color = TColor::FromRgb(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]);
        QCOMPARE(marks[i], std::uint8_t(reach.Reachable(color) ? 1 : 0));
    }
    // A tube's own colour is within reach; nothing is without tubes.
    QVERIFY(reach.Reachable(
        paints::Predict(set, std::vector<paints::Amount>{{tubes[1], 1.0}}).shown.color));
    QVERIFY(!paints::Reach(set, {}, 3).Reachable(clWhite));
    // Three tubes one at a time: each is reachable, the last in the table's order too, whose
    // search reads four mixtures from the end.
    const paints::Reach alone(set, {tubes[0], tubes[1], tubes[3]}, 1);
    // With one tube at a time there is one mixture per tube.
    QCOMPARE(alone.Mixtures(), std::size_t{3});
    for (const int tube : {tubes[0], tubes[1], tubes[3]}) {
        QVERIFY(alone.Reachable(
            paints::Predict(set, std::vector<paints::Amount>{{tube, 1.0}}).shown.color));
    }
}

void TestPaints::tubeEstimatedFromTwoColours() {
    // Each acrylic estimated from its own masstone and its 1 : 10 tint with white, as shown in
    // sRGB: the estimate gives those two colours back, and mixes much as the measured tube does.
    const paints::PaintSet& set = Set("acrylics");
    double sum = 0.0;
    int mixtures = 0;
    // Tube 0 is the white used for the tints, so the estimates start at 1.
    for (std::size_t tube = 1; tube < set.paints.size(); ++tube) {
        const int t = int(tube);
        // One part of paint to ten of white makes eleven parts, so the shares are 1/11 and 10/11.
        // They must agree with the 1 and 10 given to the painter's own tube below.
        const double share = 1.0 / 11.0;
        const paints::Prediction masstone =
            paints::Predict(set, std::vector<paints::Amount>{{t, 1.0}});
        const paints::Prediction tint =
            paints::Predict(set, std::vector<paints::Amount>{{t, share}, {0, 1.0 - share}});
        // The set with the tube estimated as a painter's own (1 part in 10 of white) after it.
        paints::PaintChoice choice;
        // The choice keeps its default set. The indices t and 0 are used in the chosen set below
        // as they are in the acrylics, so the two must number their paints alike.
        choice.own = {{"estimated", masstone.shown.color, tint.shown.color, 1, 10}};
        const paints::ChosenPaints chosen(choice);
        const paints::PaintSet& with = chosen.Set();
        // Own tubes follow the set's own paints, so the last chosen tube is the estimated one. The
        // set now holds both the measured tube and its estimate, and the two can be compared in
        // like mixtures.
        const int e = chosen.Tubes().back();
        for (const auto& [given, amounts] :
             {std::pair{masstone.shown.color, std::vector<paints::Amount>{{e, 1.0}}},
              std::pair{tint.shown.color,
                        std::vector<paints::Amount>{{e, share}, {0, 1.0 - share}}}}) {
            const double off =
                colour::DeltaE2000(colour::LabFromColor(given), paints::Predict(with, amounts).lab);
            QVERIFY2(off < 1.0, qPrintable(QString("%1: %2").arg(tube).arg(off)));
        }
        // Both versions are mixed 1 : 1 with each paint except the white. The round where other
        // equals t is kept: there the measured tube is mixed with itself and the estimate with the
        // measured tube.
        for (std::size_t other = 1; other < set.paints.size(); ++other) {
            sum += colour::DeltaE2000(
                paints::Predict(with, std::vector<paints::Amount>{{t, 1.0}, {int(other), 1.0}}).lab,
                paints::Predict(with, std::vector<paints::Amount>{{e, 1.0}, {int(other), 1.0}})
                    .lab);
            ++mixtures;
        }
    }
    // The limit is on the average, so a single mixture may be further off. With 13 acrylics there
    // are 12 × 12 = 144 mixtures.
    QVERIFY2(sum / mixtures < 4.0, qPrintable(QString::number(sum / mixtures)));
}

void TestPaints::choiceRoundTrips() {
    paints::PaintChoice choice;
    choice.set = "historical-oils";
    // The names are spelled in three different ways on purpose: the text has to give back what was
    // written, not a tidied form of it.
    choice.tubes = {"ZincWhite", "ultramarine blue", "chrome yellow (Otero)"};
    choice.own = {
        {"my sienna", TColor::FromRgb(160, 82, 45), TColor::FromRgb(232, 201, 176), 1, 10},
        {"Ölgrün 2", TColor::FromRgb(40, 90, 60), TColor::FromRgb(200, 220, 205), 2, 7}};
    // This is the upper end of the 1 to 4 that the reader accepts.
    choice.maxTubes = 4;
    const paints::ReadChoice read = paints::ReadChoiceText(paints::ChoiceText(choice));
    // A failed QVERIFY leaves the test, so the next line can read the choice without testing it
    // again.
    QVERIFY2(read.choice.has_value(), qPrintable(QString::fromStdString(read.problem)));
    QVERIFY(*read.choice == choice);
    // Line ends from another system are fine.
    std::string windows = paints::ChoiceText(choice);
    // After the insertion the line feed stands at at + 1, so the search resumes at at + 2.
    // Resuming any earlier would find the same line feed again and never end.
    for (std::size_t at = windows.find('\n'); at != std::string::npos;
         at = windows.find('\n', at + 2)) {
        windows.insert(at, "\r");
    }
    // An optional without a value never equals a choice, so a failed read fails here too.
    QVERIFY(paints::ReadChoiceText(windows).choice == choice);
}

void TestPaints::damagedOrForeignChoices_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty") << QByteArray() << "It is not a choice of paints.";
    QTest::newRow("another program's")
        << QByteArray("[General]\ngeometry=1\n") << "It is not a choice of paints.";
    // The first line must match as a whole, version number included; a valid set after it does not
    // help.
    QTest::newRow("a later version")
        << QByteArray("Tintavo paints 2\nset acrylics\n") << "It is not a choice of paints.";
    QTest::newRow("no set") << QByteArray("Tintavo paints 1\nmost 3\n")
                            << "It is damaged: it names no set.";
    QTest::newRow("most tubes")
        << QByteArray("Tintavo paints 1\nset acrylics\nmost 9\n")
        << "It is damaged: line 3 has a number of tubes that is not 1 to 4.";
    // The second colour has four digits where six are needed.
    QTest::newRow("a cut own tube")
        << QByteArray("Tintavo paints 1\nset acrylics\nown #A0522D #E8C9\n")
        << "It is damaged: line 3 has a tube of one's own that cannot be read.";
    QTest::newRow("an unknown setting")
        << QByteArray("Tintavo paints 1\nset acrylics\ncolour red\n")
        << "It is damaged: line 3 has a setting that is not one of the paints'.";
    // The length is given because the text would otherwise end at the zero byte inside it, and the
    // rest would never reach the reader.
    QTest::newRow("binary") << QByteArray("Tintavo paints 1\nset acr\0ylics\n", 32)
                            << "It is damaged: line 2 has a set that cannot be read.";
    // The heading is right and the second line is unreadable, yet the length is what must be
    // reported.
    QTest::newRow("too long") << QByteArray("Tintavo paints 1\n") + QByteArray(70000, 'x')
                              << "It is far longer than a choice of paints is.";
}

void TestPaints::damagedOrForeignChoices() {
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    const paints::ReadChoice read =
        paints::ReadChoiceText(std::string_view(text.constData(), std::size_t(text.size())));
    // A problem leaves no choice at all, not the settings read before it.
    QVERIFY(!read.choice.has_value());
    QCOMPARE(QString::fromStdString(read.problem), problem);
}

void TestPaints::chosenPaintsAddOwnTubes() {
    paints::PaintChoice choice;
    choice.set = "acrylics";
    choice.tubes = {"white", "Red-Oxide", "cerulean"};
    choice.own = {
        {"my sienna", TColor::FromRgb(160, 82, 45), TColor::FromRgb(232, 201, 176), 1, 10}};
    const paints::ChosenPaints chosen(choice);
    // The 13 acrylics keep indices 0 to 12, and the painter's own tube is added as 13.
    QCOMPARE(chosen.Set().paints.size(), std::size_t(14));
    // The tubes come in the order chosen, with the unknown cerulean left out and the own tube
    // last.
    QCOMPARE(chosen.Tubes(), (std::vector<int>{0, Tube(Set("acrylics"), "red oxide"), 13}));
    QCOMPARE(chosen.Missing(), std::vector<std::string>{"cerulean"});
    QVERIFY(chosen.Estimated(13) && !chosen.Estimated(0));
    QCOMPARE(std::string(chosen.Set().paints[13].name), std::string("my sienna"));
    // The estimated tube mixes: sienna with white is a light warm colour.
    const colour::Lab light =
        paints::Predict(chosen.Set(), std::vector<paints::Amount>{{13, 1.0}, {0, 4.0}}).lab;
    QVERIFY2(light.l > 60.0 && light.a > 5.0 && light.b > 5.0,
             qPrintable(QString("%1 %2 %3").arg(light.l).arg(light.a).arg(light.b)));
    // An unknown set falls back to the first.
    paints::PaintChoice unknown;
    unknown.set = "gouache";
    const paints::ChosenPaints fallback(unknown);
    QCOMPARE(std::string(fallback.Set().name), std::string(paints::PaintSets().front().name));
    // An unknown set is reported in the same list as unknown tubes, so the caller can tell that
    // the fallback was used.
    QCOMPARE(fallback.Missing(), std::vector<std::string>{"gouache"});
}

// This main creates no application object, so the tests here must not need an event loop or
// anything else that depends on one.
QTEST_APPLESS_MAIN(TestPaints)
#include "tst_paints.moc"
