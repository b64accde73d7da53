#include "app/ReachView.h"

#include "app/ExtendedMode.h"
#include "app/PictureView.h"
#include "app/Tubes.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "paints/Reach.h"
#include "palette/Palette.h"
#include "platform/TImage.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The hatching of what cannot be mixed: diagonal stripes of two greys, nearly opaque, which
// read as "not this" on any colour and never as a grey of the picture.
QRgb Hatch(int x, int y) {
    return (x + y) / 3 % 2 == 0 ? qPremultiply(qRgba(72, 72, 72, 224))
                                : qPremultiply(qRgba(184, 184, 184, 224));
}

} // namespace

// The thread that works out the marks: one request at a time, the newest one asked for; a
// request that a newer one overtakes is dropped between two rows. It keeps the reach of the
// paints it was last asked about, with every colour it has decided for them, so that what a
// zoom, a pan or another level shows again is decided once.
class ReachView::Worker {
public:
    explicit Worker(ReachView* view) : view_(view), thread_([this] { Run(); }) {}

    ~Worker() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void Ask(std::uint64_t number, std::shared_ptr<const paints::ChosenPaints> paints,
             QImage colours, QRect region) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            next_ = Job{number, std::move(paints), std::move(colours), region};
            latest_ = number;
        }
        wake_.notify_one();
    }

private:
    struct Job {
        std::uint64_t number = 0;
        std::shared_ptr<const paints::ChosenPaints> paints;
        QImage colours;
        QRect region;
    };

    static constexpr std::size_t kColours = std::size_t{1} << 24;

    bool Overtaken(std::uint64_t number) const { return latest_ != number || stop_; }

    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || next_.has_value(); });
                if (stop_) {
                    return;
                }
                job = std::move(*next_);
                next_.reset();
            }
            Mark(job);
        }
    }

    void Mark(const Job& job) {
        if (job.paints != paints_) {
            reach_.reset();
            const paints::ChosenPaints& chosen = *job.paints;
            reach_ =
                std::make_unique<paints::Reach>(chosen.Set(), chosen.Tubes(), chosen.MaxTubes());
            paints_ = job.paints;
            decided_.assign(kColours / 64, 0);
            reachable_.assign(kColours / 64, 0);
        }
        const QRect region = job.region;
        QImage marks(region.size(), QImage::Format_Grayscale8);
        QImage hatch(job.colours.size(), QImage::Format_ARGB32_Premultiplied);
        hatch.fill(Qt::transparent);
        for (int y = region.top(); y <= region.bottom(); ++y) {
            if (Overtaken(job.number)) {
                return;
            }
            const uchar* pixel = job.colours.constScanLine(y) + 3 * region.left();
            uchar* mark = marks.scanLine(y - region.top());
            auto* hatched = reinterpret_cast<QRgb*>(hatch.scanLine(y));
            for (int x = region.left(); x <= region.right(); ++x, pixel += 3) {
                const std::uint32_t key =
                    std::uint32_t(pixel[0]) << 16 | std::uint32_t(pixel[1]) << 8 | pixel[2];
                const std::uint64_t bit = std::uint64_t{1} << (key % 64);
                std::uint64_t& decided = decided_[key / 64];
                std::uint64_t& reachable = reachable_[key / 64];
                if (!(decided & bit)) {
                    decided |= bit;
                    if (reach_->Reachable(TColor::FromRgb(pixel[0], pixel[1], pixel[2]))) {
                        reachable |= bit;
                    }
                }
                const bool can = (reachable & bit) != 0;
                mark[x - region.left()] = can ? 1 : 0;
                if (!can) {
                    hatched[x] = Hatch(x, y);
                }
            }
        }
        // Drawn on the GUI thread; a view that has gone by then takes nothing.
        QMetaObject::invokeMethod(
            view_,
            [view = view_, number = job.number, marks = std::move(marks), hatch = std::move(hatch),
             region]() mutable { view->Done(number, std::move(marks), std::move(hatch), region); },
            Qt::QueuedConnection);
    }

    ReachView* view_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> next_;
    std::atomic<std::uint64_t> latest_{0};
    std::atomic<bool> stop_{false};
    // Only the thread's own.
    std::shared_ptr<const paints::ChosenPaints> paints_;
    std::unique_ptr<paints::Reach> reach_;
    std::vector<std::uint64_t> decided_;
    std::vector<std::uint64_t> reachable_;
    // Last: it starts running once everything above is made.
    std::thread thread_;
};

ReachView::ReachView(TImage* picture) : QWidget(picture), picture_(picture) {
    setObjectName(QStringLiteral("ReachView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(picture->rect());
    // Under the sample ring, which must show over the hatching.
    lower();
    hide();
    picture->installEventFilter(this);
}

ReachView::~ReachView() = default;

void ReachView::SetOn(bool on) {
    if (on == on_) {
        return;
    }
    on_ = on;
    setVisible(on);
    if (on) {
        if (!worker_) {
            worker_ = std::make_unique<Worker>(this);
        }
        AskIfChanged();
    }
}

void ReachView::ChoiceChanged() {
    if (on_) {
        AskIfChanged();
    }
}

bool ReachView::Ready() const {
    return on_ && shown_ != 0 && shown_ == asked_.number && asked_.paints == tubes::Chosen() &&
           asked_.bitmapKey == picture_->Bitmap().cacheKey();
}

std::optional<bool> ReachView::ReachableAt(QPoint at) const {
    if (!Ready() || !region_.contains(at)) {
        return std::nullopt;
    }
    return marks_.constScanLine(at.y() - region_.top())[at.x() - region_.left()] != 0;
}

void ReachView::AskIfChanged() {
    askPending_ = false;
    if (!on_) {
        return;
    }
    const QImage& bitmap = picture_->Bitmap();
    const std::shared_ptr<const paints::ChosenPaints> paints = tubes::Chosen();
    if (asked_.number != 0 && asked_.paints == paints && asked_.bitmapKey == bitmap.cacheKey()) {
        return;
    }
    // What the picture shows, in its colours: the view of a picture (not its greys), or the
    // palette's figure within the client area.
    QImage colours;
    QRect region;
    const PictureView* view = extended::View();
    if (view && view->Showing()) {
        colours = view->ColourView();
        region = view->Covered();
    } else {
        colours = bitmap;
        const int side = palette::FigureSide(Form2->TrackBar1->Position());
        region = QRect(0, 0, side, side)
                     .intersected(QRect(0, 0, Form1->ClientWidth(), Form1->ClientHeight()))
                     .intersected(bitmap.rect());
    }
    asked_ = {asked_.number + 1, paints, bitmap.cacheKey()};
    update();
    if (onReady) {
        onReady(false);
    }
    worker_->Ask(asked_.number, paints, std::move(colours), region);
}

void ReachView::Done(std::uint64_t number, QImage marks, QImage hatch, QRect region) {
    if (number != asked_.number) {
        return; // overtaken while on its way
    }
    shown_ = number;
    marks_ = std::move(marks);
    hatch_ = std::move(hatch);
    region_ = region;
    update();
    if (onReady) {
        onReady(Ready());
    }
}

bool ReachView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture_) {
        if (event->type() == QEvent::Resize) {
            setGeometry(picture_->rect());
        } else if (event->type() == QEvent::Paint && on_ && !askPending_) {
            // Whatever changed the picture (a level, a zoom, a new picture, the value view)
            // has it painted again: the marks are asked for once the painting is done.
            askPending_ = true;
            QTimer::singleShot(0, this, &ReachView::AskIfChanged);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ReachView::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    if (Ready()) {
        QPainter painter(this);
        painter.drawImage(0, 0, hatch_);
    }
}
