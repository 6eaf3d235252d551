// The peak memory of a server-list load with the Web API answers that cost the most, at the size
// cap: the load runs as the program runs it, in a helper process of its own (the loader, its
// worker thread, Qt Network and TLS) against the HTTPS stand-in in this one, and reports its peak
// resident memory. Memory, not time: the bound holds on any machine.
#include "discovery/steam_web_api.h"
#include "support/https_stand_in.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <nlohmann/json.hpp>

using namespace lapwire::discovery;

namespace {

// The program, its download and the parse together stay below 256 MB. The helper has no window:
// the program with its window, images and fonts holds some 45 MiB before its first load, the helper
// 20 MiB, so the helper's peak is held to 256 MB less a margin of 64 MiB for what it leaves out.
constexpr qint64 PROGRAM_BOUND = 256LL * 1000 * 1000;
constexpr qint64 WINDOW_MARGIN = 64LL * 1024 * 1024;
constexpr qint64 PEAK_BOUND = PROGRAM_BOUND - WINDOW_MARGIN;

// A body of exactly MAX_API_ANSWER_BYTES: the head, then `unit` as often as it fits (`separator`
// between two), the tail, and blanks up to the cap.
QByteArray body_at_cap(const QByteArray& head, const std::function<QByteArray(qint64)>& unit,
                       const QByteArray& separator, const QByteArray& tail)
{
    QByteArray body;
    body.reserve(MAX_API_ANSWER_BYTES);
    body += head;
    for (qint64 i = 0;; ++i) {
        const QByteArray next = (i > 0 ? separator : QByteArray()) + unit(i);
        if (body.size() + next.size() + tail.size() > MAX_API_ANSWER_BYTES) {
            break;
        }
        body += next;
    }
    body += tail;
    body += QByteArray(MAX_API_ANSWER_BYTES - body.size(), ' ');
    return body;
}

QByteArray repeated(const char* unit)
{
    return body_at_cap(R"({"response":{"servers":[)", [unit](qint64) { return QByteArray(unit); }, ",", "]}}");
}

// Member names of 16 characters, all different: each costs a tree node and a block of its own.
QByteArray member_heavy()
{
    return body_at_cap(
        R"({"response":{"servers":[{)",
        [](qint64 i) -> QByteArray { return '"' + QByteArray::number(i, 16).rightJustified(16, 'm') + "\":0"; }, ",", "}]}}");
}

// The same names, each holding an empty object.
QByteArray member_heavy_objects()
{
    return body_at_cap(
        R"({"response":{"servers":[{)",
        [](qint64 i) -> QByteArray { return '"' + QByteArray::number(i, 16).rightJustified(16, 'm') + "\":{}"; },
        ",", "}]}}");
}

// One member name as long as the body: the lexer holds it while it reads.
QByteArray one_long_member_name()
{
    const QByteArray head = R"({")";
    const QByteArray tail = R"(":0})";
    return head + QByteArray(MAX_API_ANSWER_BYTES - head.size() - tail.size(), 'k') + tail;
}

// One server whose name is the whole body: it passes the parse and goes on to its record.
QByteArray one_long_name()
{
    const QByteArray head = R"({"response":{"servers":[{"addr":"127.0.0.1:9","gameport":9,"name":")";
    const QByteArray tail = R"("}]}})";
    return head + QByteArray(MAX_API_ANSWER_BYTES - head.size() - tail.size(), 'x') + tail;
}

// Entries as the service writes them, as many as fit.
QByteArray real_entries()
{
    return body_at_cap(
        R"({"response":{"servers":[)",
        [](qint64 i) {
            return QByteArray::fromStdString(nlohmann::json{{"addr", "127.0.0.1:" + std::to_string(9 + i % 2)},
                                                            {"gameport", 9},
                                                            {"steamid", "90071992547409" + std::to_string(i % 100)},
                                                            {"name", "Orvanti GT3 " + std::to_string(i)},
                                                            {"appid", 1066890},
                                                            {"gamedir", "Automobilista 2"},
                                                            {"version", "1.5.6.5"},
                                                            {"product", "Automobilista 2"},
                                                            {"region", 255},
                                                            {"players", 12},
                                                            {"max_players", 32},
                                                            {"bots", 0},
                                                            {"map", "Spa_Francorchamps_GP"},
                                                            {"secure", true},
                                                            {"dedicated", true},
                                                            {"os", "w"},
                                                            {"gametype", "ams2"}}
                                                 .dump());
        },
        ",", "]}}");
}

qint64 peak_bytes(const QByteArray& output)
{
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("VmHWM ") && line.endsWith(" kB")) {
            bool ok = false;
            const qint64 kb = line.mid(6, line.size() - 9).toLongLong(&ok);
            return ok ? kb * 1024 : -1;
        }
    }
    return -1;
}

}  // namespace

class TestWebApiMemory final : public QObject {
    Q_OBJECT

private slots:
    void peak_stays_under_the_bound_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("announce_length");
        QTest::addColumn<QByteArray>("ended");  // what the helper says of the load's end
        const QByteArray bad_answer =
            "ended failed " + QByteArray::number(static_cast<int>(WebApiFailure::Kind::bad_answer));
        QTest::newRow("one server (for comparison)")
            << QByteArray(R"({"response":{"servers":[{"addr":"127.0.0.1:9","gameport":9,"name":"S"}]}})") << true
            << QByteArray("ended finished 1");
        QTest::newRow("empty objects") << repeated("{}") << true << bad_answer;
        QTest::newRow("empty objects, length not announced") << repeated("{}") << false << bad_answer;
        QTest::newRow("empty lists") << repeated("[]") << true << bad_answer;
        QTest::newRow("zeros") << repeated("0") << true << bad_answer;
        QTest::newRow("member-heavy") << member_heavy() << true << bad_answer;
        QTest::newRow("member-heavy, empty objects") << member_heavy_objects() << true << bad_answer;
        QTest::newRow("short texts") << repeated(R"("abcdefghijklmnop")") << true << bad_answer;
        QTest::newRow("entries as the service writes them") << real_entries() << true << bad_answer;
        QTest::newRow("one name the size of the body") << one_long_name() << true << QByteArray("ended finished 1");
        QTest::newRow("one member name the size of the body")
            << one_long_member_name() << true << QByteArray("ended no servers");
    }

    void peak_stays_under_the_bound()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, announce_length);
        QFETCH(QByteArray, ended);
        QVERIFY(body.size() <= MAX_API_ANSWER_BYTES);

        HttpsStandIn api(HttpsStandIn::Certificate::trusted_by_test_ca);
        QVERIFY(api.listen());
        HttpsStandIn::Response response;
        response.body = body;
        response.announce_length = announce_length;
        api.set_response(response);
        body.clear();  // the stand-in holds its own copy

        QTemporaryDir dir;
        QFile config(dir.filePath(QStringLiteral("config.json")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QByteArray::fromStdString(
            nlohmann::json{{"steam_api_key", "0123456789ABCDEF0123456789ABCDEF"},
                           {"steam_api_url", api.service_url().toString().toStdString()}}
                .dump()));
        config.close();

        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QStringLiteral(LAPWIRE_WEB_API_MEMORY_HELPER), {config.fileName()});
        QVERIFY(helper.waitForStarted());
        // The stand-in answers from this thread's event loop.
        QVERIFY(QTest::qWaitFor([&] { return helper.state() == QProcess::NotRunning; }, 90000));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 0);
        const QByteArray output = helper.readAllStandardOutput();
        QVERIFY2(output.startsWith(QByteArray(ended + '\n')), output.constData());
        const qint64 peak = peak_bytes(output);
        QVERIFY2(peak > 0, output.constData());
        qInfo("peak resident memory: %.1f MiB", double(peak) / (1024 * 1024));
        QVERIFY2(peak < PEAK_BOUND, qPrintable(QStringLiteral("peak %1 MiB").arg(double(peak) / (1024 * 1024), 0, 'f', 1)));
    }
};

QTEST_GUILESS_MAIN(TestWebApiMemory)
#include "test_web_api_memory.moc"
