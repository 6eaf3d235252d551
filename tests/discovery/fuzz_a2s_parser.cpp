// libFuzzer target for the A2S answer parser. The same entry point replays the checked-in corpus
// as an ordinary test (test_a2s_parser_corpus_replay), so every crash found once stays fixed.
#include "core/network_text.h"
#include "discovery/a2s_info.h"
#include "support/fuzz_checks.h"
#include "support/network_text_checks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace lapwire::core;
using namespace lapwire::discovery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    if (const auto info = parse_a2s_info(answer)) {
        fuzz_check(info->player_count >= 0 && info->player_count <= 255);
        fuzz_check(info->max_players >= 0 && info->max_players <= 255);
        fuzz_check(info->server_name.toUtf8().size() < answer.size());
        fuzz_check(info->map_name.toUtf8().size() < answer.size());
        fuzz_check(is_one_line_network_text(info->server_name));
        fuzz_check(is_one_line_network_text(info->map_name));
        fuzz_check(!info->version || is_one_line_network_text(*info->version));
    }
    if (const auto challenge = parse_a2s_challenge(answer)) {
        fuzz_check(challenge->size() == 4);
        fuzz_check(!parse_a2s_info(answer));
    }

    // Decoding drops bytes but never adds any, and what it gives back is valid UTF-8 on one line
    // that decodes to itself.
    const QString text = network_text_from_utf8(answer.constData(), size);
    const QByteArray encoded = text.toUtf8();
    fuzz_check(static_cast<std::size_t>(encoded.size()) <= size);
    fuzz_check(is_one_line_network_text(text));
    fuzz_check(network_text_from_utf8(encoded.constData(), static_cast<std::size_t>(encoded.size())) == text);
    fuzz_check(network_text(text) == text);
    return 0;
}
