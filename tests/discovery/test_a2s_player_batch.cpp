// query_a2s_player_batch against loopback servers that speak byte strings typed from the public
// description of A2S_PLAYER (challenge round, split answers, empty rosters, servers that fail in
// every way), many targets over several sockets, cancelling, and the project's simulator.
#include "a2s_simulator.h"
#include "discovery/a2s_query.h"
#include "support/scripted_udp_server.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>

using namespace lapwire::discovery;

using namespace std::chrono_literals;

namespace {
// Hex digits, spaces between them ignored.
QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(QByteArray(digits));
}

// clang-format off
// FF FF FF FF 'U' and FF FF FF FF: the request that asks for a challenge.
const char* const ASKING = "ffffffff 55 ffffffff";
// FF FF FF FF 'A' and the challenge 4a8b2c1d, and the request echoing it.
const char* const CHALLENGE = "ffffffff 41 4a8b2c1d";
const char* const ECHOED = "ffffffff 55 4a8b2c1d";
// 'D', 2 players; Ana: index 0, score 3 (03 00 00 00), 90 s (float 00 00 B4 42);
// Bo: index 1, score 1, 45 s (00 00 34 42). 31 bytes.
const char* const TWO_PLAYERS = "ffffffff 44 02 00 416e6100 03000000 0000b442 01 426f00 01000000 00003442";
// The same answer split in two parts of id 0x00000B17 (part size 1248, E0 04): 15 and 16 bytes.
const char* const PART_0 = "feffffff 170b0000 02 00 e004 ffffffff 44 02 00 416e6100 03000000";
const char* const PART_1 = "feffffff 170b0000 02 01 e004 0000b442 01 426f00 01000000 00003442";
// The second part under another id: the set is broken.
const char* const PART_1_OTHER_ID = "feffffff 180b0000 02 01 e004 0000b442 01 426f00 01000000 00003442";
// 'D' and a count of 0: nobody on the server.
const char* const NOBODY = "ffffffff 44 00";
// Claims 5 players, then breaks off inside the first name.
const char* const CUT_OFF = "ffffffff 44 05 00 48616c";
// An A2S_INFO answer's type byte where the roster belongs.
const char* const OTHER_TYPE = "ffffffff 49 11 00";
// clang-format on

struct Report final {
    std::size_t index;
    std::optional<std::vector<PlayerEntry>> players;
};

std::vector<Report> run_batch(const std::vector<A2sTarget>& targets, std::chrono::milliseconds timeout,
                              const std::atomic_bool* cancel = nullptr)
{
    std::vector<Report> reports;
    query_a2s_player_batch(
        targets, timeout,
        [&reports](std::size_t i, std::optional<std::vector<PlayerEntry>> players) {
            reports.push_back({i, std::move(players)});
        },
        cancel);
    return reports;
}

std::vector<A2sTarget> target_of(const ScriptedServer& server)
{
    return {A2sTarget{QStringLiteral("127.0.0.1"), server.port()}};
}

QStringList names_of(const std::vector<PlayerEntry>& players)
{
    QStringList names;
    for (const PlayerEntry& p : players) {
        names.append(p.name);
    }
    return names;
}

QStringList hex_of(const QList<QByteArray>& datagrams)
{
    QStringList list;
    for (const QByteArray& d : datagrams) {
        list.append(QString::fromLatin1(d.toHex()));
    }
    return list;
}

// A roster of one driver named after the server, as a server sends it.
QByteArray one_player(int n)
{
    return QByteArray("\xFF\xFF\xFF\xFF\x44\x01\x00", 7) + "Driver " + QByteArray::number(n) + '\0' +
        hex("01000000 00007041");
}

SimulatedServer simulated(const QString& name, int players, SimulatedDetailsBehaviour details, int delay_ms)
{
    SimulatedServer s;
    s.name = name;
    s.players = players;
    s.max_players = 32;
    s.details_behaviour = details;
    s.delay_ms = delay_ms;
    return s;
}
}  // namespace

class TestA2sPlayerBatch final : public QObject {
    Q_OBJECT

private slots:
    void answered_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("names");
        const QStringList two = {QStringLiteral("Ana"), QStringLiteral("Bo")};
        QTest::newRow("direct answer") << QStringLiteral("direct") << QStringList{hex(ASKING).toHex()} << two;
        QTest::newRow("challenge, then the answer")
            << QStringLiteral("challenge") << QStringList{hex(ASKING).toHex(), hex(ECHOED).toHex()} << two;
        QTest::newRow("split in two parts, last first")
            << QStringLiteral("split") << QStringList{hex(ASKING).toHex()} << two;
        QTest::newRow("challenge, then a split answer")
            << QStringLiteral("challenge split") << QStringList{hex(ASKING).toHex(), hex(ECHOED).toHex()} << two;
        QTest::newRow("empty roster") << QStringLiteral("nobody") << QStringList{hex(ASKING).toHex()} << QStringList();
        QTest::newRow("spoofed roster from another port first")
            << QStringLiteral("spoofed first") << QStringList{hex(ASKING).toHex()} << two;
    }

    // Every way of answering gives the roster in the server's words, the empty one included.
    void answered()
    {
        QFETCH(QString, behaviour);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, names);
        ScriptedServer server([behaviour](ScriptedServer& s, const QNetworkDatagram& d, int) {
            const bool asking = d.data() == hex(ASKING);
            if (behaviour.startsWith(u"challenge") && asking) {
                s.reply(d, hex(CHALLENGE));
            } else if (behaviour == u"split" || (behaviour == u"challenge split" && !asking)) {
                s.reply(d, hex(PART_1));
                s.reply(d, hex(PART_0), 10);
            } else if (behaviour == u"nobody") {
                s.reply(d, hex(NOBODY));
            } else if (behaviour == u"spoofed first") {
                s.reply(d, hex(NOBODY), 0, true);
                s.reply(d, hex(TWO_PLAYERS), 20);
            } else {
                s.reply(d, hex(TWO_PLAYERS));
            }
        });
        const auto reports = run_batch(target_of(server), 2s);
        QCOMPARE(reports.size(), std::size_t{1});
        QCOMPARE(reports[0].index, std::size_t{0});
        QVERIFY(reports[0].players);
        QCOMPARE(names_of(*reports[0].players), names);
        if (!names.isEmpty()) {
            QCOMPARE(reports[0].players->at(0).score, 3);
            QCOMPARE(reports[0].players->at(0).seconds, 90.0);
            QCOMPARE(reports[0].players->at(1).seconds, 45.0);
        }
        QCOMPARE(hex_of(server.requests), requests);
    }

    void unanswered_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<int>("requests");
        QTest::newRow("silent") << QStringLiteral("silent") << 1;
        QTest::newRow("cut off") << QStringLiteral("cut off") << 1;
        QTest::newRow("answer of another type") << QStringLiteral("other type") << 1;
        QTest::newRow("a second challenge") << QStringLiteral("challenge twice") << 2;
        QTest::newRow("split parts of two ids") << QStringLiteral("broken split") << 1;
        QTest::newRow("the same part twice") << QStringLiteral("duplicate part") << 1;
        QTest::newRow("one part missing") << QStringLiteral("part missing") << 1;
        QTest::newRow("roster only from another port") << QStringLiteral("spoofed") << 1;
    }

    // Nothing usable arrives: the target settles once, with nothing.
    void unanswered()
    {
        QFETCH(QString, behaviour);
        QFETCH(int, requests);
        ScriptedServer server([behaviour](ScriptedServer& s, const QNetworkDatagram& d, int) {
            if (behaviour == u"cut off") {
                s.reply(d, hex(CUT_OFF));
            } else if (behaviour == u"other type") {
                s.reply(d, hex(OTHER_TYPE));
            } else if (behaviour == u"challenge twice") {
                s.reply(d, hex(CHALLENGE));
            } else if (behaviour == u"broken split") {
                s.reply(d, hex(PART_0));
                s.reply(d, hex(PART_1_OTHER_ID), 5);
            } else if (behaviour == u"duplicate part") {
                s.reply(d, hex(PART_0));
                s.reply(d, hex(PART_0), 5);
                s.reply(d, hex(PART_1), 10);
            } else if (behaviour == u"part missing") {
                s.reply(d, hex(PART_1));
            } else if (behaviour == u"spoofed") {
                s.reply(d, hex(TWO_PLAYERS), 0, true);
            }
        });
        const auto reports = run_batch(target_of(server), 300ms);
        QCOMPARE(reports.size(), std::size_t{1});
        QVERIFY(!reports[0].players);
        QCOMPARE(server.requests.size(), requests);
        QCOMPARE(server.requests[0], hex(ASKING));
        if (requests == 2) {
            QCOMPARE(server.requests[1], hex(ECHOED));
        }
    }

    // A silent server is given up only once its deadline has passed.
    void silent_settles_after_the_deadline()
    {
        ScriptedServer server([](ScriptedServer&, const QNetworkDatagram&, int) {});
        QElapsedTimer clock;
        clock.start();
        const auto reports = run_batch(target_of(server), 250ms);
        QVERIFY(clock.elapsed() >= 250);
        QCOMPARE(reports.size(), std::size_t{1});
        QVERIFY(!reports[0].players);
    }

    // More targets than one socket serves, answering slowest first, some behind a challenge, one
    // listed twice and one unusable: each settles exactly once with its own roster, as it settles.
    void many_targets_settle_once_each_in_their_own_order()
    {
        constexpr int servers = 70;
        std::vector<std::unique_ptr<ScriptedServer>> scripted;
        std::vector<A2sTarget> targets;
        for (int n = 0; n < servers; ++n) {
            scripted.push_back(std::make_unique<ScriptedServer>([n](ScriptedServer& s, const QNetworkDatagram& d, int) {
                if (n % 4 == 0 && d.data() == hex(ASKING)) {
                    s.reply(d, hex(CHALLENGE));
                } else if (n % 7 != 3) {
                    // Sent 2 ms apart, answered 4 ms less late each: the first targets settle last.
                    s.reply(d, one_player(n), 400 - 4 * n);
                }
            }));
            targets.push_back({QStringLiteral("127.0.0.1"), scripted.back()->port()});
        }
        targets.push_back(targets[1]);
        targets.push_back({QStringLiteral("game.example"), 27015});

        const auto reports = run_batch(targets, 1500ms);
        QCOMPARE(reports.size(), targets.size());
        std::vector<int> times_reported(targets.size(), 0);
        for (const Report& report : reports) {
            QVERIFY(report.index < targets.size());
            ++times_reported[report.index];
            const int n = report.index == servers ? 1 : static_cast<int>(report.index);
            if (n > servers || n % 7 == 3) {
                QVERIFY2(!report.players, qPrintable(QStringLiteral("target %1").arg(report.index)));
                continue;
            }
            QVERIFY2(report.players, qPrintable(QStringLiteral("target %1").arg(report.index)));
            QCOMPARE(names_of(*report.players), QStringList{QStringLiteral("Driver %1").arg(n)});
        }
        QCOMPARE(times_reported, std::vector<int>(targets.size(), 1));
        // The unusable target first, then the late targets answering quickly before the early ones.
        QCOMPARE(reports.front().index, targets.size() - 1);
        std::vector<std::size_t> answered;
        for (const Report& report : reports) {
            if (report.players && report.index < static_cast<std::size_t>(servers)) {
                answered.push_back(report.index);
            }
        }
        QVERIFY2(answered.front() >= 60 && answered.back() <= 10,
                 qPrintable(QStringLiteral("%1 ... %2").arg(answered.front()).arg(answered.back())));
        QCOMPARE(scripted[0]->requests.size(), 2);
        QCOMPARE(scripted[1]->requests.size(), 2);  // asked once for each of its two targets
    }

    // A newer request cancels the batch: it returns promptly without reporting the rest.
    void cancel_returns_without_reporting()
    {
        std::vector<std::unique_ptr<ScriptedServer>> scripted;
        std::vector<A2sTarget> targets;
        for (int n = 0; n < 5; ++n) {
            scripted.push_back(std::make_unique<ScriptedServer>([](ScriptedServer&, const QNetworkDatagram&, int) {}));
            targets.push_back({QStringLiteral("127.0.0.1"), scripted.back()->port()});
        }
        std::atomic_bool cancel = false;
        QTimer::singleShot(100, [&cancel] { cancel = true; });
        QElapsedTimer clock;
        clock.start();
        const auto reports = run_batch(targets, 600s, &cancel);
        QVERIFY(cancel);
        QVERIFY(reports.empty());
        QVERIFY2(clock.elapsed() < 60'000, qPrintable(QString::number(clock.elapsed())));
    }

    void cancelled_before_start_asks_nobody()
    {
        ScriptedServer server([](ScriptedServer& s, const QNetworkDatagram& d, int) { s.reply(d, hex(TWO_PLAYERS)); });
        std::atomic_bool cancel = true;
        QVERIFY(run_batch(target_of(server), 2s, &cancel).empty());
        QTest::qWait(20);
        QVERIFY(server.requests.isEmpty());
    }

    // The simulator's servers of every kind give the rosters their scenario says.
    void simulator_rosters_as_the_scenario_says()
    {
        Scenario scenario;
        const std::vector<SimulatedPlayer> named = {
            {QStringLiteral("Ana"), 3, 61.5}, {QStringLiteral("Zoë"), -1, 0.25}, {QString(), 0, 4.0}};
        scenario.servers = {
            simulated(QStringLiteral("challenge"), 5, SimulatedDetailsBehaviour::challenge, 30),
            simulated(QStringLiteral("direct"), 7, SimulatedDetailsBehaviour::direct, 10),
            simulated(QStringLiteral("details silent"), 6, SimulatedDetailsBehaviour::silent, 0),
            simulated(QStringLiteral("garbage"), 6, SimulatedDetailsBehaviour::garbage, 0),
            simulated(QStringLiteral("empty"), 0, SimulatedDetailsBehaviour::challenge, 20),
            simulated(QStringLiteral("named, direct"), 2, SimulatedDetailsBehaviour::direct, 40),
            simulated(QStringLiteral("split, shuffled"), 24, SimulatedDetailsBehaviour::direct, 15),
            simulated(QStringLiteral("split, compressed, challenge"), 30, SimulatedDetailsBehaviour::challenge, 25),
            simulated(QStringLiteral("silent server"), 4, SimulatedDetailsBehaviour::direct, 0),
            simulated(QStringLiteral("hostile: 11,000 packed, challenge"), 3, SimulatedDetailsBehaviour::challenge, 20),
        };
        scenario.servers[5].players_list = named;  // 2 of the 3 are on
        scenario.servers[6].split_size = 100;
        scenario.servers[6].split_order = SimulatedSplitOrder::shuffled;
        scenario.servers[7].split_size = 120;
        scenario.servers[7].compressed = true;
        scenario.servers[8].behaviour = SimulatedBehaviour::silent;
        scenario.servers[9].flood_roster = 11000;
        scenario.servers[9].compressed = true;
        Simulator simulator(scenario);
        QVERIFY(simulator.start());
        std::vector<A2sTarget> targets;
        for (std::size_t i = 0; i < scenario.servers.size(); ++i) {
            targets.push_back({QStringLiteral("127.0.0.1"), simulator.query_port(i)});
        }

        const auto reports = run_batch(targets, 1500ms);
        QCOMPARE(reports.size(), targets.size());
        for (const Report& report : reports) {
            const SimulatedServer& s = scenario.servers[report.index];
            const bool answers = s.behaviour != SimulatedBehaviour::silent &&
                (s.details_behaviour == SimulatedDetailsBehaviour::challenge ||
                 s.details_behaviour == SimulatedDetailsBehaviour::direct);
            QCOMPARE(report.players.has_value(), answers);
            if (!answers) {
                continue;
            }
            std::vector<SimulatedPlayer> expected =
                s.players_list ? *s.players_list : made_up_players(report.index, s.players);
            expected.resize(static_cast<std::size_t>(s.players));
            if (s.flood_roster > 0) {  // the first of its entries, as many as a roster keeps
                expected.assign(A2S_MAX_ROSTER_PLAYERS, SimulatedPlayer{QStringLiteral("Hostile racer"), 7, 30.0});
            }
            QCOMPARE(report.players->size(), expected.size());
            for (std::size_t k = 0; k < expected.size(); ++k) {
                const PlayerEntry& got = (*report.players)[k];
                QCOMPARE(got.name, expected[k].name);
                QCOMPARE(got.score, expected[k].score);
                QCOMPARE(got.seconds, static_cast<double>(static_cast<float>(expected[k].seconds)));
            }
        }
        for (std::size_t i = 0; i < scenario.servers.size(); ++i) {
            const bool challenged = scenario.servers[i].details_behaviour == SimulatedDetailsBehaviour::challenge;
            QCOMPARE(simulator.player_requests(i), challenged ? 2 : 1);
        }
    }
};

QTEST_GUILESS_MAIN(TestA2sPlayerBatch)
#include "test_a2s_player_batch.moc"
