#pragma once

#include <QObject>
#include <QTimer>

// A timer that ticks every Interval milliseconds while enabled. Enabling a timer that is
// already running keeps its period: the next tick comes when it would have come anyway.
class TTimer : public QObject {
    Q_OBJECT

public:
    TTimer(QObject* owner, int interval);

    bool Enabled() const { return timer_.isActive(); }
    void setEnabled(bool enabled);

    int Interval() const { return timer_.interval(); }
    // A running timer starts its period afresh with the new interval.
    void setInterval(int milliseconds) { timer_.setInterval(milliseconds); }

signals:
    void OnTimer();

private:
    QTimer timer_;
};
