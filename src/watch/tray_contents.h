#pragma once

#include "core/friend_match.h"
#include "core/server_record.h"
#include "core/texts.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <vector>

namespace lapwire::watch {

// What the tray's tool tip and menu are made from: the list as the last load and live pass left
// it, where the friends drive, and the favorites by their address keys.
struct TrayFacts final {
    bool servers_loaded = false;
    // The servers of the last load, as the list holds them.
    std::vector<std::shared_ptr<core::ServerRecord>> listed;
    core::FriendsOnServers friends;
    // The favorites' address keys (core::ServerRecord::address_key), in their list's order, and
    // where to look their servers up.
    QStringList favorite_keys;
    core::ServerIndex index;
    // Without the live updates nothing is asked again while the window is hidden.
    bool live_updates = false;
};

// One entry of the tray's menu, in the order shown.
struct TrayEntry final {
    enum class Kind {
        show_window,  // "Show Lapwire"
        server,       // a server with a friend or a favorite with drivers: its details
        race_times,   // "When do people race?"
        refresh,      // a new load of the list
        quit,         // ends Lapwire
    };
    Kind kind = Kind::show_window;
    QString label;
    QString address_key;  // for Kind::server
    // A line between this entry and the one before.
    bool separator_before = false;

    bool operator==(const TrayEntry&) const = default;
};

struct TrayContents final {
    QString tool_tip;
    std::vector<TrayEntry> entries;

    bool operator==(const TrayContents&) const = default;
};

// The most friends the tool tip names, and the most servers the menu lists; the rest are counted.
inline constexpr std::size_t MAX_TRAY_FRIENDS = 5;
inline constexpr std::size_t MAX_TRAY_SERVERS = 8;
// The longest server or driver name the tray quotes, "…" included.
inline constexpr qsizetype MAX_TRAY_NAME = 40;

// The tool tip and the menu for these facts, worded by `t`. The tool tip says how many drive on
// how many servers and which friends drive where (at most MAX_TRAY_FRIENDS lines, then how many
// more); the menu lists the servers where friends drive, then the favorites with drivers, each
// once and at most MAX_TRAY_SERVERS in all.
TrayContents tray_contents(const TrayFacts& facts, const core::Translate& t);

}  // namespace lapwire::watch
