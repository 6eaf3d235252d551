// libFuzzer target for the A2S_PLAYER and A2S_RULES parsers; replayed over its corpus as
// test_a2s_details_parser_corpus_replay.
#include "a2s_details_fuzz_checks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check_a2s_details_parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
