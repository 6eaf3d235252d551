// libFuzzer target for the Web API answer: body to entries to records, as a load does. The JSON
// library's own parse of the same body is the reference for what the depth-limited parse must
// give back. The checked-in corpus is replayed as an ordinary test (test_web_api_body_corpus_replay),
// so every input found once stays fixed. Run with a low -timeout: a parse that grows faster than
// the body shows up as a slow input.
#include "core/json_parse.h"
#include "discovery/server_entry.h"
#include "support/fuzz_checks.h"
#include "support/network_text_checks.h"

#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace lapwire::core;
using namespace lapwire::discovery;

namespace {
// How deep the library's value nests, counted without recursion.
std::size_t depth_of(const nlohmann::json& value)
{
    std::size_t deepest = 0;
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [current, depth] = pending.back();
        pending.pop_back();
        if (!current->is_structured()) {
            continue;
        }
        deepest = std::max(deepest, depth);
        for (const auto& child : *current) {
            pending.emplace_back(&child, depth + 1);
        }
    }
    return deepest;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // The depth-limited parse gives exactly what the library gives, or refuses what is too deep.
    std::optional<nlohmann::json> reference;
    std::string reference_error;
    try {
        reference = nlohmann::json::parse(body.constBegin(), body.constEnd());
    } catch (const nlohmann::json::exception& e) {
        reference_error = e.what();
    }
    if (const auto ours = parse_json_limited<nlohmann::json>(body)) {
        fuzz_check(reference.has_value());
        fuzz_check(*ours == *reference);
        fuzz_check(depth_of(*ours) <= MAX_JSON_DEPTH);
    } else {
        const JsonParseFailure& failure = ours.error();
        if (failure.kind == JsonParseFailure::Kind::too_deep) {
            fuzz_check(!reference || depth_of(*reference) > MAX_JSON_DEPTH);
        } else {
            fuzz_check(!reference.has_value());
            fuzz_check(reference_error == failure.parser_message);
        }
        fuzz_check(failure.offset <= static_cast<std::size_t>(body.size()));
        fuzz_check(!failure.detail.empty());
    }

    const auto entries = entries_from_body(body);
    if (!entries) {
        fuzz_check(entries.error().kind == WebApiFailure::Kind::bad_answer);
        fuzz_check(!entries.error().detail.isEmpty());
        return 0;
    }
    for (std::size_t i = 0; i < entries->size() && i < 200; ++i) {
        const auto read = record_from_entry((*entries)[i]);
        if (!read) {
            fuzz_check(read.error().kind == WebApiFailure::Kind::bad_answer);
            fuzz_check(!read.error().detail.isEmpty());
            break;  // a load ends its walk at the first bad entry
        }
        const std::optional<ServerRecord>& record = *read;
        if (!record) {
            continue;
        }
        fuzz_check(!record->ip.isEmpty());
        fuzz_check(record->port >= 1 && record->port <= 65535);
        fuzz_check(record->query_port >= 1 && record->query_port <= 65535);
        fuzz_check(is_one_line_network_text(record->name));
        fuzz_check(is_one_line_network_text(record->map));
        fuzz_check(!record->map.contains(u'_'));
        fuzz_check(!record->ping.has_value());
        const qsizetype slash = record->players.indexOf(u'/');
        fuzz_check(slash >= 0);
        fuzz_check(is_one_line_network_text(record->players.left(slash)));
    }
    return 0;
}
