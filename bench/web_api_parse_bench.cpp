// How long turning a Web API body into its entries takes, against the JSON library's plain parse
// of the same body (no depth limit, measured in the same run), how soon a body at the size cap is
// refused and how soon a set cancel flag stops its parse. For comparison it also times the
// library's parse with a depth-limiting callback, the way the answer was once parsed, on smaller
// lists: that one grows with the square of the list.
#include "core/json_parse.h"
#include "discovery/server_entry.h"
#include "discovery/steam_web_api.h"

#include <QElapsedTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace lapwire::core;
using namespace lapwire::discovery;

namespace {

QByteArray sibling_entries(qsizetype count, const QByteArray& entry)
{
    QByteArray body = R"({"response":{"servers":[)";
    body.reserve(body.size() + count * (entry.size() + 1) + 3);
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0) {
            body += ',';
        }
        body += entry;
    }
    return body + "]}}";
}

template <typename Step> double median_ms(int runs, Step step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::size_t plain_parse(const QByteArray& body)
{
    const auto document = nlohmann::json::parse(body.constBegin(), body.constEnd());
    return document["response"]["servers"].size();
}

std::size_t callback_parse(const QByteArray& body)
{
    const nlohmann::json::parser_callback_t limit_depth = [](int depth, nlohmann::json::parse_event_t event,
                                                             nlohmann::json&) {
        if (depth >= 32 &&
            (event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start)) {
            throw std::runtime_error("too deep");
        }
        return true;
    };
    const auto document = nlohmann::json::parse(body.constBegin(), body.constEnd(), limit_depth);
    return document["response"]["servers"].size();
}

void compare(const char* label, const QByteArray& body, int runs)
{
    std::size_t ours = 0;
    std::size_t plain = 0;
    const double ours_ms = median_ms(runs, [&] {
        const auto entries = entries_from_body(body);
        ours = entries ? entries->size() : 0;
    });
    const double plain_ms = median_ms(runs, [&] { plain = plain_parse(body); });
    std::printf("%-34s %9.1f KiB  entries_from_body %8.1f ms   plain parse %8.1f ms   ratio %.2f%s\n", label,
                static_cast<double>(body.size()) / 1024.0, ours_ms, plain_ms, ours_ms / plain_ms,
                ours == plain ? "" : "   (ENTRY COUNTS DIFFER)");
}

}  // namespace

int main()
{
    std::printf("Web API body to entries, median of 5 runs, against the JSON library's plain parse\n");
    compare("300,000 sibling entries {}", sibling_entries(300'000, "{}"), 5);
    compare("300,000 sibling lists []", sibling_entries(300'000, "[]"), 5);
    compare("5,000 real entries",
            sibling_entries(5'000,
                            R"({"addr":"10.1.2.3:27016","gameport":27015,"name":"AMS2 League Server - GT3 )"
                            R"(Sprint","map":"Spa_Francorchamps","players":12,"max_players":24,)"
                            R"("secure":true,"password":false})"),
            5);
    // The largest body the load accepts, one entry after the other: refused once the entries would
    // take more memory than any server list.
    const QByteArray capped = sibling_entries((MAX_API_ANSWER_BYTES - 64) / 3, "{}");
    const double refusal_ms = median_ms(3, [&] { (void)entries_from_body(capped); });
    std::printf("%-34s %9.1f KiB  refused after %8.1f ms\n", "body at the size cap (32 MiB) {}",
                static_cast<double>(capped.size()) / 1024.0, refusal_ms);

    std::printf("\nThe depth-limiting callback of the JSON library, for comparison (one run each)\n");
    for (const qsizetype count : {10'000, 20'000, 40'000}) {
        const QByteArray body = sibling_entries(count, "{}");
        const double callback_ms = median_ms(1, [&] { callback_parse(body); });
        const double ours_ms = median_ms(3, [&] { (void)entries_from_body(body); });
        std::printf("%6lld sibling entries: callback %9.1f ms   entries_from_body %6.2f ms   ratio %.0f\n",
                    static_cast<long long>(count), callback_ms, ours_ms, callback_ms / ours_ms);
    }

    std::printf("\nCancel during the parse of the 32 MiB body: time from setting the flag to the return\n");
    std::vector<double> latencies;
    for (const int delay_ms : {5, 20, 60}) {
        std::atomic_bool cancel{false};
        QElapsedTimer since_set;
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            since_set.start();
            cancel.store(true);
        });
        const auto entries = entries_from_body(capped, &cancel);
        const char* outcome = entries                                ? "finished before the flag was seen,"
            : entries.error().kind == WebApiFailure::Kind::cancelled ? "cancelled"
                                                                     : "refused before the flag was seen,";
        const double latency = static_cast<double>(since_set.nsecsElapsed()) / 1e6;
        canceller.join();
        std::printf("flag set after %3d ms: %s %.2f ms later\n", delay_ms, outcome, latency);
    }
    return 0;
}
