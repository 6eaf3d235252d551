#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

// Runs one blocking network query at a time on a worker thread of its own and hands the result
// to the thread that owns this object. Starting another query, cancel() and the destructor cancel
// the one running, wait for its worker (the queries look at their cancel flag every few
// milliseconds) and drop its result, so a window that closes mid-query never hears of it.
class BackgroundQuery final : public QObject {
    Q_OBJECT

public:
    // Runs on the worker with the query's cancel flag; returns what to do on the owner's thread.
    using Work = std::function<std::function<void()>(const std::atomic_bool& cancel)>;

    explicit BackgroundQuery(QObject* parent = nullptr);
    ~BackgroundQuery() override;

    BackgroundQuery(const BackgroundQuery&) = delete;
    BackgroundQuery& operator=(const BackgroundQuery&) = delete;

    void run(Work work);
    void cancel();
    // True from run() until its result has been handed over or it was cancelled.
    bool running() const { return running_; }

private:
    std::unique_ptr<QThread> thread_;
    std::shared_ptr<std::atomic_bool> cancel_;
    bool running_ = false;
};
