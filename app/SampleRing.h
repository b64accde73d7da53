#pragma once

#include <QPoint>
#include <QWidget>

#include <optional>

// The ring that marks a sample on the main window's picture: a square outline around the
// picture pixels that the hover readout (at the pointer) and the pick (on the picked spot)
// average. It lies over the picture, drawn in black and white so that it shows on any colour,
// and lets every mouse event through to the picture.
class SampleRing : public QWidget {
public:
    explicit SampleRing(QWidget* picture);

    // The sample's side in picture pixels.
    void SetSide(int side);
    int Side() const { return side_; }
    // The sample at the pointer, or none (the pointer left the picture's pixels).
    void SetHover(std::optional<QPoint> pixel);
    std::optional<QPoint> Hover() const { return hover_; }
    // The picked sample, kept until the next pick or until the picture goes.
    void SetPicked(std::optional<QPoint> pixel);
    std::optional<QPoint> Picked() const { return picked_; }

    // The square the ring's outline takes around the sample centred on `pixel`.
    QRect Outline(QPoint pixel) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Repaint(std::optional<QPoint> pixel);

    int side_ = 1;
    std::optional<QPoint> hover_;
    std::optional<QPoint> picked_;
};
