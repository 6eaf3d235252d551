// query_a2s_details against real UDP servers on loopback, each scripted by the test.
#include "discovery/a2s_query.h"

#include "discovery/a2s_details_fixtures.h"
#include "support/scripted_udp_server.h"

#include <QTest>

#include <atomic>
#include <chrono>

using namespace lapwire::discovery;

using namespace a2s_fixtures;
using namespace std::chrono_literals;

namespace {
// The length is given because the byte at index 7 is 00, which would otherwise end the array
// early. The last four bytes, DE AD 00 EF, are what a client has to send back.
const QByteArray CHALLENGE("\xFF\xFF\xFF\xFF\x41\xDE\xAD\x00\xEF", 9);
const QByteArray CHALLENGE_BYTES = CHALLENGE.mid(5);

// Builds a whole info answer around the given name, so that a test can tell by the name which
// reply the query accepted. The numbers are fixed: 5 players, 0x18 = 24 at most, 2 bots,
// visibility 0.
QByteArray info_answer(const QByteArray& name)
{
    QByteArray answer("\xFF\xFF\xFF\xFF\x49\x11", 6);
    answer += name + '\0' + "Spa" + '\0' + "ams2" + '\0' + "Automobilista 2" + '\0';
    // Two literals, because the 1 of the version would otherwise be read as part of the \x00
    // escape. The length is 9 single bytes plus 7 characters and their 00, so 17.
    answer += QByteArray("\x00\x00\x05\x18\x02\x64\x77\x00\x00"
                         "1.6.0.2\0",
                         17);
    return answer;
}

const QByteArray PLAYERS = player_answer(2, player("Ana", 3, 90.0f) + player("Bo", 1, 45.0f));
const QByteArray RULES = rules_answer(2, {{"track", "Spa"}, {"ai", "off"}});

// The size is tested first, so index 4 is read only when it exists. 9 bytes are the header (4),
// the type (1) and a challenge (4); an info request has 25 or 29 and cannot match.
bool is_player_request(const QByteArray& request)
{
    return request.size() == 9 && request[4] == 'U';
}

bool is_rules_request(const QByteArray& request)
{
    return request.size() == 9 && request[4] == 'V';
}

// Tells a repeated request from a first one by its tail. A first info request ends in "ery" and
// 00, so it does not match.
bool carries_challenge(const QByteArray& request)
{
    return request.right(4) == CHALLENGE_BYTES;
}
}  // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data, and once if there is
// none. Each run starts its own scripted server where it needs one, so no requests carry over
// between rows.
class TestA2sDetailsQuery final : public QObject {
    Q_OBJECT

private slots:
    // The request count is the three first requests plus one repeat for each that is challenged: 3
    // + 2 = 5 when info is answered at once, 3 + 3 = 6 when it is not. Splitting or spoofing must
    // not cause further requests, so those rows stay at 3.
    void answered_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<int>("requests");
        QTest::newRow("challenge round for player and rules") << QStringLiteral("challenge") << 5;
        QTest::newRow("challenge round for all three") << QStringLiteral("challenge all") << 6;
        QTest::newRow("direct answers") << QStringLiteral("direct") << 3;
        QTest::newRow("rules split, parts shuffled") << QStringLiteral("split rules") << 3;
        QTest::newRow("players split and compressed, rules split") << QStringLiteral("split both") << 3;
        QTest::newRow("spoofed answers from another port first") << QStringLiteral("spoofed first") << 3;
    }

    // Every way of answering gives all three parts, in the server's words.
    void answered()
    {
        QFETCH(QString, behaviour);
        QFETCH(int, requests);
        ScriptedServer server([behaviour](ScriptedServer& s, const QNetworkDatagram& d, int) {
            const QByteArray request = d.data();
            const bool challenged = carries_challenge(request);
            if (behaviour == u"challenge all" && !challenged) {
                s.reply(d, CHALLENGE);
                return;
            }
            // The info request falls through to its answer here, which is what separates this row
            // from "challenge all".
            if (behaviour == u"challenge" && !challenged && (is_player_request(request) || is_rules_request(request))) {
                s.reply(d, CHALLENGE);
                return;
            }
            QByteArray answer = is_player_request(request) ? PLAYERS
                : is_rules_request(request)                ? RULES
                                                           : info_answer("Details");
            // The spoofs go out without delay and the real answer with one, so a query that took
            // the first arrival would fail below on the name "Spoofed" or on an empty player or
            // rule list.
            if (behaviour == u"spoofed first") {
                s.reply(d, info_answer("Spoofed"), 0, true);
                s.reply(d, player_answer(0, {}), 0, true);
                s.reply(d, rules_answer(0, {}), 0, true);
                s.reply(d, answer, 30);
                return;
            }
            // An answer that is not split goes out as a list of one, so the loop below serves both
            // cases. In "split both" rules and players are split under different numbers, 0x52 and
            // 0x53, and their parts may be on the way at the same time.
            QList<QByteArray> parts{answer};
            if (behaviour == u"split rules" && is_rules_request(request)) {
                parts = shuffled(split(answer, 0x51, 7));
            } else if (behaviour == u"split both" && is_rules_request(request)) {
                parts = shuffled(split(answer, 0x52, 9));
            } else if (behaviour == u"split both" && is_player_request(request)) {
                parts = shuffled(split_compressed(answer, 0x53, 20));
            }
            for (const QByteArray& part : parts) {
                s.reply(d, part);
            }
        });
        const ServerDetails details = query_a2s_details(QStringLiteral("127.0.0.1"), server.port(), 3s);
        QVERIFY(details.info);
        QCOMPARE(details.info->server_name, QStringLiteral("Details"));
        QCOMPARE(details.info->version, std::optional<QString>(QStringLiteral("1.6.0.2")));
        // The ping is measured, so its value cannot be predicted; on loopback 0 is a valid result.
        QVERIFY(details.info->ping >= 0);
        QVERIFY(details.players);
        QCOMPARE(details.players->size(), std::size_t{2});
        QCOMPARE((*details.players)[0].name, QStringLiteral("Ana"));
        QCOMPARE((*details.players)[1].seconds, 45.0);
        QVERIFY(details.rules);
        QCOMPARE(details.rules->size(), std::size_t{2});
        QCOMPARE((*details.rules)[1].value, QStringLiteral("off"));
        // This check also guards the indexing below, since a failed QCOMPARE leaves the function.
        QCOMPARE(server.requests.size(), requests);
        // Info, player and rules requests all go out, in this order and without a challenge,
        // before any repeat. A query that waited for one answer before sending the next request
        // would put a repeat at index 1 in the "challenge all" row.
        QCOMPARE(server.requests[0], a2s_info_request());
        QCOMPARE(server.requests[1], a2s_player_request());
        QCOMPARE(server.requests[2], a2s_rules_request());
        // Repeats may come in any order, so only their challenge is checked. With 3 requests the
        // loop does not run.
        for (qsizetype i = 3; i < server.requests.size(); ++i) {
            QVERIFY(carries_challenge(server.requests[i]));
        }
    }

    void unanswered_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::newRow("silent") << QStringLiteral("silent");
        QTest::newRow("answers only from another port") << QStringLiteral("spoofed");
        QTest::newRow("challenges every request") << QStringLiteral("challenge twice");
        QTest::newRow("one part of each split answer missing") << QStringLiteral("part missing");
        QTest::newRow("answers of a type not asked for") << QStringLiteral("other type");
    }

    // Nothing usable arrives: the query returns without an answer.
    void unanswered()
    {
        // "silent" matches no branch of the handler, so nothing is sent for it.
        QFETCH(QString, behaviour);
        ScriptedServer server([behaviour](ScriptedServer& s, const QNetworkDatagram& d, int) {
            const QByteArray request = d.data();
            const QByteArray answer = is_player_request(request) ? PLAYERS
                : is_rules_request(request)                      ? RULES
                                                                 : info_answer("Details");
            if (behaviour == u"spoofed") {
                s.reply(d, answer, 0, true);
            } else if (behaviour == u"challenge twice") {
                // Unlike in answered(), the challenge is sent even to a request that already
                // carries it.
                s.reply(d, CHALLENGE);
            } else if (behaviour == u"part missing") {
                // The type byte of the request serves as the split number, so the three answers
                // get different ones. Leaving out the first part means that none of them can be
                // put together.
                const QList<QByteArray> parts = split(answer, static_cast<std::uint32_t>(request[4]), 10);
                for (const QByteArray& part : parts.mid(1)) {
                    s.reply(d, part);
                }
            } else if (behaviour == u"other type") {
                // Only the type byte changes; the body stays well formed, so the type alone must
                // get the answer refused.
                s.reply(d, QByteArray("\xFF\xFF\xFF\xFF\x6D", 5) + answer.mid(5));
            }
        });
        const ServerDetails details = query_a2s_details(QStringLiteral("127.0.0.1"), server.port(), 300ms);
        QVERIFY(!details.info);
        QVERIFY(!details.players);
        QVERIFY(!details.rules);
        if (behaviour == u"challenge twice") {
            // Each query repeated once with the challenge, then given up.
            QCOMPARE(server.requests.size(), 6);
        }
    }

    // A server that answers only A2S_INFO still gives that part.
    void only_info_answered_gives_info_alone()
    {
        // Relies on n counting from 1 and on the info request being the first one sent, which
        // answered() checks.
        ScriptedServer server([](ScriptedServer& s, const QNetworkDatagram& d, int n) {
            if (n == 1) {
                s.reply(d, info_answer("Only info"));
            }
        });
        const ServerDetails details = query_a2s_details(QStringLiteral("127.0.0.1"), server.port(), 300ms);
        QVERIFY(details.info);
        QCOMPARE(details.info->server_name, QStringLiteral("Only info"));
        QVERIFY(!details.players);
        QVERIFY(!details.rules);
    }

    // The longest deadline there is still waits for answers, rather than overflowing into none.
    void longest_deadline_waits_for_the_answers()
    {
        // The delay makes the query really wait. milliseconds::max() does not fit a 64-bit count
        // of nanoseconds, and a deadline that wrapped into the past would end the query before
        // these replies.
        ScriptedServer server([](ScriptedServer& s, const QNetworkDatagram& d, int) {
            const QByteArray request = d.data();
            s.reply(d,
                    is_player_request(request)      ? PLAYERS
                        : is_rules_request(request) ? RULES
                                                    : info_answer("Late"),
                    50);
        });
        const ServerDetails details =
            query_a2s_details(QStringLiteral("127.0.0.1"), server.port(), std::chrono::milliseconds::max());
        QVERIFY(details.info && details.players && details.rules);
    }

    // A server that never answers and a long deadline: setting the flag ends the query.
    void cancel_returns_with_nothing()
    {
        ScriptedServer server([](ScriptedServer&, const QNetworkDatagram&, int) {});
        std::atomic_bool cancel = false;
        // The timer belongs to this thread, which is inside the query when it is due, so the query
        // has to process events while it waits. With a 600s deadline, a prompt return can only
        // come from the flag.
        QTimer::singleShot(50, [&cancel] { cancel = true; });
        const ServerDetails details = query_a2s_details(QStringLiteral("127.0.0.1"), server.port(), 600s, &cancel);
        QVERIFY(cancel);
        QVERIFY(!details.info);
        QVERIFY(!details.players);
        QVERIFY(!details.rules);
    }

    // The port is passed as an int, so values outside the 16-bit range can reach the query. Cut to
    // 16 bits, 70000 would become 70000 - 65536 = 4464, a different but valid port.
    void unusable_targets_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("port");
        QTest::newRow("host name") << QStringLiteral("localhost") << 27015;
        QTest::newRow("IPv6") << QStringLiteral("::1") << 27015;
        QTest::newRow("port 0") << QStringLiteral("127.0.0.1") << 0;
        QTest::newRow("port beyond 65535") << QStringLiteral("127.0.0.1") << 70000;
    }

    void unusable_targets()
    {
        QFETCH(QString, ip);
        QFETCH(int, port);
        const ServerDetails details = query_a2s_details(ip, port, 300ms);
        QVERIFY(!details.info && !details.players && !details.rules);
    }
};

// Creates a QCoreApplication, which timers and socket events need, without requiring a display.
QTEST_GUILESS_MAIN(TestA2sDetailsQuery)
#include "test_a2s_details_query.moc"
