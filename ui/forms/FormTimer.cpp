/*
 * Wraps a QTimer, passing its timeout on as tick; after every change apply starts or stops it from
 * the enabled flag and the interval.
 */
#include "FormTimer.h"

#include <algorithm>

namespace selvane {

FormTimer::FormTimer(const QString &name, bool enabled, int intervalMs, QObject *parent)
    : QObject(parent), enabled_(enabled), interval_(std::max(0, intervalMs))
{
    setObjectName(name);
    connect(&timer_, &QTimer::timeout, this, &FormTimer::tick);
    timer_.setInterval(interval_);
    apply();
}

void FormTimer::setEnabled(bool enabled)
{
    enabled_ = enabled;
    apply();
}

// A new interval restarts the count, as QTimer::setInterval does.
void FormTimer::setInterval(int milliseconds)
{
    interval_ = std::max(0, milliseconds);
    timer_.setInterval(interval_);
    apply();
}

void FormTimer::apply()
{
    if (enabled_ && interval_ > 0) {
        // A timer already running is left alone, so enabling it again does not restart its count.
        if (!timer_.isActive())
            timer_.start();
    } else {
        timer_.stop();
    }
}

} // namespace selvane
