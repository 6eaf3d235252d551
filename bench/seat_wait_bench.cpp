// Times the wait for a free seat at its real pace (one A2S_INFO check every five seconds) against
// the loopback simulator: from the moment a full server frees a seat to the moment the watch says
// so, which is when the details window starts the join. A seat frees at an arbitrary moment
// between two checks, so the expected delay is half the pace plus one round trip; the baseline
// measured in the same run is one plain A2S_INFO round trip to the same server.
//
//   bench_seat_wait [TRIALS]      (default 8; each trial takes up to the pace)
#include "a2s_simulator.h"
#include "discovery/a2s_query.h"
#include "discovery/seat_watcher.h"
#include "median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lapwire::discovery;

namespace {
constexpr int SIMULATED_ROUND_TRIP_MS = 40;
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int trials = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 8;

    Scenario scenario;
    SimulatedServer server;
    server.name = QStringLiteral("Full server");
    server.map = QStringLiteral("Interlagos_GP");
    server.players = 24;
    server.max_players = 24;
    server.delay_ms = SIMULATED_ROUND_TRIP_MS;
    scenario.servers.push_back(server);
    Simulator simulator(scenario);
    QString error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    const QString ip = QStringLiteral("127.0.0.1");
    const int port = simulator.query_port(0);

    std::vector<double> round_trips;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer clock;
        clock.start();
        const std::optional<ServerInfo> info = query_a2s_info(ip, port, std::chrono::seconds(1));
        if (!info) {
            std::fprintf(stderr, "the simulated server did not answer\n");
            return 1;
        }
        round_trips.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    const double baseline = median(round_trips);

    const SeatWatchTiming timing;  // the program's own pace
    std::vector<double> delays;
    for (int trial = 0; trial < trials; ++trial) {
        simulator.set_players(0, 24);
        SeatWatcher watcher(ip, port, timing);
        QEventLoop loop;
        QElapsedTimer since_free;
        double delay = -1;
        QObject::connect(&watcher, &SeatWatcher::seat_free, &loop, [&] {
            delay = static_cast<double>(since_free.nsecsElapsed()) / 1e6;
            loop.quit();
        });
        watcher.start();
        // The seat frees at a random moment within one pace after the first check.
        const int free_after =
            200 + static_cast<int>(QRandomGenerator::global()->bounded(static_cast<quint32>(timing.interval.count())));
        QTimer::singleShot(free_after, &loop, [&] {
            since_free.start();
            simulator.set_players(0, 23);
        });
        QTimer::singleShot(static_cast<int>(timing.interval.count()) * 3, &loop, &QEventLoop::quit);
        loop.exec();
        if (delay < 0) {
            std::fprintf(stderr, "trial %d: no free seat seen\n", trial);
            return 1;
        }
        std::printf("trial %d: seat freed %d ms after the start, seen %.0f ms later\n", trial, free_after, delay);
        std::fflush(stdout);
        delays.push_back(delay);
    }
    const double expected = static_cast<double>(timing.interval.count()) / 2 + baseline;
    std::printf("\none A2S_INFO round trip (median of 20, simulated %d ms): %.1f ms\n", SIMULATED_ROUND_TRIP_MS,
                baseline);
    std::printf("seat freed -> join starts, %d trials: median %.0f ms, max %.0f ms\n", trials, median(delays),
                *std::max_element(delays.begin(), delays.end()));
    std::printf("ratio to one round trip: median x%.1f; to the expected half pace + round trip (%.0f ms): x%.2f\n",
                median(delays) / baseline, expected, median(delays) / expected);
    return 0;
}
