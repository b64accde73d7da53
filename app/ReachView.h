#pragma once

#include "paints/Choice.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TImage;

// "Show what these tubes can mix": hatches in grey every pixel of the main window's picture
// (the palette figure at any level, or a picture in view) whose colour the chosen tubes cannot
// mix within ΔE2000 5, as paints::Reach tells. The marks are worked out on a thread of their
// own from a copy of the colours shown, a newer request taking over from an older one, and
// drawn over the picture when they are ready; the bitmap that hovers and picks read is never
// changed. Until the marks of what is shown are ready, none are drawn.
class ReachView : public QWidget {
public:
    explicit ReachView(TImage* picture);
    ~ReachView() override;

    void SetOn(bool on);
    bool On() const { return on_; }

    // The tubes changed: their reach is worked out again.
    void ChoiceChanged();

    // Whether the marks drawn are those of what the picture shows now.
    bool Ready() const;
    // The mark of bitmap pixel `at` while Ready(): whether its colour can be mixed; none
    // outside the part of the bitmap that is marked (the palette's figure, the picture).
    std::optional<bool> ReachableAt(QPoint at) const;

    // Told when the marks are asked for (false) and when they are drawn (true).
    std::function<void(bool ready)> onReady;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Worker;
    struct Request {
        std::uint64_t number = 0;
        std::shared_ptr<const paints::ChosenPaints> paints;
        qint64 bitmapKey = 0;
    };

    // Asks for the marks of what is shown unless they are asked for or drawn already.
    void AskIfChanged();
    void Done(std::uint64_t number, QImage marks, QImage hatch, QRect region);

    TImage* picture_;
    bool on_ = false;
    bool askPending_ = false;
    Request asked_;
    std::uint64_t shown_ = 0; // the request whose marks are drawn
    QImage marks_;            // Format_Grayscale8 over `region_`: 1 reachable, 0 not
    QImage hatch_;            // drawn over the picture
    QRect region_;
    std::unique_ptr<Worker> worker_;
};
