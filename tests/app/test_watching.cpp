// What Lapwire tells the user on its own: friends who start driving and favorites that fill up, as
// desktop notifications that open the server's details, and the servers joined lately.
#include "a2s_simulator.h"
#include "app/server_details_window.h"
#include "core/notification.h"
#include "favorites/favorites_book.h"
#include "favorites/friends_book.h"
#include "favorites/user_lists.h"
#include "favorites/recent_panel.h"
#include "favorites/recent_model.h"
#include "favorites/recent_servers.h"
#include "launch/steam_launch.h"
#include "server_list/filter_bar.h"
#include "server_list/server_filter_proxy.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"
#include "support/recording_notifier.h"
#include "support/stand_in_programs.h"
#include "support/test_app.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <nlohmann/json.hpp>

using namespace lapwire::app;
using namespace lapwire::core;
using namespace lapwire::favorites;
using namespace lapwire::launch;
using namespace lapwire::list;
using namespace lapwire::ui;
using namespace lapwire::watch;
using json = nlohmann::ordered_json;

namespace {

// Score and time are the same for all drivers; only the name differs, and it is the name that a
// friend is matched by.
json driver(const char* name)
{
    return {{"name", name}, {"score", 10}, {"seconds", 600.0}};
}

// A friend on each of the first two servers, a favorite that is empty, one that is busy.
Scenario three_servers()
{
    // The order matters to the tests: index 1 is Sprint Cup for query_port(1) and index 2 is Empty
    // Club for set_players(2, 3). Jörg's accents are written here as a letter followed by a
    // combining U+0308, while the friends file has the composed letters, so he is found only if
    // the two forms compare as equal. Lena Hartmann is on a server but not among the Fixture's
    // friends, so she must not be told.
    return scenario_from_json(json{{"servers",
                                    json::array({
                                        {{"name", "Endurance League"},
                                         {"map", "Le_Mans"},
                                         {"players", 2},
                                         {"max_players", 30},
                                         {"details_behaviour", "direct"},
                                         {"players_list", json::array({driver("Lena Hartmann"), driver("Max Ortiz")})}},
                                        {{"name", "Sprint Cup"},
                                         {"map", "Spa"},
                                         {"players", 1},
                                         {"max_players", 24},
                                         {"details_behaviour", "challenge"},
                                         {"players_list", json::array({driver("Jo\u0308rg Bru\u0308ckner")})}},
                                        {{"name", "Empty Club"}, {"map", "Monza"}, {"players", 0}, {"max_players", 20}},
                                    })}});
}

// `count` servers that each have the same three drivers, as long as the test lets them have players.
Scenario hostile_servers(int count)
{
    // Only the server names differ. Forty servers give 40 x 3 = 120 pairs of driver and server
    // made of just three names.
    json servers = json::array();
    for (int i = 0; i < count; ++i) {
        servers.push_back(
            {{"name", "Hostile " + std::to_string(i)},
             {"map", "Spa"},
             {"players", 3},
             {"max_players", 24},
             {"details_behaviour", "direct"},
             {"players_list",
              json::array({driver("Max Ortiz"), driver("Lena Hartmann"), driver("Jo\u0308rg Bru\u0308ckner")})}});
    }
    return scenario_from_json(json{{"servers", servers}});
}

// A running simulator and an app that loads from it, with two friends on file. The simulator is
// declared before the app, so it is destroyed after it and the app never outlives the servers it
// asks. The notifier pointer is for looking only; the fixture does not delete it.
struct Fixture {
    FakeXdgOpen opener;
    Simulator simulator{three_servers()};
    std::unique_ptr<TestApp> test;
    RecordingNotifier* notifier = nullptr;

    explicit Fixture(const QByteArray& settings = {})
    {
        QString error;
        // A failed QVERIFY would only return from the constructor and leave `test` null for the
        // accessors to dereference, so a simulator that does not start ends the whole run.
        if (!simulator.start(&error)) {
            qFatal("simulator: %s", qPrintable(error));
        }
        TestApp::Options options;
        options.settings = settings;
        // The simulator's URL goes into the config, so the simulator has to be started first, and
        // the options have to be complete before TestApp is built from them.
        options.config = QByteArray::fromStdString(json{{"steam_api_key", "0123456789ABCDEF0123456789ABCDEF"},
                                                        {"steam_api_url", simulator.api_url().toString().toStdString()}}
                                                       .dump());
        // Names as a user may type them: other case, the accents composed.
        options.user_files.emplace_back(
            QStringLiteral("friends.json"),
            QByteArray::fromStdString(
                json{{"version", 1}, {"friends", json::array({{{"name", "MAX ORTIZ"}}, {{"name", "Jörg Brückner"}}})}}
                    .dump()));
        test = std::make_unique<TestApp>(options);
        // The recorder is handed over before the window is shown and before a test starts waiting,
        // so that what the first load tells ends up in `shown`.
        notifier = new RecordingNotifier(&test->root);
        test->app->use_notifier(*notifier);
        test->root.show();
    }

    AppUnderTest& app() const { return *test->app; }

    // True once a load and its rosters are finished. Not collecting could also hold before the
    // rosters are asked for, so there must be some as well. After a refresh the result of the load
    // before may still satisfy this, so callers then check load_generation() too.
    bool rosters_in() const
    {
        return app().servers_loaded() && !app().core().rosters().collecting() &&
            !app().core().rosters().rosters().empty() && app().idle();
    }

    // Titles in the order they were shown, so a compare against a list checks the order and the
    // number as well as the words.
    QStringList titles() const
    {
        QStringList titles;
        for (const Notification& notification : notifier->shown) {
            titles.append(notification.title);
        }
        return titles;
    }

    // The address key of the first listed server with this name, or an empty string when none has
    // it. The names in three_servers() are unique, so the first is the right one.
    QString address_of(const QString& name) const
    {
        for (const auto& record : app().core().list_model().records()) {
            if (record->name == name) {
                return record->address_key();
            }
        }
        return {};
    }
};

}  // namespace

// Each test builds its own simulator and app, so none depends on what another left behind. A slot
// ending in _data is no test itself: Qt Test calls it to fill the table for the slot without the
// suffix, which then runs once for each row.
class TestWatching final : public QObject {
    Q_OBJECT

private slots:
    void friends_driving_are_told_as_the_settings_say_data();
    void friends_driving_are_told_as_the_settings_say();
    void activating_one_opens_the_servers_details();
    void no_notification_service_is_said_once();
    void a_flapping_hostile_roster_reaches_the_desktop_three_at_a_time();
    void the_list_marks_where_friends_drive();
    void a_join_is_kept_among_the_recent_servers();
    void a_favorites_own_number_decides_when_it_is_told_data();
    void a_favorites_own_number_decides_when_it_is_told();
};

void TestWatching::friends_driving_are_told_as_the_settings_say_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("titles");
    // The titles carry the name as the friends file spells it, not as the server reports it: "Max
    // Ortiz" on the server is told as "MAX ORTIZ". They come in the order of the servers.
    const QStringList both{QStringLiteral("MAX ORTIZ is driving"), QStringLiteral("Jörg Brückner is driving")};
    QTest::newRow("as installed: friends on") << QByteArray() << both;
    QTest::newRow("friends switched off") << QByteArray(R"({"notifications": {"friends": false}})") << QStringList();
    QTest::newRow("in German") << QByteArray(R"({"language": "de"})")
                               << QStringList{QStringLiteral("MAX ORTIZ fährt gerade"),
                                              QStringLiteral("Jörg Brückner fährt gerade")};
}

// Told once when the rosters of a load are in; a second load that finds them on the same servers
// tells nothing again.
void TestWatching::friends_driving_are_told_as_the_settings_say()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, titles);
    Fixture f(settings);
    QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in(), 15000);
    // Rosters that are in do not mean that the notifications are out already, so the titles get a
    // wait of their own.
    QTRY_COMPARE(f.titles(), titles);
    for (const Notification& notification : f.notifier->shown) {
        QCOMPARE(notification.kind, Notification::Kind::friend_driving);
        // The key has to be that of the listed server, because activating a notification hands
        // back nothing but this key.
        QCOMPARE(notification.address_key, f.address_of(notification.server_name));
    }

    // Read before the click. rosters_in() is still true from the first load, so without a higher
    // generation the wait below could end before the second load has begun.
    const std::uint64_t loads = f.app().load_generation();
    QTest::mouseClick(f.app().server_list()->refresh_button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f.app().load_generation() > loads && f.rosters_in(), 15000);
    // Nothing clears `shown` between the loads, so the same titles mean that the second load added
    // none.
    QCOMPARE(f.titles(), titles);
}

// Goes through both ends of an activation: a key that is in the list opens that server's window,
// an unknown one opens none.
void TestWatching::activating_one_opens_the_servers_details()
{
    Fixture f;
    QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in() && f.notifier->shown.size() == 2, 15000);
    // The second notification is the one for Jörg, who drives on the second server. It is copied,
    // so it stays valid whatever is added to `shown` later.
    const Notification sprint = f.notifier->shown.at(1);
    QCOMPARE(sprint.server_name, QStringLiteral("Sprint Cup"));
    // Minimized first, so that the check after the activation shows the window being brought back.
    f.test->root.showMinimized();
    f.notifier->activate(sprint.address_key);
    QVERIFY(!(f.test->root.windowState() & Qt::WindowMinimized));
    QVERIFY(f.app().details_window());
    QCOMPARE(f.app().details_window()->windowTitle(), QStringLiteral("Sprint Cup"));

    // One for a server no longer known only brings the window to the front.
    f.app().details_window()->close();
    // The closed window may go away only once events are handled, so this waits until the app no
    // longer has one. Otherwise the last check could see the old window.
    QTRY_VERIFY(!f.app().details_window());
    // This address is from a range reserved for documentation, so it cannot be one of the
    // simulator's servers.
    f.notifier->activate(QStringLiteral("192.0.2.1:27015"));
    QVERIFY(!f.app().details_window());
}

// Without a notification service Lapwire works as before, and the status line says it once.
void TestWatching::no_notification_service_is_said_once()
{
    Fixture f;
    QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in() && f.notifier->shown.size() == 2, 15000);
    f.notifier->go_away();
    // Compared without a wait, so the status line has to change within go_away(). The expected
    // text is looked up by its key, which lets the wording change without touching this test.
    QCOMPARE(f.app().server_list()->status_label()->text(),
             translate(QStringLiteral("en"), QStringLiteral("notifications_unavailable")));
    // The two notifications of the first load are dropped, so anything found at the end came after
    // the service had gone.
    f.notifier->shown.clear();
    // Index 2 is Empty Club, which goes from no drivers to three before the second load.
    f.simulator.set_players(2, 3);
    QTest::mouseClick(f.app().server_list()->refresh_button(), Qt::LeftButton);
    // The first load counts as generation 1, so anything above it is the load the click started.
    QTRY_VERIFY_WITH_TIMEOUT(f.app().load_generation() > 1 && f.rosters_in(), 15000);
    QVERIFY(f.notifier->shown.empty());
}

// Forty servers list three friends at the load and then every other live pass, a minute apart:
// the desktop gets two of them and one summary, and nothing more until the names were gone for the
// cool-down. Clicking the summary shows the servers where friends drive.
void TestWatching::a_flapping_hostile_roster_reaches_the_desktop_three_at_a_time()
{
    constexpr int servers = 40;
    Simulator simulator{hostile_servers(servers)};
    QString error;
    QVERIFY2(simulator.start(&error), qPrintable(error));
    // The test and the app share this one time point through the pointer. It moves only when a
    // pass below moves it, so the minutes and the cool-down take no real time. It starts an hour
    // past the clock's epoch and so differs from a default time point.
    auto now = std::make_shared<NotificationWatch::Clock::time_point>(NotificationWatch::Clock::time_point() +
                                                                      std::chrono::hours(1));
    TestApp::Options options;
    options.config = QByteArray::fromStdString(json{{"steam_api_key", "0123456789ABCDEF0123456789ABCDEF"},
                                                    {"steam_api_url", simulator.api_url().toString().toStdString()}}
                                                   .dump());
    options.user_files.emplace_back(
        QStringLiteral("friends.json"),
        QByteArray::fromStdString(
            json{{"version", 1},
                 {"friends",
                  json::array({{{"name", "Max Ortiz"}}, {{"name", "Lena Hartmann"}}, {{"name", "Jörg Brückner"}}})}}
                .dump()));
    options.clock = [now] { return *now; };
    // Declared after the simulator, so it is destroyed before it, as in Fixture.
    TestApp test(options);
    auto* notifier = new RecordingNotifier(&test.root);
    test.app->use_notifier(*notifier);
    test.root.show();
    AppUnderTest& app = *test.app;
    // Stricter than Fixture::rosters_in(): all 40 rosters have to be there, since the summary
    // checked below counts the servers.
    QTRY_VERIFY_WITH_TIMEOUT(app.servers_loaded() && !app.core().rosters().collecting() &&
                                 app.core().rosters().rosters().size() == std::size_t(servers) && app.idle(),
                             15000);
    QTRY_COMPARE(notifier->shown.size(), NotificationWatch::MAX_PER_PASS);
    const auto kinds = [&] {
        QList<Notification::Kind> kinds;
        for (const Notification& notification : notifier->shown) {
            kinds.append(notification.kind);
        }
        return kinds;
    };
    // MAX_PER_PASS covers the summary too: two friends told singly and one summary make the three.
    const QList<Notification::Kind> one_pass{Notification::Kind::friend_driving, Notification::Kind::friend_driving,
                                             Notification::Kind::friends_summary};
    QCOMPARE(kinds(), one_pass);
    // Of the 120 pairs two were told singly. The summary counts people and servers, not the 118
    // pairs left: each of the three names is still untold on other servers, and each server has at
    // least one of its three drivers untold, hence 3 and 40.
    QCOMPARE(notifier->shown.back().title, QStringLiteral("3 more friends started driving on 40 servers"));

    QSignalSpy passes(&app.core().rosters(), &lapwire::discovery::RosterCollector::pass_rosters_read);
    // One live pass: the clock goes on, each server gets its three drivers or none, and the pass
    // is run to the end. Clock and players have to be set before run_now(), because the pass works
    // with what it finds then.
    const auto pass = [&](bool listing, std::chrono::minutes later) {
        *now += later;
        for (int i = 0; i < servers; ++i) {
            simulator.set_players(std::size_t(i), listing ? 3 : 0);
        }
        // Counted before the pass is started, so a signal that comes early is not missed by the
        // wait.
        const qsizetype before = passes.count();
        QVERIFY(app.live().run_now());
        QTRY_COMPARE_WITH_TIMEOUT(passes.count(), before + 1, 15000);
    };
    // Even passes are empty and odd ones list the drivers. The last one, i = 10, is empty, so the
    // names are already gone when the clock then jumps by the cool-down and a minute.
    for (int i = 0; i < 11; ++i) {
        pass(i % 2 == 1, std::chrono::minutes(1));
    }
    QCOMPARE(notifier->shown.size(), NotificationWatch::MAX_PER_PASS);
    // Back after the cool-down: news again, as little of it.
    pass(true, NotificationWatch::COOL_DOWN + std::chrono::minutes(1));
    // Three from the first load and three from this pass; the eleven passes between added none.
    QCOMPARE(notifier->shown.size(), 2 * NotificationWatch::MAX_PER_PASS);
    QCOMPARE(kinds(), one_pass + one_pass);

    test.root.showMinimized();
    notifier->activate_summary();
    QVERIFY(!(test.root.windowState() & Qt::WindowMinimized));
    ServerListPanel* list = app.server_list();
    QVERIFY(list->filter_bar()->friends_racing_box()->isChecked());
    // The last pass listed the friends on all servers, so the filter that the summary switched on
    // keeps all 40.
    QTRY_COMPARE(list->shown_count(), servers);
    QVERIFY(!app.details_window());
}

// The marks follow the rosters of the load and the friends as they change; "Friends racing"
// shows only the marked servers.
void TestWatching::the_list_marks_where_friends_drive()
{
    Fixture f;
    QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in(), 15000);
    ServerTableModel& model = f.app().core().list_model();
    // Finds the row through the server's address in the unfiltered model, so neither sorting nor
    // the filter can make it read another server.
    const auto friends_on = [&](const QString& name) {
        const auto record = f.app().core().server_index().value(f.address_of(name));
        const int row = model.row_of(record.get());
        return model.data(model.index(row, ServerTableModel::NameColumn), ServerTableModel::FriendsRole).toStringList();
    };
    QTRY_COMPARE(friends_on(QStringLiteral("Endurance League")), QStringList{QStringLiteral("MAX ORTIZ")});
    QCOMPARE(friends_on(QStringLiteral("Sprint Cup")), QStringList{QStringLiteral("Jörg Brückner")});
    QCOMPARE(friends_on(QStringLiteral("Empty Club")), QStringList());

    ServerListPanel* list = f.app().server_list();
    QTest::mouseClick(list->filter_bar()->friends_racing_box(), Qt::LeftButton);
    // Two of three: Empty Club has no friend on it.
    QTRY_COMPARE(list->shown_count(), 2);

    // A third spelling of the same name, after "Max Ortiz" on the server and "MAX ORTIZ" in the
    // friends file. The mark is compared right after it and so has to be gone at once; the
    // filtered count gets time to follow.
    f.app().core().friend_list().remove(QStringLiteral("max ortiz"));
    QCOMPARE(friends_on(QStringLiteral("Endurance League")), QStringList());
    QTRY_COMPARE(list->shown_count(), 1);
    QCOMPARE(list->record_shown_at(0)->name, QStringLiteral("Sprint Cup"));
}

// Every join started is kept, newest first, with the name the list showed and never a password.
void TestWatching::a_join_is_kept_among_the_recent_servers()
{
    Fixture f;
    QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in(), 15000);
    ServerListPanel* list = f.app().server_list();
    // Empty Club is joined first, so newest first has to give the reverse of this order.
    for (const QString& name : {QStringLiteral("Empty Club"), QStringLiteral("Sprint Cup")}) {
        // Looks through the rows as they are shown. If no row has the name, the loop stops at
        // shown_count(), which the check after it turns into a failure.
        int row = 0;
        while (row < list->shown_count() && list->record_shown_at(row)->name != name) {
            ++row;
        }
        QVERIFY(row < list->shown_count());
        list->view()->setCurrentIndex(list->proxy()->index(row, 1));
        QTest::mouseClick(list->connect_button(), Qt::LeftButton);
    }
    // Each click has to start the opener once. The starts may come later than the clicks, hence
    // the wait.
    QTRY_COMPARE(f.opener.starts().size(), 2);
    const RecentServers& recent = f.app().core().recent();
    QCOMPARE(recent.size(), std::size_t{2});
    QCOMPARE(recent.at(0).name, QStringLiteral("Sprint Cup"));
    QCOMPARE(recent.at(1).name, QStringLiteral("Empty Club"));
    // The RECENT view follows at once.
    const RecentModel* shown = f.app().recent_panel()->model();
    QCOMPARE(shown->rowCount(), 2);
    QCOMPARE(shown->index(0, RecentModel::NameColumn).data().toString(), QStringLiteral("Sprint Cup"));

    // A second object reading the same file shows that the joins are on disk while the app is
    // still running.
    RecentServers reread(f.app().core().paths().recent_file());
    reread.load();
    QCOMPARE(reread.size(), std::size_t{2});
    QCOMPARE(reread.at(0).name, QStringLiteral("Sprint Cup"));
    // Sprint Cup is index 1 in the scenario, so its kept port has to be the one the simulator gave
    // that server.
    QCOMPARE(reread.at(0).port, f.simulator.query_port(1));
}

// Lets Qt's meta types carry the optional, which the table column and QFETCH below rely on. It has
// to stand outside any namespace or function and before its first use.
Q_DECLARE_METATYPE(std::optional<FavoriteAlert>)

void TestWatching::a_favorites_own_number_decides_when_it_is_told_data()
{
    QTest::addColumn<bool>("favorites_box");
    QTest::addColumn<std::optional<FavoriteAlert>>("alert");
    QTest::addColumn<QString>("told");  // "x" for each load after the first that tells the favorite

    // From 0 to 2 drivers the favorite comes alive and is told; at 5 and 20 it already was. The
    // empty optional is spelled out with its type because a cell must have exactly the type of its
    // column.
    QTest::newRow("box ticked, no choice: comes alive") << true << std::optional<FavoriteAlert>() << "x..";
    QTest::newRow("box not ticked, no choice: never") << false << std::optional<FavoriteAlert>() << "...";
    // 2 is below four, 5 reaches it, and at 20 it had been reached before, so only the middle load
    // tells. A number of its own works without the box.
    QTest::newRow("box not ticked, 4 drivers") << false << std::optional(FavoriteAlert::four) << ".x.";
    QTest::newRow("box ticked, full") << true << std::optional(FavoriteAlert::full) << "..x";
    // The favorite's own "off" wins over the ticked box.
    QTest::newRow("box ticked, off") << true << std::optional(FavoriteAlert::off) << "...";
}

// Loads of 0, 2, 5 and 20 of 20 drivers on a favorite: its own choice, kept in the favorites
// list, is what the watch goes by.
void TestWatching::a_favorites_own_number_decides_when_it_is_told()
{
    QFETCH(bool, favorites_box);
    QFETCH(std::optional<FavoriteAlert>, alert);
    QFETCH(QString, told);
    TestApp::Options options;
    options.keep_first_load_away = true;
    options.settings = favorites_box ? QByteArray(R"({"notifications": {"favorites": true}})") : QByteArray();
    // The rosters of the servers with drivers are asked before the watch looks; a server that
    // answers at once keeps each load short.
    Simulator roster_server{three_servers()};
    QString error;
    QVERIFY2(roster_server.start(&error), qPrintable(error));
    TestApp test(options);
    auto* notifier = new RecordingNotifier(&test.root);
    test.app->use_notifier(*notifier);
    // The favorite and the record listed below share address, port and query port but not the
    // name, so the match cannot rest on the name.
    test.app->favorites().add(FavoritesBook::make(QStringLiteral("Friday League"), QStringLiteral("127.0.0.1"), 27015,
                                                  roster_server.query_port(0), QString()));
    QVERIFY(!test.app->favorites().set_alert(0, alert));
    QString written;
    for (const char* players : {"0", "2", "5", "20"}) {
        // A new record for each load, so the one the app was given before is not changed behind
        // its back.
        auto record = std::make_shared<ServerRecord>();
        record->name = QStringLiteral("Friday League Server");
        record->ip = QStringLiteral("127.0.0.1");
        record->port = 27015;
        record->query_port = roster_server.query_port(0);
        record->set_players(QString::fromLatin1(players), QStringLiteral("20"));
        record->ping = 10;
        const std::size_t before = notifier->shown.size();
        test.app->show_listed({record});
        QTRY_VERIFY_WITH_TIMEOUT(!test.app->core().rosters().collecting() && !test.app->core().rosters().running(),
                                 15000);
        // That nothing is told cannot be waited for as an event, so the watch gets a fixed time
        // before the load is written down as a dot.
        QTest::qWait(150);
        // The load with 0 drivers is only the starting point and writes nothing, which leaves
        // three marks for 2, 5 and 20.
        if (qstrcmp(players, "0") != 0) {
            written += notifier->shown.size() > before ? u'x' : u'.';
        }
    }
    QCOMPARE(written, told);
    for (const Notification& notification : notifier->shown) {
        QCOMPARE(notification.kind, Notification::Kind::favorite_busy);
        QCOMPARE(notification.join_label, QStringLiteral("Join"));
    }
}

// These tests open real windows, so they need the main function that sets up an application with a
// GUI.
QTEST_MAIN(TestWatching)
#include "test_watching.moc"
