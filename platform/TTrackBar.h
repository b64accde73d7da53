#pragma once

#include <QSlider>

// A slider that raises OnChange for every user action on it: dragging the thumb, clicking
// beside it, the arrow, page, Home and End keys, the wheel, and also a press and release
// on the thumb that leaves it where it was. Setting the position from code raises nothing.
class TTrackBar : public QSlider {
    Q_OBJECT

public:
    explicit TTrackBar(QWidget* parent = nullptr);

    int Position() const { return value(); }

signals:
    void OnChange();
};
