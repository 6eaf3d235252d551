// Start-up with and without the history of player counts: the time from building the core to the
// main window shown and painted, and the process's memory once the window is up and idle (and, with
// a year's history, once a server's details and "When do people race?" are open too), in three
// cases: (a) no history kept, the baseline; (b) a history folder still empty; (c) a history holding
// a year of 200 servers watched around the clock (a live pass every 30 s). The window is built as
// the program builds it, tray icon and notifications included, on a resource folder of the
// source's images and fonts, with the Web API pointed at a closed loopback port.
//
// Each start runs in a child process of its own (the bench started again with --case), so that a
// case's memory is its own and its first start is as cold as the program's; the child then starts
// the window again a few times in the same process, for the warm figure. Cases take turns; a
// fourth, without the tray icon either, shows what the icon costs.
//   QT_QPA_PLATFORM=offscreen build/<dir>/bin/bench_startup [ROUNDS] [DAYS_IN_FULL]
#include "app/browser_core.h"
#include "app/main_window.h"
#include "app/notifier_link.h"
#include "app/tray_link.h"
#include "core/server_record.h"
#include "history/history_store.h"
#include "median.h"
#include "simulated_passes.h"
#include "ui_kit/desktop_notifier.h"
#include "ui_kit/dialogs.h"
#include "ui_kit/theme.h"
#include "ui_kit/tray_icon.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace lapwire;

namespace {

using bench::Drivers;
using bench::key_of;
using bench::name_of;
using bench::port_of;
using bench::SERVERS;

constexpr std::int64_t DAY = 86400;

// A year up to now. Before the last days a pass every half hour leaves the rows a pass every 30 s
// would: those samples are pruned, and the week keeps a row per server, hour and block.
bool write_year(const QString& path, int days_in_full)
{
    history::HistoryStore store;
    if (const auto pause = store.open(path)) {
        std::printf("could not open %s: %s\n", qPrintable(path), qPrintable(pause->detail));
        return false;
    }
    store.set_unsynced();  // nothing depends on it yet; waiting for the disk at each pass takes minutes
    Drivers drivers;
    const std::int64_t end = QDateTime::currentSecsSinceEpoch();
    const std::int64_t full_from = end - days_in_full * DAY;
    std::int64_t last_prune = end - 365 * DAY;
    for (std::int64_t t = last_prune; t < end; t += t < full_from ? 1800 : 30) {
        if (const auto pause = store.record(t, drivers.pass(t))) {
            std::printf("pass failed: %s\n", qPrintable(pause->detail));
            return false;
        }
        if (t - last_prune >= 3600) {
            store.prune(t);
            last_prune = t;
        }
    }
    store.prune(end);
    std::printf("history: a year of %d servers, %d days at a pass every 30 s, %lld sample rows",
                SERVERS, days_in_full, static_cast<long long>(store.sample_rows()));
    store.close();
    {
        history::HistoryStore settled;  // leaves the file checkpointed, as a closed program does
        settled.open(path);
    }
    return true;
}

// ---- The child: one case ----

class SilentDialogs final : public ui::Dialogs {
public:
    void information(QWidget*, const QString&, const QString&) override {}
    void warning(QWidget*, const QString&, const QString&) override {}
    void error(QWidget*, const QString&, const QString&) override {}
    bool question(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> ask_text(QWidget*, const QString&, const QString&, const QString&, bool) override
    {
        return std::nullopt;
    }
};

// Notes when anything inside `window` is painted.
class PaintSeen final : public QObject {
public:
    explicit PaintSeen(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintSeen() override { qApp->removeEventFilter(this); }
    PaintSeen(const PaintSeen&) = delete;
    PaintSeen& operator=(const PaintSeen&) = delete;
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_) {
            seen = true;
        }
        return false;
    }

private:
    QWidget& window_;
};

// Until `window` is exposed and has been painted; false after 10 s.
bool wait_until_up(QWidget& window, const PaintSeen& paint)
{
    QElapsedTimer timer;
    timer.start();
    while (!(paint.seen && window.windowHandle() && window.windowHandle()->isExposed())) {
        if (timer.elapsed() > 10000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

void idle_for(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// The process's resident set now and at its peak, in MiB.
std::pair<double, double> memory_mib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = 0;
    double hwm = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const auto kib = [&line] { return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024; };
            if (line.startsWith("VmRSS:")) {
                rss = kib();
            } else if (line.startsWith("VmHWM:")) {
                hwm = kib();
            }
        }
    }
    return {rss, hwm};
}

// The program's objects as its main() makes them, the window shown.
struct Program {
    std::unique_ptr<app::BrowserCore> core;
    std::unique_ptr<app::MainWindow> window;

    Program(const core::AppPaths& paths, bool with_tray)
    {
        core = std::make_unique<app::BrowserCore>(paths);
        window = std::make_unique<app::MainWindow>(*core, std::make_unique<SilentDialogs>());
        if (with_tray) {
            auto* tray = new ui::TrayIcon(window.get());
            app::connect_notifier(*core, *window, *ui::make_desktop_notifier(*tray, window.get()));
            new app::TrayLink(*core, *window, *tray, nullptr, window.get());
        }
        window->show();
    }
    ~Program()
    {
        window.reset();
        core.reset();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
};

// Starts the window and waits until it is up; the milliseconds that took, negative when it never was.
double start(std::unique_ptr<Program>& program, const core::AppPaths& paths, bool with_tray)
{
    QElapsedTimer timer;
    timer.start();
    program = std::make_unique<Program>(paths, with_tray);
    const PaintSeen paint(*program->window);
    if (!wait_until_up(*program->window, paint)) {
        return -1;
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

int run_case(int argc, char** argv)
{
    // --case NAME USER RES FONTS DATA
    QElapsedTimer since_main;
    since_main.start();
    QApplication app(argc, argv);
    ui::set_up_application_font();
    const QStringList args = QCoreApplication::arguments();
    const bool with_tray = args[2] != QStringLiteral("0");
    core::AppPaths paths{args[3], args[4], args[5], args.value(6)};

    std::unique_ptr<Program> program;
    const double cold_ms = start(program, paths, with_tray);
    const double from_main_ms = static_cast<double>(since_main.nsecsElapsed()) / 1e6;
    // The first load (after half a second) fails on the closed port; the window settles after it.
    idle_for(1500);
    const auto [rss, hwm] = memory_mib();
    double rss_windows = 0;
    double hwm_windows = 0;
    {
        core::ServerRecord record;
        record.name = name_of(1);
        record.map = QStringLiteral("Spa Francorchamps");
        record.ip = QStringLiteral("127.0.0.1");
        record.port = static_cast<quint16>(port_of(1).toInt());
        record.query_port = record.port;
        record.set_players_text(QStringLiteral("12/32"));
        program->window->open_details(record);
        program->window->show_race_times();
        idle_for(1500);
        std::tie(rss_windows, hwm_windows) = memory_mib();
        // The year's case measures nothing if the windows found no history to draw.
        if (args[2] == QStringLiteral("c") && (!program->core->activity().week_of_game().known() ||
                                               program->core->activity().counts_between(record.address_key(), 0,
                                                   QDateTime::currentSecsSinceEpoch()).empty())) {
            std::printf("the windows found no history\n");
            return 1;
        }
    }
    program.reset();
    idle_for(100);
    std::vector<double> warm;
    for (int round = 0; round < 5; ++round) {
        warm.push_back(start(program, paths, with_tray));
        program.reset();
        idle_for(50);
    }
    std::printf("RESULT %.3f %.3f %.2f %.2f %.2f %.2f %.3f\n", cold_ms, median(warm), rss, hwm, rss_windows, hwm_windows,
                from_main_ms);
    return 0;
}

// ---- The parent: the cases in turns ----

struct Figures {
    std::vector<double> cold, warm, rss, hwm, rss_windows, hwm_windows, from_main;
};

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--case") {
        return run_case(argc, argv);
    }
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int days_in_full = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    QTemporaryDir dir;
    const QString source = QStringLiteral(LAPWIRE_SOURCE_DIR);
    const QString res = dir.filePath(QStringLiteral("res"));
    QDir().mkpath(res);
    QFile::link(source + QStringLiteral("/images"), res + QStringLiteral("/images"));
    write_file(res + QStringLiteral("/config.json"), R"({"steam_api_url": "http://127.0.0.1:9/x/"})");

    const QString year = dir.filePath(QStringLiteral("year.sqlite"));
    QElapsedTimer timer;
    timer.start();
    if (!write_year(year, days_in_full)) {
        return 1;
    }
    std::printf(", %.2f MB, written in %.0f s\n", static_cast<double>(QFile(year).size()) / 1e6,
                static_cast<double>(timer.elapsed()) / 1000);
    std::fflush(stdout);

    const char* const cases[] = {"0", "a", "b", "c"};
    std::map<QString, Figures> figures;
    int run = 0;
    // A first round that is not counted: it brings the libraries, images and fonts into the disk
    // cache, which a program started before finds there too.
    for (int round = -1; round < rounds; ++round) {
        for (const char* name : cases) {
            const QString folder = dir.filePath(QStringLiteral("run%1").arg(run++));
            const QString user = folder + QStringLiteral("/user");
            QDir().mkpath(user);
            QString data;
            if (name[0] == 'b' || name[0] == 'c') {
                data = folder + QStringLiteral("/data");
                QDir().mkpath(data);
            }
            if (name[0] == 'c') {
                QFile::copy(year, data + QStringLiteral("/history.sqlite"));
            }
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--case"), QString::fromLatin1(name), user, res,
                         source + QStringLiteral("/fonts"), data});
            if (!child.waitForFinished(120000)) {
                std::printf("case %s: the child did not finish\n", name);
                return 1;
            }
            const QByteArray out = child.readAllStandardOutput();
            const qsizetype at = out.indexOf("RESULT ");
            const QList<QByteArray> values = out.mid(at + 7).trimmed().split(' ');
            if (at < 0 || values.size() < 7 || values[0].toDouble() < 0) {
                std::printf("case %s: no result (%s)\n", name, out.constData());
                return 1;
            }
            QDir(folder).removeRecursively();
            if (round < 0) {
                continue;
            }
            Figures& f = figures[QString::fromLatin1(name)];
            f.cold.push_back(values[0].toDouble());
            f.warm.push_back(values[1].toDouble());
            f.rss.push_back(values[2].toDouble());
            f.hwm.push_back(values[3].toDouble());
            f.rss_windows.push_back(values[4].toDouble());
            f.hwm_windows.push_back(values[5].toDouble());
            f.from_main.push_back(values[6].toDouble());
        }
    }

    const char* const titles[] = {"no tray, no history", "(a) no history (baseline)", "(b) empty history folder",
                                  "(c) a year's history"};
    const Figures& base = figures[QStringLiteral("a")];
    const double base_cold = median(base.cold);
    const double base_warm = median(base.warm);
    std::printf("start-up, core built to main window shown and painted (medians of %d processes; target 100 ms):\n",
                rounds);
    for (int i = 0; i < 4; ++i) {
        const Figures& f = figures[QString::fromLatin1(cases[i])];
        std::printf("  %-26s first start %6.1f ms (x%.2f; %.2fx the target; %6.1f ms from main()), again in the "
                    "same process %6.1f ms (x%.2f)\n",
                    titles[i], median(f.cold), median(f.cold) / base_cold, median(f.cold) / 100, median(f.from_main),
                    median(f.warm), median(f.warm) / base_warm);
    }
    std::printf("memory, VmRSS / VmHWM (target: at most 20 MiB more than (a)): once the window is up and idle | with a "
                "server's details and \"When do people race?\" open too\n");
    for (int i = 0; i < 4; ++i) {
        const Figures& f = figures[QString::fromLatin1(cases[i])];
        std::printf("  %-26s %6.1f (%+5.1f) / %6.1f (%+5.1f) MiB | %6.1f (%+5.1f) / %6.1f (%+5.1f) MiB\n", titles[i],
                    median(f.rss), median(f.rss) - median(base.rss), median(f.hwm), median(f.hwm) - median(base.hwm),
                    median(f.rss_windows), median(f.rss_windows) - median(base.rss),
                    median(f.hwm_windows), median(f.hwm_windows) - median(base.hwm));
    }
    return 0;
}
