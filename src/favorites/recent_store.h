#pragma once

#include "core/result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace lapwire::favorites {

// recent.json: the servers the user joined, newest first, one entry per address and game port:
//
//     {
//       "version": 1,
//       "servers": [
//         {
//           "name": "Orvanti GT3",
//           "address": "203.0.113.7",
//           "port": 27015,
//           "query_port": 27016,
//           "joined": "2026-12-16T15:08:00Z"
//         }
//       ]
//     }
//
// "query_port" is there when the list knew it at the join. A join password is never part of it: a
// recent server has no member for one.

inline constexpr int RECENT_FILE_VERSION = 1;
inline constexpr std::size_t MAX_RECENT_SERVERS = 50;

struct RecentServer final {
    QString name;  // as the list showed it when joined, cleaned like every network text
    QString ip;
    int port = 0;        // the game port
    QDateTime joined;    // UTC
    int query_port = 0;  // where the server answers queries; 0 when not known

    // The server's address key (core::ServerRecord::make_address_key) by its game port.
    QString address_key() const;
};

// Why the recent servers could not be read or written.
struct RecentFailure final {
    enum class Kind {
        unreadable,      // the file exists but cannot be read, or holds no JSON
        not_a_list,      // it holds JSON, but no object with a list of servers
        not_kept_aside,  // the file that could not be used could not be copied aside
        not_written,     // the file could not be replaced
    };
    Kind kind;
    QString detail;  // why, in words for a message; never any of the file's text
};

// What a readable file held, newest first, and an English line for each entry left out.
struct RecentRead final {
    std::vector<RecentServer> servers;
    QStringList skipped;
};

// Reads the file; a missing file is an empty list. Entries without a name, a valid address, a port
// from 1 to 65535 or a time with its zone are skipped, and so are an address and port listed
// before and everything past MAX_RECENT_SERVERS.
core::Result<RecentRead, RecentFailure> read_recent_file(const QString& path);

nlohmann::ordered_json recent_to_json(const std::vector<RecentServer>& servers);

// Writes the whole list atomically, readable by its owner only. Returns the failure, or nothing.
std::optional<RecentFailure> write_recent_file(const QString& path, const std::vector<RecentServer>& servers);

}  // namespace lapwire::favorites
