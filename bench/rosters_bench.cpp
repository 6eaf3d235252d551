// Times the rosters of many servers at once against the loopback simulator: 200 servers, 100 of
// them with players (a quarter of those behind the challenge round, a fifth with answers split
// over several datagrams, some of those compressed), the other 100 silent on A2S_PLAYER or empty;
// every server answers after a simulated round trip of 20-150 ms. Measured: query_a2s_player_batch
// over the 100 servers with players, from the first send to the last roster settled, and as the
// baseline in the same run the A2S_INFO pass of query_a2s_batch over the same servers (one round
// trip each, no challenge). Every roster is checked against what the simulator told.
//
//   bench_rosters [ROUNDS]      (default 5)
#include "a2s_simulator.h"
#include "discovery/a2s_query.h"
#include "median.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int SERVERS = 200;
constexpr std::chrono::milliseconds TIMEOUT{1500};

bool has_players(int i)
{
    return i % 2 == 0;
}

Scenario bench_scenario()
{
    Scenario scenario;
    for (int i = 0; i < SERVERS; ++i) {
        SimulatedServer s;
        s.name = QStringLiteral("Roster bench %1").arg(i);
        s.max_players = 32;
        s.delay_ms = 20 + (i * 37) % 131;  // 20..150 ms, spread evenly
        if (has_players(i)) {
            const int k = i / 2;  // 0..99 among the servers with players
            s.players = 1 + (k * 11) % 32;
            s.details_behaviour = k % 4 == 0 ? SimulatedDetailsBehaviour::challenge : SimulatedDetailsBehaviour::direct;
            if (k % 5 == 1) {
                s.split_size = 200;
                s.split_order = SimulatedSplitOrder::shuffled;
                s.compressed = k % 10 == 1;
            }
        } else if (i % 4 == 1) {
            s.players = 6;
            s.details_behaviour = SimulatedDetailsBehaviour::silent;
        } else {
            s.players = 0;
        }
        scenario.servers.push_back(std::move(s));
    }
    return scenario;
}
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

    Simulator simulator(bench_scenario());
    QString error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    const Scenario& scenario = simulator.scenario();
    std::vector<A2sTarget> targets;
    std::vector<std::size_t> server_of;  // target -> server index
    int challenged = 0;
    int split = 0;
    for (int i = 0; i < SERVERS; ++i) {
        if (!has_players(i)) {
            continue;
        }
        const auto index = static_cast<std::size_t>(i);
        targets.push_back({QStringLiteral("127.0.0.1"), simulator.query_port(index)});
        server_of.push_back(index);
        challenged += scenario.servers[index].details_behaviour == SimulatedDetailsBehaviour::challenge;
        const auto roster = build_a2s_player_answer(made_up_players(index, scenario.servers[index].players));
        split += roster.size() > scenario.servers[index].split_size;
    }
    std::printf("%d servers on loopback, round trips 20-150 ms; asked: the %zu with players (%d behind a challenge, "
                "%d answering split); time-out %lld ms, %d rounds\n\n",
                SERVERS, targets.size(), challenged, split, static_cast<long long>(TIMEOUT.count()), rounds);

    std::vector<double> roster_ms;
    std::vector<double> info_ms;
    bool all_correct = true;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        int rosters_in = 0;
        int rosters_right = 0;
        query_a2s_player_batch(targets, TIMEOUT, [&](std::size_t t, std::optional<std::vector<PlayerEntry>> players) {
            if (!players) {
                return;
            }
            ++rosters_in;
            const std::size_t server = server_of[t];
            const auto expected = made_up_players(server, scenario.servers[server].players);
            rosters_right += players->size() == expected.size() &&
                std::equal(players->begin(), players->end(), expected.begin(),
                           [](const PlayerEntry& a, const SimulatedPlayer& b) { return a.name == b.name; });
        });
        roster_ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);

        clock.restart();
        int infos_in = 0;
        query_a2s_batch(targets, TIMEOUT,
                        [&](std::size_t, std::optional<ServerInfo> info) { infos_in += info ? 1 : 0; });
        info_ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);

        std::printf("round %d: rosters %7.1f ms (%3d in, %3d as simulated)   A2S_INFO pass %7.1f ms (%3d in)\n",
                    round + 1, roster_ms.back(), rosters_in, rosters_right, info_ms.back(), infos_in);
        std::fflush(stdout);
        all_correct = all_correct && rosters_right == static_cast<int>(targets.size());
    }

    const double rosters = median(roster_ms);
    const double info = median(info_ms);
    std::printf("\nmedian: rosters %.1f ms, A2S_INFO pass %.1f ms: rosters take %.2fx the A2S_INFO pass\n", rosters,
                info, rosters / info);
    std::printf("every roster in and as simulated in every round: %s; slowest round %.1f ms (target: every roster "
                "within %lld ms)\n",
                all_correct ? "yes" : "NO", *std::max_element(roster_ms.begin(), roster_ms.end()),
                static_cast<long long>(TIMEOUT.count()));
    return all_correct ? 0 : 1;
}
