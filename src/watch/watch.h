#pragma once

#include "core/join_request.h"
#include "core/notification.h"
#include "core/server_record.h"
#include "core/texts.h"
#include "discovery/seat_watcher.h"
#include "watch/notification_watch.h"
#include "watch/seat_wait.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace lapwire::watch {

// What Lapwire keeps watching while the user looks elsewhere, with or without a window: the
// friends and favorites by what each pass of the list brings, and the waits for a seat. It decides
// what is worth telling (the NotificationWatch's cool-down and cap, the seat waits' ends as the
// settings allow) and reports it by signal; whoever shows notifications listens. Knows no widget.
class Watch final : public QObject {
    Q_OBJECT

public:
    using Clock = NotificationWatch::Clock;

    Watch(core::Translate t, std::function<Clock::time_point()> clock, QObject* parent = nullptr);
    ~Watch() override;

    // ---- Friends and favorites ----
    // Takes what one pass (a load's end or a live pass) knows and announces what is due.
    void take_pass(const WatchPass& pass);

    // ---- Waits for a seat ----
    // The pace and limit of the waits started from now on.
    void set_seat_watch_timing(const discovery::SeatWatchTiming& timing) { seat_timing_ = timing; }
    // Whether a seat wait's end is told on the desktop.
    void set_seat_wait_told(bool told) { seat_wait_told_ = told; }
    // Starts waiting for a seat on `server`, joining with `password`; a wait already running there
    // is replaced. The wait is this watch's; a window may follow it through the pointer.
    SeatWait* wait_for_seat(const core::ServerRecord& server, std::optional<QString> password);
    // The wait running on the server with this address key (core::ServerRecord::address_key).
    SeatWait* seat_wait(const QString& address_key) const;
    // Ends the wait on that server, if any, and tells nothing.
    void cancel_seat_wait(const QString& address_key);

signals:
    // Notifications worth showing: friends who started driving, favorites that filled up (each
    // kind as the pass allows), and the end of a wait for a seat.
    void notifications_due(const std::vector<core::Notification>& due);
    // A wait found a free seat: join with the request (the wait's password in it) now.
    void join_due(const core::JoinRequest& request);

private:
    void end_wait(SeatWait* wait);

    core::Translate t_;
    std::function<Clock::time_point()> clock_;
    NotificationWatch notifications_;
    discovery::SeatWatchTiming seat_timing_;
    bool seat_wait_told_ = true;
    QHash<QString, QPointer<SeatWait>> waits_;
};

}  // namespace lapwire::watch
