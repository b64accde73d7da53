#pragma once

#include <QSlider>

// A slider that raises OnChange for every user action on it: dragging the thumb, clicking
// beside it, the arrow, page, Home and End keys, the wheel, and also a press and release
// on the thumb that leaves it where it was. Setting the position from code raises nothing.
class TTrackBar : public QSlider {
    Q_OBJECT

public:
    explicit TTrackBar(QWidget* parent = nullptr);

    // The position the slider shows, also while OnChange reports an action that has moved
    // the thumb but not yet set the slider's value.
    int Position() const { return sliderPosition(); }

signals:
    void OnChange();
};
