// Renders the main window (also with the keyboard's focus ring, and as a player without a Steam
// Web API key sees it after the first load), the find window while a search is typed, the Settings window, the About
// window, the details window of a full server while waiting for a seat (answered by the loopback
// simulator) with four weeks of made-up history, "When do people race?", a question box and a password prompt in every interface language into PNG files,
// for checking the look by eye:
//
//   QT_QPA_PLATFORM=offscreen screenshots <output folder> [<source folder>]
//
// The shipped images and font come from the source folder; the list is filled with made-up
// servers after the first load (pointed at a closed loopback port) has failed.

#include "a2s_simulator.h"
#include "ui_kit/dialogs.h"
#include "core/paths.h"
#include "app/browser_core.h"
#include "app/browser_core_probe.h"
#include "app/find_driver_window.h"
#include "app/main_window.h"
#include "core/friend_match.h"
#include "core/texts.h"
#include "app/race_times_window.h"
#include "favorites/favorites_column.h"
#include "history/history_store.h"
#include "favorites/favorites_panel.h"
#include "favorites/recent_panel.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <memory>

using namespace lapwire::app;
using namespace lapwire::core;
using namespace lapwire::favorites;
using namespace lapwire::list;
using namespace lapwire::ui;

namespace {

// Message boxes would block the run; the failed first load's box is simply dropped.
class SilentDialogs final : public Dialogs {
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

void wait_until(const std::function<bool()>& done, int timeout_ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeout_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
    }
}

bool save(QWidget* widget, const QString& path)
{
    settle();
    const bool ok = widget->grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

struct Sample {
    const char* name;
    const char* map;
    const char* players;
    bool password;
    int ping;
};

const Sample SAMPLES[] = {
    {"Orvanti Endurance League | GT3 | Spa 60 min", "Spa Francorchamps", "18/32", false, 24},
    {"Sunday Cup - Formula Classic", "Interlagos Historic", "11/20", true, 48},
    {"Stock Car Brasil Open Practice", "Velocitta", "6/24", false, 95},
    {"Nordschleife Hotlap Club", "Nordschleife 24h", "24/24", false, 37},
    {"Kart Night", "Speedland 2", "0/16", false, 12},
    {"Privat: Liga Team-Test", "Imola", "2/10", true, 61},
    {"Copa Truck Weekly", "Cascavel", "9/28", false, 140},
};

// The made-up servers in this order, with players and ping shown, the favorites' statuses as a
// finished load that listed them would show them, and the second row selected.
void fill_list(BrowserCore& core, MainWindow& window)
{
    ServerListPanel* list = window.findChild<ServerListPanel*>();
    list->hide_loading_overlay();
    list->model()->clear();
    FavoritesPanel::LiveIndex index;
    int count = 0;
    int octet = 10;
    for (const Sample& s : SAMPLES) {
        auto record = std::make_shared<ServerRecord>();
        record->name = QString::fromUtf8(s.name);
        record->map = QString::fromUtf8(s.map);
        record->set_players_text(QString::fromLatin1(s.players));
        record->password_protected = s.password;
        record->ping = s.ping;
        record->ip = QStringLiteral("192.0.2.%1").arg(octet++);
        record->port = 27015;
        record->query_port = 27016;
        core.list_model().append(record);
        index.insert(record->address_key(), record);
        ++count;
    }
    list->model()->set_values_shown(true);
    // Most players first, as a finished load sorts them.
    list->sort_column(ServerTableModel::PlayersColumn, Qt::DescendingOrder);
    list->set_status(QString::number(count) + u' ' + core.t(QStringLiteral("servers_loaded")));
    window.findChild<FavoritesPanel*>()->show_live_status(index, true);
    window.findChild<RecentPanel*>()->show_live_status(index, true);
    if (list->shown_count() > 1) {
        QTreeView* view = list->view();
        view->selectionModel()->select(view->model()->index(1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Opens a real box or prompt with `open`, saves it as soon as it shows and closes it unanswered.
bool save_dialog(const std::function<void()>& open, const QString& path)
{
    bool ok = false;
    QTimer::singleShot(0, [&ok, path] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            ok = save(dialog, path);
            dialog->close();
        }
    });
    open();
    if (!ok) {
        std::printf("FAILED %s\n", qPrintable(path));
    }
    return ok;
}

}  // namespace

// Four weeks of made-up counts for the listed servers and the full one whose details are shown,
// busy in the evenings and at weekends, so that the charts and "When do people race?" show.
void seed_history(const QString& file)
{
    lapwire::history::HistoryStore store;
    if (store.open(file)) {
        return;
    }
    store.set_unsynced();
    std::vector<std::pair<QString, QString>> servers;
    int octet = 10;
    for (const Sample& s : SAMPLES) {
        servers.emplace_back(ServerRecord::make_address_key(QStringLiteral("192.0.2.%1").arg(octet++),
                                                            QStringLiteral("27015")),
                             QString::fromUtf8(s.name));
    }
    servers.emplace_back(ServerRecord::make_address_key(QStringLiteral("127.0.0.1"), QStringLiteral("27015")),
                         QStringLiteral("[DE] Nordschleife Nights | GT3 | 45 min"));
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    for (std::int64_t t = now - 28 * 86400; t < now; t += 15 * 60) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(t);
        const double hour = local.time().hour() + local.time().minute() / 60.0;
        const bool weekend = local.date().dayOfWeek() >= 6;
        const double level = std::min(1.0, (0.05 + std::exp(-std::pow((hour - 20.5) / 2.2, 2))) * (weekend ? 1.1 : 0.8));
        std::vector<lapwire::history::PassCount> pass;
        for (std::size_t k = 0; k < servers.size(); ++k) {
            const long long size = 6 + static_cast<long long>((k * 7) % 20);
            pass.push_back({servers[k].first, servers[k].second, std::llround(size * level)});
        }
        store.record(t, pass);
    }
}

int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshots <output folder> [<source folder>]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString source = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(LAPWIRE_SOURCE_DIR);
    QDir().mkpath(out);

    Simulator simulator(scenario_from_json(nlohmann::ordered_json::parse(R"({"servers": [{
        "name": "[DE] Nordschleife Nights | GT3 | 45 min", "map": "Nordschleife_2020", "players": 6,
        "max_players": 6, "version": "1.6.5.2", "bots": 0, "delay_ms": 20,
        "players_list": [{"name": "Jörg Rennfahrer", "score": 12, "seconds": 2710.4},
                         {"name": "Łukasz K.", "score": 31, "seconds": 3604.0},
                         {"name": "", "score": 0, "seconds": 4.0},
                         {"name": "Mika_H", "score": 18, "seconds": 1250.9},
                         {"name": "Ana Lucía", "score": 25, "seconds": 3300.0},
                         {"name": "tiago.sim", "score": 7, "seconds": 455.0}],
        "rules": {"PracticeLength": "15", "QualifyLength": "10", "RaceLength": "45", "DamageType": "FULL",
                  "TyreWearType": "X3", "FuelUsageType": "STANDARD", "MandatoryPitStops": "1",
                  "Weather": "Clear, Light Cloud", "DateProgression": "X5"}}]})")));
    if (QString error; !simulator.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }

    int failures = 0;
    for (const QString& language : interface_languages()) {
        QTemporaryDir dir;
        const QString user = dir.filePath(QStringLiteral("user"));
        const QString res = dir.filePath(QStringLiteral("res"));
        QDir().mkpath(user);
        QDir().mkpath(res);
        QFile::link(source + QStringLiteral("/images"), res + QStringLiteral("/images"));
        write_file(res + QStringLiteral("/config.json"), R"({"steam_api_url": "http://127.0.0.1:9/x/"})");
        write_file(user + QStringLiteral("/settings.json"), "{\"language\": \"" + language.toUtf8() + "\"}");
        write_file(user + QStringLiteral("/favorites.json"), R"([
  {"game": "Automobilista 2", "name": "Orvanti Endurance League | GT3 | Spa 60 min", "ip": "192.0.2.10",
   "port": 27015, "query_port": 27016, "password": ""},
  {"game": "Automobilista 2", "name": "Friday Night Formula V10", "ip": "198.51.100.7",
   "port": 27015, "query_port": 27016, "password": ""},
  {"game": "Automobilista 2", "name": "Privat: Liga Team-Test", "ip": "192.0.2.15",
   "port": 27015, "query_port": 27016, "password": ""}
])");
        // Joined lately: two listed servers and one that is gone, at times that show each kind of "ago".
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto joined = [&now](qint64 seconds_ago) {
            return now.addSecs(-seconds_ago).toString(Qt::ISODate).toUtf8();
        };
        write_file(user + QStringLiteral("/recent.json"),
                   R"({"version": 1, "servers": [
  {"name": "Sunday Cup - Formula Classic", "address": "192.0.2.11", "port": 27015, "joined": ")" +
                       joined(25 * 60) + R"("},
  {"name": "Orvanti Endurance League | GT3 | Spa 60 min", "address": "192.0.2.10", "port": 27015, "joined": ")" +
                       joined(2 * 3600 + 600) + R"("},
  {"name": "Friday Night Formula V10", "address": "198.51.100.7", "port": 27015, "joined": ")" +
                       joined(4 * 86400) + R"("}
]})");
        AppPaths paths{user, res, source + QStringLiteral("/fonts")};
        paths.data_dir = user + QStringLiteral("/data");
        QDir().mkpath(paths.data_dir);
        seed_history(paths.history_file());

        BrowserCore core(paths);
        MainWindow root(core, std::make_unique<SilentDialogs>());
        ServerListPanel* list = root.findChild<ServerListPanel*>();
        root.show();
        wait_until([&core] { return BrowserCoreProbe::load_generation(core) > 0 && BrowserCoreProbe::idle(core); },
                   15000);
        settle();
        // The first load has failed without a key: the list's place says what to do.
        failures += !save(&root, out + u'/' + language + QStringLiteral("-main-no-key.png"));

        // The loading state, as a load shows it.
        list->begin_load(core.t(QStringLiteral("loading")));
        list->set_status(core.t(QStringLiteral("loading")));
        failures += !save(&root, out + u'/' + language + QStringLiteral("-main-loading.png"));

        fill_list(core, root);
        failures += !save(&root, out + u'/' + language + QStringLiteral("-main.png"));

        // The ring around REFRESH, as Tab would leave it.
        list->refresh_button()->setFocus(Qt::TabFocusReason);
        failures += !save(&root, out + u'/' + language + QStringLiteral("-main-focus.png"));

        // The find window over made-up rosters of the listed servers, with a search typed.
        root.open_find_driver();
        auto* find_window = root.findChild<FindDriverWindow*>();
        RosterList rosters;
        // One server at a time for everyone, as people drive.
        const QStringList drivers = {
            QStringLiteral("Jörg Rennfahrer"), QStringLiteral("Ana Gonçalves"), QStringLiteral("LateApexLuca"),
            QStringLiteral("Marta Rossi"),     QStringLiteral("Kenji Tanaka"),  QStringLiteral("Rosa Dahl"),
            QStringLiteral("Tomás Vargas"),    QStringLiteral("Nora Keller"),   QStringLiteral("Oskar Olsen"),
            QStringLiteral("Priya Costa"),     QStringLiteral("Hugo Tanner"),   QStringLiteral("Ines Petit"),
            QStringLiteral("Vito Ricci"),      QStringLiteral("Sanna Dahl")};
        int next = 0;
        for (const auto& record : list->model()->records()) {
            ServerRoster roster{record, ServerRoster::State::answered, {}};
            for (int k = 0; k < 2 && record->player_count.value_or(0) > 0; ++k) {
                roster.drivers.append(drivers[next++ % drivers.size()]);
            }
            rosters.push_back(std::move(roster));
        }
        find_window->show_rosters(rosters, find_friends(rosters, {}), true, rosters.size(), rosters.size());
        // Two of those drivers are friends: the list marks their servers.
        QHash<QString, QStringList> friends_on;
        for (const ServerRoster& roster : rosters) {
            for (const QString& driver : roster.drivers) {
                if (driver == QStringLiteral("Marta Rossi") || driver == QStringLiteral("Nora Keller")) {
                    friends_on[roster.server->address_key()].append(driver);
                }
            }
        }
        list->model()->set_friends_on(friends_on);
        find_window->search_box()->setText(QStringLiteral("ta"));
        failures += !save(find_window, out + u'/' + language + QStringLiteral("-find.png"));
        // Only the friends: two driving, one seen nowhere.
        find_window->set_friends(find_friends(
            rosters, {QStringLiteral("Marta Rossi"), QStringLiteral("Nora Keller"), QStringLiteral("Lena Berg")}));
        find_window->search_box()->clear();
        find_window->friends_only_box()->setChecked(true);
        failures += !save(find_window, out + u'/' + language + QStringLiteral("-find-friends.png"));
        find_window->close();
        settle();
        failures += !save(&root, out + u'/' + language + QStringLiteral("-main-friends.png"));

        // The favorites column's other view.
        auto* column = root.findChild<FavoritesColumn*>();
        column->show_view(FavoritesColumn::RecentView);
        settle();
        failures += !save(&root, out + u'/' + language + QStringLiteral("-main-recent.png"));
        column->show_view(FavoritesColumn::FavoritesView);

        const std::unique_ptr<Dialogs> boxes = make_qt_dialogs();
        const QString name = QString::fromUtf8(SAMPLES[1].name);
        failures += !save_dialog(
            [&] {
                boxes->question(&root, core.t(QStringLiteral("confirm")),
                                name + u' ' + core.t(QStringLiteral("remove_favorite_confirm")));
            },
            out + u'/' + language + QStringLiteral("-question.png"));
        failures += !save_dialog(
            [&] {
                boxes->ask_text(&root, core.t(QStringLiteral("password")),
                                core.t(QStringLiteral("password_for")) + u' ' + name + QStringLiteral(":\n") +
                                    core.t(QStringLiteral("leave_empty")),
                                QString(), true);
            },
            out + u'/' + language + QStringLiteral("-password.png"));

        root.open_settings();
        auto* settings_window = root.findChild<SettingsWindow*>();
        failures += !save(settings_window, out + u'/' + language + QStringLiteral("-settings.png"));
        settings_window->close();
        settle();

        root.open_about();
        auto* info_window = root.findChild<AboutWindow*>();
        failures += !save(info_window, out + u'/' + language + QStringLiteral("-about.png"));
        info_window->close();
        settle();

        ServerRecord full;
        full.name = QStringLiteral("[DE] Nordschleife Nights | GT3 | 45 min");
        full.map = QStringLiteral("Nordschleife 2020");
        full.set_players(QStringLiteral("6"), QStringLiteral("6"));
        full.ping = 21;
        full.ip = QStringLiteral("127.0.0.1");
        full.port = 27015;
        full.query_port = simulator.query_port(0);
        root.open_details(full);
        ServerDetailsWindow* details = root.findChild<ServerDetailsWindow*>();
        wait_until([details] { return details->players_message().isEmpty() && details->rules_message().isEmpty(); },
                   5000);
        details->wait_button()->click();
        wait_until([details] { return details->wait_status()->text().contains(u':'); }, 5000);
        failures += !save(details, out + u'/' + language + QStringLiteral("-details.png"));
        details->close();
        settle();

        // The game's usual week, with the busiest servers of Saturday 21:00.
        root.show_race_times();
        auto* race_times = root.findChild<RaceTimesWindow*>();
        race_times->show_hour(5 * 24 + 21);
        settle();
        failures += !save(race_times, out + u'/' + language + QStringLiteral("-race-times.png"));
        race_times->close();
        settle();
    }
    return failures == 0 ? 0 : 1;
}
