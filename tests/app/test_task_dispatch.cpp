// Posting tasks to the UI thread: due time first, posting order among equals, from any thread.
#include "core/task_dispatch.h"

#include <QThread>
#include <QtTest>

#include <vector>

// Checks that UiDispatcher runs posted tasks by due time, then in the order of posting, and on the
// thread that owns it even when another thread posts. The tasks note down their run, and
// QTRY_COMPARE or qWait keeps the event loop turning until they have had their chance.
class TestTaskDispatch final : public QObject {
    Q_OBJECT

private slots:
    void same_due_time_runs_in_posting_order();
    void earlier_due_time_runs_first();
    void tasks_from_other_threads_run_on_the_owner_thread_in_order();
    void a_task_posting_another_runs_it_later();
    void clear_drops_pending_tasks();
};

void TestTaskDispatch::same_due_time_runs_in_posting_order()
{
    UiDispatcher dispatcher;
    std::vector<int> ran;
    for (int i = 0; i < 50; ++i) {
        dispatcher.post(0, [&ran, i] { ran.push_back(i); });
    }
    QTRY_COMPARE(ran.size(), std::size_t{50});
    for (int i = 0; i < 50; ++i) {
        QCOMPARE(ran[static_cast<std::size_t>(i)], i);
    }
}

void TestTaskDispatch::earlier_due_time_runs_first()
{
    UiDispatcher dispatcher;
    QStringList ran;
    // Posted with the longest delay first, so running in posting order would give the wrong list.
    dispatcher.post(300, [&ran] { ran << QStringLiteral("late"); });
    dispatcher.post(0, [&ran] { ran << QStringLiteral("now"); });
    dispatcher.post(100, [&ran] { ran << QStringLiteral("soon"); });
    QTRY_COMPARE(ran.size(), 3);
    QCOMPARE(ran, (QStringList{"now", "soon", "late"}));
}

void TestTaskDispatch::tasks_from_other_threads_run_on_the_owner_thread_in_order()
{
    UiDispatcher dispatcher;
    std::vector<int> ran;
    bool wrong_thread = false;
    QThread* owner = QThread::currentThread();
    QThread* worker = QThread::create([&] {
        for (int i = 0; i < 1000; ++i) {
            dispatcher.post(0, [&, i] {
                wrong_thread = wrong_thread || QThread::currentThread() != owner;
                ran.push_back(i);
            });
        }
    });
    worker->start();
    // wait() blocks the owner thread without running its event loop, so all 1000 posts are made
    // before the first task can run there.
    QVERIFY(worker->wait(10000));
    delete worker;
    QTRY_COMPARE(ran.size(), std::size_t{1000});
    QVERIFY(!wrong_thread);
    QVERIFY(std::is_sorted(ran.begin(), ran.end()));
}

void TestTaskDispatch::a_task_posting_another_runs_it_later()
{
    UiDispatcher dispatcher;
    QStringList ran;
    dispatcher.post(0, [&] {
        ran << QStringLiteral("first");
        dispatcher.post(0, [&] { ran << QStringLiteral("posted by first"); });
    });
    dispatcher.post(0, [&] { ran << QStringLiteral("second"); });
    QTRY_COMPARE(ran.size(), 3);
    // "second" was already queued when the first task ran, so a task posted from inside another
    // takes its place behind it.
    QCOMPARE(ran, (QStringList{"first", "second", "posted by first"}));
}

void TestTaskDispatch::clear_drops_pending_tasks()
{
    UiDispatcher dispatcher;
    bool ran = false;
    dispatcher.post(50, [&ran] { ran = true; });
    QCOMPARE(dispatcher.pending(), std::size_t{1});
    dispatcher.clear();
    // Three times the delay of 50 ms, so a task that had survived clear() would have run.
    QTest::qWait(150);
    QVERIFY(!ran);
}

QTEST_GUILESS_MAIN(TestTaskDispatch)
#include "test_task_dispatch.moc"
