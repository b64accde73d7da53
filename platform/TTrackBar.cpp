/*
 * Forwards three slider signals as OnChange; valueChanged is not among them, since changes from
 * code emit it too.
 */
#include "platform/TTrackBar.h"

TTrackBar::TTrackBar(QWidget* parent) : QSlider(parent) {
    connect(this, &QAbstractSlider::actionTriggered, this, &TTrackBar::OnChange);
    connect(this, &QAbstractSlider::sliderPressed, this, &TTrackBar::OnChange);
    connect(this, &QAbstractSlider::sliderReleased, this, &TTrackBar::OnChange);
}
