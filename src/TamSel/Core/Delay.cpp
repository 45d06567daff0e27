/*
 * Suspends the calling coroutine on a single-shot timer, which lives in the coroutine frame and so
 * lasts through the wait.
 */
#include "Delay.h"

#include <QCoroTimer>
#include <QTimer>

QCoro::Task<> delay(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await qCoro(&timer).waitForTimeout();
}
