#pragma once

#include "favorites/favorite.h"

#include <QString>

#include <optional>
#include <vector>

class PasswordProtector;

// favorites.json: a JSON array of favorite objects in the user's order, with the join passwords
// protected at rest. No widgets here, so the format is tested without a display.

struct FavoritesReadResult final {
    std::vector<Favorite> favorites;
    // Set when the file exists but could not be used (unreadable, not JSON, not an array of
    // objects); the list is then empty and the file must be kept aside before it is replaced.
    std::optional<QString> error;
};

// Reads the file; a missing file is an empty list and no error. Protected passwords are opened
// with `protector` (which may be null: every protected password then stays unopened).
FavoritesReadResult read_favorites_file(const QString& path, PasswordProtector* protector);

// The JSON written for the list: every member as held, `password` in its protected form (an
// empty password stays empty). Nothing when a password could not be protected, with `error` set:
// a password is never written in the clear.
std::optional<nlohmann::ordered_json> favorites_to_json(std::vector<Favorite>& favorites, PasswordProtector* protector,
                                                        QString& error);

// Copies an unreadable favorites file beside itself as "<name>.unreadable-<timestamp>" (with a
// counter when that name is taken). Returns the failure's description, or nothing on success or
// when the file is gone.
std::optional<QString> keep_unreadable_file_aside(const QString& path);

// Writes the whole list atomically. Returns the failure's description, or nothing on success.
std::optional<QString> write_favorites_file(const QString& path, std::vector<Favorite>& favorites,
                                            PasswordProtector* protector);
