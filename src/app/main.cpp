#include "core/diagnostics.h"
#include "core/paths.h"
#include "core/process_hardening.h"
#include "core/single_instance.h"
#include "app/server_browser.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {
// Without a display Qt aborts with a platform-plugin message; say it in plain words instead.
bool display_available()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
#else
    return true;
#endif
}
}  // namespace

int main(int argc, char* argv[])
{
    // Before anything reads the API key or opens a password.
    disable_core_dumps();
    if (!display_available()) {
        std::fputs("Lapwire needs a graphical desktop, but no display was found (DISPLAY and WAYLAND_DISPLAY are "
                   "not set). Start it from your desktop session.\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lapwire"));
    QApplication::setApplicationVersion(QStringLiteral(LAPWIRE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("lapwire"));

    const AppPaths paths = find_app_paths();
    // One window per settings folder: a second start brings the running window to the front and
    // ends, so that two windows never save over each other's favorites.
    SingleInstance instance(paths.app_dir, SingleInstance::server_name_for(paths.app_dir));
    switch (instance.claim()) {
    case SingleInstance::Role::second:
        std::printf("Lapwire is already running%s.\n",
                    instance.problem().isEmpty() ? "; its window was brought to the front"
                                                 : " but did not answer; close it before starting again");
        return 0;
    case SingleInstance::Role::unguarded:
        print_line(QStringLiteral("Starting without the guard against a second window: ") + instance.problem());
        break;
    case SingleInstance::Role::first:
        if (!instance.problem().isEmpty()) {
            print_line(instance.problem());
        }
        break;
    }

    QWidget root;
    AMS2ServerBrowser browser(&root, paths);
    QObject::connect(&instance, &SingleInstance::show_requested, &root, [&root] {
        root.setWindowState((root.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        root.show();
        root.raise();
        root.activateWindow();
    });
    root.show();
    return QApplication::exec();
}
