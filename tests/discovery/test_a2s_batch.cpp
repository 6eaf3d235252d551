// query_a2s_batch against the loopback simulator: order of the reports, mixed behaviours, many
// targets over several sockets, duplicates, and cancelling.
#include "a2s_simulator.h"
#include "discovery/a2s_query.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <stdexcept>
#include <thread>

using namespace lapwire::discovery;

namespace {
// Builds one entry of a scenario. Map and player numbers are the same for every server, so the
// name alone shows whose answer a report carries, and the tests give each server its own.
SimulatedServer server(const QString& name, SimulatedBehaviour behaviour, int delay_ms = 0)
{
    SimulatedServer s;
    s.name = name;
    s.map = QStringLiteral("Brands_Hatch_Indy");
    s.players = 4;
    s.max_players = 20;
    s.behaviour = behaviour;
    s.delay_ms = delay_ms;
    return s;
}

// One call of the batch's callback. Reports are stored as they arrive, so comparing `index` with
// the position in the vector checks the order. An empty `info` means the target gave no usable
// answer.
struct Report final {
    std::size_t index;
    std::optional<ServerInfo> info;
};

// Target i points at server i of the scenario, so a report's index is also the server's index
// until a test inserts or appends targets. The tests call this once the simulator has started.
std::vector<A2sTarget> targets_of(const Simulator& simulator)
{
    std::vector<A2sTarget> targets;
    for (std::size_t i = 0; i < simulator.scenario().servers.size(); ++i) {
        targets.push_back({QStringLiteral("127.0.0.1"), simulator.query_port(i)});
    }
    return targets;
}

// Runs a batch to its end and returns what it reported. The callback writes to a local vector by
// reference, so this relies on `query_a2s_batch` making its calls before it returns.
std::vector<Report> run_batch(const std::vector<A2sTarget>& targets, std::chrono::milliseconds timeout)
{
    std::vector<Report> reports;
    query_a2s_batch(targets, timeout, [&reports](std::size_t i, std::optional<ServerInfo> info) {
        reports.push_back({i, std::move(info)});
    });
    return reports;
}
}  // namespace

// Each test that needs a simulator starts its own, so request counts and ports are not shared
// between tests.
class TestA2sBatch final : public QObject {
    Q_OBJECT

private slots:
    // Later targets answer first, yet the reports come in target order, each with its own answer.
    void mixed_behaviours_reported_in_order_with_their_own_answers()
    {
        Scenario scenario;
        scenario.servers = {
            server(QStringLiteral("slow"), SimulatedBehaviour::answer, 250),
            server(QStringLiteral("silent"), SimulatedBehaviour::silent),
            server(QStringLiteral("fast"), SimulatedBehaviour::answer, 0),
            server(QStringLiteral("challenge"), SimulatedBehaviour::challenge, 30),
            server(QStringLiteral("garbage"), SimulatedBehaviour::garbage),
            server(QStringLiteral("truncated"), SimulatedBehaviour::truncated),
            server(QStringLiteral("too slow"), SimulatedBehaviour::answer, 2500),
            server(QStringLiteral("medium"), SimulatedBehaviour::answer, 60),
        };
        Simulator simulator(scenario);
        QVERIFY(simulator.start());
        std::vector<A2sTarget> targets = targets_of(simulator);
        // The insertion moves every server from "fast" on up by one target: server 2 becomes
        // target 3 and server 7, "medium", becomes target 8.
        targets.insert(targets.begin() + 2, A2sTarget{QString(), 27015});  // unusable entry in between

        // The timeout lies between the slowest answer that must arrive, at 250 ms, and the 2500 ms
        // of "too slow", which must be reported as empty.
        const auto reports = run_batch(targets, std::chrono::milliseconds(1200));
        QCOMPARE(reports.size(), targets.size());
        // An empty string stands for a report without info: silent at 1, the unusable target at 2,
        // then garbage, truncated and too slow at 5 to 7.
        const QStringList expected = {QStringLiteral("slow"),      QString(), QString(), QStringLiteral("fast"),
                                      QStringLiteral("challenge"), QString(), QString(), QString(),
                                      QStringLiteral("medium")};
        for (std::size_t i = 0; i < reports.size(); ++i) {
            QCOMPARE(reports[i].index, i);
            const QString name = reports[i].info ? reports[i].info->server_name : QString();
            QCOMPARE(name, expected[static_cast<qsizetype>(i)]);
        }
        // One millisecond less than the simulated delay of 250, to leave room for rounding between
        // the two clocks.
        QVERIFY(reports[0].info->ping >= 249);
        QVERIFY(reports[8].info->ping >= 59);
        // `requests` takes the scenario's index, not the target's: "challenge" is server 3
        // although it is target 4. The two requests are the first one and the one repeating the
        // challenge.
        QCOMPARE(simulator.requests(3), 2);  // the challenge was echoed once
    }

    // More targets than one socket serves, some listed twice: every answer lands on its own target.
    void many_targets_and_duplicates_get_their_own_answers()
    {
        Scenario scenario;
        for (int i = 0; i < 90; ++i) {
            // Every third server is silent, 30 of the 90. The delays jump about between 0 and 49
            // ms, so answers come out of target order: server 7 waits 49 ms, server 8 only 6.
            scenario.servers.push_back(server(QStringLiteral("server %1").arg(i),
                                              i % 3 == 0 ? SimulatedBehaviour::silent : SimulatedBehaviour::answer,
                                              (i * 7) % 50));
        }
        Simulator simulator(scenario);
        QVERIFY(simulator.start());
        std::vector<A2sTarget> targets = targets_of(simulator);
        const std::size_t unique = targets.size();
        // The copies become targets 90 and 91 for server 1 and target 92 for server 2. Both
        // servers answer, since neither index is divisible by 3.
        targets.push_back(targets[1]);
        targets.push_back(targets[1]);
        targets.push_back(targets[2]);

        const auto reports = run_batch(targets, std::chrono::milliseconds(1200));
        QCOMPARE(reports.size(), targets.size());
        for (std::size_t i = 0; i < reports.size(); ++i) {
            QCOMPARE(reports[i].index, i);
            // Maps a target back to its server: below 90 they are equal, 92 is server 2, and 90
            // and 91 are server 1.
            const std::size_t server_index = i < unique ? i : (i == unique + 2 ? 2 : 1);
            if (server_index % 3 == 0) {
                QVERIFY(!reports[i].info);
            } else {
                QVERIFY2(reports[i].info, qPrintable(QStringLiteral("target %1").arg(i)));
                QCOMPARE(reports[i].info->server_name, QStringLiteral("server %1").arg(server_index));
            }
        }
        // Targets 1, 90 and 91 each send their own request; an answer to one is not shared with
        // its duplicates.
        QCOMPARE(simulator.requests(1), 3);
    }

    // A newer load cancels the batch: it returns promptly without reporting the rest.
    void cancel_returns_promptly()
    {
        Scenario scenario;
        for (int i = 0; i < 40; ++i) {
            scenario.servers.push_back(server(QStringLiteral("s%1").arg(i), SimulatedBehaviour::silent));
        }
        Simulator simulator(scenario);
        QVERIFY(simulator.start());
        // Declared before the thread and the batch that use it, so it outlives both.
        std::atomic_bool cancel{false};
        std::thread canceller([&cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            cancel = true;
        });
        QElapsedTimer clock;
        clock.start();
        std::size_t reported = 0;
        // With a timeout of 20 seconds, a batch that ignored the flag could not pass the 5-second
        // limit below.
        query_a2s_batch(
            targets_of(simulator), std::chrono::milliseconds(20'000),
            [&reported](std::size_t, std::optional<ServerInfo>) { ++reported; }, &cancel);
        const qint64 elapsed = clock.elapsed();
        // The join must come before the checks: a failing check returns from the function, and
        // destroying a thread that is still joinable ends the program.
        canceller.join();
        QCOMPARE(reported, std::size_t{0});
        QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
    }

    // The second target has no host and could be reported as empty without any network traffic,
    // yet a flag set beforehand suppresses that report too.
    void cancelled_before_start_reports_nothing()
    {
        std::atomic_bool cancel{true};
        std::size_t reported = 0;
        query_a2s_batch(
            {A2sTarget{QStringLiteral("127.0.0.1"), 9}, A2sTarget{QString(), 0}}, std::chrono::milliseconds(500),
            [&reported](std::size_t, std::optional<ServerInfo>) { ++reported; }, &cancel);
        QCOMPARE(reported, std::size_t{0});
    }

    // The demo's scenario is checked in beside the simulator; it must stay readable.
    void demo_scenario_is_readable()
    {
        // The path is relative to the test data directory named by the environment variable, so
        // the variable must be set for this test.
        const QString path =
            qEnvironmentVariable("LAPWIRE_TEST_DATA") + QStringLiteral("/../../tools/simulator/demo-scenario.json");
        const Scenario scenario = read_scenario_file(path);
        QVERIFY(scenario.servers.size() >= 100);
        QVERIFY(std::any_of(scenario.servers.begin(), scenario.servers.end(),
                            [](const SimulatedServer& s) { return s.behaviour == SimulatedBehaviour::silent; }));
        QVERIFY(std::any_of(scenario.servers.begin(), scenario.servers.end(),
                            [](const SimulatedServer& s) { return s.password; }));
    }

    void bad_scenario_is_refused_with_a_reason_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not an object") << QByteArray("[]");
        QTest::newRow("servers not a list") << QByteArray(R"({"servers": {}})");
        QTest::newRow("unknown behaviour") << QByteArray(R"({"servers": [{"behaviour": "sleepy"}]})");
    }

    void bad_scenario_is_refused_with_a_reason()
    {
        QFETCH(QByteArray, json);
        // The rows are well-formed JSON, so the error has to come from reading the scenario. The
        // JSON library's own exceptions do not derive from `std::runtime_error` and would fail the
        // check.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, scenario_from_json(nlohmann::json::parse(json.toStdString())));
    }

    void empty_batch_reports_nothing() { QVERIFY(run_batch({}, std::chrono::milliseconds(500)).empty()); }
};

QTEST_GUILESS_MAIN(TestA2sBatch)
#include "test_a2s_batch.moc"
