#include "app/notification_watch.h"

#include "core/network_text.h"
#include "core/driver_name.h"

namespace lapwire::app {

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

}  // namespace

std::vector<WatchedFriend> watched_friends(const QStringList& names)
{
    std::vector<WatchedFriend> friends;
    friends.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) {
        QString key = core::driver_name_key(name);
        if (!key.isEmpty()) {
            friends.push_back({std::move(key), name.trimmed()});
        }
    }
    return friends;
}

std::vector<core::Notification> NotificationWatch::take_pass(const WatchPass& pass, const core::Translate& t)
{
    std::vector<core::Notification> due;

    QHash<QString, QString> friend_names;  // folded key -> the name shown; the first of a key wins
    for (const WatchedFriend& watched : pass.friends) {
        if (!friend_names.contains(watched.key)) {
            friend_names.insert(watched.key, core::quoted_name(watched.display_name));
        }
    }
    QHash<QString, std::shared_ptr<core::ServerRecord>> records;
    for (const auto& record : pass.records) {
        if (record && !records.contains(record->address_key())) {
            records.insert(record->address_key(), record);
        }
    }

    // Friends. Every friend starts out driving nowhere, so the first pass tells about the friends
    // already on a server: that is what the user wants to know on starting the program.
    QHash<QString, QSet<QString>> driving;
    QSet<QString> answered_now;
    for (const core::ServerRoster& roster : pass.rosters) {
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
        QSet<QString> now;
        for (const QString& driver : roster.drivers) {
            const QString folded = core::driver_name_key(driver);
            if (!friend_names.contains(folded) || now.contains(folded)) {
                continue;
            }
            now.insert(folded);
            if (pass.kinds.friends && !before.contains(folded)) {
                const QString& name = friend_names.value(folded);
                due.push_back(about(core::Notification::Kind::friend_driving, name, *record,
                                    t(QStringLiteral("notify_friend_title")).arg(name), t));
            }
        }
        if (!now.isEmpty()) {
            driving.insert(key, now);
        }
    }
    // A server that did not answer, or is not listed this time, keeps the friends last seen on it:
    // a friend is not taken for gone (and told again on the next answer) because one question went
    // unanswered.
    for (auto it = driving_.cbegin(); it != driving_.cend(); ++it) {
        if (answered_now.contains(it.key())) {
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

    // Favorites. A favorite first watched (at the first pass, or just added) is taken as it is
    // found, without a notification: the favorites panel already shows it busy as the program
    // starts or the favorite is added, and a burst of bubbles for every busy favorite at start
    // would drown the ones about friends. A notification is for a change while the user looks
    // elsewhere. A favorite that does not answer keeps its last known state; one first watched
    // while not answering counts as empty, so its first drivers are told.
    QHash<QString, bool> busy;
    for (const WatchedFavorite& favorite : pass.favorites) {
        if (busy.contains(favorite.address_key)) {
            continue;
        }
        const std::shared_ptr<core::ServerRecord> record = records.value(favorite.address_key);
        const bool known_now = record && answered(*record);
        const bool busy_now = known_now && record->player_count.value_or(0) > 0;
        const auto before = favorite_busy_.constFind(favorite.address_key);
        if (before == favorite_busy_.cend()) {
            busy.insert(favorite.address_key, busy_now);
            continue;
        }
        if (!known_now) {
            busy.insert(favorite.address_key, *before);
            continue;
        }
        busy.insert(favorite.address_key, busy_now);
        if (pass.kinds.favorites && busy_now && !*before) {
            const QString name = core::quoted_name(favorite.name.isEmpty() ? record->name : favorite.name);
            due.push_back(about(core::Notification::Kind::favorite_busy, name, *record,
                                t(QStringLiteral("notify_favorite_title")).arg(name), t));
        }
    }
    favorite_busy_ = std::move(busy);
    return due;
}

core::Notification seat_wait_notification(SeatWaitEnd end, const core::ServerRecord& server, const core::Translate& t)
{
    if (end == SeatWaitEnd::joined) {
        return about(core::Notification::Kind::seat_free, QString(), server,
                     t(QStringLiteral("notify_seat_free_title")), t);
    }
    return about(core::Notification::Kind::seat_gave_up, QString(), server,
                 t(QStringLiteral("notify_seat_gave_up_title")), t);
}

}  // namespace lapwire::app
