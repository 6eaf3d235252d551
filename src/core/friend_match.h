#pragma once

#include "core/server_record.h"
#include "core/server_roster.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <vector>

namespace lapwire::core {

// A friend as every match sees it: the name as in the friends list, and the key a driver's name
// must fold to (driver_name_key: case and composed or decomposed accents do not matter).
struct FriendName {
    QString name;
    QString key;
};

// The friends of a list of names, in its order; a name that folds to nothing is left out.
std::vector<FriendName> friend_names(const QStringList& names);

// Where the friends drive now, as the answered rosters say: the one result the list's marks, the
// watch and the find window read, kept up to date by a FriendMatcher as the rosters and the
// friends change.
struct FriendsOnServers final {
    // One server a friend's name is on, and the name as that server sent it; `roster` indexes the
    // rosters matched.
    struct Seat final {
        std::shared_ptr<ServerRecord> server;
        QString driver;
        std::size_t roster = 0;
    };
    struct Whereabouts final : FriendName {
        // Every server with a driver of that name, in roster order: two people may share a name,
        // and which of them is the friend is not for Lapwire to guess. Empty for a friend listed a
        // second time under the same key: the first one listed is the one found.
        std::vector<Seat> seats;
    };
    // A friend found on one roster: `roster` indexes the rosters matched, `friend_index` the
    // friends; in roster order and, within a roster, in the order of its drivers.
    struct Sighting final {
        std::size_t roster = 0;
        std::size_t friend_index = 0;
    };
    // One for each friend, in the list's order, found or not.
    std::vector<Whereabouts> friends;
    // Server address key (ServerRecord::address_key) -> the friends on it, in the list's order.
    QHash<QString, QStringList> by_server;
    std::vector<Sighting> sightings;
};

// Matches each friend's key against every driver of every answered roster; rosters still asking
// or silent (whatever names they last gave) say nothing. A server listing the same name twice is
// one seat. The one place that knows how friends are matched.
//
// The rosters come in one by one and each arrival passes the whole list on, so a roster that has
// not changed since the last update keeps what was found on it: over a load each name is folded
// once, not once per arriving roster, and putting the result together again only walks the
// friends found.
class FriendMatcher final {
public:
    // The friends as listed; every roster is matched again at the next update.
    void set_friends(const QStringList& friend_names);
    // Takes the rosters as they are now. A roster at the same place with the same server, state and
    // names as at the last update keeps what was found on it; any other is matched afresh. Returns
    // the places matched afresh, those of rosters no longer there included, in rising order (all of
    // them after set_friends).
    std::vector<std::size_t> update(const RosterList& rosters);
    // As of the last update.
    const FriendsOnServers& result() const { return result_; }
    // How many drivers' names have been folded since the matcher was made.
    std::size_t names_folded() const { return names_folded_; }

private:
    struct Found final {
        std::size_t friend_index = 0;
        QString driver;
    };
    struct Roster final {
        std::shared_ptr<ServerRecord> server;
        ServerRoster::State state = ServerRoster::State::asking;
        QStringList drivers;       // shares the caller's list while it stays unchanged
        std::vector<Found> found;  // in the order of its drivers
    };
    void put_together();

    QStringList names_;
    std::vector<QString> keys_;           // each friend's key, in the list's order
    QHash<QString, std::size_t> by_key_;  // key -> the first friend listed with it
    bool friends_changed_ = true;
    std::vector<Roster> rosters_;
    FriendsOnServers result_;
    std::size_t names_folded_ = 0;
};

// What a FriendMatcher finds in one update: the friends on `rosters` as they are.
FriendsOnServers find_friends(const RosterList& rosters, const QStringList& friend_names);

}  // namespace lapwire::core
