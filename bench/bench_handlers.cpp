// The cost of one hover and one click on the palette, each against a bare event dispatch
// measured in the same run, with the heap allocations each makes. Runs on Qt's offscreen
// platform.
#include "app/StartUp.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "platform/TApplication.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
} // namespace

// Counts every allocation of the process, so a benchmark can report those of one step.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

// Mouse events at two pixels, built once so that building them is not measured.
struct EventPair {
    std::array<QMouseEvent*, 2> events;
    EventPair(QEvent::Type type, QWidget* target, QPoint first, QPoint second,
              Qt::MouseButton button) {
        const QPoint points[] = {first, second};
        for (int i = 0; i < 2; ++i) {
            events[static_cast<std::size_t>(i)] =
                new QMouseEvent(type, points[i], target->mapToGlobal(points[i]), button,
                                type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
        }
    }
    ~EventPair() {
        for (QMouseEvent* event : events) {
            delete event;
        }
    }
    EventPair(const EventPair&) = delete;
    EventPair& operator=(const EventPair&) = delete;
};

// Sends the pair's events in turn to `target` and reports the allocations per event.
void Dispatch(benchmark::State& state, QWidget* target, const EventPair& pair) {
    std::size_t next = 0;
    // Let the first repaint requests settle before counting.
    for (int i = 0; i < 4; ++i) {
        QApplication::sendEvent(target, pair.events[next ^= 1]);
    }
    QApplication::processEvents();
    const long before = allocations.load();
    for (auto _ : state) {
        QApplication::sendEvent(target, pair.events[next ^= 1]);
    }
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

// The floor: the same moves dispatched to a plain widget that does nothing with them, placed
// like the picture, in a scroll area of a shown window.
void BM_BareDispatch(benchmark::State& state) {
    QScrollArea window;
    auto* plain = new QWidget;
    plain->setMouseTracking(true);
    plain->resize(515, 515);
    window.setWidget(plain);
    window.resize(503, 525);
    window.show();
    QApplication::processEvents();
    const EventPair moves(QEvent::MouseMove, plain, {10, 10}, {70, 0}, Qt::NoButton);
    Dispatch(state, plain, moves);
}

// The floor for a click: button releases dispatched the same way to the plain widget.
void BM_BareRelease(benchmark::State& state) {
    QScrollArea window;
    auto* plain = new QWidget;
    plain->resize(515, 515);
    window.setWidget(plain);
    window.resize(503, 525);
    window.show();
    QApplication::processEvents();
    const EventPair releases(QEvent::MouseButtonRelease, plain, {70, 0}, {139, 140},
                             Qt::LeftButton);
    Dispatch(state, plain, releases);
}

void BM_Hover(benchmark::State& state) {
    // Two neighbouring colours of the figure, so every move changes the box.
    const EventPair moves(QEvent::MouseMove, Form1->Image1, {70, 0}, {71, 0}, Qt::NoButton);
    Dispatch(state, Form1->Image1, moves);
}

// The hover handler alone, without the event dispatch around it: it allocates nothing.
void BM_HoverHandler(benchmark::State& state) {
    int x = 70;
    const long before = allocations.load();
    for (auto _ : state) {
        Form1->Image1MouseMove(Qt::NoModifier, x ^= 1, 0);
    }
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_Click(benchmark::State& state) {
    Form2->TrackBar2->setValue(100);
    const EventPair releases(QEvent::MouseButtonRelease, Form1->Image1, {70, 0}, {139, 140},
                             Qt::LeftButton);
    Dispatch(state, Form1->Image1, releases);
}

} // namespace

BENCHMARK(BM_BareDispatch);
BENCHMARK(BM_BareRelease);
BENCHMARK(BM_Hover);
BENCHMARK(BM_HoverHandler);
BENCHMARK(BM_Click);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication toolkit(argc, argv);
    TApplication application;
    StartProgram(application);
    Form1->show();
    QApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
