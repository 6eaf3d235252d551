// One server-list load as the program runs it (the loader, its worker thread, Qt Network and TLS)
// against the service that the given config.json names, in a process of its own so that its peak
// memory is the load's alone. Prints how the load ended and the peak resident memory (VmHWM from
// /proc/self/status), one line each:
//     ended finished 1
//     VmHWM 123456 kB
// Started by test_web_api_memory, which runs the HTTPS stand-in.
#include "discovery/server_list_loader.h"
#include "support/test_certificates.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

using namespace lapwire::discovery;

namespace {
QByteArray peak_resident_line()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return "VmHWM unknown";
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return "VmHWM " + line.mid(6).simplified();
        }
    }
    return "VmHWM unknown";
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_api_memory_helper CONFIG-JSON\n");
        return 2;
    }
    trust_test_ca_in_this_process();
    ServerListLoader loader(ApiConfigFiles{QString(), QString::fromLocal8Bit(argv[1])});
    QByteArray ended = "ended without a word";
    QObject::connect(&loader, &ServerListLoader::finished,
                     [&](int found) { ended = "ended finished " + QByteArray::number(found); });
    QObject::connect(&loader, &ServerListLoader::no_servers, [&] { ended = "ended no servers"; });
    QObject::connect(&loader, &ServerListLoader::failed, [&](const WebApiFailure& failure) {
        ended = "ended failed " + QByteArray::number(static_cast<int>(failure.kind));
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!loader.is_running() && !loader.delivering()) {
            app.quit();
        }
    });
    if (!loader.start()) {
        return 1;
    }
    poll.start(10);
    app.exec();
    std::printf("%s\n%s\n", ended.constData(), peak_resident_line().constData());
    return 0;
}
