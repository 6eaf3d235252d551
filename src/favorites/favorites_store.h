#pragma once

#include "core/result.h"
#include "favorites/favorite.h"

#include <QString>

#include <optional>
#include <vector>

namespace lapwire::favorites {

class PasswordProtector;

// favorites.json: a JSON array of favorite objects in the user's order, with the join passwords
// protected at rest. No widgets here, so the format is tested without a display.

// Why the favorites could not be read or written.
struct FavoritesFailure final {
    enum class Kind {
        unreadable,      // the file exists but cannot be read, or holds no JSON
        not_a_list,      // it holds JSON, but no list of favorite objects
        unprotected,     // a join password could not be protected, so nothing was written
        not_kept_aside,  // the unreadable file could not be copied aside
        not_written,     // the file could not be replaced
    };
    Kind kind;
    QString detail;  // why, in words for a message; never any of the file's text
};

// Reads the file; a missing file is an empty list. A file that exists but cannot be used must be
// kept aside before it is replaced. Protected passwords are opened with `protector` (which may be
// null: every protected password then stays unopened).
core::Result<std::vector<Favorite>, FavoritesFailure> read_favorites_file(const QString& path,
                                                                          PasswordProtector* protector);

// The JSON written for the list: every member as held, `password` in its protected form (an
// empty password stays empty). Kind::unprotected when a password could not be protected: a
// password is never written in the clear.
core::Result<nlohmann::ordered_json, FavoritesFailure> favorites_to_json(std::vector<Favorite>& favorites,
                                                                         PasswordProtector* protector);

// Writes the whole list atomically. Returns the failure, or nothing on success.
std::optional<FavoritesFailure> write_favorites_file(const QString& path, std::vector<Favorite>& favorites,
                                                     PasswordProtector* protector);

}  // namespace lapwire::favorites
