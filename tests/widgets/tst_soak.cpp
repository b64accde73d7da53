// A long session on the palette: 100,000 pointer moves and 10,000 clicks (some released beyond
// the picture's edges) with the quality changed between them. Every move must show the pixel
// under the pointer, every click the labels that the mix rules give for the clicked pixel, and
// the heap must not grow once the session has warmed up.
//
// Under AddressSanitizer the heap is not measured: the sanitizer's allocator keeps freed blocks
// in quarantine and does not report to mallinfo2. LeakSanitizer looks for leaks there instead,
// at exit.
#include "StartUp.h"

#include "mixing/Mixing.h"
#include "platform/Colors.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QTest>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define TINTAVO_SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINTAVO_SOAK_UNDER_ASAN 1
#endif
#endif

namespace {

#ifdef TINTAVO_SOAK_UNDER_ASAN
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif
constexpr int kClicks = 10'000;
constexpr int kMovesPerClick = 10;
constexpr int kClicksPerQuality = 10; // the quality changes after every tenth click
constexpr int kClicksPerPaint = 5;    // queued paints are handled after every fifth click
constexpr int kWarmUpClicks = kClicks / 10;

// Growth of the heap in use that a leak of one block per click would exceed many times over
// (the smallest block glibc hands out takes 32 bytes): 9,000 measured clicks of 32 bytes are
// 288 KiB.
constexpr long long kHeapTolerance = 64 * 1024;

// Points beyond the picture are part of the session: a drag that began on it goes on
// reporting positions past its edges.
constexpr int kFirstPosition = -8;
constexpr int kLastPosition = 522;

struct Memory {
    long long heapInUse = 0; // bytes malloc has handed out and not got back
    long long resident = 0;  // bytes of the resident set
};

Memory MeasureMemory() {
    Memory memory;
    const struct mallinfo2 info = mallinfo2();
    memory.heapInUse = static_cast<long long>(info.uordblks + info.hblkhd);
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        long long size = 0, pages = 0;
        if (std::fscanf(statm, "%lld %lld", &size, &pages) == 2) {
            memory.resident = pages * sysconf(_SC_PAGESIZE);
        }
        std::fclose(statm);
    }
    return memory;
}

void SendMouse(QEvent::Type type, QPoint position, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, position, Form1->Image1->mapToGlobal(position), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(Form1->Image1, &event);
}

std::optional<TColor> PixelAt(QPoint position) {
    const QImage& bitmap = Form1->Image1->Bitmap();
    if (!bitmap.rect().contains(position)) {
        return std::nullopt;
    }
    return platform::FromQColor(bitmap.pixelColor(position));
}

QString Shown(const TLabel* label) {
    return label->isVisible() ? label->text() : QStringLiteral("-");
}

QString Expected(const std::optional<std::string>& caption) {
    return caption ? QString::fromStdString(*caption) : QStringLiteral("-");
}

// What the control panel shows of the last click, to compare before and after a release
// beyond the picture.
struct MixView {
    QString labels[4];
    QString rgb;
    TColor swatch;

    friend bool operator==(const MixView&, const MixView&) = default;
};

MixView ReadMix() {
    return {
        {Shown(Form2->Label1), Shown(Form2->Label2), Shown(Form2->Label3), Shown(Form2->Label4)},
        Form2->Label11->text(),
        Form2->Label5->Color()};
}

} // namespace

class TestSoak : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        startUp_ = std::make_unique<StartUp>();
    }
    void cleanupTestCase() { startUp_.reset(); }

    void longSessionKeepsEveryResultAndItsMemory();

private:
    // Checks a click's labels against the mix rules for the pixel; returns false (after
    // recording the failure) on the first difference.
    bool CheckClick(int click, QPoint position, TColor color, int quality);

    std::unique_ptr<StartUp> startUp_;
};

bool TestSoak::CheckClick(int click, QPoint position, TColor color, int quality) {
    const mixing::ChannelOrder order = mixing::OrderChannels(color);
    const mixing::MixCaptions mix =
        mixing::Describe(order.MaxChannel, order.MidChannel, order.MinChannel, quality,
                         QLocale::system().decimalPoint().toStdString());
    const QString where = QStringLiteral("click %1 at (%2, %3), quality %4")
                              .arg(click)
                              .arg(position.x())
                              .arg(position.y())
                              .arg(quality);
    const MixView shown = ReadMix();
    const QString expected[] = {Expected(mix.primary), Expected(mix.secondary), Expected(mix.black),
                                Expected(mix.white)};
    for (int i = 0; i < 4; ++i) {
        if (shown.labels[i] != expected[i]) {
            QTest::qFail(qPrintable(QStringLiteral("%1: label %2 shows '%3', the rules give '%4'")
                                        .arg(where)
                                        .arg(i + 1)
                                        .arg(shown.labels[i], expected[i])),
                         __FILE__, __LINE__);
            return false;
        }
    }
    const bool rest =
        shown.rgb == QString::fromStdString(mixing::RgbText(color)) && shown.swatch == color &&
        Form2->GroupBox1->Color() == color && Form2->Label1->Color() == order.PrimaryColor &&
        Form2->Label2->Color() == order.SecondaryColor && Form2->Label5->isVisible() &&
        Form2->Label6->isVisible() && Form2->Label7->isVisible() && Form2->Label8->isVisible() &&
        MaxChannel == mix.shares.primary && MidChannel == mix.shares.secondary &&
        BlackShare == mix.shares.black && WhiteShare == mix.shares.white;
    if (!rest) {
        QTest::qFail(qPrintable(where + QStringLiteral(": colour, paints, captions or mix state "
                                                       "differ from the rules")),
                     __FILE__, __LINE__);
    }
    return rest;
}

void TestSoak::longSessionKeepsEveryResultAndItsMemory() {
    std::mt19937 random(20240615); // a fixed session, so that a failure can be replayed
    std::uniform_int_distribution<int> coordinate(kFirstPosition, kLastPosition);
    std::uniform_int_distribution<int> qualities(10, 100);
    const auto randomPoint = [&] { return QPoint(coordinate(random), coordinate(random)); };

    int moves = 0, clicks = 0, releasesBeyond = 0;
    Memory warm, end;
    // Until the pointer first lands on the picture the box keeps its stored colours.
    std::optional<TColor> lastHover;
    const TColor storedColor = Form2->GroupBox2->Color();
    const TColor storedFontColor = Form2->GroupBox2->FontColor();

    for (int click = 0; click < kClicks; ++click) {
        if (click == kWarmUpClicks) {
            warm = MeasureMemory();
        }
        if (click % kClicksPerQuality == 0) {
            Form2->TrackBar2->setValue(qualities(random));
        }

        for (int i = 0; i < kMovesPerClick; ++i) {
            const QPoint position = randomPoint();
            SendMouse(QEvent::MouseMove, position, Qt::NoButton, Qt::NoButton);
            ++moves;
            // Beyond the picture the box keeps the last colour pointed at.
            if (const std::optional<TColor> color = PixelAt(position)) {
                lastHover = color;
            }
            const TColor boxColor = lastHover.value_or(storedColor);
            const TColor captionColor =
                lastHover ? mixing::Complement(*lastHover) : storedFontColor;
            if (Form2->GroupBox2->Color() != boxColor ||
                Form2->GroupBox2->FontColor() != captionColor) {
                QFAIL(qPrintable(QStringLiteral("move %1 to (%2, %3): the box does not show the "
                                                "pixel under the pointer")
                                     .arg(moves)
                                     .arg(position.x())
                                     .arg(position.y())));
            }
        }

        const QPoint position = randomPoint();
        const Qt::MouseButton button =
            click % 3 == 0 ? Qt::LeftButton : (click % 3 == 1 ? Qt::RightButton : Qt::MiddleButton);
        const MixView before = ReadMix();
        SendMouse(QEvent::MouseButtonPress, position, button, button);
        SendMouse(QEvent::MouseButtonRelease, position, button, Qt::NoButton);
        ++clicks;
        if (const std::optional<TColor> color = PixelAt(position)) {
            if (!CheckClick(clicks, position, *color, Form2->TrackBar2->Position())) {
                return;
            }
        } else {
            ++releasesBeyond;
            // Released beyond the picture: the last mix stays as it was.
            QVERIFY2(
                ReadMix() == before,
                qPrintable(
                    QStringLiteral("release %1 beyond the picture changed the mix").arg(clicks)));
        }

        if (click % kClicksPerPaint == 0) {
            QCoreApplication::processEvents();
        }
    }
    QCoreApplication::processEvents();
    end = MeasureMemory();

    QCOMPARE(moves, kClicks * kMovesPerClick);
    QCOMPARE(clicks, kClicks);
    QVERIFY(releasesBeyond > 0);
    qInfo("%d moves, %d clicks (%d released beyond the picture)", moves, clicks, releasesBeyond);
    if (kUnderAsan) {
        qInfo("heap growth not measured under AddressSanitizer");
        return;
    }
    qInfo("after warm-up: heap in use %lld bytes, resident %lld KiB", warm.heapInUse,
          warm.resident / 1024);
    qInfo("at the end:    heap in use %lld bytes, resident %lld KiB", end.heapInUse,
          end.resident / 1024);
    QVERIFY2(end.heapInUse - warm.heapInUse <= kHeapTolerance,
             qPrintable(
                 QStringLiteral("the heap grew by %1 bytes").arg(end.heapInUse - warm.heapInUse)));
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
