#pragma once

#include <array>

namespace lapwire::core {

// How busy a favorite gets before a notification says so. A favorite without a choice of its own
// follows the Settings box for favorites: `alive` when it is ticked, `off` when not.
enum class FavoriteAlert {
    off,    // never told
    alive,  // from no drivers to some
    four,   // from fewer than 4 drivers to 4 or more
    eight,  // from fewer than 8 drivers to 8 or more
    full,   // on reaching its maximum of players
};

// The choices in the order they are offered.
inline constexpr std::array<FavoriteAlert, 5> FAVORITE_ALERTS{FavoriteAlert::off, FavoriteAlert::alive,
                                                              FavoriteAlert::four, FavoriteAlert::eight,
                                                              FavoriteAlert::full};

// The drivers a count must reach for `alert`; 0 for off and full, which no fixed count stands for.
inline constexpr int favorite_alert_drivers(FavoriteAlert alert)
{
    switch (alert) {
    case FavoriteAlert::alive:
        return 1;
    case FavoriteAlert::four:
        return 4;
    case FavoriteAlert::eight:
        return 8;
    case FavoriteAlert::off:
    case FavoriteAlert::full:
        return 0;
    }
    return 0;
}

}  // namespace lapwire::core
