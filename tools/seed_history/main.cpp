// Writes weeks of made-up player counts into a history file for the demo's servers, so that its
// charts show evenings and weekends at once rather than after weeks of watching.
//   lapwire-seed-history HISTORY_FILE SERVERS_FILE [WEEKS]
// SERVERS_FILE is the simulator's (a line per server: its port, a tab, its name). What the file
// held before is forgotten: the simulator's ports are new on every run.
#include "core/server_record.h"
#include "history/history_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace lapwire;
using namespace lapwire::history;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fputs("usage: lapwire-seed-history HISTORY_FILE SERVERS_FILE [WEEKS]\n", stderr);
        return 2;
    }
    const int weeks = args.size() > 3 ? std::max(1, args[3].toInt()) : 4;
    QFile servers_file(args[2]);
    if (!servers_file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "seed-history: cannot read %s\n", qPrintable(args[2]));
        return 1;
    }
    struct Server {
        QString key;
        QString name;
        int size = 0;
    };
    std::vector<Server> servers;
    std::mt19937 random(2027);
    for (const QByteArray& line : servers_file.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0) {
            continue;
        }
        const QString port = QString::fromUtf8(line.left(tab));
        // A fifth of the servers stay empty; the others fill up to their own size.
        const int size = random() % 5 == 0 ? 0 : 3 + static_cast<int>(random() % 24);
        servers.push_back({core::ServerRecord::make_address_key(QStringLiteral("127.0.0.1"), port),
                           QString::fromUtf8(line.mid(tab + 1)), size});
    }

    HistoryStore store;
    if (const auto pause = store.open(args[1])) {
        std::fprintf(stderr, "seed-history: %s\n", qPrintable(pause->detail));
        return 1;
    }
    store.clear();
    store.set_unsynced();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    constexpr std::int64_t step = 20 * 60;
    std::normal_distribution<double> noise(0.0, 1.0);
    for (std::int64_t t = now - weeks * 7 * 86400; t < now - step; t += step) {
        // Busy in the local evening, most of all at weekends.
        const QDateTime local = QDateTime::fromSecsSinceEpoch(t, zone);
        const double hour = local.time().hour() + local.time().minute() / 60.0;
        const bool weekend = local.date().dayOfWeek() >= 6;
        const double evening = 0.08 + 0.92 * std::exp(-std::pow((hour - 20.5) / 2.6, 2));
        const double afternoon = weekend ? 0.45 * std::exp(-std::pow((hour - 15.0) / 2.5, 2)) : 0.0;
        const double level = std::min(1.0, (evening + afternoon) * (weekend ? 1.15 : 0.85));
        std::vector<PassCount> pass;
        pass.reserve(servers.size());
        for (const Server& server : servers) {
            const double count = server.size * level + noise(random) * (server.size > 0 ? 1.2 : 0.0);
            pass.push_back({server.key, server.name, std::max(0L, std::lround(count))});
        }
        if (const auto pause = store.record(t, pass)) {
            std::fprintf(stderr, "seed-history: %s\n", qPrintable(pause->detail));
            return 1;
        }
    }
    store.prune(now);
    std::printf("seed-history: %d weeks of counts for %zu servers in %s\n", weeks, servers.size(), qPrintable(args[1]));
    return 0;
}
