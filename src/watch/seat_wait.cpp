/*
 * Starts a seat watcher in the constructor and passes its signals on, ending the wait early when
 * the server wants a password and none is held.
 */
#include "watch/seat_wait.h"

#include <utility>

namespace lapwire::watch {

SeatWait::SeatWait(core::ServerRecord server, std::optional<QString> password, const discovery::SeatWatchTiming& timing,
                   QObject* parent)
    : QObject(parent), server_(std::move(server)), password_(std::move(password)),
      watcher_(new discovery::SeatWatcher(server_.ip, server_.query_port, timing, this))
{
    connect(watcher_, &discovery::SeatWatcher::checked, this, [this](const std::optional<discovery::ServerInfo>& info) {
        emit checked(info);
        // The answer goes out first, and a slot on checked may already have stopped the wait; the
        // watching() test then keeps password_needed from following. An empty password counts as
        // none.
        if (info && info->password_protected && password_.value_or(QString()).isEmpty() && watcher_->watching()) {
            watcher_->stop();
            emit password_needed();
        }
    });
    connect(watcher_, &discovery::SeatWatcher::seat_free, this, [this] { emit seat_free(); });
    connect(watcher_, &discovery::SeatWatcher::gave_up, this, [this] { emit gave_up(); });
    watcher_->start();
}

SeatWait::~SeatWait()
{
    watcher_->stop();
}

bool SeatWait::waiting() const
{
    return watcher_->watching();
}

void SeatWait::stop()
{
    watcher_->stop();
}

}  // namespace lapwire::watch
