#pragma once

#include "core/notification.h"
#include "core/server_record.h"
#include "core/server_roster.h"
#include "core/texts.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace lapwire::app {

// A friend as the watch compares names: the folded key a driver's name must fold to, and the name
// the notification shows.
struct WatchedFriend final {
    QString key;
    QString display_name;
};

// The friends of a list of names, folded the way the driver search folds (case and composed or
// decomposed accents do not matter). The one place that knows how friends are matched.
std::vector<WatchedFriend> watched_friends(const QStringList& names);

// A favorite as the watch follows it: its address key (core::ServerRecord::address_key) and the
// name the notification shows.
struct WatchedFavorite final {
    QString address_key;
    QString name;
};

// Which kinds of notification the user wants.
struct NotificationKinds final {
    bool friends = true;
    bool favorites = true;
};

// What one pass knows: the listed records with their values as they are now, the rosters as they
// are now, and whom to watch.
struct WatchPass final {
    std::vector<std::shared_ptr<core::ServerRecord>> records;
    core::RosterList rosters;
    std::vector<WatchedFriend> friends;
    std::vector<WatchedFavorite> favorites;
    NotificationKinds kinds;
};

// Decides which notifications are due, fed once per pass (a load's end or a live pass). It
// remembers which friend drives where and which favorite has drivers, so that nothing is told
// twice: a friend is told once per server until seen gone from it, a favorite once until seen
// empty again. A server that did not answer this pass (its roster unanswered, or its record with
// no values) tells nothing about who left: what was known about it stays.
class NotificationWatch final {
public:
    // The notifications due after this pass, friends first, in roster order.
    std::vector<core::Notification> take_pass(const WatchPass& pass, const core::Translate& t);

private:
    // Address key -> the folded keys of the friends last seen driving there.
    QHash<QString, QSet<QString>> driving_;
    // Address key -> whether the favorite had drivers when last seen answering.
    QHash<QString, bool> favorite_busy_;
};

// How a wait for a seat ended.
enum class SeatWaitEnd { joined, gave_up };

// The notification of a seat wait's end on `server`.
core::Notification seat_wait_notification(SeatWaitEnd end, const core::ServerRecord& server, const core::Translate& t);

}  // namespace lapwire::app
