/*
 * Keeps one game's fixed values in a compile-time constant; the name stays a UTF-16 literal until
 * game_name_text() copies it into a QString.
 */
#pragma once

#include <QString>

namespace lapwire::core {

// The served game's constants.
struct Ams2Config final {
    int appid = 1066890;
    int default_port = 27015;
    int query_port = 27015;
    const char16_t* game_name = u"Automobilista 2";

    QString game_name_text() const { return QString::fromUtf16(game_name); }
};

inline constexpr Ams2Config AMS2_CONFIG{};

}  // namespace lapwire::core
