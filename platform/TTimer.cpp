/*
 * Forwards a QTimer's timeout as OnTimer and uses that timer's running state as the enabled flag.
 */
#include "platform/TTimer.h"

TTimer::TTimer(QObject* owner, int interval) : QObject(owner) {
    // Qt's default coarse type may miss the interval by 5%.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, &TTimer::OnTimer);
}

void TTimer::setEnabled(bool enabled) {
    if (enabled == timer_.isActive()) {
        return; // QTimer::start() would restart a running period
    }
    if (enabled) {
        timer_.start();
    } else {
        timer_.stop();
    }
}
