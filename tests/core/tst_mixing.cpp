// The colour rules of the mix: channel ordering, complement, RGB text, shares, parts and the
// captions of the four part labels, with the black text checked against exact decimals; the
// recipe as data, which every printed form is made from.
#include "mixing/Mixing.h"
#include "mixing/Recipe.h"

#include <QFile>
#include <QTest>

#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Failure messages show colours as $00BBGGRR.
char* toString(const TColor& color) {
    return qstrdup(QByteArray("$") + QByteArray::number(color.value, 16).rightJustified(8, '0'));
}

namespace {

using ShareValues = std::array<float, 4>; // primary, secondary, black, white

constexpr TColor kInvalidColor{0xFFFFFFFF};
const QString kHidden = QStringLiteral("<hidden>");
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

QString Shown(const std::optional<std::string>& caption) {
    return caption ? QString::fromStdString(*caption) : kHidden;
}

// The expected captions, written out from the label texts.
QString WholeCaption(int n) {
    return n > 0 ? QStringLiteral(" Parts:   %1      ").arg(n) : kHidden;
}
QString BlackCaptionOf(const QByteArray& d) {
    return d.isNull() ? kHidden : QStringLiteral("Parts:   %1  ").arg(QString::fromUtf8(d));
}
QString OnlyBlackCaptionOf(int quality) {
    return QStringLiteral("Parts:   %1    ").arg(quality);
}

// One mix: n of the primary, secondary and white labels (0: hidden), d of the black label
// (null: hidden) or the whole quality when only black shows.
struct MixRow {
    TColor color;
    int quality;
    ShareValues shares;
    TColor primaryPaint, secondaryPaint;
    int primary, secondary;
    QByteArray black;
    int white;
    bool onlyBlack = false;
    const char* separator = ".";
};

std::optional<TColor> PaintNamed(const QByteArray& name) {
    using namespace mixing;
    const std::pair<const char*, TColor> paints[] = {
        {"red", kPaintRed},       {"green", kPaintGreen},     {"blue", kPaintBlue},
        {"yellow", kPaintYellow}, {"magenta", kPaintMagenta}, {"cyan", kPaintCyan}};
    for (const auto& [paintName, paint] : paints) {
        if (name == paintName) {
            return paint;
        }
    }
    return std::nullopt;
}

// Reads the worked examples that the tests of tintavo-mix share (tests/data): one mix per
// line, tab-separated; "#" starts a comment. Returns what is wrong with the file, or nothing.
QString ReadMixExamples(const QString& path, std::vector<MixRow>& rows) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read %1").arg(path);
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        const QList<QByteArray> fields = line.split('\t');
        bool numbersRead = fields.size() == 14;
        const auto number = [&](int index) {
            bool ok = false;
            const int value = fields.value(index).toInt(&ok);
            numbersRead = numbersRead && ok;
            return value;
        };
        // "-" is a hidden label.
        const auto count = [&](int index) {
            return fields.value(index) == "-" ? 0 : number(index);
        };
        MixRow row{TColor::FromRgb(number(0), number(1), number(2)),
                   number(3),
                   {static_cast<float>(number(6)), static_cast<float>(number(7)),
                    static_cast<float>(number(8)), static_cast<float>(number(9))},
                   PaintNamed(fields.value(4)).value_or(TColor{0xFFFFFFFF}),
                   PaintNamed(fields.value(5)).value_or(TColor{0xFFFFFFFF}),
                   count(10),
                   count(11),
                   {},
                   count(13)};
        const QByteArray black = fields.value(12);
        row.onlyBlack = black == "only";
        if (black != "-" && !row.onlyBlack) {
            row.black = black;
        }
        if (!numbersRead || !PaintNamed(fields.value(4)) || !PaintNamed(fields.value(5))) {
            return QStringLiteral("%1:%2: not a mix example").arg(path).arg(lineNumber);
        }
        rows.push_back(row);
    }
    return rows.empty() ? QStringLiteral("%1: no examples").arg(path) : QString();
}

ShareValues Values(const mixing::Shares& s) {
    return {s.primary, s.secondary, s.black, s.white};
}

// numerator / denominator as a general-format number with 15 significant digits, worked out
// by long division on whole numbers, then cut to 4 characters. Only for quotients from
// 0.0001 up to below 10^15, which print without an exponent.
std::string ExactBlackText(int numerator, int denominator) {
    std::vector<int> digits;
    for (const char c : std::to_string(numerator / denominator)) {
        digits.push_back(c - '0');
    }
    std::size_t point = digits.size(); // digits before the decimal point
    long remainder = numerator % denominator;
    for (int i = 0; i < 40; ++i) {
        remainder *= 10;
        digits.push_back(static_cast<int>(remainder / denominator));
        remainder %= denominator;
    }

    std::size_t first = 0;
    while (digits[first] == 0) {
        ++first;
    }
    const std::size_t cut = first + 15; // index of the first digit that is dropped
    bool restNonZero = remainder != 0;
    for (std::size_t i = cut + 1; i < digits.size(); ++i) {
        restNonZero = restNonZero || digits[i] != 0;
    }
    const bool roundUp =
        digits[cut] > 5 || (digits[cut] == 5 && (restNonZero || digits[cut - 1] % 2 == 1));
    digits.resize(cut);
    if (roundUp) {
        std::size_t i = cut;
        while (i > 0 && digits[i - 1] == 9) {
            digits[--i] = 0;
        }
        if (i == 0) {
            digits.insert(digits.begin(), 1);
            ++point;
        } else {
            ++digits[i - 1];
        }
    }

    std::string text;
    std::size_t lead = 0;
    while (lead + 1 < point && digits[lead] == 0) {
        ++lead; // leading zeros of the whole part
    }
    for (std::size_t i = lead; i < point; ++i) {
        text += static_cast<char>('0' + digits[i]);
    }
    std::size_t end = digits.size();
    while (end > point && digits[end - 1] == 0) {
        --end;
    }
    if (end > point) {
        text += '.';
        for (std::size_t i = point; i < end; ++i) {
            text += static_cast<char>('0' + digits[i]);
        }
    }
    return text.substr(0, 4);
}

} // namespace

Q_DECLARE_METATYPE(TColor)
Q_DECLARE_METATYPE(ShareValues)

class TestMixing : public QObject {
    Q_OBJECT

private slots:
    void orderChannels_data();
    void orderChannels();
    void complementAndRgbText_data();
    void complementAndRgbText();
    void captionTexts();
    void mixOfClickedColour_data();
    void mixOfClickedColour();
    void recipeAsData();
    void blackText_data();
    void blackText();
    void blackTextOfEveryQualityAndShare();
    void sharesStayBoundedForAnyInput_data();
    void sharesStayBoundedForAnyInput();
};

void TestMixing::orderChannels_data() {
    using namespace mixing;
    QTest::addColumn<TColor>("color");
    QTest::addColumn<float>("maxChannel");
    QTest::addColumn<float>("midChannel");
    QTest::addColumn<float>("minChannel");
    QTest::addColumn<TColor>("primary");
    QTest::addColumn<TColor>("secondary");
    const struct {
        const char* name;
        TColor color;
        float max, mid, min;
        TColor primary, secondary;
    } cases[] = {
        // Worked examples.
        {"red", TColor::FromRgb(255, 0, 0), 255, 0, 0, kPaintRed, kPaintMagenta},
        {"orange", TColor::FromRgb(255, 128, 0), 255, 128, 0, kPaintRed, kPaintYellow},
        {"violet", TColor::FromRgb(128, 0, 255), 255, 128, 0, kPaintBlue, kPaintMagenta},
        {"teal", TColor::FromRgb(0, 128, 128), 128, 128, 0, kPaintBlue, kPaintCyan},
        {"olive", TColor::FromRgb(200, 200, 50), 200, 200, 50, kPaintGreen, kPaintYellow},
        {"sky", TColor::FromRgb(135, 206, 235), 235, 206, 135, kPaintBlue, kPaintCyan},
        {"grey", TColor::FromRgb(128, 128, 128), 128, 128, 128, kPaintBlue, kPaintCyan},
        {"black", clBlack, 0, 0, 0, kPaintBlue, kPaintCyan},
        // One of each strict order: every case of the table wins once.
        {"R>G>B", TColor::FromRgb(30, 20, 10), 30, 20, 10, kPaintRed, kPaintYellow},
        {"R>B>G", TColor::FromRgb(30, 10, 20), 30, 20, 10, kPaintRed, kPaintMagenta},
        {"G>B>R", TColor::FromRgb(10, 30, 20), 30, 20, 10, kPaintGreen, kPaintCyan},
        {"G>R>B", TColor::FromRgb(20, 30, 10), 30, 20, 10, kPaintGreen, kPaintYellow},
        {"B>R>G", TColor::FromRgb(20, 10, 30), 30, 20, 10, kPaintBlue, kPaintMagenta},
        {"B>G>R", TColor::FromRgb(10, 20, 30), 30, 20, 10, kPaintBlue, kPaintCyan},
        // Ties: the last matching case wins.
        {"R=G=B white", clWhite, 255, 255, 255, kPaintBlue, kPaintCyan},
        {"R=G>B", TColor::FromRgb(90, 90, 10), 90, 90, 10, kPaintGreen, kPaintYellow},
        {"R=B>G", TColor::FromRgb(90, 10, 90), 90, 90, 10, kPaintBlue, kPaintMagenta},
        {"G=B>R", TColor::FromRgb(10, 90, 90), 90, 90, 10, kPaintBlue, kPaintCyan},
        {"R>G=B", TColor::FromRgb(90, 10, 10), 90, 10, 10, kPaintRed, kPaintMagenta},
        {"G>R=B", TColor::FromRgb(10, 90, 10), 90, 10, 10, kPaintGreen, kPaintYellow},
        {"B>R=G", TColor::FromRgb(10, 10, 90), 90, 10, 10, kPaintBlue, kPaintCyan},
        // The highest byte is not a channel.
        {"invalid colour", kInvalidColor, 255, 255, 255, kPaintBlue, kPaintCyan},
        {"highest byte set", TColor{0x12345678}, 0x78, 0x56, 0x34, kPaintRed, kPaintYellow},
    };
    for (const auto& c : cases) {
        QTest::newRow(c.name) << c.color << c.max << c.mid << c.min << c.primary << c.secondary;
    }
}

void TestMixing::orderChannels() {
    QFETCH(TColor, color);
    QFETCH(float, maxChannel);
    QFETCH(float, midChannel);
    QFETCH(float, minChannel);
    QFETCH(TColor, primary);
    QFETCH(TColor, secondary);
    const mixing::ChannelOrder order = mixing::OrderChannels(color);
    QCOMPARE(order.MaxChannel, maxChannel);
    QCOMPARE(order.MidChannel, midChannel);
    QCOMPARE(order.MinChannel, minChannel);
    QCOMPARE(order.PrimaryColor, primary);
    QCOMPARE(order.SecondaryColor, secondary);
}

void TestMixing::complementAndRgbText_data() {
    QTest::addColumn<TColor>("color");
    QTest::addColumn<TColor>("complement");
    QTest::addColumn<QString>("rgbText");
    QTest::newRow("orange") << TColor::FromRgb(255, 128, 0) << TColor::FromRgb(0, 127, 255)
                            << "R  255   G 128   B  0";
    QTest::newRow("yellow") << mixing::kPaintYellow << mixing::kPaintBlue
                            << "R  255   G 255   B  0";
    QTest::newRow("grey") << TColor::FromRgb(128, 128, 128) << TColor::FromRgb(127, 127, 127)
                          << "R  128   G 128   B  128";
    QTest::newRow("red") << mixing::kPaintRed << mixing::kPaintCyan << "R  255   G 0   B  0";
    QTest::newRow("blue") << mixing::kPaintBlue << mixing::kPaintYellow << "R  0   G 0   B  255";
    QTest::newRow("white") << clWhite << clBlack << "R  255   G 255   B  255";
    QTest::newRow("black") << clBlack << clWhite << "R  0   G 0   B  0";
    QTest::newRow("small numbers")
        << TColor::FromRgb(7, 40, 9) << TColor::FromRgb(248, 215, 246) << "R  7   G 40   B  9";
    // A pixel read outside the picture: all bits set, channels 255.
    QTest::newRow("invalid colour") << kInvalidColor << clBlack << "R  255   G 255   B  255";
}

void TestMixing::complementAndRgbText() {
    QFETCH(TColor, color);
    QFETCH(TColor, complement);
    QFETCH(QString, rgbText);
    QCOMPARE(mixing::Complement(color), complement);
    QCOMPARE(QString::fromStdString(mixing::RgbText(color)), rgbText);
}

void TestMixing::captionTexts() {
    // The spaces are part of the captions: one before "Parts:", three after it, six, two or
    // four at the end.
    QCOMPARE(mixing::PartCaption(5), std::string(" Parts:   5      "));
    QCOMPARE(mixing::PartCaption(100), std::string(" Parts:   100      "));
    QCOMPARE(mixing::BlackCaption("1.66"), std::string("Parts:   1.66  "));
    QCOMPARE(mixing::OnlyBlackCaption(10), std::string("Parts:   10    "));
}

void TestMixing::mixOfClickedColour_data() {
    using namespace mixing;
    QTest::addColumn<TColor>("color");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<ShareValues>("shares");
    QTest::addColumn<TColor>("primaryPaint");
    QTest::addColumn<TColor>("secondaryPaint");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("secondary");
    QTest::addColumn<QString>("black");
    QTest::addColumn<QString>("white");

    // The worked examples, shared with the tests of tintavo-mix.
    std::vector<MixRow> rows;
    const QString problem = ReadMixExamples(QStringLiteral(TINTAVO_MIX_EXAMPLES), rows);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const auto rgb = TColor::FromRgb;
    rows.insert(rows.end(),
                {
                    // A release outside the picture samples all bits set: the mix of white.
                    {kInvalidColor, 10, {0, 0, 0, 255}, kPaintBlue, kPaintCyan, 0, 0, {}, 10},
                    // The regional decimal separator.
                    {rgb(128, 128, 128),
                     10,
                     {0, 0, 127, 128},
                     kPaintBlue,
                     kPaintCyan,
                     0,
                     0,
                     "1,66",
                     5,
                     false,
                     ","},
                });
    for (const MixRow& row : rows) {
        QTest::addRow("(%d, %d, %d) Q %d %s", row.color.Red(), row.color.Green(), row.color.Blue(),
                      row.quality, row.separator)
            << row.color << row.quality << QString::fromUtf8(row.separator) << row.shares
            << row.primaryPaint << row.secondaryPaint << WholeCaption(row.primary)
            << WholeCaption(row.secondary)
            << (row.onlyBlack ? OnlyBlackCaptionOf(row.quality) : BlackCaptionOf(row.black))
            << WholeCaption(row.white);
    }
}

void TestMixing::mixOfClickedColour() {
    QFETCH(TColor, color);
    QFETCH(int, quality);
    QFETCH(QString, separator);
    QFETCH(ShareValues, shares);
    QFETCH(TColor, primaryPaint);
    QFETCH(TColor, secondaryPaint);
    QFETCH(QString, primary);
    QFETCH(QString, secondary);
    QFETCH(QString, black);
    QFETCH(QString, white);

    const mixing::ChannelOrder order = mixing::OrderChannels(color);
    QCOMPARE(order.PrimaryColor, primaryPaint);
    QCOMPARE(order.SecondaryColor, secondaryPaint);

    const mixing::MixCaptions mix = mixing::Describe(
        order.MaxChannel, order.MidChannel, order.MinChannel, quality, separator.toStdString());
    QCOMPARE(Values(mix.shares), shares);
    QCOMPARE(mix.shares.primary + mix.shares.secondary + mix.shares.black + mix.shares.white,
             255.0f);
    QCOMPARE(Shown(mix.primary), primary);
    QCOMPARE(Shown(mix.secondary), secondary);
    QCOMPARE(Shown(mix.black), black);
    QCOMPARE(Shown(mix.white), white);
}

// Each worked example's recipe holds its paints as the example gives them: the primary and
// secondary paint with their names, black and white, which show and with how many whole parts,
// black's text and whether only black shows.
void TestMixing::recipeAsData() {
    std::vector<MixRow> rows;
    const QString problem = ReadMixExamples(QStringLiteral(TINTAVO_MIX_EXAMPLES), rows);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    using mixing::PaintKind;
    for (const MixRow& row : rows) {
        const mixing::Recipe recipe = mixing::WorkOut(row.color, row.quality, ".");
        const QByteArray where = "(" + QByteArray::number(row.color.Red()) + ", " +
                                 QByteArray::number(row.color.Green()) + ", " +
                                 QByteArray::number(row.color.Blue()) + ") Q " +
                                 QByteArray::number(row.quality);
        const struct {
            PaintKind kind;
            TColor color;
            int parts; // 0: hidden
        } expected[] = {{PaintKind::Primary, row.primaryPaint, row.primary},
                        {PaintKind::Secondary, row.secondaryPaint, row.secondary},
                        {PaintKind::Black, clBlack, 0},
                        {PaintKind::White, clWhite, row.white}};
        for (const auto& [kind, color, parts] : expected) {
            const mixing::RecipePaint& paint = recipe.Paint(kind);
            QVERIFY2(paint.kind == kind && paint.color == color, where.constData());
            if (kind == PaintKind::Black) {
                QVERIFY2(paint.name == "black", where.constData());
                QCOMPARE(paint.shown, row.onlyBlack || !row.black.isNull());
                QCOMPARE(QByteArray::fromStdString(recipe.blackText),
                         row.onlyBlack ? QByteArray::number(row.quality) : row.black);
                QCOMPARE(recipe.onlyBlack, row.onlyBlack);
            } else {
                const QByteArray name(paint.name.data(), static_cast<int>(paint.name.size()));
                QVERIFY2(kind == PaintKind::White ? name == "white" : PaintNamed(name) == color,
                         where.constData());
                QVERIFY2(paint.shown == (parts > 0), where.constData());
                QVERIFY2(!paint.shown || paint.wholeParts == parts, where.constData());
            }
        }
    }
}

void TestMixing::blackText_data() {
    QTest::addColumn<float>("blackParts");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    // 1.6601... and 0.1045... are cut, not rounded; the zero of 0.10 stays.
    QTest::newRow("cut 1.6601") << 4.9803f << "."
                                << "1.66";
    QTest::newRow("cut 0.1045") << 0.3135f << "."
                                << "0.10";
    QTest::newRow("one digit whole") << 15.0f << "."
                                     << "5";
    QTest::newRow("two digit whole") << 60.0f << "."
                                     << "20";
    QTest::newRow("largest") << 100.0f << "."
                             << "33.3";
    QTest::newRow("smallest") << static_cast<float>(10.0 / 255.0) << "."
                              << "0.01";
    QTest::newRow("comma") << 4.9803f << ","
                           << "1,66";
    // A separator that takes two bytes in UTF-8 still counts as one character.
    QTest::newRow("arabic separator")
        << 4.9803f << QStringLiteral("\u066B") << QStringLiteral("1\u066B66");
    QTest::newRow("arabic separator, whole") << 60.0f << QStringLiteral("\u066B") << "20";
    // Below 0.0001 (reached only by fractional arguments) the text stays fixed-point: the
    // general format's exponent form, cut to four characters, would read 6.66 or 2e-0.
    QTest::newRow("below 0.0001") << 2.0e-4f << "."
                                  << "0.00";
    QTest::newRow("below 0.0001, from the mix")
        << mixing::ComputeParts(mixing::ComputeShares(254.99998f, 0, 0), 10).black << ","
        << "0,00";
}

void TestMixing::blackText() {
    QFETCH(float, blackParts);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(mixing::BlackText(blackParts, separator.toStdString())), text);
}

void TestMixing::blackTextOfEveryQualityAndShare() {
    int combinations = 0;
    int differing = 0;
    for (int quality = 10; quality <= 100; ++quality) {
        for (int share = 1; share <= 255; ++share) {
            ++combinations;
            const mixing::Shares shares =
                mixing::ComputeShares(static_cast<float>(255 - share), 0, 0);
            QCOMPARE(shares.black, static_cast<float>(share));
            const mixing::Parts parts = mixing::ComputeParts(shares, quality);
            const std::string shown = mixing::BlackText(parts.black, ".");
            // The black parts are quality × share ÷ 255; their third is that over 765.
            const std::string exact = ExactBlackText(quality * share, 765);
            if (shown == exact) {
                continue;
            }
            ++differing;
            // A difference may only come from the 32-bit storage of a short exact decimal:
            // the stored float is not the exact value, and the exact third terminates.
            QVERIFY2(static_cast<double>(parts.black) * 255.0 != quality * share,
                     qPrintable(QStringLiteral("Q %1 share %2").arg(quality).arg(share)));
            int denominator = 765 / std::gcd(quality * share, 765);
            while (denominator % 5 == 0) {
                denominator /= 5;
            }
            QVERIFY2(denominator == 1,
                     qPrintable(QStringLiteral("Q %1 share %2: %3 shown, exact %4")
                                    .arg(quality)
                                    .arg(share)
                                    .arg(QString::fromStdString(shown))
                                    .arg(QString::fromStdString(exact))));
        }
    }
    QCOMPARE(combinations, 23205);
    QCOMPARE(differing, 271);

    const auto shownFor = [](int quality, int share) {
        const mixing::Shares shares = mixing::ComputeShares(static_cast<float>(255 - share), 0, 0);
        return mixing::BlackText(mixing::ComputeParts(shares, quality).black, ".");
    };
    QCOMPARE(shownFor(11, 153), std::string("2.19"));
    QCOMPARE(ExactBlackText(11 * 153, 765), std::string("2.2"));
    QCOMPARE(shownFor(12, 51), std::string("0.80"));
    QCOMPARE(ExactBlackText(12 * 51, 765), std::string("0.8"));
}

void TestMixing::sharesStayBoundedForAnyInput_data() {
    QTest::addColumn<float>("maxChannel");
    QTest::addColumn<float>("midChannel");
    QTest::addColumn<float>("minChannel");
    QTest::addColumn<ShareValues>("shares");
    QTest::newRow("above 255") << 300.0f << 0.0f << 0.0f << ShareValues{255, 0, 0, 0};
    QTest::newRow("below 0") << -5.0f << -5.0f << -5.0f << ShareValues{0, 0, 255, 0};
    QTest::newRow("lowest above highest") << 255.0f << 0.0f << 255.0f << ShareValues{0, 0, 0, 255};
    QTest::newRow("middle above highest")
        << 100.0f << 200.0f << 0.0f << ShareValues{0, 200, 155, 0};
    QTest::newRow("infinite") << kInf << kInf << kInf << ShareValues{0, 255, 0, 255};
    QTest::newRow("minus infinite") << -kInf << 0.0f << 0.0f << ShareValues{0, 0, 255, 0};
    QTest::newRow("NaN lowest") << 255.0f << 0.0f << kNaN << ShareValues{255, 0, 0, 0};
    QTest::newRow("NaN highest") << kNaN << 0.0f << 0.0f << ShareValues{0, 0, 0, 0};
    QTest::newRow("all NaN") << kNaN << kNaN << kNaN << ShareValues{0, 0, 0, 0};
}

void TestMixing::sharesStayBoundedForAnyInput() {
    QFETCH(float, maxChannel);
    QFETCH(float, midChannel);
    QFETCH(float, minChannel);
    QFETCH(ShareValues, shares);
    QCOMPARE(Values(mixing::ComputeShares(maxChannel, midChannel, minChannel)), shares);

    // Whatever the shares, the parts are numbers within 0..Q, and the captions are sane.
    const int quality = 50;
    const mixing::MixCaptions mix =
        mixing::Describe(maxChannel, midChannel, minChannel, quality, ".");
    for (const float part :
         {mix.parts.primary, mix.parts.secondary, mix.parts.black, mix.parts.white}) {
        QVERIFY(part >= 0 && part <= quality);
    }
    if (mix.black) {
        QVERIFY(mix.black->find("nan") == std::string::npos);
        QVERIFY(mix.black->find("inf") == std::string::npos);
    }
}

QTEST_APPLESS_MAIN(TestMixing)
#include "tst_mixing.moc"
