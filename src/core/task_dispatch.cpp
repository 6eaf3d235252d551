#include "core/task_dispatch.h"

#include <QMutexLocker>

#include <algorithm>

UiDispatcher::UiDispatcher(QObject* parent) : QObject(parent)
{
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &UiDispatcher::run_due);
}

void UiDispatcher::post(int delay_ms, std::function<void()> task)
{
    {
        QMutexLocker lock(&mutex_);
        const qint64 due = clock_.elapsed() + std::max(0, delay_ms);
        queue_.emplace(std::make_pair(due, next_seq_++), std::move(task));
    }
    // The timer belongs to the UI thread, so it is re-armed there.
    QMetaObject::invokeMethod(this, &UiDispatcher::rearm, Qt::QueuedConnection);
}

void UiDispatcher::clear()
{
    QMutexLocker lock(&mutex_);
    queue_.clear();
}

std::size_t UiDispatcher::pending() const
{
    QMutexLocker lock(&mutex_);
    return queue_.size();
}

void UiDispatcher::rearm()
{
    if (running_) {
        return;  // run_due re-arms when the running task returns
    }
    qint64 wait = -1;
    {
        QMutexLocker lock(&mutex_);
        if (!queue_.empty()) {
            wait = std::max<qint64>(0, queue_.begin()->first.first - clock_.elapsed());
        }
    }
    if (wait < 0) {
        timer_.stop();
    } else {
        timer_.start(static_cast<int>(std::min<qint64>(wait, 24 * 3600 * 1000)));
    }
}

void UiDispatcher::run_due()
{
    // A task that opens a modal dialog spins a nested event loop; later tasks wait until it
    // returns, so tasks never interleave.
    if (running_) {
        return;
    }
    running_ = true;
    for (;;) {
        std::function<void()> task;
        {
            QMutexLocker lock(&mutex_);
            if (queue_.empty() || queue_.begin()->first.first > clock_.elapsed()) {
                break;
            }
            task = std::move(queue_.begin()->second);
            queue_.erase(queue_.begin());
        }
        if (task) {
            task();
        }
    }
    running_ = false;
    rearm();
}
