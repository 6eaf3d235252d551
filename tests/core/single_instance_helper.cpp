// A stand-in for a Lapwire start, for test_single_instance: claims the guard of a folder and says
// on standard output what it became. The first start prints "first", then "shown" for every later
// start that reached it, and ends normally after as many as its third argument asks for.
// With a fourth argument it first leaves a lock file in the folder, as a start that crashed would
// have: naming the process id given, or its own ("self": the id came back to this start), or none
// ("unnamed": cut short while written a minute ago; "unnamed-now": just now).
//   single_instance_helper <folder> <server name> <shows before ending> [<pid>|self|unnamed|unnamed-now]
#include "core/single_instance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTimer>

#include <chrono>

#include <cstdio>

using namespace lapwire::core;

namespace {
// The lock file as QLockFile writes it, without a process holding it open.
bool leave_lock(const QString& folder, const QByteArray& holder)
{
    QDir().mkpath(folder);
    QFile lock(folder + QStringLiteral("/lapwire.lock"));
    if (!lock.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    if (!holder.startsWith("unnamed")) {
        const QByteArray pid = holder == "self" ? QByteArray::number(QCoreApplication::applicationPid()) : holder;
        lock.write(pid + '\n' + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toUtf8() +
                   '\n' + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                   QSysInfo::bootUniqueId() + '\n');
    } else if (holder == "unnamed") {
        lock.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime);
    }
    return true;
}
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: single_instance_helper <folder> <server name> <shows before ending> "
                             "[<pid>|self|unnamed|unnamed-now]\n");
        return 2;
    }
    const int shows_before_ending = QByteArray(argv[3]).toInt();
    if (argc == 5 && !leave_lock(QString::fromLocal8Bit(argv[1]), QByteArray(argv[4]))) {
        std::fprintf(stderr, "cannot leave a lock file in %s\n", argv[1]);
        return 2;
    }
    SingleInstance instance(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    const SingleInstance::Role role = instance.claim();
    if (role == SingleInstance::Role::unguarded) {
        std::printf("unguarded\n");
        return 3;
    }
    if (role == SingleInstance::Role::second) {
        std::printf(instance.problem() ? "second, not answered\n" : "second\n");
        return 0;
    }
    std::printf("first\n");
    std::fflush(stdout);
    int shown = 0;
    QObject::connect(&instance, &SingleInstance::show_requested, &app, [&] {
        std::printf("shown\n");
        std::fflush(stdout);
        if (++shown >= shows_before_ending) {
            // After the asking start has read the answer: on Windows the pipe's unread answer
            // goes with this start.
            QTimer::singleShot(std::chrono::milliseconds(500), &app, &QCoreApplication::quit);
        }
    });
    return QCoreApplication::exec();
}
