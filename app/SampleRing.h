#pragma once

#include <QRect>
#include <QWidget>

#include <optional>

// The ring that marks a sample on the main window's picture: a square outline around the
// view pixels that the picture pixels averaged by the hover readout (at the pointer) and the
// pick (on the picked spot) cover at the zoom shown. It lies over the picture, drawn in black and
// white so that it shows on any colour, and lets every mouse event through to the picture.
// (Q_OBJECT so that the picture's other overlays are never taken for it by findChild.)
class SampleRing : public QWidget {
    Q_OBJECT

public:
    explicit SampleRing(QWidget* picture);

    // The view pixels of the sample at the pointer, or none (the pointer left the picture).
    void SetHover(std::optional<QRect> sample);
    std::optional<QRect> Hover() const { return hover_; }
    // The view pixels of the picked sample, kept until the next pick or until the picture
    // goes; none while the picked spot is out of view.
    void SetPicked(std::optional<QRect> sample);
    std::optional<QRect> Picked() const { return picked_; }

    // The square the ring's outline takes around the sample's view pixels.
    static QRect Outline(const QRect& sample);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Repaint(const std::optional<QRect>& sample);

    std::optional<QRect> hover_;
    std::optional<QRect> picked_;
};
