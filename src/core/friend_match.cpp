#include "core/friend_match.h"

#include "core/driver_name.h"

#include <algorithm>

namespace lapwire::core {

std::vector<FriendName> friend_names(const QStringList& names)
{
    std::vector<FriendName> friends;
    friends.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) {
        QString key = driver_name_key(name);
        if (!key.isEmpty()) {
            friends.push_back(FriendName{name, std::move(key)});
        }
    }
    return friends;
}

FriendsOnServers find_friends(const RosterList& rosters, const QStringList& friend_names)
{
    FriendsOnServers result;
    QHash<QString, std::size_t> by_key;  // friend's key -> index into result.friends
    for (const QString& name : friend_names) {
        const QString key = driver_name_key(name);
        if (!key.isEmpty() && !by_key.contains(key)) {
            by_key.insert(key, result.friends.size());
        }
        FriendsOnServers::Whereabouts whereabouts;
        whereabouts.name = name;
        whereabouts.key = key;
        result.friends.push_back(std::move(whereabouts));
    }
    if (by_key.isEmpty()) {
        return result;
    }
    for (std::size_t r = 0; r < rosters.size(); ++r) {
        const ServerRoster& roster = rosters[r];
        if (roster.state != ServerRoster::State::answered || !roster.server) {
            continue;
        }
        std::vector<std::size_t> on_this_server;
        for (const QString& driver : roster.drivers) {
            const auto found = by_key.constFind(driver_name_key(driver));
            if (found == by_key.constEnd() ||
                std::find(on_this_server.cbegin(), on_this_server.cend(), *found) != on_this_server.cend()) {
                continue;
            }
            on_this_server.push_back(*found);
            result.friends[*found].seats.push_back(FriendsOnServers::Seat{roster.server, driver});
            result.sightings.push_back(FriendsOnServers::Sighting{r, *found});
        }
        if (on_this_server.empty()) {
            continue;
        }
        std::sort(on_this_server.begin(), on_this_server.end());
        QStringList& names = result.by_server[roster.server->address_key()];
        for (const std::size_t index : on_this_server) {
            if (!names.contains(result.friends[index].name)) {
                names.push_back(result.friends[index].name);
            }
        }
    }
    return result;
}

}  // namespace lapwire::core
