#pragma once

#include "core/favorite_alert.h"
#include "core/friend_match.h"
#include "core/notification.h"
#include "core/server_record.h"
#include "core/server_roster.h"
#include "core/texts.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace lapwire::watch {

// A favorite as the watch follows it: its address key (core::ServerRecord::address_key), the
// name the notification shows, and its own choice of when it is told (nothing: as the pass's
// kinds say, core::FavoriteAlert::alive when favorites are told, off when not).
struct WatchedFavorite final {
    QString address_key;
    QString name;
    std::optional<core::FavoriteAlert> alert = std::nullopt;
};

// Which kinds of notification the user wants.
struct NotificationKinds final {
    bool friends = true;
    bool favorites = true;
};

// What one pass knows: the listed records with their values as they are now, the rosters as they
// are now, the friends found on them (core::find_friends over these rosters), and which favorites
// to watch.
struct WatchPass final {
    std::vector<std::shared_ptr<core::ServerRecord>> records;
    core::RosterList rosters;
    core::FriendsOnServers friends;
    std::vector<WatchedFavorite> favorites;
    NotificationKinds kinds;
};

// Decides which notifications are due, fed once per pass (a load's end or a live pass) with the
// time it runs at. It remembers which friend drives where and which favorite has reached its
// number of drivers (core::FavoriteAlert), so that nothing is told twice: a friend is told once per
// server until seen gone from it, a favorite once until seen below its number again. A server that did not answer this pass (its roster unanswered, or its
// record with no values) tells nothing about who left: what was known about it stays; a server no
// longer listed is forgotten.
//
// A server's roster is whatever the server says, so a hostile one can list friends' names every
// other pass, or on dozens of servers at once. Hence a cool-down: a friend seen on a server within
// the last COOL_DOWN is not new there on coming back (a favorite likewise is told once per
// COOL_DOWN at most), and at most MAX_PER_PASS notifications leave one pass, the friends beyond
// them in one summary.
class NotificationWatch final {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::minutes COOL_DOWN{15};
    static constexpr std::size_t MAX_PER_PASS = 3;

    // The notifications due after this pass, taken at `now`: friends first, in roster order, then
    // favorites, and the summary of friends, if any, last.
    std::vector<core::Notification> take_pass(const WatchPass& pass, const core::Translate& t, Clock::time_point now);

private:
    // Address key -> the folded keys of the friends last seen driving there.
    QHash<QString, QSet<QString>> driving_;
    // Address key -> folded key -> when the friend was last seen driving there; kept for a
    // COOL_DOWN, whether or not the server is still listed.
    QHash<QString, QHash<QString, Clock::time_point>> seen_;
    // How a favorite was last seen answering: whether it had reached `level`, the number it is
    // followed at (alive while it is off, so that a favorite switched on later is told what
    // changes from then on).
    struct FavoriteSeen final {
        core::FavoriteAlert level = core::FavoriteAlert::alive;
        bool reached = false;
    };
    // Address key -> how the favorite was last seen.
    QHash<QString, FavoriteSeen> favorite_seen_;
    // Address key -> when the favorite was last told; kept for a COOL_DOWN.
    QHash<QString, Clock::time_point> favorite_told_;
};

// How a wait for a seat ended: joined, out of time, or stopped because the server asks for a
// password now that the wait does not have.
enum class SeatWaitEnd { joined, gave_up, password_needed };

// The notification of a seat wait's end on `server`.
core::Notification seat_wait_notification(SeatWaitEnd end, const core::ServerRecord& server, const core::Translate& t);

}  // namespace lapwire::watch
