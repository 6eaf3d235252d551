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

// friends.json: the drivers the user follows, by name as a server reported it, in the order they
// were added:
//
//     {
//       "version": 1,
//       "friends": [
//         {
//           "name": "Jörg Müller",
//           "added": "2026-12-16T15:08:00Z"
//         }
//       ]
//     }
//
// No widgets here, so the format is tested without a display.

inline constexpr int FRIENDS_FILE_VERSION = 1;
// More friends than anyone follows; a bound on what every roster is matched against.
inline constexpr std::size_t MAX_FRIENDS = 500;
// Longest friend's name kept, in characters, after it is cleaned as a network text.
inline constexpr qsizetype MAX_FRIEND_NAME = 64;

struct Friend final {
    QString name;     // as the server reported it, cleaned like every network text
    QDateTime added;  // UTC; invalid when the file had no usable time
};

// Why the friends could not be read or written.
struct FriendsFailure final {
    enum class Kind {
        unreadable,      // the file exists but cannot be read, or holds no JSON
        not_a_list,      // it holds JSON, but no object with a list of friends
        not_kept_aside,  // the file that could not be used could not be copied aside
        not_written,     // the file could not be replaced
        not_added,       // a name that cannot be a friend's, or a full list: nothing changed
    };
    Kind kind;
    QString detail;  // why, in words for a message; never any of the file's text
};

// The name as a friend is kept: cleaned as a network text and trimmed; nothing when it is empty
// then or longer than MAX_FRIEND_NAME characters.
std::optional<QString> friend_name(const QString& name);

// What a readable file held: the friends that can be used, and an English line for each entry
// that was left out (its place and why, never its text).
struct FriendsRead final {
    std::vector<Friend> friends;
    QStringList skipped;
};

// Reads the file; a missing file is an empty list. Entries that are not objects with a usable
// name, names already listed (by driver_name_key) and everything after MAX_FRIENDS are skipped.
core::Result<FriendsRead, FriendsFailure> read_friends_file(const QString& path);

nlohmann::ordered_json friends_to_json(const std::vector<Friend>& friends);

// Writes the whole list atomically, readable by its owner only. Returns the failure, or nothing.
std::optional<FriendsFailure> write_friends_file(const QString& path, const std::vector<Friend>& friends);

// An ISO-8601 UTC time as the files hold it ("2026-12-16T15:08:00Z", with milliseconds when it
// has some: "2026-12-16T15:08:00.500Z"), and back; an invalid time reads back from a text that is
// not one, names no zone, or falls outside the years 1 to 9999 in UTC.
QString utc_time_text(const QDateTime& time);
QDateTime utc_time_from_text(const QString& text);

}  // namespace lapwire::favorites
