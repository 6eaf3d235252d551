// One start sealing a password, for test_password_secret_service: prints the stored form.
//   password_key_helper <key folder> <password>
#include "core/diagnostics.h"
#include "favorites/password_protection.h"

#include <QCoreApplication>

#include <cstdio>

using namespace lapwire::core;
using namespace lapwire::favorites;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: password_key_helper <key folder> <password>\n");
        return 2;
    }
    // Diagnostics go to standard error: standard output carries only the stored form.
    set_print_sink([](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
    auto protector = make_platform_password_protector(QString::fromLocal8Bit(argv[1]));
    const auto stored = protector->protect(QString::fromLocal8Bit(argv[2]));
    if (!stored) {
        return 1;
    }
    std::printf("%s\n", qPrintable(*stored));
    return 0;
}
