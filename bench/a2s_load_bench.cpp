// Times the live queries of a load of 200 servers (100 silent, 100 answering after simulated
// round trips of 20-150 ms) against the loopback simulator, from the Web API answer to the last
// record settled, and in the same run a sequential baseline (one query after the other) and
// Debian's qstat (`quakestat -a2s`) on the same servers. Also prints the largest difference
// between a measured ping and its simulated round trip.
//
//   bench_a2s_load [--skip-sequential]
#include "a2s_simulator.h"
#include "discovery/a2s_query.h"
#include "discovery/server_entry.h"
#include "discovery/steam_web_api.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace lapwire::discovery;

namespace {
constexpr int SERVERS = 200;
constexpr std::chrono::milliseconds TIMEOUT{500};

int simulated_delay(int i)
{
    return 20 + (i * 37) % 131;  // 20..150 ms, spread evenly
}

Scenario bench_scenario()
{
    Scenario scenario;
    for (int i = 0; i < SERVERS; ++i) {
        SimulatedServer s;
        s.name = QStringLiteral("Bench server %1").arg(i);
        s.map = QStringLiteral("Interlagos_GP");
        s.players = i % 24;
        s.max_players = 24;
        s.behaviour = i % 2 ? SimulatedBehaviour::silent : SimulatedBehaviour::answer;
        s.delay_ms = simulated_delay(i);
        scenario.servers.push_back(std::move(s));
    }
    return scenario;
}

double seconds(qint64 ns)
{
    return static_cast<double>(ns) / 1e9;
}
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool skip_sequential = QCoreApplication::arguments().contains(QStringLiteral("--skip-sequential"));

    Simulator simulator(bench_scenario());
    QString error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }

    // The Web API answer, through the program's own request and entry reading.
    const auto answer =
        fetch_server_list(build_server_list_url(simulator.api_url(), QStringLiteral("BENCH"), 1066890), {}, nullptr);
    if (!answer) {
        std::fprintf(stderr, "Web API stand-in: %s\n", qPrintable(answer.error().detail));
        return 1;
    }
    std::vector<A2sTarget> targets;
    const auto entries = entries_from_body(*answer);
    if (!entries) {
        std::fprintf(stderr, "Web API stand-in: %s\n", qPrintable(entries.error().detail));
        return 1;
    }
    for (const auto& entry : *entries) {
        const auto record = record_from_entry(entry);
        if (record && *record) {
            targets.push_back({(*record)->ip, (*record)->query_port});
        }
    }
    if (targets.size() != static_cast<std::size_t>(SERVERS)) {
        std::fprintf(stderr, "expected %d entries, got %zu\n", SERVERS, targets.size());
        return 1;
    }
    std::printf("%d servers on loopback: %d silent, %d answering after 20-150 ms; time-out %lld ms\n\n", SERVERS,
                SERVERS / 2, SERVERS / 2, static_cast<long long>(TIMEOUT.count()));

    // Lapwire: the whole batch, as a load runs it.
    QElapsedTimer clock;
    clock.start();
    int answered = 0;
    int worst_ping_error = 0;
    query_a2s_batch(targets, TIMEOUT, [&](std::size_t i, std::optional<ServerInfo> info) {
        if (!info) {
            return;
        }
        ++answered;
        worst_ping_error = std::max(worst_ping_error, std::abs(info->ping - simulated_delay(static_cast<int>(i))));
    });
    const qint64 lapwire_ns = clock.nsecsElapsed();
    std::printf("Lapwire (concurrent)    %7.3f s   %3d answered   largest ping error %d ms\n", seconds(lapwire_ns),
                answered, worst_ping_error);
    std::fflush(stdout);

    // Sequential baseline: one query after the other, each waiting up to the time-out.
    qint64 sequential_ns = 0;
    if (!skip_sequential) {
        int sequential_answered = 0;
        clock.restart();
        for (const A2sTarget& target : targets) {
            if (query_a2s_info(target.ip, target.port, std::chrono::milliseconds(500))) {
                ++sequential_answered;
            }
        }
        sequential_ns = clock.nsecsElapsed();
        std::printf("Sequential baseline     %7.3f s   %3d answered\n", seconds(sequential_ns), sequential_answered);
        std::fflush(stdout);
    }

    // Debian's qstat on the same servers, with its default pacing and retries.
    qint64 qstat_ns = 0;
    const QString quakestat = QStandardPaths::findExecutable(QStringLiteral("quakestat"));
    if (quakestat.isEmpty()) {
        std::printf("qstat                   not installed (apt install qstat)\n");
    } else {
        // Each server is named after its type option: -a2s HOST:PORT -a2s HOST:PORT ...
        QStringList arguments = {QStringLiteral("-nh"), QStringLiteral("-raw"), QStringLiteral(";")};
        for (const A2sTarget& target : targets) {
            arguments.push_back(QStringLiteral("-a2s"));
            arguments.push_back(QStringLiteral("%1:%2").arg(target.ip).arg(target.port));
        }
        QProcess qstat;
        clock.restart();
        qstat.start(quakestat, arguments);
        qstat.waitForFinished(300'000);
        qstat_ns = clock.nsecsElapsed();
        int qstat_answered = 0;
        for (const QByteArray& line : qstat.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split(';');
            if (fields.size() > 3 && !fields[2].isEmpty() && fields[2] != "DOWN" && fields[2] != "TIMEOUT") {
                ++qstat_answered;
            }
        }
        std::printf("qstat (quakestat -a2s)  %7.3f s   %3d answered\n", seconds(qstat_ns), qstat_answered);
    }

    std::printf("\n");
    if (sequential_ns > 0) {
        std::printf("Lapwire is %.1fx faster than the sequential baseline (target: at least 30x)\n",
                    static_cast<double>(sequential_ns) / static_cast<double>(lapwire_ns));
    }
    if (qstat_ns > 0) {
        std::printf("Lapwire is %.1fx faster than qstat (target: faster)\n",
                    static_cast<double>(qstat_ns) / static_cast<double>(lapwire_ns));
    }
    std::printf("Lapwire time %.3f s (target: at most 1.5 s); largest ping error %d ms (target: within 10 ms)\n",
                seconds(lapwire_ns), worst_ping_error);
    return 0;
}
