#include "discovery/background_query.h"

#include <QThread>

namespace lapwire::discovery {

void BackgroundQuery::Run::post(std::function<void()> task) const
{
    owner_.hand_over(generation_, cancel_, std::move(task), false);
}

BackgroundQuery::BackgroundQuery(QObject* parent) : QObject(parent) {}

BackgroundQuery::~BackgroundQuery()
{
    cancel();
}

void BackgroundQuery::run(Work work)
{
    cancel();
    auto flag = std::make_shared<std::atomic_bool>(false);
    cancel_ = flag;
    const std::uint64_t generation = ++generation_;
    running_ = true;
    // `this` outlives the worker: cancel() waits for it. Tasks posted just before the destructor
    // ran are dropped with this object's queued events.
    thread_.reset(QThread::create([this, flag, generation, work = std::move(work)] {
        const Run run(*this, generation, flag);
        hand_over(generation, flag, work(run), true);
    }));
    thread_->start();
}

void BackgroundQuery::cancel()
{
    if (cancel_) {
        cancel_->store(true);
    }
    if (thread_) {
        thread_->wait();
        thread_.reset();
    }
    running_ = false;
}

void BackgroundQuery::hand_over(std::uint64_t generation, const std::shared_ptr<std::atomic_bool>& cancel,
                                std::function<void()> task, bool last)
{
    // Events posted to one object arrive in posting order, so the tasks of a run keep theirs and
    // its last task comes after all of them.
    QMetaObject::invokeMethod(
        this,
        [this, generation, cancel, task = std::move(task), last] {
            if (cancel->load() || generation != generation_) {
                return;  // cancelled, or a newer run has started since
            }
            if (last) {
                running_ = false;
            }
            if (task) {
                task();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace lapwire::discovery
