// The worker thread behind every query: what a run hands to the owner's thread, in which order,
// and that nothing of a cancelled, replaced or destroyed run arrives, even while a flood of
// datagrams keeps its query's socket busy.
#include "discovery/background_query.h"

#include "discovery/a2s_query.h"
#include "support/scripted_udp_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace lapwire::discovery;

namespace {

// Waits for the worker without letting the owner's thread run any task meanwhile.
void wait_for(const std::atomic_bool& flag)
{
    while (!flag.load()) {
        QThread::msleep(1);
    }
}

// Runs every task that has been handed over to this thread so far.
void run_handed_over_tasks()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Sends A2S_INFO answers to 127.0.0.1:`port` as fast as it can, from several threads with a port
// each, so that they arrive faster than one reader takes them, until stopped. As a guard against
// a test that would hang, it gives up by itself after a minute and says so.
class Flooder final {
public:
    explicit Flooder(quint16 port)
    {
        for (int k = 0; k < THREADS; ++k) {
            threads_.emplace_back([this, port] { flood(port); });
        }
    }
    ~Flooder() { stop(); }

    Flooder(const Flooder&) = delete;
    Flooder& operator=(const Flooder&) = delete;

    int sent() const { return sent_.load(); }
    // True when the flood ran out by itself before stop().
    bool gave_up() const { return gave_up_.load(); }
    void stop()
    {
        stop_ = true;
        for (std::thread& thread : threads_) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }

private:
    static constexpr int THREADS = 3;

    void flood(quint16 port)
    {
        QUdpSocket socket;
        const QByteArray answer = QByteArray("\xFF\xFF\xFF\xFF\x49\x11", 6) + "Flood" + '\0' + "Spa" + '\0' + "ams2" +
            '\0' + "Automobilista 2" + '\0' + QByteArray("\x00\x00\x03\x18\x00\x64\x77\x00\x00", 9) + "1.5.6.4" + '\0';
        QElapsedTimer clock;
        clock.start();
        while (!stop_.load()) {
            if (clock.elapsed() > 60'000) {
                gave_up_ = true;
                return;
            }
            if (socket.writeDatagram(answer, QHostAddress::LocalHost, port) > 0) {
                ++sent_;
            }
        }
    }

    std::atomic_bool stop_{false};
    std::atomic_bool gave_up_{false};
    std::atomic_int sent_{0};
    std::vector<std::thread> threads_;
};

}  // namespace

class TestBackgroundQuery final : public QObject {
    Q_OBJECT

private slots:
    void tasks_run_on_the_owner_thread_in_posting_order_then_the_last();
    void a_run_ended_early_hands_nothing_over_data();
    void a_run_ended_early_hands_nothing_over();
    void a_flooded_query_is_cancelled_at_once_data();
    void a_flooded_query_is_cancelled_at_once();
};

// Two runs one after the other, each posting many tasks: every task runs on the owner's thread,
// in posting order, and the last task after all of them, when running() has turned false.
void TestBackgroundQuery::tasks_run_on_the_owner_thread_in_posting_order_then_the_last()
{
    BackgroundQuery query;
    QThread* owner = QThread::currentThread();
    for (int round = 1; round <= 2; ++round) {
        std::vector<int> ran;
        bool wrong_thread = false;
        bool running_at_last = true;
        query.run([&](const BackgroundQuery::Run& run) {
            for (int i = 0; i < 1000; ++i) {
                run.post([&, i] {
                    wrong_thread = wrong_thread || QThread::currentThread() != owner;
                    ran.push_back(i);
                });
            }
            return std::function<void()>([&] {
                wrong_thread = wrong_thread || QThread::currentThread() != owner;
                running_at_last = query.running();
                ran.push_back(-1);
            });
        });
        QCOMPARE(query.generation(), static_cast<std::uint64_t>(round));
        QVERIFY(query.running());
        QTRY_VERIFY_WITH_TIMEOUT(!query.running(), 10000);
        QCOMPARE(ran.size(), std::size_t{1001});
        for (int i = 0; i < 1000; ++i) {
            QCOMPARE(ran[static_cast<std::size_t>(i)], i);
        }
        QCOMPARE(ran.back(), -1);
        QVERIFY(!wrong_thread);
        QVERIFY(!running_at_last);
    }
}

void TestBackgroundQuery::a_run_ended_early_hands_nothing_over_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("work_waits_for_cancel");
    for (const char* ending : {"cancel", "another run", "destruction"}) {
        QTest::addRow("%s after the work has returned", ending) << QString::fromLatin1(ending) << false;
        QTest::addRow("%s while the work runs", ending) << QString::fromLatin1(ending) << true;
    }
}

// The old run has posted a task (and may have returned its last one), none of which the owner's
// thread has run yet, when it is cancelled, followed by another run or destroyed with its
// BackgroundQuery: none of its tasks ever runs, and a following run is heard in full.
void TestBackgroundQuery::a_run_ended_early_hands_nothing_over()
{
    QFETCH(QString, ending);
    QFETCH(bool, work_waits_for_cancel);
    auto query = std::make_unique<BackgroundQuery>();
    QStringList ran;
    std::atomic_bool posted{false};
    query->run([&](const BackgroundQuery::Run& run) {
        run.post([&] { ran << QStringLiteral("old task"); });
        posted = true;
        if (work_waits_for_cancel) {
            while (!run.cancelled()) {
                QThread::msleep(1);
            }
            run.post([&] { ran << QStringLiteral("old task after the cancel"); });
        }
        return std::function<void()>([&] { ran << QStringLiteral("old last task"); });
    });
    wait_for(posted);

    QStringList expected;
    if (ending == u"cancel") {
        query->cancel();
        QVERIFY(!query->running());
    } else if (ending == u"another run") {
        query->run([&](const BackgroundQuery::Run& run) {
            run.post([&] { ran << QStringLiteral("new task"); });
            return std::function<void()>([&] { ran << QStringLiteral("new last task"); });
        });
        QCOMPARE(query->generation(), std::uint64_t{2});
        QTRY_VERIFY_WITH_TIMEOUT(!query->running(), 10000);
        expected = QStringList{QStringLiteral("new task"), QStringLiteral("new last task")};
    } else {
        query.reset();
    }
    run_handed_over_tasks();
    QCOMPARE(ran, expected);
}

void TestBackgroundQuery::a_flooded_query_is_cancelled_at_once_data()
{
    QTest::addColumn<QString>("query");
    for (const char* query : {"A2S_INFO", "rosters", "details"}) {
        QTest::newRow(query) << QString::fromLatin1(query);
    }
}

// The asked server stays silent while another port floods the query's socket with answers faster
// than they can be read. cancel() returns with the flood still going, the query has returned,
// and neither an answer of the flood nor anything else of the run is reported.
void TestBackgroundQuery::a_flooded_query_is_cancelled_at_once()
{
    using namespace std::chrono_literals;
    QFETCH(QString, query);
    std::atomic_int asker_port{0};
    ScriptedServer server([&](ScriptedServer&, const QNetworkDatagram& request, int) {
        asker_port = request.senderPort();  // and never answers
    });
    const QString ip = QStringLiteral("127.0.0.1");
    const int port = server.port();
    std::atomic_int answers{0};
    std::atomic_bool returned{false};
    QStringList ran;
    BackgroundQuery background;
    background.run([&, ip, port, query](const BackgroundQuery::Run& run) {
        if (query == u"A2S_INFO") {
            answers += query_a2s_info(ip, port, 60s, &run.cancel()) ? 1 : 0;
        } else if (query == u"rosters") {
            query_a2s_player_batch(
                {A2sTarget{ip, port}}, 60s,
                [&](std::size_t, const std::optional<std::vector<PlayerEntry>>&) {
                    ++answers;
                    run.post([&ran] { ran << QStringLiteral("roster"); });
                },
                &run.cancel());
        } else {
            const ServerDetails details = query_a2s_details(ip, port, 60s, &run.cancel());
            answers += (details.info ? 1 : 0) + (details.players ? 1 : 0) + (details.rules ? 1 : 0);
        }
        returned = true;
        return std::function<void()>([&ran] { ran << QStringLiteral("last task"); });
    });
    QTRY_VERIFY_WITH_TIMEOUT(asker_port.load() != 0, 10000);

    Flooder flooder(static_cast<quint16>(asker_port.load()));
    QTRY_VERIFY_WITH_TIMEOUT(flooder.sent() > 20000, 30000);
    background.cancel();
    const bool flood_ran_out = flooder.gave_up();
    flooder.stop();
    QVERIFY2(!flood_ran_out, "cancel() waited for the flood to end");
    QVERIFY(returned.load());
    QVERIFY(!background.running());
    QCOMPARE(answers.load(), 0);
    run_handed_over_tasks();
    QCOMPARE(ran, QStringList());
}

QTEST_GUILESS_MAIN(TestBackgroundQuery)
#include "test_background_query.moc"
