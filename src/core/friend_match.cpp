/*
 * Finds which listed friends are on which servers by comparing folded names. An update compares
 * each roster with the copy kept from the last one, folds driver names only where something
 * differs, and then rebuilds the combined result from the finds kept per roster. Setting the
 * friends only marks them as changed, so the result stays as it was until the next update.
 */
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

void FriendMatcher::set_friends(const QStringList& friend_names)
{
    names_ = friend_names;
    keys_.clear();
    by_key_.clear();
    for (const QString& name : friend_names) {
        const QString key = driver_name_key(name);
        // Blank and repeated names still get an entry in keys_, so that keys_[i] belongs to
        // names_[i]. For "Ann", "", "ANN" there are three keys, but by_key_ holds one, pointing to
        // 0.
        if (!key.isEmpty() && !by_key_.contains(key)) {
            by_key_.insert(key, keys_.size());
        }
        keys_.push_back(key);
    }
    // The finds kept per roster are indexes into the old list, so all of them must be matched
    // again.
    friends_changed_ = true;
}

std::vector<std::size_t> FriendMatcher::update(const RosterList& rosters)
{
    std::vector<std::size_t> changed;
    const std::size_t before = rosters_.size();
    rosters_.resize(rosters.size());
    for (std::size_t r = 0; r < rosters.size(); ++r) {
        const ServerRoster& now = rosters[r];
        Roster& known = rosters_[r];
        // Lists that share their data compare equal at once; only a list rebuilt with the same
        // names is compared name by name, which still costs less than folding them.
        if (!friends_changed_ && known.server == now.server && known.state == now.state &&
            known.drivers == now.drivers) {
            continue;
        }
        changed.push_back(r);
        known.server = now.server;
        known.state = now.state;
        known.drivers = now.drivers;
        // Cleared before the checks below, so a roster that stops answering loses its earlier
        // finds.
        known.found.clear();
        if (now.state != ServerRoster::State::answered || !now.server || by_key_.isEmpty()) {
            continue;
        }
        for (const QString& driver : now.drivers) {
            const auto match = by_key_.constFind(driver_name_key(driver));
            // If "Ann" and "ANN" are both on the server, the first one's spelling is kept and the
            // second is skipped.
            if (match == by_key_.constEnd() ||
                std::any_of(known.found.cbegin(), known.found.cend(),
                            [&match](const Found& found) { return found.friend_index == *match; })) {
                continue;
            }
            known.found.push_back(Found{*match, driver});
        }
        names_folded_ += static_cast<std::size_t>(now.drivers.size());
    }
    // Going from 5 rosters to 3 adds places 3 and 4, which keeps the order rising.
    for (std::size_t r = rosters.size(); r < before; ++r) {
        changed.push_back(r);
    }
    // The flag is tested as well because new friends must reach the result even when there are no
    // rosters. It is cleared only here, since the loop reads it for each roster.
    if (friends_changed_ || !changed.empty()) {
        friends_changed_ = false;
        put_together();
    }
    return changed;
}

// Works from the kept finds alone and folds no names. The friends are added first, one per key,
// because the finds address them by index.
void FriendMatcher::put_together()
{
    FriendsOnServers result;
    result.friends.reserve(keys_.size());
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        FriendsOnServers::Whereabouts whereabouts;
        whereabouts.name = names_[static_cast<qsizetype>(i)];
        whereabouts.key = keys_[i];
        result.friends.push_back(std::move(whereabouts));
    }
    for (std::size_t r = 0; r < rosters_.size(); ++r) {
        const Roster& roster = rosters_[r];
        if (roster.found.empty()) {
            continue;
        }
        std::vector<std::size_t> on_this_server;
        for (const Found& found : roster.found) {
            result.friends[found.friend_index].seats.push_back(FriendsOnServers::Seat{roster.server, found.driver, r});
            result.sightings.push_back(FriendsOnServers::Sighting{r, found.friend_index});
            on_this_server.push_back(found.friend_index);
        }
        // Finds are in driver order; sorting the indexes restores the order of the friends list.
        std::sort(on_this_server.begin(), on_this_server.end());
        QStringList& names = result.by_server[roster.server->address_key()];
        for (const std::size_t index : on_this_server) {
            // Matters when two rosters have the same address key and so add to one list; within
            // one roster the names already differ.
            if (!names.contains(result.friends[index].name)) {
                names.push_back(result.friends[index].name);
            }
        }
    }
    result_ = std::move(result);
}

FriendsOnServers find_friends(const RosterList& rosters, const QStringList& friend_names)
{
    FriendMatcher matcher;
    matcher.set_friends(friend_names);
    matcher.update(rosters);
    // Returned as a copy, since the matcher ends with this call.
    return matcher.result();
}

}  // namespace lapwire::core
