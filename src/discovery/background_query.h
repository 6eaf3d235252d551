#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QThread;

namespace lapwire::discovery {

// The program's one way of doing blocking network work off the UI thread: the server list load,
// a server's details and the checks of a wait for a seat all run through it.
//
// Runs one blocking query at a time on a worker thread of its own and hands what it finds to the
// thread that owns this object, as tasks that run there in the order they were posted. Starting
// another query, cancel() and the destructor cancel the one running, wait for its worker (the
// queries look at their cancel flag every few milliseconds and before each datagram they read,
// so neither a slow server nor a flood of datagrams holds the wait up) and drop every task it
// has not yet handed over: each run has its own generation, and a task of an older one never
// runs, so a REFRESH during a load or a window that closes mid-query never hears of the old
// answer.
//
// The queries are plain blocking functions that take a cancel flag, so a function object per run
// is all they need; a worker QObject with queued signals would need a class and a set of signals
// for each of them, and still the generation check on the receiving side.
class BackgroundQuery final : public QObject {
    Q_OBJECT

public:
    // What the work of one run sees on the worker thread.
    class Run final {
    public:
        const std::atomic_bool& cancel() const { return *cancel_; }
        bool cancelled() const { return cancel_->load(); }
        // Hands `task` to the owner's thread, where it runs after the tasks posted before it,
        // unless the run has been cancelled or followed by another by then.
        void post(std::function<void()> task) const;

    private:
        friend class BackgroundQuery;
        Run(BackgroundQuery& owner, std::uint64_t generation, std::shared_ptr<std::atomic_bool> cancel)
            : owner_(owner), generation_(generation), cancel_(std::move(cancel))
        {
        }

        BackgroundQuery& owner_;
        std::uint64_t generation_;
        std::shared_ptr<std::atomic_bool> cancel_;
    };

    // Runs on the worker; returns the run's last task (which may be empty), handed over like a
    // posted one once the work has returned.
    using Work = std::function<std::function<void()>(const Run& run)>;

    explicit BackgroundQuery(QObject* parent = nullptr);
    ~BackgroundQuery() override;

    BackgroundQuery(const BackgroundQuery&) = delete;
    BackgroundQuery& operator=(const BackgroundQuery&) = delete;

    void run(Work work);
    void cancel();
    // True from run() until its last task has been handed over or it was cancelled; every task
    // it posted has run by then.
    bool running() const { return running_; }
    // Counts the runs started.
    std::uint64_t generation() const { return generation_; }

private:
    // Called on the worker thread; touches nothing of this object there.
    void hand_over(std::uint64_t generation, const std::shared_ptr<std::atomic_bool>& cancel,
                   std::function<void()> task, bool last);

    std::unique_ptr<QThread> thread_;
    std::shared_ptr<std::atomic_bool> cancel_;
    std::uint64_t generation_ = 0;
    bool running_ = false;
};

}  // namespace lapwire::discovery
