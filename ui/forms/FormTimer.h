#pragma once

#include <QObject>
#include <QTimer>

namespace selvane {

// A timer with an enabled flag and an interval in milliseconds. It ticks
// only while enabled with an interval above 0: a QTimer with interval 0
// would instead fire on every pass of the event loop.
class FormTimer : public QObject {
    Q_OBJECT
public:
    FormTimer(const QString &name, bool enabled, int intervalMs, QObject *parent);

    bool isEnabled() const { return enabled_; }
    int interval() const { return interval_; }
    bool isTicking() const { return timer_.isActive(); }

    void setEnabled(bool enabled);
    void setInterval(int milliseconds); // below 0 counts as 0

signals:
    void tick();

private:
    void apply();

    QTimer timer_;
    bool enabled_;
    int interval_;
};

} // namespace selvane
