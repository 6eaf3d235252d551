// A stand-in for a Lapwire start, for test_single_instance: claims the guard of a folder and says
// on standard output what it became. The first start prints "first", then "shown" for every later
// start that reached it, and ends normally after as many as its third argument asks for.
//   single_instance_helper <folder> <server name> <shows before ending>
#include "core/single_instance.h"

#include <QCoreApplication>

#include <cstdio>

using namespace lapwire::core;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: single_instance_helper <folder> <server name> <shows before ending>\n");
        return 2;
    }
    const int shows_before_ending = QByteArray(argv[3]).toInt();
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
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}
