// libFuzzer target for the A2S_PLAYER and A2S_RULES parsers; replayed over its corpus as
// test_a2s_details_parser_corpus_replay.
#include "discovery/a2s_details.h"
#include "support/fuzz_checks.h"
#include "support/network_text_checks.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace lapwire::discovery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    if (const auto players = parse_a2s_player(answer)) {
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
    return 0;
}
