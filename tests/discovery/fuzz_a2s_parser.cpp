// libFuzzer target for the A2S answer parser. The same entry point replays the checked-in corpus
// as an ordinary test (test_a2s_corpus_replay.cpp), so every crash found once stays fixed.
#include "discovery/a2s_packet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray answer(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    if (const auto info = parse_a2s_info(answer)) {
        check(info->player_count >= 0 && info->player_count <= 255);
        check(info->max_players >= 0 && info->max_players <= 255);
        check(info->server_name.toUtf8().size() < answer.size());
        check(info->map_name.toUtf8().size() < answer.size());
    }
    if (const auto challenge = parse_a2s_challenge(answer)) {
        check(challenge->size() == 4);
        check(!parse_a2s_info(answer));
    }

    // Decoding drops bytes but never adds any, and what it gives back is valid UTF-8 that decodes
    // to itself.
    const QString text = decode_utf8_dropping_invalid(answer.constData(), size);
    const QByteArray encoded = text.toUtf8();
    check(static_cast<std::size_t>(encoded.size()) <= size);
    check(decode_utf8_dropping_invalid(encoded.constData(), static_cast<std::size_t>(encoded.size())) == text);
    return 0;
}
