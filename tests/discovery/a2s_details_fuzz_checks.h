#pragma once

// What the details fuzz targets check of a whole player or rules answer, whether it came in one
// datagram or was put back together from split parts.
#include "discovery/a2s_details.h"
#include "support/fuzz_checks.h"
#include "support/network_text_checks.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>

inline void check_a2s_details_parse(const QByteArray& answer)
{
    using namespace lapwire::discovery;
    const auto size = static_cast<std::size_t>(answer.size());
    if (const auto players = parse_a2s_player(answer)) {
        // However many entries the answer holds, a roster keeps at most the cap.
        fuzz_check(players->size() <= A2S_MAX_ROSTER_PLAYERS);
        // Each entry takes at least 10 bytes after the 6 of the header and count.
        fuzz_check(players->size() * 10 + 6 <= size);
        for (const PlayerEntry& player : *players) {
            fuzz_check(is_one_line_network_text(player.name));
            fuzz_check(std::isfinite(player.seconds) && player.seconds >= 0);
        }
        fuzz_check(!parse_a2s_rules(answer));
    }
    if (const auto rules = parse_a2s_rules(answer)) {
        fuzz_check(rules->size() * 2 + 7 <= size);
        for (const ServerRule& rule : *rules) {
            fuzz_check(is_one_line_network_text(rule.name));
            fuzz_check(is_one_line_network_text(rule.value));
        }
    }
}
