// Whom the rosters ask, as one rule for a load's rosters and a live pass's, which names a roster
// answer gives, and a live pass followed by the collector against the simulator.
#include "a2s_simulator.h"
#include "discovery/a2s_details.h"
#include "discovery/roster_collector.h"

#include <QSignalSpy>
#include <QTest>

using namespace lapwire::core;
using namespace lapwire::discovery;

class TestRosterRule final : public QObject {
    Q_OBJECT

private slots:
    void whom_to_ask_data()
    {
        QTest::addColumn<QString>("players");
        QTest::addColumn<bool>("asked");
        QTest::newRow("drivers on it") << QStringLiteral("3/24") << true;
        QTest::newRow("full") << QStringLiteral("24/24") << true;
        QTest::newRow("empty: nobody to name") << QStringLiteral("0/24") << false;
        QTest::newRow("count unreadable") << QStringLiteral("?") << true;
        QTest::newRow("no count at all") << QString() << true;
    }
    void whom_to_ask()
    {
        QFETCH(QString, players);
        ServerRecord values;
        values.set_players_text(players);
        QTEST(roster_worth_asking(values), "asked");
    }

    void players_still_connecting_have_no_name()
    {
        const std::vector<PlayerEntry> players{
            {QStringLiteral("Max"), 3, 60.0}, {QString(), 0, 1.0}, {QStringLiteral("Lena"), 0, 5.0}};
        QCOMPARE(named_drivers(players), QStringList({QStringLiteral("Max"), QStringLiteral("Lena")}));
    }

    // After a live pass the collector alone decides whom to ask: a server that answered with
    // drivers is asked, one that answered empty has nobody without being asked, one that did not
    // answer keeps its last roster. The values come back first, then the rosters in one piece.
    void a_live_pass_is_followed()
    {
        Scenario scenario;
        for (int i = 0; i < 3; ++i) {
            SimulatedServer server;
            server.name = QStringLiteral("Server %1").arg(i);
            server.players = 2;
            server.max_players = 20;
            scenario.servers.push_back(std::move(server));
        }
        Simulator simulator(std::move(scenario));
        QVERIFY(simulator.start());
        std::vector<std::shared_ptr<ServerRecord>> records;
        for (int i = 0; i < 3; ++i) {
            auto record = std::make_shared<ServerRecord>();
            record->ip = QStringLiteral("127.0.0.1");
            record->port = 27000 + i;
            record->query_port = simulator.query_port(std::size_t(i));
            record->set_players(QStringLiteral("2"), QStringLiteral("20"));
            records.push_back(record);
        }
        RosterCollector collector;
        collector.collect(records);
        QTRY_VERIFY_WITH_TIMEOUT(!collector.collecting() && !collector.running(), 10000);
        const QStringList before_2 = collector.rosters().at(2).drivers;
        QCOMPARE(before_2.size(), 2);

        // Server 0 now has more drivers, server 1 says it is empty, server 2 did not answer.
        simulator.set_players(0, 6);
        simulator.set_players(2, 5);
        std::vector<LiveUpdate> updates;
        for (int i = 0; i < 3; ++i) {
            ServerRecord values = *records[std::size_t(i)];
            values.set_players(QString::number(i == 0 ? 6 : 0), QStringLiteral("20"));
            if (i < 2) {
                values.ping = 20;
            }
            updates.push_back(LiveUpdate{records[std::size_t(i)], values});
        }
        const int asked_0 = simulator.player_requests(0);
        const int asked_1 = simulator.player_requests(1);
        const int asked_2 = simulator.player_requests(2);
        QStringList order;
        QObject::connect(&collector, &RosterCollector::pass_values_due, &collector,
                         [&](const std::vector<LiveUpdate>& due) {
                             QCOMPARE(due.size(), std::size_t{3});
                             order.append(QStringLiteral("values"));
                         });
        QObject::connect(&collector, &RosterCollector::rosters_changed, &collector,
                         [&] { order.append(QStringLiteral("rosters")); });
        QObject::connect(&collector, &RosterCollector::pass_rosters_read, &collector,
                         [&] { order.append(QStringLiteral("read")); });
        collector.follow_pass(updates);
        QVERIFY(collector.following_pass());
        QTRY_VERIFY_WITH_TIMEOUT(!collector.following_pass(), 10000);
        QCOMPARE(order, QStringList({QStringLiteral("values"), QStringLiteral("rosters"), QStringLiteral("read")}));
        QStringList now_0;
        for (const SimulatedPlayer& player : simulator.roster(0)) {
            if (!player.name.isEmpty()) {  // still connecting: no name yet
                now_0.append(player.name);
            }
        }
        QCOMPARE(collector.rosters().at(0).drivers, now_0);
        QVERIFY(now_0.size() > 2);
        QVERIFY(simulator.player_requests(0) > asked_0);
        QCOMPARE(collector.rosters().at(1).state, ServerRoster::State::answered);
        QVERIFY(collector.rosters().at(1).drivers.isEmpty());
        QCOMPARE(collector.rosters().at(2).drivers, before_2);
        QCOMPARE(simulator.player_requests(1), asked_1);
        QCOMPARE(simulator.player_requests(2), asked_2);
    }
};

QTEST_GUILESS_MAIN(TestRosterRule)
#include "test_roster_rule.moc"
