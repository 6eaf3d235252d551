// The watch on its own, without a window: waits for a seat against the loopback simulator, what
// their ends tell and join, and that a cancelled wait tells and asks nothing more.
#include "a2s_simulator.h"
#include "core/texts.h"
#include "watch/watch.h"

#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace lapwire::core;
using namespace lapwire::discovery;
using namespace lapwire::watch;

using json = nlohmann::ordered_json;

namespace {

// Runs Watch with real timers against a simulated server on the loopback interface. Fixture starts
// the simulator with one full server, and record() describes that server as the list would. A test
// then calls wait_for_seat(), lets at least one check pass where it matters that the wait has seen
// the full server, and changes the simulator's players or password. Signal spies collect the
// notifications and join requests that follow. The tests need a running event loop, which the QTRY
// macros and qWait() keep turning.
json full_server(bool password = false)
{
    // Two players of two make the server full, so set_players(0, 1) later leaves one seat free.
    return {{"name", "[DE] Nordschleife Nights"},
            {"map", "Nordschleife_2020"},
            {"players", 2},
            {"max_players", 2},
            {"password", password},
            {"behaviour", "answer"},
            {"delay_ms", 5}};
}

// The order of the members matters, as they are destroyed in reverse: the spies go first, then the
// watch they listen to, and the simulator last, so it outlives the waits that query it.
struct Fixture {
    Simulator simulator;
    // Texts are fixed to English because a test below compares a notification's title word for
    // word.
    Watch watch{[](const QString& key) { return translate(QStringLiteral("en"), key); },
                [] { return Watch::Clock::now(); }};
    QSignalSpy told{&watch, &Watch::notifications_due};
    QSignalSpy joins{&watch, &Watch::join_due};

    explicit Fixture(const json& server,
                     SeatWatchTiming timing = {std::chrono::milliseconds(100), std::chrono::seconds(60),
                                               std::chrono::milliseconds(400)})
        : simulator(scenario_from_json(json{{"servers", json::array({server})}}))
    {
        QString error;
        // A failed start ends the whole program. QVERIFY would merely leave this constructor, and
        // the test would go on without a server.
        if (!simulator.start(&error)) {
            qFatal("simulator: %s", qPrintable(error));
        }
        // Set before a test can start a wait, so that every wait here runs with the short timing.
        watch.set_seat_watch_timing(timing);
    }

    // A query_port of 0 means the simulator's own port; another value points the record elsewhere,
    // as the silent rows do with 9. The game port 27000 is just a value to be found again in the
    // join request.
    ServerRecord record(int query_port = 0) const
    {
        ServerRecord record;
        record.name = simulator.scenario().servers[0].name;
        record.map = simulator.scenario().servers[0].map;
        record.set_players(QStringLiteral("2"), QStringLiteral("2"));
        record.ip = QStringLiteral("127.0.0.1");
        record.port = 27000;
        record.query_port = query_port ? query_port : simulator.query_port(0);
        return record;
    }

    // Unwraps the i-th emission: its first argument is a list of notifications, and the kind of
    // the first is returned. Check the spy's size before calling this, since a missing emission is
    // out of range.
    Notification::Kind told_kind(qsizetype i) const
    {
        return told.at(i).at(0).value<std::vector<Notification>>().at(0).kind;
    }
};

}  // namespace

// Makes the optional password usable as a test data column. The macro has to stand at global
// scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestWatch final : public QObject {
    Q_OBJECT

private slots:
    // How a wait ends, what it tells (as the setting allows) and which join it asks for.
    void seat_wait_ends_data()
    {
        QTest::addColumn<bool>("silent_server");
        QTest::addColumn<std::optional<QString>>("password");
        // Serves both as the setting given to the watch and as the expectation: true means exactly
        // one notification, false none.
        QTest::addColumn<bool>("told");
        QTest::newRow("seat frees") << false << std::optional<QString>() << true;
        QTest::newRow("seat frees, with the wait's password")
            << false << std::optional<QString>(QStringLiteral("pw")) << true;
        QTest::newRow("seat frees, not told") << false << std::optional<QString>() << false;
        QTest::newRow("silent server gives up") << true << std::optional<QString>() << true;
        QTest::newRow("silent server gives up, not told") << true << std::optional<QString>() << false;
    }
    void seat_wait_ends()
    {
        QFETCH(bool, silent_server);
        QFETCH(std::optional<QString>, password);
        QFETCH(bool, told);
        // The second and third durations are shorter than the Fixture defaults, 1200 ms for 60 s
        // and 100 ms for 400 ms, so that a silent server is given up within the 10 s allowed
        // below.
        Fixture f(full_server(),
                  {std::chrono::milliseconds(100), std::chrono::milliseconds(1200), std::chrono::milliseconds(100)});
        f.watch.set_seat_wait_told(told);
        const ServerRecord record = f.record(silent_server ? 9 : 0);  // nothing listens on port 9
        SeatWait* wait = f.watch.wait_for_seat(record, password);
        QVERIFY(wait->waiting());
        QCOMPARE(f.watch.seat_wait(record.address_key()), wait);
        QSignalSpy checked(wait, &SeatWait::checked);
        // Two checks show that the wait goes on while the server is full or silent; without them,
        // the absence of a join on the next line would prove little. The signal is expected for
        // unanswered checks too.
        QTRY_VERIFY_WITH_TIMEOUT(checked.size() >= 2, 5000);
        QVERIFY(f.joins.isEmpty());
        if (!silent_server) {
            f.simulator.set_players(0, 1);
        }
        // The end is read from the watch by address key rather than through `wait`, which is not
        // touched again once the wait may be over.
        QTRY_VERIFY_WITH_TIMEOUT(!f.watch.seat_wait(record.address_key()), 10000);
        if (silent_server) {
            QVERIFY(f.joins.isEmpty());
        } else {
            QCOMPARE(f.joins.size(), 1);
            const auto request = f.joins.at(0).at(0).value<JoinRequest>();
            QCOMPARE(request.ip, QStringLiteral("127.0.0.1"));
            QCOMPARE(request.port, QStringLiteral("27000"));
            // A wait without a password must yield an empty one in the request, not a missing
            // value.
            QCOMPARE(request.password, password.value_or(QString()));
            QCOMPARE(request.name, record.name);
        }
        // Read without further waiting, so the notification must have been sent by the time the
        // lookup comes back empty.
        QCOMPARE(f.told.size(), told ? 1 : 0);
        if (told) {
            QCOMPARE(f.told_kind(0), silent_server ? Notification::Kind::seat_gave_up : Notification::Kind::seat_free);
        }
    }

    // A cancelled wait asks the server nothing more, and tells and joins nothing.
    void a_cancelled_wait_is_quiet()
    {
        Fixture f(full_server());
        const ServerRecord record = f.record();
        QSignalSpy checked(f.watch.wait_for_seat(record, std::nullopt), &SeatWait::checked);
        QTRY_VERIFY_WITH_TIMEOUT(!checked.isEmpty(), 5000);
        f.watch.cancel_seat_wait(record.address_key());
        QVERIFY(!f.watch.seat_wait(record.address_key()));
        // Counted right after the cancel, so any later request makes the comparison below fail.
        const int asked = f.simulator.requests(0);
        // The seat is freed after the cancel: a wait still running would notice it and ask to
        // join.
        f.simulator.set_players(0, 1);
        QTest::qWait(600);  // several paces
        QCOMPARE(f.simulator.requests(0), asked);
        QVERIFY(f.joins.isEmpty());
        QVERIFY(f.told.isEmpty());
    }

    // A server given a password during a wait without one: the wait ends there rather than join
    // and lose the seat. A window showing the wait asks for the password, so nothing is told;
    // with none, the desktop is told (as the setting allows), and opening the notification shows
    // the server's details.
    void a_password_out_of_the_blue_ends_the_wait_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("told_setting");
        // Expected to be true just when the setting is on and no window shows the wait, so the
        // last row expects nothing despite its setting.
        QTest::addColumn<bool>("told");
        QTest::newRow("no window: told") << false << true << true;
        QTest::newRow("no window, not told") << false << false << false;
        QTest::newRow("shown in a window: asked there") << true << true << false;
    }
    void a_password_out_of_the_blue_ends_the_wait()
    {
        QFETCH(bool, shown);
        QFETCH(bool, told_setting);
        QFETCH(bool, told);
        Fixture f(full_server());
        f.watch.set_seat_wait_told(told_setting);
        const ServerRecord record = f.record();
        SeatWait* wait = f.watch.wait_for_seat(record, std::nullopt);
        wait->set_shown(shown);
        QSignalSpy needed(wait, &SeatWait::password_needed);
        QSignalSpy checked(wait, &SeatWait::checked);
        // The first check has to meet the server while it is still without a password, or the
        // change would not come in the middle of the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!checked.isEmpty(), 5000);
        // Password first, then the seat. The other way round, a check between the two could find a
        // free seat without a password and ask to join.
        f.simulator.set_password(0, true);
        f.simulator.set_players(0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(needed.size(), 1, 5000);
        QVERIFY(!f.watch.seat_wait(record.address_key()));
        // Leaves time for a late join or a second notification to show up before the counts are
        // compared.
        QTest::qWait(300);
        QVERIFY(f.joins.isEmpty());
        QCOMPARE(f.told.size(), told ? 1 : 0);
        if (told) {
            const auto due = f.told.at(0).at(0).value<std::vector<Notification>>();
            QCOMPARE(due.size(), std::size_t{1});
            QCOMPARE(due.front().kind, Notification::Kind::seat_password_needed);
            QCOMPARE(due.front().title, QStringLiteral("Stopped waiting: the server now asks for a password"));
            QCOMPARE(due.front().address_key, record.address_key());
            QCOMPARE(due.front().open_label, QStringLiteral("Details"));
        }
    }

    // A second wait on the same server takes the first one's place.
    void a_new_wait_replaces_the_old()
    {
        Fixture f(full_server());
        const ServerRecord record = f.record();
        // A QPointer turns null when its object is deleted, so the check below accepts a replaced
        // wait that is already gone as well as one that has merely stopped.
        QPointer<SeatWait> first = f.watch.wait_for_seat(record, QStringLiteral("old"));
        SeatWait* second = f.watch.wait_for_seat(record, QStringLiteral("new"));
        QVERIFY(!first || !first->waiting());
        QCOMPARE(f.watch.seat_wait(record.address_key()), second);
        f.simulator.set_players(0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.joins.size(), 1, 5000);
        // The password tells the two waits apart: "new" shows that the join came from the second.
        QCOMPARE(f.joins.at(0).at(0).value<JoinRequest>().password, QStringLiteral("new"));
        // Had the first wait lived on, its own join would arrive in this time and raise the count
        // to 2.
        QTest::qWait(300);
        QCOMPARE(f.joins.size(), 1);
    }
};

// Timers and sockets need an application object with an event loop, but no display, so the guiless
// main is enough.
QTEST_GUILESS_MAIN(TestWatch)
#include "test_watch.moc"
