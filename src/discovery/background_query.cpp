#include "discovery/background_query.h"

#include <QThread>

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
    running_ = true;
    // `this` outlives the worker: cancel() waits for it. A result posted just before the
    // destructor ran is dropped with this object's queued events.
    thread_.reset(QThread::create([this, flag, work = std::move(work)] {
        std::function<void()> deliver = work(*flag);
        QMetaObject::invokeMethod(
            this,
            [this, flag, deliver = std::move(deliver)] {
                if (flag->load() || flag != cancel_) {
                    return;  // cancelled, or a newer query has started since
                }
                running_ = false;
                if (deliver) {
                    deliver();
                }
            },
            Qt::QueuedConnection);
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
