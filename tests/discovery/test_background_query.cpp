// The worker thread behind every query: what a run hands to the owner's thread, in which order,
// and that nothing of a cancelled, replaced or destroyed run arrives.
#include "discovery/background_query.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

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

}  // namespace

class TestBackgroundQuery final : public QObject {
    Q_OBJECT

private slots:
    void tasks_run_on_the_owner_thread_in_posting_order_then_the_last();
    void a_run_ended_early_hands_nothing_over_data();
    void a_run_ended_early_hands_nothing_over();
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

QTEST_GUILESS_MAIN(TestBackgroundQuery)
#include "test_background_query.moc"
