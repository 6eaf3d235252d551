#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

// The one door into the UI thread. Tasks may be posted from any thread; they run on the thread
// that owns the dispatcher, one at a time, by due time, and in posting order among tasks that are
// due at the same millisecond.
class UiDispatcher final : public QObject {
    Q_OBJECT

public:
    explicit UiDispatcher(QObject* parent = nullptr);

    void post(int delay_ms, std::function<void()> task);

    // Drops every queued task; used when the owner goes away.
    void clear();

    std::size_t pending() const;

private:
    void rearm();
    void run_due();

    mutable QMutex mutex_;
    QElapsedTimer clock_;
    // Keyed by (due time in ms on the monotonic clock, posting sequence number).
    std::map<std::pair<qint64, std::uint64_t>, std::function<void()>> queue_;
    std::uint64_t next_seq_ = 0;
    QTimer timer_;
    bool running_ = false;
};
