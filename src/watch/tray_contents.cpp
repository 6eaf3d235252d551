/*
 * Turns one set of facts into the tray icon's tool tip and menu entries. The tool tip is built
 * line by line: driver totals or a loading text, then driving friends up to a limit, then a note
 * when live updates are off. The menu puts its fixed entries around a group of servers, friends'
 * servers before busy favorites. Server and friend names are shortened by the same helper in both.
 */
#include "watch/tray_contents.h"

#include "core/network_text.h"

#include <QSet>

namespace lapwire::watch {

namespace {

// A name on one line and short enough for a tool tip's or a menu's line.
QString tray_name(const QString& name)
{
    const QString line = core::network_text(name).trimmed();
    if (line.size() <= MAX_TRAY_NAME) {
        return line;
    }
    // One character less than the limit leaves room for the ellipsis.
    return core::cut_at_characters(line, MAX_TRAY_NAME - 1) + QChar(0x2026);
}

long long drivers_on(const core::ServerRecord& record)
{
    // A missing or negative count reads as 0, so it can't lower the total.
    return record.player_count.value_or(0) > 0 ? *record.player_count : 0;
}

QString server_label(const core::ServerRecord& record)
{
    return tray_name(record.name) + QStringLiteral(" (") + record.players + u')';
}

}  // namespace

TrayContents tray_contents(const TrayFacts& facts, const core::Translate& t)
{
    TrayContents contents;
    QStringList lines{QStringLiteral("Lapwire")};
    if (!facts.servers_loaded) {
        lines.append(t(QStringLiteral("loading")));
    } else {
        long long drivers = 0;
        long long servers = 0;
        for (const std::shared_ptr<core::ServerRecord>& record : facts.listed) {
            if (const long long on = drivers_on(*record); on > 0) {
                drivers += on;
                ++servers;
            }
        }
        // The key picks the wording by count: 5 drivers on 1 server give
        // "tray_drivers_drivers_server", and zero takes the plural.
        const QString key = QStringLiteral("tray_drivers_%1_%2")
                                .arg(drivers == 1 ? QStringLiteral("driver") : QStringLiteral("drivers"),
                                     servers == 1 ? QStringLiteral("server") : QStringLiteral("servers"));
        lines.append(t(key).arg(drivers).arg(servers));
    }

    // Each friend once, on the first server found: the tool tip is a glance, the find window tells all.
    std::size_t friends_named = 0;
    std::size_t friends_driving = 0;
    for (const core::FriendsOnServers::Whereabouts& friend_now : facts.friends.friends) {
        // Only the first seat is looked at here, though the menu below goes through all of them.
        if (friend_now.seats.empty() || !friend_now.seats.front().server) {
            continue;
        }
        ++friends_driving;
        if (friends_named < MAX_TRAY_FRIENDS) {
            // Both names go into one arg() call, so a "%2" inside a friend's name is not filled
            // in.
            lines.append(t(QStringLiteral("tray_friend_on"))
                             .arg(tray_name(friend_now.name), tray_name(friend_now.seats.front().server->name)));
            ++friends_named;
        }
    }
    if (friends_driving > friends_named) {
        // The friends past the limit: with 5 driving and 3 named, this is 2. The test above keeps
        // the unsigned subtraction from running with nothing left over.
        const std::size_t more = friends_driving - friends_named;
        lines.append(t(more == 1 ? QStringLiteral("tray_more_friend") : QStringLiteral("tray_more_friends")).arg(more));
    }
    if (!facts.live_updates) {
        lines.append(t(QStringLiteral("tray_not_watched")));
    }
    contents.tool_tip = lines.join(u'\n');

    std::vector<TrayEntry>& entries = contents.entries;
    entries.push_back({TrayEntry::Kind::show_window, t(QStringLiteral("tray_show")), {}, false});
    QSet<QString> listed_keys;
    bool first_server = true;
    const auto add_server = [&](const core::ServerRecord& record) {
        const QString key = record.address_key();
        // The set holds one key per server entry, so its size is the count the limit is checked
        // against. Two friends on one server give one entry.
        if (listed_keys.size() >= static_cast<qsizetype>(MAX_TRAY_SERVERS) || listed_keys.contains(key)) {
            return;
        }
        listed_keys.insert(key);
        // The flag is true just for the first server added, whichever loop below adds it.
        entries.push_back({TrayEntry::Kind::server, server_label(record), key, first_server});
        first_server = false;
    };
    // The friends' servers first, in the friends list's order.
    for (const core::FriendsOnServers::Whereabouts& friend_now : facts.friends.friends) {
        for (const core::FriendsOnServers::Seat& seat : friend_now.seats) {
            if (seat.server) {
                add_server(*seat.server);
            }
        }
    }
    for (const QString& key : facts.favorite_keys) {
        const std::shared_ptr<core::ServerRecord> record = facts.index.value(key);
        // A favorite without a record or with nobody driving is passed over and takes no place
        // from the limit.
        if (record && drivers_on(*record) > 0) {
            add_server(*record);
        }
    }
    entries.push_back({TrayEntry::Kind::race_times, t(QStringLiteral("tray_race_times")), {}, true});
    entries.push_back({TrayEntry::Kind::refresh, core::upper(t(QStringLiteral("refresh"))), {}, false});
    entries.push_back({TrayEntry::Kind::quit, t(QStringLiteral("tray_quit")), {}, true});
    return contents;
}

}  // namespace lapwire::watch
