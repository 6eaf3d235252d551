// Times the rosters of many servers at once against the loopback simulator, in two cases, each
// in a child process of its own so that each one's peak memory is its own (the high-water mark of
// a process only grows):
//  - normal: 200 servers, 100 of them with players (a quarter of those behind the challenge round,
//    a fifth with answers split over several datagrams, some of those compressed), the other 100
//    silent on A2S_PLAYER or empty;
//  - hostile: 200 servers that each answer A2S_PLAYER with one bzip2-compressed part of about a
//    hundred bytes that unpacks to 253,006 bytes listing 11,000 players; each roster keeps 256.
// Every server answers after a simulated round trip of 20-150 ms. Measured: query_a2s_player_batch
// over the servers asked, from the first send to the last roster settled (every roster kept until
// the end, as the find window keeps them), and as the baseline in the same run the A2S_INFO pass
// of query_a2s_batch over the same servers (one round trip each, no challenge); then the peak
// resident memory (VmHWM) of the case's process. Every roster is checked against what the
// simulator told.
//
//   bench_rosters [ROUNDS]      (default 5)
#include "a2s_simulator.h"
#include "discovery/a2s_query.h"
#include "median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lapwire::discovery;

namespace {
constexpr int SERVERS = 200;
constexpr std::chrono::milliseconds TIMEOUT{1500};
constexpr int HOSTILE_ENTRIES = 11000;

bool has_players(int i)
{
    return i % 2 == 0;
}

Scenario normal_scenario()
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

Scenario hostile_scenario()
{
    Scenario scenario;
    for (int i = 0; i < SERVERS; ++i) {
        SimulatedServer s;
        s.name = QStringLiteral("Hostile roster %1").arg(i);
        s.max_players = 32;
        s.players = 32;
        s.delay_ms = 20 + (i * 37) % 131;
        s.details_behaviour = i % 4 == 0 ? SimulatedDetailsBehaviour::challenge : SimulatedDetailsBehaviour::direct;
        s.compressed = true;
        s.flood_roster = HOSTILE_ENTRIES;
        scenario.servers.push_back(std::move(s));
    }
    return scenario;
}

// The peak resident memory of this process so far, in KiB; -1 where the system does not say.
long long peak_kib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').front().toLongLong();
        }
    }
    return -1;
}

// The names a roster of server `index` should hold: what the simulator made up, or the first 256
// entries of a hostile roster.
std::vector<QString> expected_names(const Scenario& scenario, std::size_t index)
{
    const SimulatedServer& server = scenario.servers[index];
    std::vector<QString> names;
    if (server.flood_roster > 0) {
        names.assign(std::min<std::size_t>(static_cast<std::size_t>(server.flood_roster), A2S_MAX_ROSTER_PLAYERS),
                     QStringLiteral("Hostile racer"));
        return names;
    }
    for (const SimulatedPlayer& player : made_up_players(index, server.players)) {
        names.push_back(player.name);
    }
    return names;
}

int run_case(const QString& which, int rounds)
{
    const bool hostile = which == u"hostile";
    Simulator simulator(hostile ? hostile_scenario() : normal_scenario());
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
        if (!hostile && !has_players(i)) {
            continue;
        }
        const auto index = static_cast<std::size_t>(i);
        targets.push_back({QStringLiteral("127.0.0.1"), simulator.query_port(index)});
        server_of.push_back(index);
        challenged += scenario.servers[index].details_behaviour == SimulatedDetailsBehaviour::challenge;
        const auto roster = build_a2s_player_answer(made_up_players(index, scenario.servers[index].players));
        split += hostile || roster.size() > scenario.servers[index].split_size;
    }
    std::printf("%s: %d servers on loopback, round trips 20-150 ms; asked: %zu (%d behind a challenge, %d answering "
                "split%s); time-out %lld ms, %d rounds\n",
                hostile ? "hostile" : "normal", SERVERS, targets.size(), challenged, split,
                hostile ? ", each one compressed part unpacking to 11,000 players" : "",
                static_cast<long long>(TIMEOUT.count()), rounds);

    std::vector<double> roster_ms;
    std::vector<double> info_ms;
    bool all_correct = true;
    std::size_t players_kept = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::vector<PlayerEntry>> kept(targets.size());
        QElapsedTimer clock;
        clock.start();
        int rosters_in = 0;
        int rosters_right = 0;
        query_a2s_player_batch(targets, TIMEOUT, [&](std::size_t t, std::optional<std::vector<PlayerEntry>> players) {
            if (!players) {
                return;
            }
            ++rosters_in;
            const auto expected = expected_names(scenario, server_of[t]);
            rosters_right += players->size() == expected.size() &&
                std::equal(players->begin(), players->end(), expected.begin(),
                           [](const PlayerEntry& a, const QString& b) { return a.name == b; });
            kept[t] = std::move(*players);
        });
        roster_ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        players_kept = 0;
        for (const auto& roster : kept) {
            players_kept += roster.size();
        }

        clock.restart();
        int infos_in = 0;
        query_a2s_batch(targets, TIMEOUT,
                        [&](std::size_t, std::optional<ServerInfo> info) { infos_in += info ? 1 : 0; });
        info_ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);

        std::printf("round %d: rosters %7.1f ms (%3d in, %3d as simulated, %zu players kept)   A2S_INFO pass %7.1f ms "
                    "(%3d in)\n",
                    round + 1, roster_ms.back(), rosters_in, rosters_right, players_kept, info_ms.back(), infos_in);
        std::fflush(stdout);
        all_correct = all_correct && rosters_right == static_cast<int>(targets.size());
    }

    const double rosters = median(roster_ms);
    const double info = median(info_ms);
    std::printf("median: rosters %.1f ms, A2S_INFO pass %.1f ms: rosters take %.2fx the A2S_INFO pass\n", rosters, info,
                rosters / info);
    std::printf("every roster in and as simulated in every round: %s; slowest round %.1f ms (target: every roster "
                "within %lld ms)\n",
                all_correct ? "yes" : "NO", *std::max_element(roster_ms.begin(), roster_ms.end()),
                static_cast<long long>(TIMEOUT.count()));
    std::printf("peak memory: %lld KiB\n", peak_kib());
    return all_correct ? 0 : 1;
}
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() >= 3 && arguments[1] == u"--case") {
        return run_case(arguments[2], arguments.size() > 3 ? std::max(1, arguments[3].toInt()) : 5);
    }
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

    // Each case in a process of its own, the normal one first; their output is passed through.
    bool all_correct = true;
    std::vector<double> peaks;
    for (const QString& which : {QStringLiteral("normal"), QStringLiteral("hostile")}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--case"), which, QString::number(rounds)});
        if (!child.waitForFinished(-1)) {
            std::fprintf(stderr, "the %s case did not run\n", qPrintable(which));
            return 1;
        }
        const QByteArray output = child.readAllStandardOutput();
        std::fwrite(output.constData(), 1, static_cast<std::size_t>(output.size()), stdout);
        std::printf("\n");
        std::fflush(stdout);
        all_correct = all_correct && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        const auto match =
            QRegularExpression(QStringLiteral("peak memory: (-?\\d+) KiB")).match(QString::fromUtf8(output));
        peaks.push_back(match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : -1.0);
    }
    std::printf("peak memory (VmHWM of each case's process): normal %.1f MiB, hostile %.1f MiB (x%.2f)\n", peaks[0],
                peaks[1], peaks[1] / peaks[0]);
    return all_correct ? 0 : 1;
}
