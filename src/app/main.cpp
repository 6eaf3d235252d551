#include "core/paths.h"
#include "core/process_hardening.h"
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

    QWidget root;
    AMS2ServerBrowser browser(&root, find_app_paths());
    root.show();
    return QApplication::exec();
}
