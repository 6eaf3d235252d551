#pragma once

#include "core/server_record.h"
#include "discovery/a2s_info.h"
#include "discovery/seat_watcher.h"

#include <QObject>
#include <QString>

#include <optional>

namespace lapwire::watch {

// One wait for a free seat on a full server, with the password it joins with. It runs whether or
// not a window shows it: closing the details window leaves it running, and only a cancel, a free
// seat, the time limit or a password the server asks for all of a sudden end it. Knows no widget.
class SeatWait final : public QObject {
    Q_OBJECT

public:
    SeatWait(core::ServerRecord server, std::optional<QString> password, const discovery::SeatWatchTiming& timing,
             QObject* parent = nullptr);
    ~SeatWait() override;

    const core::ServerRecord& server() const { return server_; }
    // The password the join takes; nothing while none is known.
    const std::optional<QString>& password() const { return password_; }
    bool waiting() const;
    // Ends the wait; no signal follows.
    void stop();
    // Whether a window shows the wait now and asks there for a password the server comes to ask
    // for; without one the watch tells the desktop instead.
    bool shown() const { return shown_; }
    void set_shown(bool shown) { shown_ = shown; }

signals:
    // After every check: the server's answer, or nothing when it did not answer in time.
    void checked(const std::optional<discovery::ServerInfo>& info);
    // The server was given a password during the wait and none is known: joining without one
    // would be refused and lose the seat, so the wait has ended here (after `checked`).
    void password_needed();
    // A seat is free; the wait has ended.
    void seat_free();
    // The time limit passed without a free seat; the wait has ended.
    void gave_up();

private:
    core::ServerRecord server_;
    std::optional<QString> password_;
    discovery::SeatWatcher* watcher_ = nullptr;
    bool shown_ = false;
};

}  // namespace lapwire::watch
