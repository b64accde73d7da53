// Colour science: sRGB's curve, CIELAB, the mapping into sRGB's gamut, CIEDE2000 against its
// published test data, and reflectance spectra under D65.
#include "colour/Cie.h"
#include "colour/DeltaE.h"
#include "colour/Reflectance.h"
#include "colour/Srgb.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

// Checks the colour functions by feeding them fixed inputs and comparing the results with
// reference values, with committed tables, or with the input itself after a round trip. Many
// checks go from a colour or a spectrum to Lab and judge the difference there, since Lab distances
// say how visible an error is. Files are read through DataLines, which ends the whole run if one
// cannot be opened. The slots keep no state between them, so they can be reordered. The metatype
// declaration lets Qt Test carry a Lab as a column of test data.
Q_DECLARE_METATYPE(colour::Lab)

namespace {

// Returns the data lines in file order, without blank lines and those that start with "#".
QStringList DataLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // A helper cannot make the calling test return, so a missing file aborts the program
        // rather than letting a comparison run on no data.
        qFatal("cannot read %s", qPrintable(path));
    }
    QStringList lines;
    while (!file.atEnd()) {
        // Trimming drops the line end but also tabs at either edge, so a row with an empty last
        // field would split into fewer fields.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith('#')) {
            lines << line;
        }
    }
    return lines;
}

// The angle lies between -180 and 180. Callers subtract two of them without wrapping, which works
// as long as both lie well away from the ±180 seam.
double HueDegrees(const colour::Lab& lab) {
    return std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
}

} // namespace

// Qt Test calls the private slots in the order declared here. A slot ending in _data is not a test
// itself: it fills the table for the slot it is named after.
class TestColour : public QObject {
    Q_OBJECT

private slots:
    void levelsRoundTripThroughLinearLight();
    void labOfKnownColours_data();
    void labOfKnownColours();
    void everyColourComesBackFromLab();
    void outOfGamutColoursAreMappedAndFlagged();
    void deltaE2000MatchesThePublishedPairs();
    void bandsAreTheCieTables();
    void spectraUnderD65();
    void smoothReflectanceShowsItsColour();
};

void TestColour::levelsRoundTripThroughLinearLight() {
    for (int level = 0; level < 256; ++level) {
        QCOMPARE(colour::LevelFromLinear(colour::LinearFromLevel(level)), level);
        // The same trip in two steps, encoding first and rounding to a level afterwards, has to
        // land on the same level as the direct function.
        QCOMPARE(colour::LevelFromUnit(colour::EncodedFromLinear(colour::LinearFromLevel(level))),
                 level);
    }
    // Light outside 0 to 1 is clamped to the end levels instead of wrapping round in eight bits.
    QCOMPARE(colour::LevelFromLinear(-1.0), 0);
    QCOMPARE(colour::LevelFromLinear(2.0), 255);
    // Half the light of white is level 188, not 128.
    QCOMPARE(colour::LevelFromLinear(0.5), 188);
}

void TestColour::labOfKnownColours_data() {
    QTest::addColumn<TColor>("color");
    // The column names and types must match the QFETCH lines of labOfKnownColours exactly, or the
    // fetch fails at run time.
    QTest::addColumn<colour::Lab>("expected");
    QTest::newRow("white") << clWhite << colour::Lab{100.0, 0.0, 0.0};
    QTest::newRow("black") << clBlack << colour::Lab{0.0, 0.0, 0.0};
    // The sRGB primaries and a grey, as colour references list them for D65.
    QTest::newRow("red") << TColor::FromRgb(255, 0, 0) << colour::Lab{53.24, 80.09, 67.20};
    QTest::newRow("green") << TColor::FromRgb(0, 255, 0) << colour::Lab{87.73, -86.18, 83.18};
    QTest::newRow("blue") << TColor::FromRgb(0, 0, 255) << colour::Lab{32.30, 79.19, -107.86};
    QTest::newRow("grey 119") << TColor::FromRgb(119, 119, 119) << colour::Lab{50.03, 0.0, 0.0};
}

void TestColour::labOfKnownColours() {
    QFETCH(TColor, color);
    QFETCH(colour::Lab, expected);
    const colour::Lab lab = colour::LabFromColor(color);
    const QString got = QString("%1 %2 %3").arg(lab.l).arg(lab.a).arg(lab.b);
    // The references give two decimals, so the limits are wider than their rounding. The message
    // shows the Lab values reached, as the row name already tells the colour.
    QVERIFY2(std::abs(lab.l - expected.l) < 0.05, qPrintable(got));
    QVERIFY2(std::abs(lab.a - expected.a) < 0.1, qPrintable(got));
    QVERIFY2(std::abs(lab.b - expected.b) < 0.1, qPrintable(got));
}

void TestColour::everyColourComesBackFromLab() {
    // A step of 3 reaches both 0 and 255, giving 86 levels a channel and 636,056 colours. The
    // faces of the sRGB cube are thus included, where rounding could most easily push a colour out
    // of gamut.
    for (int red = 0; red < 256; red += 3) {
        for (int green = 0; green < 256; green += 3) {
            for (int blue = 0; blue < 256; blue += 3) {
                const TColor color = TColor::FromRgb(red, green, blue);
                const colour::GamutMapped back = colour::ColorFromLab(colour::LabFromColor(color));
                // The colour must return exactly and must not be flagged. The plain test keeps the
                // long message from being built for each colour that passes.
                if (back.color != color || !back.inGamut) {
                    QFAIL(qPrintable(QString("%1 %2 %3 came back as %4 %5 %6")
                                         .arg(red)
                                         .arg(green)
                                         .arg(blue)
                                         .arg(back.color.Red())
                                         .arg(back.color.Green())
                                         .arg(back.color.Blue())));
                }
            }
        }
    }
}

void TestColour::outOfGamutColoursAreMappedAndFlagged() {
    // A green more saturated than sRGB's: it keeps its lightness and hue, loses chroma.
    const colour::Lab vivid{60.0, -110.0, 40.0};
    const colour::GamutMapped mapped = colour::ColorFromLab(vivid);
    // The flag is what tells a caller that the colour returned is not the one asked for.
    QVERIFY(!mapped.inGamut);
    // The mapped colour is measured after rounding to whole levels, so the limits for lightness
    // and hue leave room for that. The hue asked for is about 160 degrees, clear of the seam in
    // HueDegrees.
    const colour::Lab shown = colour::LabFromColor(mapped.color);
    QVERIFY2(std::abs(shown.l - vivid.l) < 0.5, qPrintable(QString::number(shown.l)));
    QVERIFY2(std::abs(HueDegrees(shown) - HueDegrees(vivid)) < 1.0,
             qPrintable(QString::number(HueDegrees(shown))));
    // The chroma asked for is about 117, the length of (-110, 40).
    QVERIFY(std::hypot(shown.a, shown.b) < std::hypot(vivid.a, vivid.b));
    // Past white and below black.
    QCOMPARE(colour::ColorFromLab({104.0, 0.0, 0.0}).color, clWhite);
    QVERIFY(!colour::ColorFromLab({104.0, 0.0, 0.0}).inGamut);
    // Below black the a and b values no longer matter: the result is plain black.
    QCOMPARE(colour::ColorFromLab({-3.0, 10.0, 10.0}).color, clBlack);
}

void TestColour::deltaE2000MatchesThePublishedPairs() {
    const QStringList lines = DataLines(TINTAVO_TEST_DATA "/ciede2000_sharma.tsv");
    // Fixing the count keeps a shortened file from passing with fewer pairs.
    QCOMPARE(lines.size(), 34);
    for (const QString& line : lines) {
        const QStringList f = line.split('\t');
        QCOMPARE(f.size(), 7);
        // Each row holds L, a and b of the first colour, the same of the second, then the expected
        // difference.
        const colour::Lab first{f[0].toDouble(), f[1].toDouble(), f[2].toDouble()};
        const colour::Lab second{f[3].toDouble(), f[4].toDouble(), f[5].toDouble()};
        const double expected = f[6].toDouble();
        // The table gives four decimals.
        const double forward = colour::DeltaE2000(first, second);
        // Half a unit of the fourth decimal: the result must round to the printed value.
        QVERIFY2(std::abs(forward - expected) < 0.00005,
                 qPrintable(line + ": " + QString::number(forward, 'f', 6)));
        // The difference does not depend on which colour comes first, apart from floating-point
        // noise.
        QVERIFY(std::abs(colour::DeltaE2000(second, first) - forward) < 1e-12);
    }
    // QCOMPARE's tolerance for doubles is relative, so against 0.0 it accepts nothing but zero.
    QCOMPARE(colour::DeltaE2000({37.2, 12.4, -8.9}, {37.2, 12.4, -8.9}), 0.0);
}

void TestColour::bandsAreTheCieTables() {
    // The embedded values against the CIE's tables as committed.
    std::map<int, QStringList> observer;
    for (const QString& line : DataLines(TINTAVO_PAINT_DATA "/cie/cie1931-2deg-cmf.tsv")) {
        const QStringList f = line.split('\t');
        // Keyed by wavelength in nanometres, so the tables may start elsewhere or be finer than
        // the bands.
        observer[f[0].toInt()] = f;
    }
    std::map<int, double> d65;
    for (const QString& line : DataLines(TINTAVO_PAINT_DATA "/cie/d65.tsv")) {
        const QStringList f = line.split('\t');
        d65[f[0].toInt()] = f[1].toDouble();
    }
    for (int band = 0; band < colour::kBands; ++band) {
        const int nm = colour::WavelengthOf(band);
        const colour::CieBand& cie = colour::CieBands()[std::size_t(band)];
        // This comes before the lookups below, because operator[] on a map would insert an empty
        // entry for an absent wavelength and then index into it.
        QVERIFY2(observer.count(nm) && d65.count(nm), qPrintable(QString::number(nm)));
        QCOMPARE(cie.xBar, observer[nm][1].toDouble());
        QCOMPARE(cie.yBar, observer[nm][2].toDouble());
        QCOMPARE(cie.zBar, observer[nm][3].toDouble());
        QCOMPARE(cie.d65, d65[nm]);
    }
}

void TestColour::spectraUnderD65() {
    colour::Spectrum white;
    // A perfect reflector must give the white point itself, with Y scaled to 1.
    white.fill(1.0);
    const colour::Xyz xyz = colour::XyzFromReflectance(white);
    QVERIFY(std::abs(xyz.x - colour::kWhite.x) < 1e-12);
    QVERIFY(std::abs(xyz.y - 1.0) < 1e-12);
    QVERIFY(std::abs(xyz.z - colour::kWhite.z) < 1e-12);
    // A flat spectrum is a neutral grey of its reflectance's luminance.
    colour::Spectrum grey;
    grey.fill(0.18);
    const colour::Lab lab = colour::LabFromXyz(colour::XyzFromReflectance(grey));
    QVERIFY(std::abs(lab.a) < 1e-9 && std::abs(lab.b) < 1e-9);
    QVERIFY(std::abs(lab.l - colour::LightnessFromLuminance(0.18)) < 1e-9);
    // Light at the long end only: a red, warmer than its complement at the short end.
    colour::Spectrum longEnd{};
    // Each band is written to one of the two spectra, so the other must already hold zero there.
    // Together they reflect 0.9 at all bands, which makes them complements; 600 nm itself belongs
    // to the long end.
    colour::Spectrum shortEnd{};
    for (int band = 0; band < colour::kBands; ++band) {
        (colour::WavelengthOf(band) >= 600 ? longEnd : shortEnd)[std::size_t(band)] = 0.9;
    }
    const colour::Lab red = colour::LabFromXyz(colour::XyzFromReflectance(longEnd));
    const colour::Lab blue = colour::LabFromXyz(colour::XyzFromReflectance(shortEnd));
    QVERIFY2(red.a > 40.0 && red.b > 20.0, qPrintable(QString("%1 %2").arg(red.a).arg(red.b)));
    QVERIFY2(blue.a < -20.0 && blue.b < 0.0, qPrintable(QString("%1 %2").arg(blue.a).arg(blue.b)));
}

void TestColour::smoothReflectanceShowsItsColour() {
    // Steps of 51 give six levels a channel, 216 colours, with black and white among them.
    for (int red = 0; red < 256; red += 51) {
        for (int green = 0; green < 256; green += 51) {
            for (int blue = 0; blue < 256; blue += 51) {
                const TColor color = TColor::FromRgb(red, green, blue);
                const colour::Spectrum r = colour::SmoothReflectance(color);
                // A surface cannot reflect less than nothing or more than the light that falls on
                // it.
                QVERIFY(
                    std::all_of(r.begin(), r.end(), [](double v) { return v >= 0.0 && v <= 1.0; }));
                // The spectrum is turned back into a colour under D65 and compared with the colour
                // it was made for.
                const double off = colour::DeltaE2000(
                    colour::LabFromColor(color), colour::LabFromXyz(colour::XyzFromReflectance(r)));
                // Black and white only in the limit of the curve.
                const bool extreme = color == clBlack || color == clWhite;
                QVERIFY2(
                    off < (extreme ? 1.0 : 0.05),
                    qPrintable(QString("%1 %2 %3: %4").arg(red).arg(green).arg(blue).arg(off)));
            }
        }
    }
}

// Runs the tests without creating an application object, as none of them needs an event loop.
QTEST_APPLESS_MAIN(TestColour)
#include "tst_colour.moc"
