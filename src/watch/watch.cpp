#include "watch/watch.h"

#include <utility>

namespace lapwire::watch {

Watch::Watch(core::Translate t, std::function<Clock::time_point()> clock, QObject* parent)
    : QObject(parent), t_(std::move(t)), clock_(std::move(clock))
{
}

Watch::~Watch()
{
    for (const QPointer<SeatWait>& wait : std::as_const(waits_)) {
        if (wait) {
            wait->stop();
        }
    }
}

void Watch::take_pass(const WatchPass& pass)
{
    const std::vector<core::Notification> due = notifications_.take_pass(pass, t_, clock_());
    if (!due.empty()) {
        emit notifications_due(due);
    }
}

SeatWait* Watch::wait_for_seat(const core::ServerRecord& server, std::optional<QString> password)
{
    const QString key = server.address_key();
    cancel_seat_wait(key);
    auto* wait = new SeatWait(server, std::move(password), seat_timing_, this);
    waits_.insert(key, wait);
    // Connected before any window follows the wait: the join is asked for before a window that
    // shows the free seat closes.
    connect(wait, &SeatWait::seat_free, this, [this, wait] {
        const core::ServerRecord& seat = wait->server();
        if (seat_wait_told_) {
            emit notifications_due({seat_wait_notification(SeatWaitEnd::joined, seat, t_)});
        }
        emit join_due(
            core::JoinRequest{seat.ip, QString::number(seat.port), wait->password().value_or(QString()), seat.name});
        end_wait(wait);
    });
    connect(wait, &SeatWait::gave_up, this, [this, wait] {
        if (seat_wait_told_) {
            emit notifications_due({seat_wait_notification(SeatWaitEnd::gave_up, wait->server(), t_)});
        }
        end_wait(wait);
    });
    connect(wait, &SeatWait::password_needed, this, [this, wait] {
        // A window showing the wait asks for the password itself; with none open, the wait would
        // otherwise end without a word.
        if (seat_wait_told_ && !wait->shown()) {
            emit notifications_due({seat_wait_notification(SeatWaitEnd::password_needed, wait->server(), t_)});
        }
        end_wait(wait);
    });
    return wait;
}

SeatWait* Watch::seat_wait(const QString& address_key) const
{
    return waits_.value(address_key);
}

void Watch::cancel_seat_wait(const QString& address_key)
{
    if (SeatWait* wait = waits_.value(address_key)) {
        wait->stop();
        end_wait(wait);
    }
}

void Watch::end_wait(SeatWait* wait)
{
    const QString key = wait->server().address_key();
    if (waits_.value(key) == wait) {
        waits_.remove(key);
    }
    // Later: the wait may be in the middle of emitting.
    wait->deleteLater();
}

}  // namespace lapwire::watch
