// lapwire-simulator: plays, on this computer only, the Steam Web API's server list and the game
// servers of a scenario file, until it is stopped.
//
//   lapwire-simulator SCENARIO.json [--url-file FILE] [--servers-file FILE] [--report-file FILE]
//
// The Web API address goes to standard output (and to the url file when given, once every socket
// is open). The servers file, written before the url file, has a line per game server: its UDP
// port, a tab and its name, so that a script can point a favorite at one of them. The report file, rewritten five times
// a second, tells what was asked so far, for a test that drives a program from outside: "api N" and one line "server I
// info N" per server.
#include "a2s_simulator.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString scenario_path;
    QString url_file;
    QString report_file;
    QString servers_file;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--url-file" && i + 1 < args.size()) {
            url_file = args[++i];
        } else if (args[i] == u"--servers-file" && i + 1 < args.size()) {
            servers_file = args[++i];
        } else if (args[i] == u"--report-file" && i + 1 < args.size()) {
            report_file = args[++i];
        } else if (scenario_path.isEmpty() && !args[i].startsWith(u'-')) {
            scenario_path = args[i];
        } else {
            scenario_path.clear();
            break;
        }
    }
    if (scenario_path.isEmpty()) {
        std::fputs(
            "usage: lapwire-simulator SCENARIO.json [--url-file FILE] [--servers-file FILE] [--report-file FILE]\n",
            stderr);
        return 2;
    }

    std::unique_ptr<Simulator> simulator;
    try {
        simulator = std::make_unique<Simulator>(read_scenario_file(scenario_path));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lapwire-simulator: %s\n", e.what());
        return 1;
    }
    QString error;
    if (!simulator->start(&error)) {
        std::fprintf(stderr, "lapwire-simulator: %s\n", qPrintable(error));
        return 1;
    }
    const QByteArray url = simulator->api_url().toString().toUtf8();
    const std::size_t count = simulator->scenario().servers.size();
    std::printf("Web API stand-in: %s\n%zu game servers on 127.0.0.1", url.constData(), count);
    if (count > 0) {
        // Each server has a port of its own, as the system handed them out: not a range.
        std::printf(", each on its own UDP port (the first on %d)", simulator->query_port(0));
    }
    std::printf("\n");
    std::fflush(stdout);
    if (!servers_file.isEmpty()) {
        QByteArray lines;
        for (std::size_t i = 0; i < count; ++i) {
            // One line per server whatever its name holds.
            QByteArray name = simulator->scenario().servers[i].name.toUtf8();
            name.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
            lines += QByteArray::number(simulator->query_port(i)) + '\t' + name + '\n';
        }
        QSaveFile file(servers_file);
        if (!file.open(QIODevice::WriteOnly) || file.write(lines) < 0 || !file.commit()) {
            std::fprintf(stderr, "lapwire-simulator: cannot write %s\n", qPrintable(servers_file));
            return 1;
        }
    }
    if (!url_file.isEmpty()) {
        QSaveFile file(url_file);
        if (!file.open(QIODevice::WriteOnly) || file.write(url + '\n') < 0 || !file.commit()) {
            std::fprintf(stderr, "lapwire-simulator: cannot write %s\n", qPrintable(url_file));
            return 1;
        }
    }
    QTimer report_timer;
    if (!report_file.isEmpty()) {
        QObject::connect(&report_timer, &QTimer::timeout, &app, [&simulator, &report_file, count] {
            QByteArray report = "api " + QByteArray::number(simulator->api_requests()) + '\n';
            for (std::size_t i = 0; i < count; ++i) {
                report += "server " + QByteArray::number(static_cast<qulonglong>(i)) + " info " +
                    QByteArray::number(simulator->requests(i)) + '\n';
            }
            QSaveFile file(report_file);
            if (file.open(QIODevice::WriteOnly) && file.write(report) >= 0) {
                file.commit();
            }
        });
        report_timer.start(200);
    }
    return QCoreApplication::exec();
}
