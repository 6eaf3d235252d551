#include "app/browser_core.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/notifier_link.h"
#include "app/parent_console.h"
#include "app/tray_link.h"
#include "core/diagnostics.h"
#include "core/paths.h"
#include "core/process_hardening.h"
#include "core/single_instance.h"
#include "ui_kit/desktop_notifier.h"
#include "ui_kit/theme.h"
#include "ui_kit/tray_icon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
// Without a display Qt aborts with a platform-plugin message; say it in plain words instead.
bool display_available(int argc, char* argv[])
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // Qt's own -platform option names where to show the window as well as the variable does.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return true;
        }
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return true;
#endif
}

// The command line's answers, in the console they were asked for from (see parent_console.h).
void print_to(std::FILE* stream, const QString& text)
{
    if (lapwire::app::write_to_parent_console(stream == stderr, text)) {
        return;
    }
    const std::string bytes = text.toLocal8Bit().toStdString();
    std::fputs(bytes.c_str(), stream);
}

// --help and --version answer before anything else, so they work without a display too.
std::optional<int> answer_help_or_version(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    switch (lapwire::app::parse_command_line(arguments).action) {
    case lapwire::app::CommandLine::Action::help:
        print_to(stdout, lapwire::app::usage_text());
        return 0;
    case lapwire::app::CommandLine::Action::version:
        print_to(stdout, lapwire::app::version_text());
        return 0;
    default:
        return std::nullopt;  // other arguments are judged once Qt has taken its own
    }
}

// The program with its window, from the application object to the window's closing; everything it
// made is gone when it returns.
int run_program(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lapwire"));
    QApplication::setApplicationVersion(QStringLiteral(LAPWIRE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("lapwire"));
    lapwire::ui::set_up_application_font();
    const lapwire::app::CommandLine command = lapwire::app::parse_command_line(QApplication::arguments());
    if (command.action == lapwire::app::CommandLine::Action::refused) {
        print_to(stderr, command.error + u'\n');
        return 2;
    }

    const lapwire::core::AppPaths paths = lapwire::core::find_app_paths();
    // One window per settings folder: a second start brings the running window to the front and
    // ends, so that two windows never save over each other's favorites.
    lapwire::core::SingleInstance instance(paths.app_dir,
                                           lapwire::core::SingleInstance::server_name_for(paths.app_dir));
    switch (instance.claim()) {
    case lapwire::core::SingleInstance::Role::second:
        std::printf("Lapwire is already running%s.\n",
                    instance.problem() ? " but did not answer; close it before starting again"
                                       : "; its window was brought to the front");
        return 0;
    case lapwire::core::SingleInstance::Role::unguarded:
        lapwire::core::print_line(QStringLiteral("Starting without the guard against a second window: ") +
                                  instance.problem()->detail);
        break;
    case lapwire::core::SingleInstance::Role::first:
        if (const std::optional<lapwire::core::SingleInstanceFailure>& problem = instance.problem()) {
            lapwire::core::print_line(problem->detail);
        }
        break;
    }

    lapwire::app::BrowserCore core(paths);
    lapwire::app::MainWindow window(core);
    // The one tray icon, shown wherever the desktop has a tray, with what is going on and a menu.
    auto* tray = new lapwire::ui::TrayIcon(&window);
    lapwire::app::connect_notifier(core, window, *lapwire::ui::make_desktop_notifier(*tray, &window));
    auto* tray_link = new lapwire::app::TrayLink(core, window, *tray, nullptr, &window);
    QObject::connect(tray, &lapwire::ui::TrayIcon::icon_activated, &window, &lapwire::app::MainWindow::bring_to_front);
    QObject::connect(&instance, &lapwire::core::SingleInstance::show_requested, &window,
                     &lapwire::app::MainWindow::bring_to_front);
    // Started in the background, the window waits in the tray. At login the desktop's panel may
    // come up after Lapwire, so a missing tray is waited for as the icon waits for it; when none
    // comes, the window shows, since it is then the only way in.
    if (!command.background) {
        window.show();
    } else {
        // Nothing holds the event loop open but the tray while the window has never been shown.
        QApplication::setQuitOnLastWindowClosed(false);
        window.set_waiting_in_tray(true);
        if (!window.tray_available()) {
            QObject::connect(tray_link, &lapwire::app::TrayLink::tray_missing, &window,
                             &lapwire::app::MainWindow::bring_to_front);
        }
    }
    return QApplication::exec();
}

// Ends the process once the program is done. On Windows the runtime's own teardown is left out:
// under Wine, MinGW's libstdc++-6.dll never returned from its DLL_PROCESS_DETACH after the window
// had closed, and the program stayed in the process list. Everything the program keeps is written
// when it changes and its lock is already released, so nothing is lost by ending at once.
[[noreturn]] void end_process(int status)
{
    std::fflush(nullptr);
#ifdef Q_OS_WIN
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
    std::exit(status);
}
}  // namespace

int main(int argc, char* argv[])
{
    // Before anything reads the API key or opens a password.
    lapwire::core::disable_core_dumps();
    if (const std::optional<int> status = answer_help_or_version(argc, argv)) {
        return *status;
    }
    if (!display_available(argc, argv)) {
        std::fputs("Lapwire needs a graphical desktop, but no display was found (DISPLAY and WAYLAND_DISPLAY are "
                   "not set). Start it from your desktop session.\n",
                   stderr);
        return 2;
    }
    end_process(run_program(argc, argv));
}
