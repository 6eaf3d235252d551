// query_a2s_info against real UDP servers on loopback, each scripted by the test.
#include "discovery/a2s_query.h"

#include "support/scripted_udp_server.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <chrono>
#include <memory>

using namespace lapwire::discovery;

using namespace std::chrono_literals;

namespace {
// Builds an A2S_INFO answer byte by byte: four FF bytes, type 0x49, a protocol byte, four
// zero-terminated strings, a two-byte id, then the counts, flags and version. Only name, players
// and visibility vary, so a test can tell two answers apart by name or count. With the name
// "Overlong" it comes to 68 bytes.
QByteArray info_answer(const QByteArray& name, unsigned char players = 3, unsigned char visibility = 0)
{
    QByteArray answer("\xFF\xFF\xFF\xFF\x49\x11", 6);
    answer += name + '\0' + "Silverstone_GP" + '\0' + "ams2" + '\0' + "Automobilista 2" + '\0';
    // The length is passed because a QByteArray made from a plain literal stops at the first zero
    // byte and would add nothing here.
    answer += QByteArray("\x00\x00", 2);
    answer += static_cast<char>(players);
    answer += static_cast<char>(24);
    answer += QByteArray("\x00\x64\x77", 3);
    answer += static_cast<char>(visibility);
    // The literal is in two pieces because a hex escape takes in every hex digit after it: joined,
    // the version's leading 1 would become part of the escape. The nine bytes are one zero flag,
    // seven characters of version and its terminator.
    answer += QByteArray("\x00"
                         "1.5.6.4\0",
                         9);
    return answer;
}

// The four bytes after the type byte are the challenge. One of them is zero, so the explicit
// length 9 keeps the last byte from being lost.
const QByteArray CHALLENGE("\xFF\xFF\xFF\xFF\x41\xDE\xAD\x00\xEF", 9);

}  // namespace

// Qt Test finds the private slots through the meta-object and runs them as tests. A slot ending in
// _data fills the table for the slot of the same name, which then runs once per row. Tests that
// need a server build their own, so recorded requests never carry over from one test to another.
class TestA2sQuery final : public QObject {
    Q_OBJECT

private slots:
    void answering_returns_info_with_its_ping()
    {
        // Edge values on purpose: 0xFF never occurs in valid UTF-8, so the name must be decoded
        // without losing the fields after it, and 255 players would come out as -1 if the count
        // byte were read as signed.
        ScriptedServer server([](ScriptedServer& s, const QNetworkDatagram& d, int) {
            s.reply(d, info_answer("Lapwire Club \xFF Sprint", 255, 1));
        });
        const std::optional<ServerInfo> info = query_a2s_info(QStringLiteral("127.0.0.1"), server.port(), 2s);
        QVERIFY(info);
        QCOMPARE(info->server_name, QStringLiteral("Lapwire Club  Sprint"));
        QCOMPARE(info->map_name, QStringLiteral("Silverstone_GP"));
        QCOMPARE(info->player_count, 255);
        QCOMPARE(info->max_players, 24);
        QVERIFY(info->password_protected);
        QVERIFY(info->ping >= 0);
        QCOMPARE(server.requests, QList<QByteArray>{a2s_info_request()});
    }

    // Only a dotted-quad IPv4 literal is asked. Anything else would need a blocking look-up before
    // the deadline starts, so it gives no live details at once and nothing is sent.
    void only_ipv4_literals_are_asked_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("asked");
        QTest::newRow("literal") << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("host name") << QStringLiteral("localhost") << false;
        QTest::newRow("host name with a dot") << QStringLiteral("localhost.") << false;
        QTest::newRow("unknown host name") << QStringLiteral("lapwire-no-such-server.invalid") << false;
        QTest::newRow("short form") << QStringLiteral("127.1") << false;
        QTest::newRow("leading zeros") << QStringLiteral("127.000.000.001") << false;
        QTest::newRow("octal-looking") << QStringLiteral("0177.0.0.1") << false;
        QTest::newRow("hexadecimal") << QStringLiteral("0x7f.0.0.1") << false;
        QTest::newRow("one number") << QStringLiteral("2130706433") << false;
        QTest::newRow("space before") << QStringLiteral(" 127.0.0.1") << false;
        QTest::newRow("space after") << QStringLiteral("127.0.0.1 ") << false;
        QTest::newRow("trailing dot") << QStringLiteral("127.0.0.1.") << false;
        QTest::newRow("five parts") << QStringLiteral("127.0.0.1.1") << false;
        QTest::newRow("part above 255") << QStringLiteral("127.0.0.256") << false;
        QTest::newRow("IPv4 inside IPv6") << QStringLiteral("::ffff:127.0.0.1") << false;
        QTest::newRow("other digits") << QStringLiteral("\u0661\u0662\u0667.0.0.1") << false;
    }

    void only_ipv4_literals_are_asked()
    {
        QFETCH(QString, ip);
        QFETCH(bool, asked);
        // The server answers whatever reaches it, so a spelling wrongly taken for loopback would
        // return details and fail the comparison with the asked column.
        ScriptedServer server(
            [](ScriptedServer& s, const QNetworkDatagram& d, int) { s.reply(d, info_answer("Named")); });
        QElapsedTimer clock;
        clock.start();
        const std::optional<ServerInfo> info = query_a2s_info(ip, server.port(), 2s);
        QCOMPARE(info.has_value(), asked);
        if (!asked) {
            QTest::qWait(50);  // a request sent anyway would have arrived by now
            QVERIFY(server.requests.isEmpty());
            // Only a guard against a look-up or a wait; nothing is sent, so nothing is waited for.
            QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        }
    }

    // The ping is the round trip measured on a monotonic clock: it cannot be shorter than the
    // server's own delay.
    void slow_answer_ping_covers_the_delay()
    {
        ScriptedServer server(
            [](ScriptedServer& s, const QNetworkDatagram& d, int) { s.reply(d, info_answer("Slow"), 120); });
        const std::optional<ServerInfo> info = query_a2s_info(QStringLiteral("127.0.0.1"), server.port(), 3s);
        QVERIFY(info);
        // The server holds its answer for 120 ms; the bound of 119 leaves one millisecond of
        // slack. The upper bound stays below the 3 s timeout, so a ping that merely reported the
        // timeout would fail.
        QVERIFY2(info->ping >= 119, qPrintable(QString::number(info->ping)));
        QVERIFY2(info->ping < 2000, qPrintable(QString::number(info->ping)));
    }

    void challenge_is_answered_once_within_the_deadline()
    {
        ScriptedServer server([](ScriptedServer& s, const QNetworkDatagram& d, int) {
            // mid(5) skips the four FF bytes and the type byte, leaving the challenge DE AD 00 EF.
            // Anything but an exact echo gets another challenge, so details arrive only if the
            // zero byte survived too.
            if (d.data() == a2s_info_request(CHALLENGE.mid(5))) {
                s.reply(d, info_answer("Challenged"));
            } else {
                s.reply(d, CHALLENGE);
            }
        });
        const std::optional<ServerInfo> info = query_a2s_info(QStringLiteral("127.0.0.1"), server.port(), 2s);
        QVERIFY(info);
        QCOMPARE(info->server_name, QStringLiteral("Challenged"));
        QCOMPARE(server.requests.size(), 2);
        // A plain request is 25 bytes: four FF, the type byte and a 20-byte string with its
        // terminator. The four challenge bytes make 29.
        QCOMPARE(server.requests[1].size(), 29);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::newRow("silent") << QStringLiteral("silent");
        QTest::newRow("challenge twice") << QStringLiteral("challenge twice");
        QTest::newRow("garbage") << QStringLiteral("garbage");
        QTest::newRow("five bytes") << QStringLiteral("five bytes");
        QTest::newRow("cut after environment") << QStringLiteral("cut");
        QTest::newRow("answer only from another port") << QStringLiteral("spoofed");
        QTest::newRow("answer after the deadline") << QStringLiteral("late");
    }

    // Every failure gives nothing, and none outlasts the deadline by much.
    void failures()
    {
        QFETCH(QString, behaviour);
        // A behaviour that matches no branch gets no reply, which is how the silent row works. A
        // new row therefore needs a branch here, or it only repeats the silent case.
        ScriptedServer server([behaviour](ScriptedServer& s, const QNetworkDatagram& d, int) {
            if (behaviour == u"challenge twice") {
                s.reply(d, CHALLENGE);
            } else if (behaviour == u"garbage") {
                s.reply(d, QByteArray("HTTP/1.1 400 Bad Request\r\n\r\n"));
            } else if (behaviour == u"five bytes") {
                s.reply(d, QByteArray("\xFF\xFF\xFF\xFF\x49", 5));
            } else if (behaviour == u"cut") {
                // The last ten bytes are the visibility flag, the flag after it and the eight-byte
                // version with its terminator, so the answer ends right after the environment
                // byte.
                const QByteArray full = info_answer("Cut");
                s.reply(d, full.left(full.size() - 10));
            } else if (behaviour == u"spoofed") {
                s.reply(d, info_answer("Spoofed"), 0, true);
            } else if (behaviour == u"late") {
                // The reply goes out at 700 ms, well past the 300 ms the query is given.
                s.reply(d, info_answer("Late"), 700);
            }
        });
        QElapsedTimer clock;
        clock.start();
        const std::optional<ServerInfo> info = query_a2s_info(QStringLiteral("127.0.0.1"), server.port(), 300ms);
        QVERIFY(!info);
        // The bound is ten times the timeout, so a busy machine does not fail the test but a query
        // that hangs does.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        if (behaviour == u"challenge twice") {
            // The first request and the one echoing the challenge.
            QCOMPARE(server.requests.size(), 2);  // no third request
        }
    }

    // A datagram from the right address but another port is ignored while the deadline runs, and
    // the real answer that follows still counts.
    void spoofed_then_real_takes_the_real()
    {
        // The false answer goes out at once and the real one 80 ms later, so a query that took the
        // first datagram, or gave up on seeing it, would fail. The differing names and counts show
        // which was read.
        ScriptedServer server([](ScriptedServer& s, const QNetworkDatagram& d, int) {
            s.reply(d, info_answer("Spoofed", 20), 0, true);
            s.reply(d, info_answer("Real", 7), 80);
        });
        const std::optional<ServerInfo> info = query_a2s_info(QStringLiteral("127.0.0.1"), server.port(), 2s);
        QVERIFY(info);
        QCOMPARE(info->server_name, QStringLiteral("Real"));
        QCOMPARE(info->player_count, 7);
    }

    // The late answer to the first query arrives while the second waits; it must not be taken for
    // the second's answer.
    void late_answer_of_earlier_query_is_not_taken_for_the_next()
    {
        // n is 1 for the first request. That query gives up at 300 ms, and its answer leaves at
        // 450 ms, about 150 ms into the second query's wait. The second answer follows at about
        // 700 ms, so the stale one is always first to arrive.
        ScriptedServer server([](ScriptedServer& s, const QNetworkDatagram& d, int n) {
            if (n == 1) {
                s.reply(d, info_answer("First", 1), 450);
            } else {
                s.reply(d, info_answer("Second", 2), 400);
            }
        });
        const auto first = query_a2s_info(QStringLiteral("127.0.0.1"), server.port(), 300ms);
        QVERIFY(!first);
        const auto second = query_a2s_info(QStringLiteral("127.0.0.1"), server.port(), 3s);
        QVERIFY(second);
        QCOMPARE(second->server_name, QStringLiteral("Second"));
    }

    void duplicate_answers_first_counts()
    {
        // Both answers are sent back to back for a single request; the name shows that the later
        // one did not replace the earlier.
        ScriptedServer server([](ScriptedServer& s, const QNetworkDatagram& d, int) {
            s.reply(d, info_answer("One", 1));
            s.reply(d, info_answer("Two", 2));
        });
        const std::optional<ServerInfo> info = query_a2s_info(QStringLiteral("127.0.0.1"), server.port(), 2s);
        QVERIFY(info);
        QCOMPARE(info->server_name, QStringLiteral("One"));
    }

    // An answer longer than the receive buffer is read up to the buffer's end; its fields come first.
    void overlong_answer_is_read_from_its_start()
    {
        ScriptedServer server([](ScriptedServer& s, const QNetworkDatagram& d, int) {
            // The filler follows the version's terminator, so the datagram is 6068 bytes long but
            // the fields all lie in the first 68.
            s.reply(d, info_answer("Overlong") + QByteArray(6000, 'x'));
        });
        const std::optional<ServerInfo> info = query_a2s_info(QStringLiteral("127.0.0.1"), server.port(), 2s);
        QVERIFY(info);
        QCOMPARE(info->server_name, QStringLiteral("Overlong"));
    }

    void unusable_targets_data()
    {
        // Port and time are plain ints so that rows can hold values out of range. 70000 matters
        // because cut to 16 bits it would become 4464, a valid port.
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("timeout_ms");
        QTest::newRow("empty address") << QString() << 27015 << 300;
        QTest::newRow("IPv6 address") << QStringLiteral("::1") << 27015 << 300;
        QTest::newRow("port 0") << QStringLiteral("127.0.0.1") << 0 << 300;
        QTest::newRow("port beyond 65535") << QStringLiteral("127.0.0.1") << 70000 << 300;
        QTest::newRow("no time") << QStringLiteral("127.0.0.1") << 27015 << 0;
        QTest::newRow("negative time") << QStringLiteral("127.0.0.1") << 27015 << -300;
    }

    void unusable_targets()
    {
        QFETCH(QString, ip);
        QFETCH(int, port);
        QFETCH(int, timeout_ms);
        QVERIFY(!query_a2s_info(ip, port, std::chrono::milliseconds(timeout_ms)));
    }
};

// Runs the tests under a QCoreApplication, which gives sockets and timers an event loop without
// needing a display. The moc file is included below because the Q_OBJECT class is defined in this
// source file, not in a header.
QTEST_GUILESS_MAIN(TestA2sQuery)
#include "test_a2s_query.moc"
