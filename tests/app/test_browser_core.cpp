// The application's core on its own, without a window: a load against the loopback simulator
// fills the list's model and the index and asks the rosters, a live pass writes into the same
// records, a failed load says what failed, a key typed into Settings is stored and tried, and the
// user's lists are changed, saved and announced in one place, the friends' marks following.
#include "a2s_simulator.h"
#include "app/browser_core.h"
#include "app/browser_core_probe.h"
#include "favorites/user_lists.h"
#include "history/history.h"
#include "history/history_store.h"
#include "support/https_stand_in.h"
#include "support/read_only_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <memory>

using namespace lapwire::app;
using namespace lapwire::core;
using namespace lapwire::discovery;
using namespace lapwire::list;

using json = nlohmann::ordered_json;

namespace {

// Thirty-two hexadecimal digits in upper case. The rows for a typed key derive their variants from
// it: lower case, padded, cut to 31 characters, or with a last character outside 0-F, so its
// length and case matter to them.
const QString KEY = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// QVERIFY leaves only the function it stands in: if the file cannot be opened the test is marked
// as failed, but the caller carries on to its next line.
void write_file(const QString& path, const QByteArray& content)
{
    // The QFile closes as it goes out of scope, so the content is on disk before the helper
    // returns and a core built next can read it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that is missing or cannot be opened reads as empty bytes. The before-and-after
// comparisons rely on this: a file that existed neither before nor after compares equal.
QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A user folder and an installation folder whose config.json names `service` and, unless empty,
// holds `key`.
struct Folders {
    // Deletes the whole tree when the struct goes. The tests declare their Folders before the
    // core, so the core is destroyed first and still has its folders while it shuts down.
    QTemporaryDir dir;

    Folders(const QUrl& service, const QString& key)
    {
        // Both folders are made up front because QFile::open creates no missing folders, and the
        // config file below goes into one of them. The data folder of paths_with_history() is not
        // made here.
        QDir(dir.path()).mkpath(QStringLiteral("user"));
        QDir(dir.path()).mkpath(QStringLiteral("res"));
        json config = {{"steam_api_url", service.toString().toStdString()}};
        // Without a key the entry is left out altogether rather than written as an empty string,
        // so a core on these folders finds no key in the installation's config.
        if (!key.isEmpty()) {
            config["steam_api_key"] = key.toStdString();
        }
        write_file(paths().installation_config_file(), QByteArray::fromStdString(config.dump()));
    }

    AppPaths paths() const
    {
        return AppPaths{dir.filePath(QStringLiteral("user")), dir.filePath(QStringLiteral("res")),
                        dir.filePath(QStringLiteral("res/fonts"))};
    }
    // The same with a data folder, where the history of player counts is kept.
    AppPaths paths_with_history() const
    {
        AppPaths with = paths();
        // Set only here. Cores built with plain paths() keep the field's default, so the tests
        // that do not look at the history do not name a folder for it.
        with.data_dir = dir.filePath(QStringLiteral("data"));
        return with;
    }
};

BrowserCoreOptions starting_at_once()
{
    BrowserCoreOptions options;
    // A delay of zero still goes through the event loop: a test can build the core, attach its
    // signal spies and then wait, and the first load's signals are counted.
    options.first_load = std::chrono::milliseconds(0);
    return options;
}

// Six servers: three with drivers, two empty, one that never answers.
Scenario six_servers()
{
    Scenario scenario;
    for (int i = 0; i < 6; ++i) {
        SimulatedServer s;
        s.name = QStringLiteral("Server %1").arg(i);
        s.map = QStringLiteral("Interlagos");
        // Servers 0, 1 and 2 get 1, 2 and 3 players, servers 3 and 4 get none. The different
        // counts let a test tell the servers apart by their values.
        s.players = i < 3 ? i + 1 : 0;
        s.max_players = 20;
        if (i == 5) {
            // The server ignores queries, yet the list service reports 4 of 20 players for it.
            // That makes it count as occupied, so it is asked for its roster and the collector has
            // to give up on it.
            s.behaviour = SimulatedBehaviour::silent;
            s.api_players = 4;
            s.api_max_players = 20;
        }
        scenario.servers.push_back(std::move(s));
    }
    return scenario;
}

// The list need not keep the scenario's order, so a record is traced back to its server by query
// port. An unknown port gives the largest std::size_t, which fails checks such as i < 6 instead of
// passing for server 0.
std::size_t server_of(const Simulator& simulator, const ServerRecord& record)
{
    for (std::size_t i = 0; i < simulator.scenario().servers.size(); ++i) {
        if (simulator.query_port(i) == record.query_port) {
            return i;
        }
    }
    return static_cast<std::size_t>(-1);
}

// What a list holds, one line per entry: a favorite's address and password, a friend's name, a
// recent server's name and address.
QStringList favorites_held(const lapwire::favorites::FavoritesBook& book)
{
    QStringList held;
    for (const lapwire::favorites::Favorite& favorite : book.favorites()) {
        held << favorite.ip.value_or(QString()) + u' ' + favorite.join_password();
    }
    return held;
}

QStringList recent_held(const lapwire::favorites::RecentServers& recent)
{
    QStringList held;
    for (const lapwire::favorites::RecentServer& server : recent.servers()) {
        held << server.name + u' ' + server.ip + u':' + QString::number(server.port);
    }
    return held;
}

// Turns the optional failure an edit returns into a word the data rows can hold; an empty optional
// means success and gives "none". Each failure type passed in must have a Kind with not_written
// and not_kept_aside.
template <typename Failure> QString kind_of(const std::optional<Failure>& failure)
{
    if (!failure) {
        return QStringLiteral("none");
    }
    using Kind = typename Failure::Kind;
    switch (failure->kind) {
    case Kind::not_written:
        return QStringLiteral("not written");
    case Kind::not_kept_aside:
        return QStringLiteral("not kept aside");
    default:
        break;
    }
    // Kind::not_added is looked up for the friends' failure alone. With a plain if, the template
    // would need that enumerator in the other failure types too and would not compile without it.
    if constexpr (std::is_same_v<Failure, lapwire::favorites::FriendsFailure>) {
        if (failure->kind == Kind::not_added) {
            return QStringLiteral("not added");
        }
    }
    return QStringLiteral("other");
}

}  // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot of the same name. Each test builds its own folders, service and core, so
// none depends on what another left behind.
class TestBrowserCore final : public QObject {
    Q_OBJECT

private slots:
    void a_load_fills_the_list_the_index_and_the_rosters();
    void a_live_pass_writes_into_the_listed_records();
    void a_live_pass_renews_the_rosters();
    void the_history_holds_the_counts_of_a_load_and_a_pass();
    void a_newer_history_pauses_with_one_line();
    void a_failed_load_says_what_failed_data();
    void a_failed_load_says_what_failed();
    void a_typed_key_is_stored_and_tried_data();
    void a_typed_key_is_stored_and_tried();
    void a_held_core_lists_what_it_is_given();
    void a_lists_edit_is_saved_and_announced_data();
    void a_lists_edit_is_saved_and_announced();
    void the_friend_marks_follow_the_friends();
    void the_friends_found_follow_each_arriving_roster();
};

void TestBrowserCore::a_load_fills_the_list_the_index_and_the_rosters()
{
    Simulator simulator(six_servers());
    QVERIFY(simulator.start());
    Folders folders(simulator.api_url(), KEY);
    BrowserCore core(folders.paths(), starting_at_once());
    // Attached after the constructor returns, so the count of one below also shows that the first
    // load does not start inside the constructor.
    QSignalSpy started(&core, &BrowserCore::load_started);
    QSignalSpy finished(&core, &BrowserCore::load_finished);
    QVERIFY(finished.wait(15000));
    QCOMPARE(started.size(), 1);
    // The signal carries the number of servers listed. The silent one is among the six, since the
    // list service names it.
    QCOMPARE(finished.first().first().toInt(), 6);
    QVERIFY(core.servers_loaded());

    const ServerTableModel& model = core.list_model();
    QCOMPARE(model.rowCount(), 6);
    QVERIFY(model.values_shown());
    for (const auto& record : model.records()) {
        // The index holds the very records the list shows, so both see every later change.
        QCOMPARE(core.server_index().value(record->address_key()), record);
        const std::size_t i = server_of(simulator, *record);
        QVERIFY(i < 6);
        // Name and count are compared for the answering servers only; the silent one gives no
        // answer of its own to compare with.
        if (i < 5) {
            QCOMPARE(record->name, QStringLiteral("Server %1").arg(i));
            QCOMPARE(record->player_count, std::optional<int>(simulator.players(i)));
        }
    }

    // Only the servers that reported drivers are asked who they are; the silent one among them.
    RosterCollector& rosters = core.rosters();
    // There is an entry for each of the six servers but only four queries: the three with drivers,
    // and the silent one for its 4 reported players. The two empty servers are entered without
    // being asked.
    QCOMPARE(rosters.rosters().size(), std::size_t{6});
    QCOMPARE(rosters.asked(), std::size_t{4});
    QTRY_VERIFY_WITH_TIMEOUT(!rosters.collecting(), 15000);
    // Giving up on a silent server settles it as an answer does; otherwise the collection would
    // never end.
    QCOMPARE(rosters.settled(), std::size_t{4});
    for (const ServerRoster& roster : rosters.rosters()) {
        const std::size_t i = server_of(simulator, *roster.server);
        if (i == 5) {
            QCOMPARE(roster.state, ServerRoster::State::silent);
            continue;
        }
        // This holds for the two empty servers as well: reporting nobody counts as an answer with
        // no drivers, though no roster query was sent.
        QCOMPARE(roster.state, ServerRoster::State::answered);
        QStringList expected;
        for (const SimulatedPlayer& player : simulator.roster(i)) {
            // The simulator may seat players without a name, and the collector leaves those out of
            // the drivers, so the expected list leaves them out too.
            if (!player.name.isEmpty()) {
                expected.append(player.name);
            }
        }
        QCOMPARE(roster.drivers, expected);
    }
    // Waits until nothing is under way before the locals go, in reverse order: the core first,
    // then the folders and the simulator it talks to.
    QTRY_VERIFY(BrowserCoreProbe::idle(core));
}

void TestBrowserCore::a_live_pass_writes_into_the_listed_records()
{
    Simulator simulator(six_servers());
    QVERIFY(simulator.start());
    Folders folders(simulator.api_url(), KEY);
    BrowserCore core(folders.paths(), starting_at_once());
    QSignalSpy written(&core, &BrowserCore::live_values_written);
    // Nothing is listed yet: no pass.
    QVERIFY(!BrowserCoreProbe::live(core).run_now());
    // A pass is refused while a load is under way, so run_now() below can only be expected to
    // start one once the list is in, the rosters are done and the core is idle.
    QTRY_VERIFY_WITH_TIMEOUT(core.servers_loaded() && !core.rosters().running() && BrowserCoreProbe::idle(core), 15000);

    // Holds the record itself, not a copy. After the pass the same pointer must show the new
    // count, which proves the values were written in place.
    const std::shared_ptr<ServerRecord> first = core.list_model().records().front();
    const std::size_t i = server_of(simulator, *first);
    // No server starts with 17 players; the scenario's counts go from 0 to 4. Reading 17 later can
    // therefore only come from the pass.
    simulator.set_players(i, 17);
    QVERIFY(BrowserCoreProbe::live(core).run_now());
    // One pass at a time, and none beside a load.
    QVERIFY(!BrowserCoreProbe::live(core).run_now());
    QVERIFY(written.wait(10000));
    QCOMPARE(written.size(), 1);
    QCOMPARE(first->player_count, std::optional<int>(17));
    // Compares the pointers: the list must still hold the same object, because the index shares it
    // and a replaced record would leave the two apart.
    QCOMPARE(core.list_model().records().front(), first);
    QCOMPARE(core.server_index().value(first->address_key())->player_count, std::optional<int>(17));

    // A new load cancels a running pass: its values never arrive.
    QVERIFY(BrowserCoreProbe::live(core).run_now());
    // Called straight after the pass has started, with no return to the event loop between, so the
    // pass cannot have finished and must be cancelled by the load itself.
    core.load_servers();
    QVERIFY(!BrowserCoreProbe::live(core).running());
    QVERIFY(!BrowserCoreProbe::live(core).run_now());
    QTRY_VERIFY_WITH_TIMEOUT(core.servers_loaded() && BrowserCoreProbe::idle(core), 15000);
    // Gives values of the cancelled pass time to turn up after the new load has ended. The count
    // of one below is still that of the first pass.
    QTest::qWait(700);
    QCOMPARE(written.size(), 1);
}

// Each load's end and each live pass leave the counts of the servers that answered in the history.
void TestBrowserCore::the_history_holds_the_counts_of_a_load_and_a_pass()
{
    Simulator simulator(six_servers());
    QVERIFY(simulator.start());
    Folders folders(simulator.api_url(), KEY);
    BrowserCore core(folders.paths_with_history(), starting_at_once());
    QSignalSpy paused(&core, &BrowserCore::history_paused);
    // With a data folder in the paths the core has a history object; the calls to history() below
    // rely on it not being null.
    QVERIFY(core.history());
    QTRY_VERIFY_WITH_TIMEOUT(core.servers_loaded() && !core.rosters().running() && BrowserCoreProbe::idle(core), 15000);
    const std::shared_ptr<ServerRecord> first = core.list_model().records().front();
    // Changes one server between the load and the pass, so its newest sample must be the pass's 17
    // and not the count the load stored.
    simulator.set_players(server_of(simulator, *first), 17);
    QSignalSpy written(&core, &BrowserCore::live_values_written);
    QVERIFY(BrowserCoreProbe::live(core).run_now());
    QVERIFY(written.wait(10000));
    // What the core has recorded must be in the file before a second store opens it, or the
    // samples of the pass could be missing from what is read.
    core.history()->flush();

    lapwire::history::HistoryStore store;
    // open() returns a failure, if there is one, so the negation means it worked. Read mode is
    // enough here, as the core still has its own history on the same file.
    QVERIFY(!store.open(folders.paths_with_history().history_file(), lapwire::history::HistoryStore::Mode::read));
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    int servers = 0;
    for (const auto& record : core.list_model().records()) {
        // Ten minutes either side of now is wide enough for both samples, the load's and the
        // pass's, whatever second they were stored in.
        const auto samples = store.counts_between(record->address_key(), now - 600, now + 600);
        const lapwire::core::WeekActivity week = store.week_of_server(record->address_key(), QTimeZone::utc(), now);
        std::uint32_t passes = 0;
        for (const std::uint32_t n : week.samples) {
            // Summed over the whole week because the load and the pass may fall on either side of
            // a boundary between two slots; the total is the same in both cases.
            passes += n;
        }
        if (server_of(simulator, *record) == 5) {
            QVERIFY(samples.empty());  // it never answered
            QCOMPARE(passes, 0u);
            continue;
        }
        ++servers;
        QVERIFY(!samples.empty());
        // The newest sample must equal what the list shows now, which is 17 for the changed server
        // and the unchanged count for the others.
        QCOMPARE(samples.back().players, static_cast<int>(*record->player_count));
        // One sample from the load and one from the live pass. More would mean a count was stored
        // twice, fewer that one of the two did not record.
        QCOMPARE(passes, 2u);
    }
    QCOMPARE(servers, 5);
    // The silent server gets no row at all, rather than a row without samples.
    QCOMPARE(store.server_rows(), std::int64_t(5));
    QVERIFY(core.activity().week_of_server(first->address_key()).known());
    QCOMPARE(paused.size(), 0);
}

// A history written by a newer Lapwire is left alone, said once, and the list loads as ever.
void TestBrowserCore::a_newer_history_pauses_with_one_line()
{
    Simulator simulator(six_servers());
    QVERIFY(simulator.start());
    Folders folders(simulator.api_url(), KEY);
    const QString file = folders.paths_with_history().history_file();
    // SQLite creates a missing database file but not a missing folder, and Folders does not make
    // the data folder.
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        // The version is set far above the one the program writes, which is what marks the file as
        // newer. The table gives the file a content that must survive.
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE t(x); PRAGMA user_version=99;", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // Read once the connection is closed and before the core exists, so any byte changed from here
    // on is the core's doing.
    const QByteArray before = read_file(file);
    BrowserCore core(folders.paths_with_history(), starting_at_once());
    QSignalSpy paused(&core, &BrowserCore::history_paused);
    QTRY_VERIFY_WITH_TIMEOUT(core.servers_loaded() && !core.rosters().running() && BrowserCoreProbe::idle(core), 15000);
    QSignalSpy written(&core, &BrowserCore::live_values_written);
    QVERIFY(BrowserCoreProbe::live(core).run_now());
    QVERIFY(written.wait(10000));
    // The load and the pass have both had counts to record by now. Flushing makes the history deal
    // with them, so a second pause message or a write to the file would show below.
    core.history()->flush();
    QTRY_COMPARE(paused.size(), 1);
    // The signal carries text ready to show, taken from the translations, and not a code.
    QCOMPARE(paused.front().front().toString(), core.t(QStringLiteral("history_paused_newer")));
    QCOMPARE(core.list_model().rowCount(), 6);
    QCOMPARE(read_file(file), before);
    // Clearing is refused as well, with a failure returned: a file the program does not understand
    // is neither emptied nor deleted.
    QVERIFY(core.clear_history().has_value());
    QCOMPARE(read_file(file), before);
}

// With live updates on, the friends' marks and the find window follow who drives where without
// a new load: each pass asks the servers that now report players who they are.
void TestBrowserCore::a_live_pass_renews_the_rosters()
{
    Simulator simulator(six_servers());
    QVERIFY(simulator.start());
    Folders folders(simulator.api_url(), KEY);
    BrowserCore core(folders.paths(), starting_at_once());
    RosterCollector& rosters = core.rosters();
    QTRY_VERIFY_WITH_TIMEOUT(core.servers_loaded() && !rosters.running() && BrowserCoreProbe::idle(core), 15000);
    // Searches anew on each call, as the collector's order need not be the scenario's and a pass
    // may replace the entries. The reference points into the collector, so anything needed after a
    // pass has to be copied.
    const auto roster_of = [&](std::size_t server) -> const ServerRoster& {
        for (const ServerRoster& roster : rosters.rosters()) {
            if (server_of(simulator, *roster.server) == server) {
                return roster;
            }
        }
        // qFatal does not return, so the lambda needs no value to give back for a server that has
        // no entry.
        qFatal("no roster for server %zu", server);
    };
    // Reads the simulator at the time of the call, so after set_players it gives the new drivers.
    const auto names = [&](std::size_t server) {
        QStringList expected;
        for (const SimulatedPlayer& player : simulator.roster(server)) {
            if (!player.name.isEmpty()) {
                expected.append(player.name);
            }
        }
        return expected;
    };
    const int asked_before_4 = simulator.player_requests(4);
    // A copy, taken before the pass, to show afterwards that the drivers of a server whose count
    // did not change are still the same.
    const QStringList drivers_of_2 = roster_of(2).drivers;
    QCOMPARE(drivers_of_2.size(), 3);

    // Server 0 empties, server 3 fills up, server 4 stays empty, the silent one stays silent.
    simulator.set_players(0, 0);
    simulator.set_players(3, 5);
    // Attached after the load, whose own roster signals would otherwise be counted with those of
    // the passes.
    QSignalSpy changed(&rosters, &RosterCollector::rosters_changed);
    QVERIFY(BrowserCoreProbe::live(core).run_now());
    QVERIFY(changed.wait(10000));
    // The roster signal can come before the pass has ended, and a signal sent twice would only
    // show once it has, so the count is taken after that.
    QTRY_VERIFY(!BrowserCoreProbe::live(core).running());
    QCOMPARE(changed.size(), 1);  // in one piece, once per pass

    QCOMPARE(rosters.rosters().size(), std::size_t{6});
    QCOMPARE(roster_of(0).state, ServerRoster::State::answered);
    // A server that emptied loses its old drivers; keeping them would leave a friend marked on a
    // server they have left.
    QVERIFY(roster_of(0).drivers.isEmpty());
    QCOMPARE(roster_of(3).state, ServerRoster::State::answered);
    QCOMPARE(roster_of(3).drivers, names(3));
    QCOMPARE(roster_of(3).drivers.size(), 5);
    QCOMPARE(roster_of(2).drivers, drivers_of_2);
    // The state stays silent after a second pass without an answer; the reported players alone do
    // not make it answered.
    QCOMPARE(roster_of(5).state, ServerRoster::State::silent);
    // A server that reports nobody is not asked who is on it.
    QCOMPARE(simulator.player_requests(4), asked_before_4);

    // A pass that finds the same drivers changes nothing.
    QVERIFY(BrowserCoreProbe::live(core).run_now());
    // There is no roster signal to wait for when nothing changes, so the end of the pass is polled
    // instead.
    QTRY_VERIFY_WITH_TIMEOUT(!BrowserCoreProbe::live(core).running(), 10000);
    QCOMPARE(changed.size(), 1);
}

// http_status is 0 except where the status itself is the failure; a 200 whose body is of no use
// does not pass its 200 on.
void TestBrowserCore::a_failed_load_says_what_failed_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("http_status");
    QTest::newRow("no server of the game")
        << 200 << QByteArray(R"({"response": {"servers": []}})") << int(LoadFailure::Kind::empty) << 0;
    // Any other refusal by status would take the same path: the kind says that the status was the
    // reason, and the number travels with it, here 403.
    QTest::newRow("key refused") << 403 << QByteArray("Forbidden") << int(LoadFailure::Kind::http_status) << 403;
    // The one row of kind other, and so the one for which the failure must carry a detail text.
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << int(LoadFailure::Kind::other) << 0;
}

void TestBrowserCore::a_failed_load_says_what_failed()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, kind);
    QFETCH(int, http_status);
    HttpsStandIn service(HttpsStandIn::Certificate::none);
    QVERIFY(service.listen());
    service.set_response({status, body});
    Folders folders(service.service_url(), KEY);
    BrowserCore core(folders.paths(), starting_at_once());
    QSignalSpy failed(&core, &BrowserCore::load_failed);
    QSignalSpy finished(&core, &BrowserCore::load_finished);
    QVERIFY(failed.wait(15000));
    const auto failure = failed.first().first().value<LoadFailure>();
    QCOMPARE(int(failure.kind), kind);
    QCOMPARE(failure.http_status, http_status);
    // Reads both ways: the detail is filled for kind other and empty for the two kinds that
    // explain themselves.
    QCOMPARE(failure.detail.isEmpty(), kind != int(LoadFailure::Kind::other));
    // The detail can be put before the user, so the key must not appear in it, in whatever case it
    // was written.
    QVERIFY(!failure.detail.contains(KEY, Qt::CaseInsensitive));
    // Only once the core is idle does a count of zero finished signals mean something; before that
    // a late one could still arrive.
    QTRY_VERIFY(BrowserCoreProbe::idle(core));
    QCOMPARE(finished.size(), 0);
    QVERIFY(!core.servers_loaded());
    QCOMPARE(core.list_model().rowCount(), 0);
}

void TestBrowserCore::a_typed_key_is_stored_and_tried_data()
{
    QTest::addColumn<QString>("stored");  // the user's key before; none when empty
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("failure");  // -1: none
    QTest::addColumn<bool>("new_load");
    QTest::newRow("blank leaves the key alone") << QString() << QStringLiteral("   ") << -1 << false;
    // Spaces around the key are dropped and the letters raised to upper case before it is stored,
    // so this input ends up in the file exactly as KEY.
    QTest::newRow("a new key, lower case and padded")
        << QString() << QStringLiteral("  ") + KEY.toLower() + QStringLiteral(" ") << -1 << true;
    // Compared after the same tidying, so lower case does not make it a new key: no failure, no
    // write and no new load.
    QTest::newRow("the same key again") << KEY << KEY.toLower() << -1 << false;
    QTest::newRow("31 characters") << QString() << KEY.left(31) << int(ApiKeyFailure::Kind::invalid) << false;
    // The length is right at 32 characters, so this row reaches the check of the digits, which the
    // 31-character row does not show.
    QTest::newRow("not hexadecimal") << QString() << KEY.left(31) + u'G' << int(ApiKeyFailure::Kind::invalid) << false;
}

void TestBrowserCore::a_typed_key_is_stored_and_tried()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(int, failure);
    QFETCH(bool, new_load);
    HttpsStandIn service(HttpsStandIn::Certificate::none);
    QVERIFY(service.listen());
    service.set_response({200, R"({"response": {"servers": []}})"});
    // The installation's config holds no key here, so the row's stored key, if it has one, is the
    // only key the core can find.
    Folders folders(service.service_url(), QString());
    const QString user_config = folders.paths().user_config_file();
    if (!stored.isEmpty()) {
        write_file(user_config, QByteArray::fromStdString(json{{"steam_api_key", stored.toStdString()}}.dump(2)));
    }
    const QByteArray before = read_file(user_config);
    BrowserCore core(folders.paths(), starting_at_once());
    // The first load has to be over before a key is typed. It counts as generation 1 even in the
    // rows without a key, which is why the later expectations start from 1.
    QTRY_VERIFY_WITH_TIMEOUT(BrowserCoreProbe::load_generation(core) == 1 && BrowserCoreProbe::idle(core), 15000);
    // Taken as a baseline, so the check at the end counts only what the typed key caused, whatever
    // the first load sent.
    const auto requests = service.requests().size();

    const std::optional<ApiKeyFailure> result = core.store_api_key(typed);
    QCOMPARE(result ? int(result->kind) : -1, failure);
    if (failure >= 0 || !new_load) {
        // Where no key was stored the user's file did not exist, and it must not be created now:
        // both reads then give empty bytes.
        QCOMPARE(read_file(user_config), before);
    } else {
        // The bytes are checked exactly: indented by two spaces, no line break at the end, and the
        // key trimmed and in upper case.
        QCOMPARE(read_file(user_config), "{\n  \"steam_api_key\": \"" + KEY.toLatin1() + "\"\n}");
    }
    // The new key is tried by a load of its own, and only a new key.
    QTest::qWait(50);
    QTRY_VERIFY_WITH_TIMEOUT(BrowserCoreProbe::idle(core), 15000);
    QCOMPARE(BrowserCoreProbe::load_generation(core), new_load ? 2u : 1u);
    // One load against this service costs one request, as its empty server list leaves no server
    // to query.
    QCOMPARE(service.requests().size(), requests + (new_load ? 1 : 0));
}

void TestBrowserCore::a_held_core_lists_what_it_is_given()
{
    HttpsStandIn service(HttpsStandIn::Certificate::none);
    QVERIFY(service.listen());
    Folders folders(service.service_url(), KEY);
    BrowserCoreOptions held;
    // Without a first_load value the core is held: it starts no load by itself, and load_servers()
    // does nothing either, as the generation of 0 and the missing requests show.
    held.first_load.reset();
    BrowserCore core(folders.paths(), held);
    QSignalSpy due(&core, &BrowserCore::live_status_due);
    core.load_servers();
    QTest::qWait(200);
    QCOMPARE(BrowserCoreProbe::load_generation(core), 0u);
    QCOMPARE(service.requests().size(), 0);

    auto empty = std::make_shared<ServerRecord>();
    empty->ip = QStringLiteral("192.0.2.1");
    empty->port = 27015;
    empty->query_port = 27016;
    // The counts come from the text, here no players of 20, so the record counts as empty and the
    // roster collector has nobody to ask about.
    empty->set_players_text(QStringLiteral("0/20"));
    // Lists the record by way of the probe, without a load. The model, the index and the loaded
    // flag must come out as they do after a real one.
    BrowserCoreProbe::show_listed(core, {empty});
    QVERIFY(core.servers_loaded());
    QCOMPARE(core.list_model().rowCount(), 1);
    QVERIFY(core.list_model().values_shown());
    QCOMPARE(core.server_index().value(empty->address_key()), empty);
    // An empty server has nobody to ask about.
    QCOMPARE(core.rosters().asked(), std::size_t{0});
    // Live updates start from the list being shown, not from a load having run, so the signal
    // comes here too.
    QVERIFY(due.wait(2000));
}

// Every change of a list goes through the core's list: it is made, saved at once and announced; a
// save that fails says so, leaves the file as it was and keeps the change for this run; a change
// that cannot be made saves and announces nothing.
void TestBrowserCore::a_lists_edit_is_saved_and_announced_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("disk_fails");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("held");  // afterwards, in memory
    QTest::addColumn<bool>("saved");        // true: the file holds `held`; false: it is as it was
    QTest::addColumn<int>("announced");     // changed() signals

    // In the form favorites_held() gives: the first has no password, hence the trailing space.
    const QStringList two_favorites{"1.1.1.1 ", "2.2.2.2 pw2"};
    const QStringList two_friends{"Alpha Driver", "Beta Driver"};
    // Newest first: the test records Beta's join 60 seconds after Alpha's, so Beta leads.
    const QStringList two_recent{"Beta 2.2.2.2:27015", "Alpha 1.1.1.1:27015"};
    // Ten edits, each with a disk that takes the save and one that refuses it, make twenty rows.
    // The suffix in the name keeps the two apart in the output.
    for (const bool fails : {false, true}) {
        const QString failure = fails ? QStringLiteral("not written") : QStringLiteral("none");
        const char* const how = fails ? ", the disk refusing" : "";
        const auto row = [how](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QString::fromLatin1(name) + QString::fromLatin1(how)));
        };
        // Only failure and saved depend on the disk. The held list and the single announcement are
        // the same for both, because a change whose save failed still counts for this run.
        row("favorites: add") << "favorites"
                              << "add" << fails << failure << (two_favorites + QStringList{"3.3.3.3 pw3"}) << !fails
                              << 1;
        row("favorites: remove") << "favorites"
                                 << "remove" << fails << failure << QStringList{"2.2.2.2 pw2"} << !fails << 1;
        row("favorites: set password") << "favorites"
                                       << "set_password" << fails << failure
                                       << QStringList{"1.1.1.1 neu", "2.2.2.2 pw2"} << !fails << 1;
        row("friends: add") << "friends"
                            << "add" << fails << failure << (two_friends + QStringList{"Gamma Driver"}) << !fails << 1;
        // The test adds the name in capitals, which matches the listed one. The list stays as it
        // is, with the old spelling, yet the edit succeeds, is saved and is announced.
        row("friends: add one listed") << "friends"
                                       << "add_listed" << fails << failure << two_friends << !fails << 1;
        row("friends: remove") << "friends"
                               << "remove" << fails << failure << QStringList{"Beta Driver"} << !fails << 1;
        // A new join goes to the front, so the expected list starts with Gamma.
        row("recent: join") << "recent"
                            << "join" << fails << failure << (QStringList{"Gamma 3.3.3.3:27015"} + two_recent) << !fails
                            << 1;
        row("recent: clear") << "recent"
                             << "clear" << fails << failure << QStringList() << !fails << 1;
        // Nothing to change: nothing saved, nothing announced, whatever the disk would do.
        row("friends: add no name") << "friends"
                                    << "add_blank" << fails << "not added" << two_friends << false << 0;
        // Unlike a blank friend's name this is no failure: a join without an address is passed
        // over and "none" comes back.
        row("recent: join of no address") << "recent"
                                          << "join_nowhere" << fails << "none" << two_recent << false << 0;
    }
}

void TestBrowserCore::a_lists_edit_is_saved_and_announced()
{
    QFETCH(QString, list);
    QFETCH(QString, edit);
    QFETCH(bool, disk_fails);
    QFETCH(QString, failure);
    QFETCH(QStringList, held);
    QFETCH(bool, saved);
    QFETCH(int, announced);
    using namespace lapwire::favorites;

    // Nothing is ever requested from this address, as the held core below starts no load.
    Folders folders(QUrl(QStringLiteral("http://127.0.0.1:9/")), QString());
    BrowserCoreOptions held_options;
    held_options.first_load.reset();
    BrowserCore core(folders.paths(), held_options);
    // Ten minutes back, so the later joins at 60 and 120 seconds after it are still in the past.
    const QDateTime joined = QDateTime::currentDateTimeUtc().addSecs(-600);
    // Two of each, written as the program writes them; the password key is made on the way.
    QVERIFY(!core.favorite_list().add(
        FavoritesBook::make(QStringLiteral("Alpha"), QStringLiteral("1.1.1.1"), 27015, 27016, QString())));
    // Each edit returns a failure if there was one, so the negation checks that the entry was both
    // added and saved.
    QVERIFY(!core.favorite_list().add(
        FavoritesBook::make(QStringLiteral("Beta"), QStringLiteral("2.2.2.2"), 27015, 27016, QStringLiteral("pw2"))));
    QVERIFY(!core.friend_list().add(QStringLiteral("Alpha Driver")));
    QVERIFY(!core.friend_list().add(QStringLiteral("Beta Driver")));
    QVERIFY(!core.recent_list().record_join(QStringLiteral("Alpha"), QStringLiteral("1.1.1.1"), 27015, joined));
    QVERIFY(
        !core.recent_list().record_join(QStringLiteral("Beta"), QStringLiteral("2.2.2.2"), 27015, joined.addSecs(60)));

    const AppPaths paths = folders.paths();
    const QString file = list == u"favorites" ? paths.favorites_file()
        : list == u"friends"                  ? paths.friends_file()
                                              : paths.recent_file();
    // Read after the entries above are saved, so "as it was" means the file with its two entries,
    // not a missing one.
    const QByteArray before = read_file(file);
    // The spies come after the six edits that set the lists up; attached earlier they would count
    // those as well.
    QSignalSpy favorites_changed(&core.favorite_list(), &FavoritesList::changed);
    QSignalSpy friends_changed(&core.friend_list(), &FriendsList::changed);
    QSignalSpy recent_changed(&core.recent_list(), &RecentList::changed);
    std::unique_ptr<ReadOnlyFolder> read_only;
    if (disk_fails) {
        // Made read-only only now, since the entries above had to be written. It is held by
        // pointer so that it can be lifted before the test ends.
        read_only = std::make_unique<ReadOnlyFolder>(paths.app_dir);
        if (!read_only->active()) {
            QSKIP("This machine offers no way to make a folder read-only");
        }
    }

    QString got;
    // "add" and "remove" exist for favorites and friends alike. The favorites are tested for
    // together with the list's name, so further down the bare words mean the friends.
    if (edit == u"add" && list == u"favorites") {
        got = kind_of(core.favorite_list().add(FavoritesBook::make(QStringLiteral("Gamma"), QStringLiteral("3.3.3.3"),
                                                                   27015, 27016, QStringLiteral("pw3"))));
    } else if (edit == u"remove" && list == u"favorites") {
        got = kind_of(core.favorite_list().remove(0));
    } else if (edit == u"set_password") {
        got = kind_of(core.favorite_list().set_password(0, QStringLiteral("neu")));
    } else if (edit == u"add") {
        got = kind_of(core.friend_list().add(QStringLiteral("Gamma Driver")));
    } else if (edit == u"add_listed") {
        // Differs from the listed name in case only, which is what makes it the same friend.
        got = kind_of(core.friend_list().add(QStringLiteral("ALPHA DRIVER")));
    } else if (edit == u"add_blank") {
        got = kind_of(core.friend_list().add(QStringLiteral("   ")));
    } else if (edit == u"remove") {
        got = kind_of(core.friend_list().remove(QStringLiteral("alpha driver")));
    } else if (edit == u"join") {
        got = kind_of(core.recent_list().record_join(QStringLiteral("Gamma"), QStringLiteral("3.3.3.3"), 27015,
                                                     joined.addSecs(120)));
    } else if (edit == u"join_nowhere") {
        // An empty address, and no time given, so the default of record_join applies.
        got = kind_of(core.recent_list().record_join(QStringLiteral("Nowhere"), QString(), 27015));
    } else {
        got = kind_of(core.recent_list().clear());
    }
    // Lifted as soon as the edit is done: the refusal has to cover the save and nothing after it,
    // and the temporary folder must be deletable at the end.
    read_only.reset();
    QCOMPARE(got, failure);

    const QStringList now = list == u"favorites" ? favorites_held(core.favorites())
        : list == u"friends"                     ? core.friends().names()
                                                 : recent_held(core.recent());
    // Checked in memory first, where the change must be present even if the disk refused it.
    QCOMPARE(now, held);
    const QSignalSpy& spy = list == u"favorites" ? favorites_changed
        : list == u"friends"                     ? friends_changed
                                                 : recent_changed;
    QCOMPARE(spy.size(), announced);
    // The other lists heard nothing.
    QCOMPARE(favorites_changed.size() + friends_changed.size() + recent_changed.size(), announced);
    // Covers both reasons for no save, a refusing disk and an edit with nothing to change. The
    // file must match byte for byte, not half written or emptied.
    if (!saved) {
        QCOMPARE(read_file(file), before);
        return;
    }
    // A fresh book loaded from the file shows what a next start would find. For the favorites that
    // includes the passwords, as "pw2" has to come back readable.
    if (list == u"favorites") {
        FavoritesBook again(file, paths.app_dir);
        again.load();
        QCOMPARE(favorites_held(again), held);
    } else if (list == u"friends") {
        FriendsBook again(file);
        again.load();
        QCOMPARE(again.names(), held);
    } else {
        RecentServers again(file);
        again.load();
        QCOMPARE(recent_held(again), held);
    }
}

// The marks in the list follow the friends by themselves, whoever changes them.
void TestBrowserCore::the_friend_marks_follow_the_friends()
{
    Simulator simulator(six_servers());
    QVERIFY(simulator.start());
    Folders folders(simulator.api_url(), KEY);
    BrowserCore core(folders.paths(), starting_at_once());
    QSignalSpy finished(&core, &BrowserCore::load_finished);
    QVERIFY(finished.wait(15000));
    // The marks are set once the rosters are all in, so the row is chosen and read only after the
    // collection has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!core.rosters().collecting(), 15000);
    QTRY_VERIFY(BrowserCoreProbe::idle(core));
    const ServerTableModel& model = core.list_model();
    int row = -1;
    QString driver;
    // Looks for the first row with a named driver on an answering server. The inner break leaves
    // the players' loop only; the row < 0 condition ends the outer one.
    for (int i = 0; i < model.rowCount() && row < 0; ++i) {
        const std::size_t server = server_of(simulator, *model.records()[static_cast<std::size_t>(i)]);
        // Leaves out the silent server, whose roster never arrives, and also the value server_of
        // gives for an unknown port.
        if (server < 5) {
            for (const SimulatedPlayer& player : simulator.roster(server)) {
                if (!player.name.isEmpty()) {
                    row = i;
                    driver = player.name;
                    break;
                }
            }
        }
    }
    QVERIFY(row >= 0);
    // Asks the model on each call, as the view does, so it shows the marks of that moment.
    const auto friends_on_row = [&] {
        return model.data(model.index(row, ServerTableModel::NameColumn), ServerTableModel::FriendsRole).toStringList();
    };
    QCOMPARE(friends_on_row(), QStringList());
    // Added in capitals and read back on the next line with no event loop between: matching
    // ignores case, the mark updates within the call, and it shows the friend's name as the user
    // wrote it.
    QVERIFY(!core.friend_list().add(driver.toUpper()));
    QCOMPARE(friends_on_row(), QStringList{driver.toUpper()});
    // Removed with the driver's own spelling, so removal has to ignore case too.
    QVERIFY(!core.friend_list().remove(driver));
    QCOMPARE(friends_on_row(), QStringList());
}

// Where the friends drive is matched as each roster arrives, before anyone else hears of it, so
// that the find window reads it with the rosters it goes with; the list's marks still wait until
// every roster is in.
void TestBrowserCore::the_friends_found_follow_each_arriving_roster()
{
    Simulator simulator(six_servers());
    QVERIFY(simulator.start());
    Folders folders(simulator.api_url(), KEY);
    BrowserCore core(folders.paths(), starting_at_once());
    // Runs before the event loop does, so the friends are known before the first load begins. One
    // named driver is taken from each of the three occupied servers.
    for (std::size_t i = 0; i < 3; ++i) {
        for (const SimulatedPlayer& player : simulator.roster(i)) {
            if (!player.name.isEmpty()) {
                QVERIFY(!core.friend_list().add(player.name));
                break;
            }
        }
    }
    // Adding a name already listed leaves the list as it is, so three names here mean three
    // different drivers, which the counts at the end depend on.
    QCOMPARE(core.friends().names().size(), 3);
    // "friend@server:driver,..." for each friend, and where the sightings point.
    const auto written = [](const FriendsOnServers& found) {
        // Writes a result out as text, with the roster and friend indexes, so that two results are
        // equal only if they name the same seats and point to the same entries.
        QStringList lines;
        for (const FriendsOnServers::Whereabouts& one : found.friends) {
            QStringList seats;
            for (const FriendsOnServers::Seat& seat : one.seats) {
                seats.append(seat.server->name + u':' + seat.driver + u':' + QString::number(seat.roster));
            }
            lines.append(one.name + u'@' + seats.join(u','));
        }
        for (const FriendsOnServers::Sighting& sighting : found.sightings) {
            lines.append(QStringLiteral("%1/%2").arg(sighting.roster).arg(sighting.friend_index));
        }
        return lines;
    };
    // Counts the rows the model marks now, which can lag behind friends_on_servers() while rosters
    // are still arriving.
    const auto marked_rows = [&core] {
        const ServerTableModel& model = core.list_model();
        int marked = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            marked += model.friends_on(row).isEmpty() ? 0 : 1;
        }
        return marked;
    };
    int mismatches = 0;
    int found_while_collecting = 0;
    int marked_while_collecting = 0;
    // Qt calls slots in the order they were connected. This one stands for a later listener such
    // as the find window, and checks that the core has already matched the friends by the time it
    // hears the signal.
    connect(&core.rosters(), &RosterCollector::rosters_changed, &core, [&] {
        // Worked out anew from the rosters of this moment, as the measure for what the core holds.
        // A result left over from the roster before would differ from it.
        const FriendsOnServers fresh = find_friends(core.rosters().rosters(), core.friends().names());
        mismatches += written(core.friends_on_servers()) == written(fresh) ? 0 : 1;
        // Looks only at moments when a friend is already found but other rosters are still
        // awaited; there the list must show no marks yet.
        if (core.rosters().collecting() && !fresh.sightings.empty()) {
            ++found_while_collecting;
            marked_while_collecting += marked_rows();
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(core.servers_loaded() && !core.rosters().collecting(), 15000);
    QTRY_VERIFY(BrowserCoreProbe::idle(core));
    // The silent server keeps the collection open after the others' rosters are in.
    QVERIFY(found_while_collecting > 0);
    // Not one signal may find the core's result behind the rosters, neither during the collection
    // nor at its end.
    QCOMPARE(mismatches, 0);
    QCOMPARE(marked_while_collecting, 0);
    // One sighting for each of the three friends, each on a server of its own, so three rows are
    // marked once the collection is over.
    QCOMPARE(core.friends_on_servers().sightings.size(), std::size_t{3});
    QCOMPARE(marked_rows(), 3);
}

// Runs on a QCoreApplication, so the tests need no display; the core and its model have to work
// without the GUI application.
QTEST_GUILESS_MAIN(TestBrowserCore)
#include "test_browser_core.moc"
