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
// watch and the find window read, made once for each change of the rosters or the friends.
struct FriendsOnServers final {
    // One server a friend's name is on, and the name as that server sent it.
    struct Seat final {
        std::shared_ptr<ServerRecord> server;
        QString driver;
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
FriendsOnServers find_friends(const RosterList& rosters, const QStringList& friend_names);

}  // namespace lapwire::core
