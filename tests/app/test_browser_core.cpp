// The application's core on its own, without a window: a load against the loopback simulator
// fills the list's model and the index and asks the rosters, a live pass writes into the same
// records, a failed load says what failed, and a key typed into Settings is stored and tried.
#include "a2s_simulator.h"
#include "app/browser_core.h"
#include "support/https_stand_in.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

using namespace lapwire::app;
using namespace lapwire::core;
using namespace lapwire::discovery;
using namespace lapwire::list;

using json = nlohmann::ordered_json;

namespace {

const QString KEY = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

void write_file(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A user folder and an installation folder whose config.json names `service` and, unless empty,
// holds `key`.
struct Folders {
    QTemporaryDir dir;

    Folders(const QUrl& service, const QString& key)
    {
        QDir(dir.path()).mkpath(QStringLiteral("user"));
        QDir(dir.path()).mkpath(QStringLiteral("res"));
        json config = {{"steam_api_url", service.toString().toStdString()}};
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
};

BrowserCoreOptions starting_at_once()
{
    BrowserCoreOptions options;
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
        s.players = i < 3 ? i + 1 : 0;
        s.max_players = 20;
        if (i == 5) {
            s.behaviour = SimulatedBehaviour::silent;
            s.api_players = 4;
            s.api_max_players = 20;
        }
        scenario.servers.push_back(std::move(s));
    }
    return scenario;
}

std::size_t server_of(const Simulator& simulator, const ServerRecord& record)
{
    for (std::size_t i = 0; i < simulator.scenario().servers.size(); ++i) {
        if (simulator.query_port(i) == record.query_port) {
            return i;
        }
    }
    return static_cast<std::size_t>(-1);
}

}  // namespace

class TestBrowserCore final : public QObject {
    Q_OBJECT

private slots:
    void a_load_fills_the_list_the_index_and_the_rosters();
    void a_live_pass_writes_into_the_listed_records();
    void a_live_pass_renews_the_rosters();
    void a_failed_load_says_what_failed_data();
    void a_failed_load_says_what_failed();
    void a_typed_key_is_stored_and_tried_data();
    void a_typed_key_is_stored_and_tried();
    void a_held_core_lists_what_it_is_given();
};

void TestBrowserCore::a_load_fills_the_list_the_index_and_the_rosters()
{
    Simulator simulator(six_servers());
    QVERIFY(simulator.start());
    Folders folders(simulator.api_url(), KEY);
    BrowserCore core(folders.paths(), starting_at_once());
    QSignalSpy started(&core, &BrowserCore::load_started);
    QSignalSpy finished(&core, &BrowserCore::load_finished);
    QVERIFY(finished.wait(15000));
    QCOMPARE(started.size(), 1);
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
        if (i < 5) {
            QCOMPARE(record->name, QStringLiteral("Server %1").arg(i));
            QCOMPARE(record->player_count, std::optional<int>(simulator.players(i)));
        }
    }

    // Only the servers that reported drivers are asked who they are; the silent one among them.
    RosterCollector& rosters = core.rosters();
    QCOMPARE(rosters.rosters().size(), std::size_t{6});
    QCOMPARE(rosters.asked(), std::size_t{4});
    QTRY_VERIFY_WITH_TIMEOUT(!rosters.collecting(), 15000);
    QCOMPARE(rosters.settled(), std::size_t{4});
    for (const ServerRoster& roster : rosters.rosters()) {
        const std::size_t i = server_of(simulator, *roster.server);
        if (i == 5) {
            QCOMPARE(roster.state, ServerRoster::State::silent);
            continue;
        }
        QCOMPARE(roster.state, ServerRoster::State::answered);
        QStringList expected;
        for (const SimulatedPlayer& player : simulator.roster(i)) {
            if (!player.name.isEmpty()) {
                expected.append(player.name);
            }
        }
        QCOMPARE(roster.drivers, expected);
    }
    QTRY_VERIFY(core.idle());
}

void TestBrowserCore::a_live_pass_writes_into_the_listed_records()
{
    Simulator simulator(six_servers());
    QVERIFY(simulator.start());
    Folders folders(simulator.api_url(), KEY);
    BrowserCore core(folders.paths(), starting_at_once());
    QSignalSpy written(&core, &BrowserCore::live_values_written);
    // Nothing is listed yet: no pass.
    QVERIFY(!core.live().run_now());
    QTRY_VERIFY_WITH_TIMEOUT(core.servers_loaded() && !core.rosters().running() && core.idle(), 15000);

    const std::shared_ptr<ServerRecord> first = core.list_model().records().front();
    const std::size_t i = server_of(simulator, *first);
    simulator.set_players(i, 17);
    QVERIFY(core.live().run_now());
    // One pass at a time, and none beside a load.
    QVERIFY(!core.live().run_now());
    QVERIFY(written.wait(10000));
    QCOMPARE(written.size(), 1);
    QCOMPARE(first->player_count, std::optional<int>(17));
    QCOMPARE(core.list_model().records().front(), first);
    QCOMPARE(core.server_index().value(first->address_key())->player_count, std::optional<int>(17));

    // A new load cancels a running pass: its values never arrive.
    QVERIFY(core.live().run_now());
    core.load_servers();
    QVERIFY(!core.live().running());
    QVERIFY(!core.live().run_now());
    QTRY_VERIFY_WITH_TIMEOUT(core.servers_loaded() && core.idle(), 15000);
    QTest::qWait(700);
    QCOMPARE(written.size(), 1);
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
    QTRY_VERIFY_WITH_TIMEOUT(core.servers_loaded() && !rosters.running() && core.idle(), 15000);
    const auto roster_of = [&](std::size_t server) -> const ServerRoster& {
        for (const ServerRoster& roster : rosters.rosters()) {
            if (server_of(simulator, *roster.server) == server) {
                return roster;
            }
        }
        qFatal("no roster for server %zu", server);
    };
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
    const QStringList drivers_of_2 = roster_of(2).drivers;
    QCOMPARE(drivers_of_2.size(), 3);

    // Server 0 empties, server 3 fills up, server 4 stays empty, the silent one stays silent.
    simulator.set_players(0, 0);
    simulator.set_players(3, 5);
    QSignalSpy changed(&rosters, &RosterCollector::rosters_changed);
    QVERIFY(core.live().run_now());
    QVERIFY(changed.wait(10000));
    QTRY_VERIFY(!core.live().running());
    QCOMPARE(changed.size(), 1);  // in one piece, once per pass

    QCOMPARE(rosters.rosters().size(), std::size_t{6});
    QCOMPARE(roster_of(0).state, ServerRoster::State::answered);
    QVERIFY(roster_of(0).drivers.isEmpty());
    QCOMPARE(roster_of(3).state, ServerRoster::State::answered);
    QCOMPARE(roster_of(3).drivers, names(3));
    QCOMPARE(roster_of(3).drivers.size(), 5);
    QCOMPARE(roster_of(2).drivers, drivers_of_2);
    QCOMPARE(roster_of(5).state, ServerRoster::State::silent);
    // A server that reports nobody is not asked who is on it.
    QCOMPARE(simulator.player_requests(4), asked_before_4);

    // A pass that finds the same drivers changes nothing.
    QVERIFY(core.live().run_now());
    QTRY_VERIFY_WITH_TIMEOUT(!core.live().running(), 10000);
    QCOMPARE(changed.size(), 1);
}

void TestBrowserCore::a_failed_load_says_what_failed_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("http_status");
    QTest::newRow("no server of the game")
        << 200 << QByteArray(R"({"response": {"servers": []}})") << int(LoadFailure::Kind::empty) << 0;
    QTest::newRow("key refused") << 403 << QByteArray("Forbidden") << int(LoadFailure::Kind::http_status) << 403;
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
    QCOMPARE(failure.detail.isEmpty(), kind != int(LoadFailure::Kind::other));
    QVERIFY(!failure.detail.contains(KEY, Qt::CaseInsensitive));
    QTRY_VERIFY(core.idle());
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
    QTest::newRow("a new key, lower case and padded")
        << QString() << QStringLiteral("  ") + KEY.toLower() + QStringLiteral(" ") << -1 << true;
    QTest::newRow("the same key again") << KEY << KEY.toLower() << -1 << false;
    QTest::newRow("31 characters") << QString() << KEY.left(31) << int(ApiKeyFailure::Kind::invalid) << false;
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
    Folders folders(service.service_url(), QString());
    const QString user_config = folders.paths().user_config_file();
    if (!stored.isEmpty()) {
        write_file(user_config, QByteArray::fromStdString(json{{"steam_api_key", stored.toStdString()}}.dump(2)));
    }
    const QByteArray before = read_file(user_config);
    BrowserCore core(folders.paths(), starting_at_once());
    QTRY_VERIFY_WITH_TIMEOUT(core.load_generation() == 1 && core.idle(), 15000);
    const auto requests = service.requests().size();

    const std::optional<ApiKeyFailure> result = core.store_api_key(typed);
    QCOMPARE(result ? int(result->kind) : -1, failure);
    if (failure >= 0 || !new_load) {
        QCOMPARE(read_file(user_config), before);
    } else {
        QCOMPARE(read_file(user_config), "{\n  \"steam_api_key\": \"" + KEY.toLatin1() + "\"\n}");
    }
    // The new key is tried by a load of its own, and only a new key.
    QTest::qWait(50);
    QTRY_VERIFY_WITH_TIMEOUT(core.idle(), 15000);
    QCOMPARE(core.load_generation(), new_load ? 2u : 1u);
    QCOMPARE(service.requests().size(), requests + (new_load ? 1 : 0));
}

void TestBrowserCore::a_held_core_lists_what_it_is_given()
{
    HttpsStandIn service(HttpsStandIn::Certificate::none);
    QVERIFY(service.listen());
    Folders folders(service.service_url(), KEY);
    BrowserCoreOptions held;
    held.first_load.reset();
    BrowserCore core(folders.paths(), held);
    QSignalSpy due(&core, &BrowserCore::live_status_due);
    core.load_servers();
    QTest::qWait(200);
    QCOMPARE(core.load_generation(), 0u);
    QCOMPARE(service.requests().size(), 0);

    auto empty = std::make_shared<ServerRecord>();
    empty->ip = QStringLiteral("192.0.2.1");
    empty->port = 27015;
    empty->query_port = 27016;
    empty->set_players_text(QStringLiteral("0/20"));
    core.show_listed({empty});
    QVERIFY(core.servers_loaded());
    QCOMPARE(core.list_model().rowCount(), 1);
    QVERIFY(core.list_model().values_shown());
    QCOMPARE(core.server_index().value(empty->address_key()), empty);
    // An empty server has nobody to ask about.
    QCOMPARE(core.rosters().asked(), std::size_t{0});
    QVERIFY(due.wait(2000));
}

QTEST_GUILESS_MAIN(TestBrowserCore)
#include "test_browser_core.moc"
