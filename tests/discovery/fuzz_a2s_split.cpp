// libFuzzer target for the reassembly of split answers; replayed over its corpus as
// test_a2s_split_corpus_replay. The input is a run of datagrams, each preceded by its length in
// two bytes (little-endian), so that one input can hold a whole set of parts.
#include "a2s_details_fuzz_checks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace lapwire::discovery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    A2sSplitAssembler assembler;
    std::size_t pos = 0;
    while (pos + 2 <= size) {
        const std::size_t length = std::min<std::size_t>(data[pos] | (data[pos + 1] << 8), size - pos - 2);
        const QByteArray datagram(reinterpret_cast<const char*>(data + pos + 2), static_cast<qsizetype>(length));
        pos += 2 + length;

        const auto before = assembler.state();
        const auto now = assembler.add(datagram);
        fuzz_check(now == assembler.state());
        // Settled stays settled.
        fuzz_check(before == A2sSplitAssembler::State::collecting || now == before);
        if (now == A2sSplitAssembler::State::complete) {
            const QByteArray& answer = assembler.answer();
            fuzz_check(static_cast<std::size_t>(answer.size()) <= A2S_MAX_REASSEMBLED_BYTES);
            fuzz_check(answer.startsWith("\xFF\xFF\xFF\xFF"));
            // The program parses a finished answer once, when its last part arrives; later
            // datagrams change nothing of it.
            if (before == A2sSplitAssembler::State::collecting) {
                check_a2s_details_parse(answer);
            }
        } else {
            fuzz_check(assembler.answer().isEmpty());
        }
    }
    return 0;
}
