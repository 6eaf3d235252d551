// The two UI-thread costs of the live features, each including the repaint that follows, against
// filling a plain QTreeWidget with the same rows in the same run:
//  - a keystroke in the find window over 200 servers with 64 drivers each, and over the largest
//    list there can be, 200 servers with a full roster of 256 drivers each; beside it, one more
//    roster arriving in that list (the whole list is passed on, one roster's names are new), the
//    friends matched on it as the program does (core::FriendMatcher) included, and in that list
//    with "Friends only" ticked, a keystroke and a roster arriving;
//  - writing one live pass's 200 updated records into the server list (re-filter, re-sort), and
//    the same with the rosters the pass read taken in, the find window open;
//  - marking where friends drive on all 200 servers of the list, with every server shown and with
//    only the servers with friends shown.
#include "app/find_driver_window.h"
#include "core/friend_match.h"
#include "core/texts.h"
#include "discovery/a2s_details.h"
#include "discovery/roster_collector.h"
#include "server_list/driver_search.h"
#include "server_list/filter_bar.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"
#include "tree_yardstick.h"
#include "ui_kit/dialogs.h"
#include "ui_kit/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace lapwire::app;
using namespace lapwire::core;
using namespace lapwire::discovery;
using namespace lapwire::list;
using namespace lapwire::ui;

namespace {

constexpr int SERVERS = 200;
constexpr int DRIVERS_PER_SERVER = 64;
constexpr int MOST_DRIVERS_PER_SERVER = static_cast<int>(A2S_MAX_ROSTER_PLAYERS);

const char* const FIRST[] = {"Max", "Lena", "Jörg", "Ayrton", "Søren", "Łukasz", "Ana", "Giulia", "Nico", "Emma"};
const char* const LAST[] = {"Verstappen", "Ortiz",     "Brückner", "Kjær",  "Wiśniewski", "Gonçalves", "Ferraro",
                            "Hartmann",   "Lindström", "Bellini",  "Conti", "Silva",      "Novak"};

std::vector<std::shared_ptr<ServerRecord>> make_servers(std::mt19937& random)
{
    std::vector<std::shared_ptr<ServerRecord>> servers;
    for (int i = 0; i < SERVERS; ++i) {
        auto record = std::make_shared<ServerRecord>();
        record->name = QStringLiteral("AMS2 League Server #%1 - GT3 Sprint").arg(i);
        record->map = QStringLiteral("Spa Francorchamps");
        record->set_players(QString::number(static_cast<int>(random() % 65)), QStringLiteral("64"));
        record->password_protected = random() % 4 == 0;
        record->ping = 20 + static_cast<int>(random() % 200);
        record->ip = QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256);
        servers.push_back(record);
    }
    return servers;
}

RosterList make_rosters(const std::vector<std::shared_ptr<ServerRecord>>& servers, std::mt19937& random,
                        int drivers_per_server)
{
    RosterList rosters;
    for (const auto& server : servers) {
        ServerRoster roster{server, ServerRoster::State::answered, {}};
        for (int d = 0; d < drivers_per_server; ++d) {
            roster.drivers.append(QString::fromUtf8(FIRST[random() % std::size(FIRST)]) + u' ' +
                                  QString::fromUtf8(LAST[random() % std::size(LAST)]) + QString::number(d));
        }
        rosters.push_back(std::move(roster));
    }
    return rosters;
}

// Twenty friends, each the name of some driver of the rosters below (a name may be on several).
QStringList some_friends()
{
    QStringList friends;
    for (int i = 0; i < 20; ++i) {
        friends.append(QString::fromUtf8(FIRST[i % std::size(FIRST)]) + u' ' +
                       QString::fromUtf8(LAST[(i * 7) % std::size(LAST)]) + QString::number(i % 8));
    }
    return friends;
}

Translate english()
{
    return [](const QString& key) { return translate(QStringLiteral("en"), key); };
}

void find_keystrokes(const Theme& theme, Dialogs& dialogs, const RosterList& rosters, bool arrivals)
{
    std::vector<QStringList> rows;
    for (const ServerRoster& roster : rosters) {
        for (const QString& driver : roster.drivers) {
            rows.push_back(
                {QString(), driver, roster.server->name, roster.server->players, roster.server->ping_text()});
        }
    }
    QWidget root;
    root.resize(1100, 750);
    root.show();
    FindDriverWindow window(&root, theme, english(), dialogs);
    window.setModal(false);
    window.show();
    // The friends matched as the program matches them, once for the list and then per roster.
    FriendMatcher matcher;
    matcher.set_friends(some_friends());
    matcher.update(rosters);
    window.set_friends(matcher.result());
    window.show_rosters(rosters, matcher.result(), true, rosters.size(), rosters.size());
    QCoreApplication::processEvents();
    const double yardstick = fill_tree_ms(rows, window.results_view()->size(), 7);

    // Typing a surname letter by letter and deleting it again, then a name that matches nothing.
    QLineEdit* search = window.search_box();
    std::vector<double> keys;
    for (int round = 0; round < 3; ++round) {
        for (const QString& word : {QStringLiteral("hartm"), QStringLiteral("qqq")}) {
            for (const QChar c : word) {
                keys.push_back(time_ms([search, c] { search->insert(QString(c)); }));
            }
            for (qsizetype i = 0; i < word.size(); ++i) {
                keys.push_back(time_ms([search] { search->backspace(); }));
            }
        }
    }
    const double key_ms = median(keys);
    const double worst = *std::max_element(keys.begin(), keys.end());
    // The search alone, without the model and the view, for every text typed above.
    const DriverDirectory directory(rosters);
    std::vector<double> finds;
    for (const QString& word : {QStringLiteral("hartm"), QStringLiteral("qqq")}) {
        for (qsizetype n = 0; n <= word.size(); ++n) {
            finds.push_back(time_ms([&] { return directory.find(word.left(n)).size(); }));
        }
    }
    std::printf("find window, %d drivers: yardstick (fill a QTreeWidget with every driver) %7.2f ms | keystroke "
                "median %6.2f ms (x%.3f), slowest %6.2f ms (target: 16 ms or less); the search alone: median "
                "%.2f ms, slowest %.2f ms\n",
                static_cast<int>(rows.size()), yardstick, key_ms, key_ms / yardstick, worst, median(finds),
                *std::max_element(finds.begin(), finds.end()));
    std::fflush(stdout);
    if (!arrivals) {
        return;
    }

    // The last roster still out, then in: each refresh passes the whole list on, and only the
    // roster that came in has names to fold. Measured with an empty search, every driver listed.
    search->clear();
    RosterList asking = rosters;
    asking.back().state = ServerRoster::State::asking;
    asking.back().drivers.clear();
    const auto arrivals_ms = [&] {
        std::vector<double> shows;
        for (int round = 0; round < 9; ++round) {
            matcher.update(asking);
            window.show_rosters(asking, matcher.result(), true, asking.size(), asking.size() - 1);
            QCoreApplication::processEvents();
            shows.push_back(time_ms([&] {
                matcher.update(rosters);
                window.show_rosters(rosters, matcher.result(), true, rosters.size(), rosters.size());
            }));
        }
        return median(shows);
    };
    const double show_ms = arrivals_ms();
    std::printf("find window, %d drivers: one more roster arriving %6.2f ms (x%.3f of the yardstick)\n",
                static_cast<int>(rows.size()), show_ms, show_ms / yardstick);

    // The same with "Friends only" ticked: the friends' rows come from the matcher's result.
    window.friends_only_box()->setChecked(true);
    QCoreApplication::processEvents();
    std::vector<double> friend_keys;
    for (int round = 0; round < 3; ++round) {
        for (const QChar c : QStringLiteral("ortiz")) {
            friend_keys.push_back(time_ms([search, c] { search->insert(QString(c)); }));
        }
        for (int i = 0; i < 5; ++i) {
            friend_keys.push_back(time_ms([search] { search->backspace(); }));
        }
    }
    const double friends_show_ms = arrivals_ms();
    std::printf("find window, %d drivers, friends only (%d rows): keystroke median %6.2f ms, slowest %6.2f ms; one "
                "more roster arriving %6.2f ms (x%.3f of the yardstick)\n",
                static_cast<int>(rows.size()), window.results_model()->rowCount(), median(friend_keys),
                *std::max_element(friend_keys.begin(), friend_keys.end()), friends_show_ms,
                friends_show_ms / yardstick);
}

// The server list as a finished load leaves it, and the yardstick measured beside it: filling a
// QTreeWidget of the same size with the same rows.
struct LoadedList final {
    ServerTableModel model;
    ServerListPanel panel;
    double yardstick = 0;

    LoadedList(const Theme& theme, Dialogs& dialogs, const std::vector<std::shared_ptr<ServerRecord>>& servers)
        : panel(model, theme, english(), dialogs)
    {
        std::vector<QStringList> rows;
        for (const auto& server : servers) {
            rows.push_back({QString(), server->name, server->map, server->players, server->ping_text()});
        }
        panel.resize(760, 620);
        panel.show();
        for (const auto& server : servers) {
            model.append(server);
        }
        model.set_values_shown(true);
        panel.finish_load();
        QCoreApplication::processEvents();
        yardstick = fill_tree_ms(rows, panel.view()->size(), 7);
    }
};

void live_pass(const Theme& theme, Dialogs& dialogs, const std::vector<std::shared_ptr<ServerRecord>>& servers,
               std::mt19937& random)
{
    LoadedList list(theme, dialogs, servers);
    ServerTableModel& model = list.model;
    ServerListPanel& panel = list.panel;
    const double yardstick = list.yardstick;

    std::vector<double> passes;
    for (int round = 0; round < 9; ++round) {
        std::vector<LiveUpdate> updates;
        for (const auto& server : servers) {
            ServerRecord values = *server;
            values.set_players(QString::number(static_cast<int>(random() % 65)), QStringLiteral("64"));
            values.ping = 20 + static_cast<int>(random() % 200);
            updates.push_back(LiveUpdate{server, values});
        }
        // What the program does with a pass's values: the model takes them, the panel follows.
        passes.push_back(time_ms([&] {
            model.update_values(updates);
            panel.follow_live_values();
        }));
    }
    const double pass_ms = median(passes);
    std::printf("live pass, %d records: yardstick (fill a QTreeWidget) %7.2f ms | applying one pass %6.2f ms "
                "(x%.2f) (target: 5 ms or less)\n",
                SERVERS, yardstick, pass_ms, pass_ms / yardstick);
    std::fflush(stdout);

    // The same pass with the rosters it read: 60 of the servers have drivers, the collector takes
    // the new rosters and the open find window follows them, as in the program.
    RosterCollector collector;
    {
        // Listed as if everyone reported nobody, so that nothing is sent to these made-up addresses.
        std::vector<std::optional<int>> counts;
        for (const auto& server : servers) {
            counts.push_back(server->player_count);
            server->player_count = 0;
        }
        collector.collect(servers);
        for (std::size_t i = 0; i < servers.size(); ++i) {
            servers[i]->player_count = counts[i];
        }
    }
    QWidget root;
    root.resize(1100, 750);
    root.show();
    FindDriverWindow window(&root, theme, english(), dialogs);
    window.setModal(false);
    window.show();
    FriendMatcher matcher;
    matcher.set_friends(some_friends());
    QObject::connect(&collector, &RosterCollector::rosters_changed, &window, [&] {
        matcher.update(collector.rosters());
        window.show_rosters(collector.rosters(), matcher.result(), true, collector.asked(), collector.settled());
    });
    QCoreApplication::processEvents();
    std::vector<double> roster_passes;
    for (int round = 0; round < 9; ++round) {
        std::vector<LiveUpdate> updates;
        RosterList rosters;
        for (std::size_t i = 0; i < servers.size(); ++i) {
            const bool busy = i % 10 < 3;
            ServerRecord values = *servers[i];
            values.set_players(QString::number(busy ? 24 : 0), QStringLiteral("64"));
            values.ping = 20 + static_cast<int>(random() % 200);
            updates.push_back(LiveUpdate{servers[i], values});
            ServerRoster roster{servers[i], ServerRoster::State::answered, {}};
            for (int d = 0; busy && d < 24; ++d) {
                roster.drivers.append(QString::fromUtf8(FIRST[random() % std::size(FIRST)]) + u' ' +
                                      QString::fromUtf8(LAST[random() % std::size(LAST)]) + QString::number(d));
            }
            rosters.push_back(std::move(roster));
        }
        roster_passes.push_back(time_ms([&] {
            model.update_values(updates);
            panel.follow_live_values();
            collector.take_pass_rosters(rosters);
        }));
    }
    const double roster_pass_ms = median(roster_passes);
    std::printf("live pass with rosters, %d records, 60 with drivers, find window open: applying one pass %6.2f ms "
                "(x%.2f of the yardstick) (target: 5 ms or less)\n",
                SERVERS, roster_pass_ms, roster_pass_ms / yardstick);
}

void friend_marks(const Theme& theme, Dialogs& dialogs, const std::vector<std::shared_ptr<ServerRecord>>& servers)
{
    LoadedList list(theme, dialogs, servers);
    ServerTableModel& model = list.model;
    ServerListPanel& panel = list.panel;
    const double yardstick = list.yardstick;

    // Friends on every server, other names each round, so that every row's mark changes.
    const auto marks = [&servers](int round) {
        QHash<QString, QStringList> friends;
        for (std::size_t i = 0; i < servers.size(); ++i) {
            QStringList names;
            for (std::size_t n = 0; n <= (i + static_cast<std::size_t>(round)) % 3; ++n) {
                names.append(QString::fromUtf8(FIRST[(i + n + static_cast<std::size_t>(round)) % std::size(FIRST)]) +
                             QString::number(round));
            }
            friends.insert(servers[i]->address_key(), names);
        }
        return friends;
    };
    for (const bool friends_racing : {false, true}) {
        panel.filter_bar()->friends_racing_box()->setChecked(friends_racing);
        QCoreApplication::processEvents();
        std::vector<double> rounds;
        for (int round = 0; round < 9; ++round) {
            QHash<QString, QStringList> friends = marks(round);
            rounds.push_back(time_ms([&] { model.set_friends_on(std::move(friends)); }));
        }
        const double marks_ms = median(rounds);
        std::printf("friends on %d servers, %s: marking them %6.2f ms (x%.2f of the yardstick)\n", SERVERS,
                    friends_racing ? "\"Friends racing\" ticked" : "every server shown", marks_ms,
                    marks_ms / yardstick);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    std::mt19937 random(7);
    Theme theme;
    QPixmap lock(16, 16);
    lock.fill(Qt::red);
    theme.red_lock_image = lock;
    const std::unique_ptr<Dialogs> dialogs = make_qt_dialogs();
    const std::vector<std::shared_ptr<ServerRecord>> servers = make_servers(random);
    find_keystrokes(theme, *dialogs, make_rosters(servers, random, DRIVERS_PER_SERVER), false);
    find_keystrokes(theme, *dialogs, make_rosters(servers, random, MOST_DRIVERS_PER_SERVER), true);
    live_pass(theme, *dialogs, servers, random);
    friend_marks(theme, *dialogs, servers);
    return 0;
}
