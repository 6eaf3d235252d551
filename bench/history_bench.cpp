// The history of player counts: what recording a pass of 200 servers costs the UI thread, how big
// the file is after a year of 200 servers watched around the clock (a live pass every 30 s), and
// how long the windows' questions take on that year's file. Each figure beside a baseline measured
// in the same run.
//   build/<dir>/bin/bench_history [DAYS_IN_FULL]
#include "history/history.h"
#include "history/history_store.h"
#include "median.h"
#include "simulated_passes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace lapwire;
using namespace lapwire::history;

namespace {

using bench::Drivers;
using bench::key_of;
using bench::name_of;
using bench::SERVERS;

constexpr std::int64_t DAY = 86400;

double ms_since(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// ---- The UI thread's part of a pass ----
void ui_thread_cost(const QString& folder)
{
    History history(folder + QStringLiteral("/ui.sqlite"));
    history.flush();
    Drivers drivers;
    std::vector<double> baseline;
    std::vector<double> recording;
    for (int round = 0; round < 60; ++round) {
        const std::vector<PassCount> made = drivers.pass(1767225600 + round * 30);
        // Baseline: copying the pass's 200 counts, which any hand-over needs.
        QElapsedTimer timer;
        timer.start();
        std::vector<PassCount> copy = made;
        baseline.push_back(ms_since(timer));
        timer.restart();
        history.record(std::move(copy));
        recording.push_back(ms_since(timer));
        history.flush();
        QCoreApplication::processEvents();
    }
    const double base = median(baseline);
    const double cost = median(recording);
    std::printf("record a pass of %d servers (UI thread): %.3f ms; copying the counts: %.3f ms (%.1fx); budget 2 ms (%.3fx)\n",
                SERVERS, cost, base, cost / base, cost / 2.0);
}

// ---- A year of passes, then the questions ----
void year(const QString& folder, int days_in_full)
{
    const QString path = folder + QStringLiteral("/year.sqlite");
    HistoryStore store;
    if (store.open(path)) {
        std::printf("could not open %s\n", qPrintable(path));
        return;
    }
    Drivers drivers;
    // Wednesday 2027-01-06 00:00 UTC, a year on from the first pass.
    const std::int64_t end = 1799193600;
    const std::int64_t start = end - 365 * DAY;
    const std::int64_t full_from = end - days_in_full * DAY;
    QElapsedTimer timer;
    timer.start();
    std::int64_t last_prune = start;
    std::int64_t passes = 0;
    double record_ms = 0;
    // Before the last days, a pass every half hour leaves the same rows a pass every 30 s would:
    // its samples are pruned after 15 days, and the week keeps a row per server, hour and block.
    for (std::int64_t t = start; t < end; t += t < full_from ? 1800 : 30) {
        const std::vector<PassCount> pass = drivers.pass(t);
        QElapsedTimer one;
        one.start();
        if (const auto pause = store.record(t, pass)) {
            std::printf("pass failed: %s\n", qPrintable(pause->detail));
            return;
        }
        if (t >= full_from) {
            record_ms += ms_since(one);
            ++passes;
        }
        if (t - last_prune >= 3600) {
            store.prune(t);
            last_prune = t;
        }
    }
    store.prune(end);
    const double written_s = ms_since(timer) / 1000;
    const qint64 size = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
    std::printf("a year of %d servers (%d days at a pass every 30 s): %lld sample rows, written in %.0f s "
                "(%.2f ms per 30-s pass on the writer thread)\n",
                SERVERS, days_in_full, static_cast<long long>(store.sample_rows()), written_s,
                passes ? record_ms / static_cast<double>(passes) : 0.0);
    std::printf("file after the year: %.2f MB; limit 25 MB (%.2fx)\n", static_cast<double>(size) / 1e6,
                static_cast<double>(size) / 25e6);
    store.close();
    {
        HistoryStore settled;
        settled.open(path);
    }
    std::printf("file closed and checkpointed: %.2f MB\n", static_cast<double>(QFileInfo(path).size()) / 1e6);

    HistoryStore reader;
    if (reader.open(path, HistoryStore::Mode::read)) {
        std::printf("could not read %s\n", qPrintable(path));
        return;
    }
    const QTimeZone zone("Europe/Berlin");
    // Baseline: one statement's round trip through the same connection, for the smallest answer.
    std::vector<double> trip;
    for (int round = 0; round < 50; ++round) {
        QElapsedTimer one;
        one.start();
        reader.usual_at(key_of(round % SERVERS), 100, zone, end);
        trip.push_back(ms_since(one));
    }
    std::vector<double> server_times;
    std::size_t drawn = 0;
    for (int round = 0; round < 40; ++round) {
        const QString key = key_of(1 + (round * 7) % SERVERS);
        QElapsedTimer one;
        one.start();
        const auto samples = reader.counts_between(key, end - 7 * DAY, end);
        const core::WeekActivity week = reader.week_of_server(key, zone, end);
        server_times.push_back(ms_since(one));
        drawn += samples.size() + (week.known() ? 1 : 0);
    }
    std::vector<double> game_times;
    for (int round = 0; round < 9; ++round) {
        QElapsedTimer one;
        one.start();
        const core::WeekActivity week = reader.week_of_game(zone, end);
        game_times.push_back(ms_since(one));
        drawn += week.known() ? 1 : 0;
    }
    std::vector<double> busy_times;
    for (int round = 0; round < 9; ++round) {
        QElapsedTimer one;
        one.start();
        drawn += reader.busiest_at(round * 17 % 168, 5, zone, end).size();
        busy_times.push_back(ms_since(one));
    }
    const double base = median(trip);
    std::printf("one question's round trip (usual_at): %.3f ms\n", base);
    std::printf("a server's 7 days + week: %.2f ms (%.0fx the round trip); budget 16 ms with painting\n",
                median(server_times), median(server_times) / base);
    std::printf("the game's week: %.2f ms (%.0fx); budget 50 ms\n", median(game_times), median(game_times) / base);
    std::printf("busiest 5 at an hour: %.2f ms (%.0fx)\n", median(busy_times), median(busy_times) / base);
    std::printf("(%zu values read)\n", drawn);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int days_in_full = argc > 1 ? std::max(1, std::atoi(argv[1])) : 16;
    QTemporaryDir dir;
    std::printf("SQLite %s\n", sqlite3_libversion());
    ui_thread_cost(dir.path());
    year(dir.path(), days_in_full);
    return 0;
}
