#include "watch/notification_watch.h"

#include "core/network_text.h"

#include <QStringList>

#include <iterator>

namespace lapwire::watch {

namespace {

// Longest player count a notification shows, in characters: "12/24" and then some.
constexpr qsizetype MAX_PLAYERS_TEXT = 16;

// Whether the record's values are from this pass: a server that did not answer keeps its old
// values with no ping.
bool answered(const core::ServerRecord& record)
{
    return record.ping.has_value();
}

// A notification about `server`: its name, track and players on one line each at most, cut so
// that no server can fill the desktop's bubble.
core::Notification about(core::Notification::Kind kind, const QString& who, const core::ServerRecord& server,
                         const QString& title, const core::Translate& t)
{
    core::Notification notification;
    notification.kind = kind;
    notification.who = who;
    notification.server_name = core::quoted_name(server.name);
    notification.track = core::quoted_name(server.map);
    notification.players = core::cut_at_characters(core::network_text(server.players), MAX_PLAYERS_TEXT);
    notification.address_key = server.address_key();
    notification.title = title;
    // One arg() call fills all three at once, so a name holding "%2" stays as it is.
    notification.body =
        t(QStringLiteral("notify_body")).arg(notification.server_name, notification.track, notification.players);
    notification.open_label = t(QStringLiteral("details"));
    return notification;
}

// Whether the record's count has reached `level`: its number of drivers, or for `full` its
// maximum (a server that gives none is never full).
bool reached(const core::ServerRecord& record, core::FavoriteAlert level)
{
    const long long players = record.player_count.value_or(0);
    if (level == core::FavoriteAlert::full) {
        const long long most = record.max_players.value_or(0);
        return most > 0 && players >= most;
    }
    return players >= core::favorite_alert_drivers(level);
}

// Longest list of names a summary's body shows, in characters.
constexpr qsizetype MAX_SUMMARY_NAMES = 160;

// One notification for the friends in `overflow`: "5 more friends started driving on 4 servers",
// with their names below. The text has a form for one friend or several, and one server or
// several, as the count asks.
core::Notification summary_of(const std::vector<core::Notification>& overflow, const core::Translate& t)
{
    QStringList names;
    QSet<QString> friends;
    QSet<QString> servers;
    for (const core::Notification& told : overflow) {
        if (!friends.contains(told.replace_key)) {
            friends.insert(told.replace_key);
            names.append(told.who);
        }
        servers.insert(told.address_key);
    }
    const QString key = QStringLiteral("notify_summary_%1_%2")
                            .arg(friends.size() == 1 ? QStringLiteral("friend") : QStringLiteral("friends"),
                                 servers.size() == 1 ? QStringLiteral("server") : QStringLiteral("servers"));
    core::Notification summary;
    summary.kind = core::Notification::Kind::friends_summary;
    // A newer summary takes the place of one still shown.
    summary.replace_key = QStringLiteral("friends_summary");
    summary.title = t(key).arg(QString::number(friends.size()), QString::number(servers.size()));
    const QString listed = names.join(QStringLiteral(", "));
    summary.body = core::cut_at_characters(listed, MAX_SUMMARY_NAMES);
    if (summary.body.size() < listed.size()) {
        summary.body += QStringLiteral("…");
    }
    summary.open_label = t(QStringLiteral("friends_racing"));
    return summary;
}

// What leaves one pass: everything when it is MAX_PER_PASS notifications at most; else the first
// ones and, in the last place, a summary of the friends left over (or, when only one friend's
// notification is left over, that one as it is). A favorite left over is not told: the favorites
// panel shows it busy.
std::vector<core::Notification> capped(std::vector<core::Notification> friends,
                                       std::vector<core::Notification> favorites, const core::Translate& t)
{
    constexpr std::size_t most = NotificationWatch::MAX_PER_PASS;
    std::vector<core::Notification> due = std::move(friends);
    const std::size_t friends_count = due.size();
    due.insert(due.end(), std::make_move_iterator(favorites.begin()), std::make_move_iterator(favorites.end()));
    if (due.size() <= most) {
        return due;
    }
    const std::size_t one_by_one = most - 1;
    if (friends_count >= one_by_one + 2) {
        const std::vector<core::Notification> overflow(due.begin() + static_cast<std::ptrdiff_t>(one_by_one),
                                                       due.begin() + static_cast<std::ptrdiff_t>(friends_count));
        due.resize(one_by_one);
        due.push_back(summary_of(overflow, t));
        return due;
    }
    due.resize(most);
    return due;
}

}  // namespace

std::vector<core::Notification> NotificationWatch::take_pass(const WatchPass& pass, const core::Translate& t,
                                                             Clock::time_point now)
{
    QHash<QString, QString> friend_names;  // folded key -> the name shown; the first of a key wins
    for (const core::FriendName& listed : pass.friends.friends) {
        if (!listed.key.isEmpty() && !friend_names.contains(listed.key)) {
            friend_names.insert(listed.key, core::quoted_name(listed.name.trimmed()));
        }
    }
    // Roster index -> the friends' keys found on it, in the order of its drivers.
    QHash<std::size_t, QStringList> found_on;
    for (const core::FriendsOnServers::Sighting& sighting : pass.friends.sightings) {
        found_on[sighting.roster].append(pass.friends.friends[sighting.friend_index].key);
    }
    QHash<QString, std::shared_ptr<core::ServerRecord>> records;
    for (const auto& record : pass.records) {
        if (record && !records.contains(record->address_key())) {
            records.insert(record->address_key(), record);
        }
    }
    const auto cooled_down = [now](Clock::time_point then) { return now - then >= COOL_DOWN; };

    // Friends. Every friend starts out driving nowhere, so the first pass tells about the friends
    // already on a server: that is what the user wants to know on starting the program.
    std::vector<core::Notification> friends_due;
    QHash<QString, QSet<QString>> driving;
    QSet<QString> answered_now;
    for (std::size_t r = 0; r < pass.rosters.size(); ++r) {
        const core::ServerRoster& roster = pass.rosters[r];
        if (!roster.server) {
            continue;
        }
        const QString key = roster.server->address_key();
        const std::shared_ptr<core::ServerRecord> record = records.value(key, roster.server);
        if (roster.state != core::ServerRoster::State::answered || !answered(*record) || answered_now.contains(key)) {
            continue;
        }
        answered_now.insert(key);
        const QSet<QString> before = driving_.value(key);
        QHash<QString, Clock::time_point>& seen = seen_[key];
        QSet<QString> now_driving;
        for (const QString& folded : found_on.value(r)) {
            now_driving.insert(folded);
            // Missing from a pass or two, or from a load that did not list the server, is not
            // leaving: a friend seen here within the cool-down is not news on coming back.
            const auto last_seen = seen.constFind(folded);
            const bool fresh = !before.contains(folded) && (last_seen == seen.cend() || cooled_down(*last_seen));
            seen.insert(folded, now);
            if (pass.kinds.friends && fresh) {
                const QString& name = friend_names.value(folded);
                core::Notification told = about(core::Notification::Kind::friend_driving, name, *record,
                                                t(QStringLiteral("notify_friend_title")).arg(name), t);
                // One bubble per friend: a friend moving on shows where to now in the same place.
                told.replace_key = QStringLiteral("friend:") + folded;
                told.join_label = t(QStringLiteral("notify_join"));
                friends_due.push_back(std::move(told));
            }
        }
        if (!now_driving.isEmpty()) {
            driving.insert(key, now_driving);
        }
    }
    // A listed server that did not answer keeps the friends last seen on it: a friend is not taken
    // for gone (and told again on the next answer) because one question went unanswered. A server
    // no longer listed is forgotten; the cool-down still covers a friend seen there lately.
    for (auto it = driving_.cbegin(); it != driving_.cend(); ++it) {
        if (answered_now.contains(it.key()) || !records.contains(it.key())) {
            continue;
        }
        QSet<QString> kept;
        for (const QString& folded : it.value()) {
            if (friend_names.contains(folded)) {
                kept.insert(folded);
            }
        }
        if (!kept.isEmpty()) {
            driving.insert(it.key(), kept);
        }
    }
    driving_ = std::move(driving);
    for (auto server = seen_.begin(); server != seen_.end();) {
        server->removeIf(
            [&](const std::pair<const QString&, Clock::time_point&>& seen) { return cooled_down(seen.second); });
        server = server->isEmpty() ? seen_.erase(server) : std::next(server);
    }

    // Favorites. A favorite first watched (at the first pass, or just added) is taken as it is
    // found, without a notification: the favorites panel already shows it busy as the program
    // starts or the favorite is added, and a burst of bubbles for every busy favorite at start
    // would drown the ones about friends. A notification is for a change while the user looks
    // elsewhere. A favorite that does not answer keeps its last known state; one first watched
    // while not answering counts as empty, so its first drivers are told.
    std::vector<core::Notification> favorites_due;
    favorite_told_.removeIf(
        [&](const std::pair<const QString&, Clock::time_point&>& told) { return cooled_down(told.second); });
    QHash<QString, FavoriteSeen> seen_now;
    for (const WatchedFavorite& favorite : pass.favorites) {
        if (seen_now.contains(favorite.address_key)) {
            continue;
        }
        const core::FavoriteAlert alert = favorite.alert.value_or(
            pass.kinds.favorites ? core::FavoriteAlert::alive : core::FavoriteAlert::off);
        const core::FavoriteAlert level = alert == core::FavoriteAlert::off ? core::FavoriteAlert::alive : alert;
        const std::shared_ptr<core::ServerRecord> record = records.value(favorite.address_key);
        const bool known_now = record && answered(*record);
        const FavoriteSeen now_seen{level, known_now && reached(*record, level)};
        const auto before = favorite_seen_.constFind(favorite.address_key);
        // A favorite whose number changed is taken as it is found, like one just added: the user
        // chose the number with the server in view.
        if (before == favorite_seen_.cend() || before->level != level) {
            seen_now.insert(favorite.address_key, now_seen);
            continue;
        }
        if (!known_now) {
            seen_now.insert(favorite.address_key, *before);
            continue;
        }
        seen_now.insert(favorite.address_key, now_seen);
        // A server whose count jumps across the number every pass is told once per cool-down.
        if (alert != core::FavoriteAlert::off && now_seen.reached && !before->reached &&
            !favorite_told_.contains(favorite.address_key)) {
            favorite_told_.insert(favorite.address_key, now);
            const QString name = core::quoted_name(favorite.name.isEmpty() ? record->name : favorite.name);
            core::Notification told = about(core::Notification::Kind::favorite_busy, name, *record,
                                            t(QStringLiteral("notify_favorite_title")).arg(name), t);
            told.replace_key = QStringLiteral("favorite:") + favorite.address_key;
            told.join_label = t(QStringLiteral("notify_join"));
            favorites_due.push_back(std::move(told));
        }
    }
    favorite_seen_ = std::move(seen_now);
    return capped(std::move(friends_due), std::move(favorites_due), t);
}

core::Notification seat_wait_notification(SeatWaitEnd end, const core::ServerRecord& server, const core::Translate& t)
{
    if (end == SeatWaitEnd::joined) {
        return about(core::Notification::Kind::seat_free, QString(), server,
                     t(QStringLiteral("notify_seat_free_title")), t);
    }
    if (end == SeatWaitEnd::password_needed) {
        // Opening it shows the server's details, where the password is typed and the wait started
        // again.
        return about(core::Notification::Kind::seat_password_needed, QString(), server,
                     t(QStringLiteral("notify_seat_password_title")), t);
    }
    return about(core::Notification::Kind::seat_gave_up, QString(), server,
                 t(QStringLiteral("notify_seat_gave_up_title")), t);
}

}  // namespace lapwire::watch
