// Desktop notifications through the desktop's notification service, against a stand-in service on
// a private session bus: what is sent and how, which server a click names, a notification taking
// the place of the one before, a desktop without the service, and a service that is slow or
// refuses calls.
#include "ui_kit/desktop_notifier_dbus.h"

#include "core/server_record.h"
#include "support/notification_stand_in.h"

#include <QSignalSpy>
#include <QTest>

using namespace lapwire::core;
using namespace lapwire::ui;

namespace {

// The address key is what a later click reports back; the open label is expected as the text of
// the default action.
Notification about(const QString& title, const QString& body, const QString& address_key)
{
    Notification notification;
    notification.title = title;
    notification.body = body;
    notification.address_key = address_key;
    notification.open_label = QStringLiteral("Details");
    return notification;
}

Notification of_kind(Notification::Kind kind, const QString& title, const QString& address_key,
                     const QString& replace_key = QString())
{
    Notification notification = about(title, QStringLiteral("body"), address_key);
    notification.kind = kind;
    notification.replace_key = replace_key;
    return notification;
}

// Short waits, so that a test sees a time-out and the pauses after it in a fraction of a second.
DbusNotifierTiming quick()
{
    using namespace std::chrono_literals;
    return DbusNotifierTiming{200ms, 50ms, 400ms};
}

const QString KEY_A = ServerRecord::make_address_key(QStringLiteral("192.0.2.1"), QStringLiteral("27015"));
const QString KEY_B = ServerRecord::make_address_key(QStringLiteral("192.0.2.2"), QStringLiteral("27016"));

}  // namespace

class TestDesktopNotifier final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void sends_plain_text_with_a_default_action_data();
    void sends_plain_text_with_a_default_action();
    void activating_names_the_server();
    void no_service_on_the_bus();
    void no_bus_at_all();
    void service_going_away();
    void a_service_coming_later_gets_what_waits();
    void a_burst_goes_out_one_call_at_a_time();
    void a_failed_or_late_call_never_turns_notifications_off_data();
    void a_failed_or_late_call_never_turns_notifications_off();
    void the_same_friend_takes_the_place_of_the_one_shown();
    void activating_the_summary_names_no_server();
    void join_and_details_are_offered_where_the_service_shows_actions_data();
    void join_and_details_are_offered_where_the_service_shows_actions();
    void join_and_details_reach_their_signals_data();
    void join_and_details_reach_their_signals();
};

// QtTest runs this before each test function and data row, so skipping here skips them all. The
// variable's value is the reason shown, and a variable that is set but empty skips too.
void TestDesktopNotifier::init()
{
    if (qEnvironmentVariableIsSet("LAPWIRE_DBUS_SKIP")) {
        QSKIP(qPrintable(qEnvironmentVariable("LAPWIRE_DBUS_SKIP")));
    }
}

// The title and body are what the program passes in; summary and sent_body are what the service
// must receive.
void TestDesktopNotifier::sends_plain_text_with_a_default_action_data()
{
    QTest::addColumn<bool>("markup");  // whether the service says it reads markup in bodies
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("sent_body");

    QTest::newRow("plain") << true << "Max is driving"
                           << "Sunday Sprint\nTrack: Imola · Players: 3/24"
                           << "Max is driving"
                           << "Sunday Sprint\nTrack: Imola · Players: 3/24";
    // Only the body is read as markup, so only there do <, > and & become entities. The title
    // keeps its <b> as typed, and the quotes around x stay as they are.
    QTest::newRow("markup characters written as entities")
        << true << "<b>Max</b> is driving"
        << "<a href=\"x\">Fast & Co</a>\nTrack: <i>Spa</i>"
        << "<b>Max</b> is driving"
        << "&lt;a href=\"x\"&gt;Fast &amp; Co&lt;/a&gt;\nTrack: &lt;i&gt;Spa&lt;/i&gt;";
    QTest::newRow("a service without markup gets the text as it is") << false << "Max & Lena"
                                                                     << "<b>Fast & Co</b>"
                                                                     << "Max & Lena"
                                                                     << "<b>Fast & Co</b>";
    // In the title the bell character and the line break each become a space, while the direction
    // marks U+202E and U+2066 vanish: "Max", two spaces, "is driving". In the body the tab,
    // carriage return, U+2028 and U+0085 each become a space, U+202D vanishes, and the plain line
    // break is kept.
    QTest::newRow("control characters and direction marks never reach the service")
        << true << QStringLiteral("Max\u0007\nis\u202E driving\u2066")
        << QStringLiteral("Club\tA\r\u2028B\u0085\n\u202Dx") << "Max  is driving"
        << "Club A  B \nx";
    QTest::newRow("only four lines of body") << true << "Max"
                                             << "1\n2\n3\n4\n5\n6"
                                             << "Max"
                                             << "1\n2\n3\n4";
    // 500 characters become exactly 120, again with nothing added to mark the cut.
    QTest::newRow("a long title is cut") << true << QString(500, u'x') << "b" << QString(120, u'x') << "b";
}

void TestDesktopNotifier::sends_plain_text_with_a_default_action()
{
    QFETCH(bool, markup);
    QFETCH(QString, title);
    QFETCH(QString, body);
    NotificationStandIn service(markup ? QStringList{"actions", "body", "body-markup"}
                                       : QStringList{"actions", "body"});
    QVERIFY(service.serving());
    DbusDesktopNotifier notifier(QDBusConnection::sessionBus());
    QSignalSpy unavailable(&notifier, &DesktopNotifier::unavailable);
    // This shows only that the question arrived. The expected body depends on the answer as well,
    // hence the further wait before anything is shown.
    QTRY_COMPARE(service.capabilities_asked(), 1);
    QTest::qWait(200);  // the capabilities' answer is read on the event loop

    notifier.show(about(title, body, KEY_A));
    QTRY_COMPARE(service.calls().size(), std::size_t(1));
    const NotificationStandIn::Call& call = service.calls().front();
    // Notify(app_name s, replaces_id u, app_icon s, summary s, body s, actions as, hints a{sv},
    // expire_timeout i): any other signature is not the service's method.
    QCOMPARE(call.signature, QStringLiteral("susssasa{sv}i"));
    QCOMPARE(call.app_name, QStringLiteral("Lapwire"));
    // Zero replaces no earlier notification, so each one is shown as a new one.
    QCOMPARE(call.replaces_id, 0u);
    QTEST(call.summary, "summary");
    QTEST(call.body, "sent_body");
    // Actions travel as pairs of key and label. "default" is the key a service reports when the
    // notification itself is clicked.
    QCOMPARE(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Details")}));
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("lapwire"));
    // -1 leaves it to the service how long the notification stays.
    QCOMPARE(call.expire_timeout, -1);
    QVERIFY(notifier.available());
    QCOMPARE(unavailable.count(), 0);
}

// Two notifications are open at once, so a click has to be matched by the id the service gave out,
// not by which one was shown last.
void TestDesktopNotifier::activating_names_the_server()
{
    NotificationStandIn service;
    QVERIFY(service.serving());
    DbusDesktopNotifier notifier(QDBusConnection::sessionBus());
    QSignalSpy activated(&notifier, &DesktopNotifier::activated);
    notifier.show(about(QStringLiteral("Max is driving"), QStringLiteral("A"), KEY_A));
    notifier.show(about(QStringLiteral("Lena is driving"), QStringLiteral("B"), KEY_B));
    QTRY_COMPARE(service.calls().size(), std::size_t(2));
    const uint id_a = service.calls().at(0).id;
    const uint id_b = service.calls().at(1).id;
    QVERIFY(id_a != id_b);
    QTest::qWait(200);  // the ids' answers are read on the event loop

    // Another program's notification, and a button that is not the notification itself: nothing.
    service.invoke(id_b + 100);
    service.invoke(id_a, QStringLiteral("dismiss"));
    service.invoke(id_b);
    // The signals arrive in the order they were sent, so once the third is counted the two before
    // it have been handled as well. A count of one with KEY_B therefore shows that both were
    // ignored.
    QTRY_COMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), KEY_B);

    // A notification that went away is not activated afterwards.
    service.close(id_a);
    // Gives the notifier time to read the closing before the same id is invoked again.
    QTest::qWait(50);
    service.invoke(id_a);
    service.invoke(id_b);  // already activated once
    // A signal that must not come cannot be waited for, so the test gives it a fixed time to
    // appear.
    QTest::qWait(100);
    QCOMPARE(activated.count(), 1);
}

void TestDesktopNotifier::no_service_on_the_bus()
{
    DbusDesktopNotifier notifier(QDBusConnection::sessionBus());
    QSignalSpy unavailable(&notifier, &DesktopNotifier::unavailable);
    notifier.show(about(QStringLiteral("Max is driving"), QStringLiteral("A"), KEY_A));
    notifier.show(about(QStringLiteral("Lena is driving"), QStringLiteral("B"), KEY_B));
    // Showing never waits for the bus: the bus's "no such service" is only read on the event loop.
    QVERIFY(notifier.available());
    QCOMPARE(unavailable.count(), 0);
    QTRY_VERIFY(!notifier.available());
    QTest::qWait(100);
    // Two notifications failed, yet the loss is reported once.
    QCOMPARE(unavailable.count(), 1);
    // Showing again after the loss is allowed, and does not report it a second time.
    notifier.show(about(QStringLiteral("Max is driving"), QStringLiteral("A"), KEY_A));
    QTest::qWait(100);
    QCOMPARE(unavailable.count(), 1);
}

void TestDesktopNotifier::no_bus_at_all()
{
    const QString name = QStringLiteral("nowhere");
    {
        // There is no socket at this path, so the connection is never established. It has a name
        // of its own to stay apart from the shared session bus connection.
        DbusDesktopNotifier notifier(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name));
        QSignalSpy unavailable(&notifier, &DesktopNotifier::unavailable);
        notifier.show(about(QStringLiteral("Max is driving"), QStringLiteral("A"), KEY_A));
        QTRY_COMPARE(unavailable.count(), 1);
        QVERIFY(!notifier.available());
        QTest::qWait(50);
        QCOMPARE(unavailable.count(), 1);
    }
    // The inner block has destroyed the notifier by now. A named connection is only really closed
    // once no QDBusConnection object refers to it.
    QDBusConnection::disconnectFromBus(name);
}

void TestDesktopNotifier::service_going_away()
{
    // Held by pointer so that the service can leave the bus while the notifier lives on.
    auto service = std::make_unique<NotificationStandIn>();
    QVERIFY(service->serving());
    DbusDesktopNotifier notifier(QDBusConnection::sessionBus());
    QSignalSpy unavailable(&notifier, &DesktopNotifier::unavailable);
    notifier.show(about(QStringLiteral("Max is driving"), QStringLiteral("A"), KEY_A));
    QTRY_COMPARE(service->calls().size(), std::size_t(1));
    // Lets the answer to the first notification be read, so the notifier is known to work before
    // the service leaves.
    QTest::qWait(50);
    QVERIFY(notifier.available());

    service.reset();
    notifier.show(about(QStringLiteral("Lena is driving"), QStringLiteral("B"), KEY_B));
    // The test leaves open whether the service's departure or the failed second notification is
    // what tells the notifier; it asks for exactly one report.
    QTRY_VERIFY(!notifier.available());
    QCOMPARE(unavailable.count(), 1);
}

// Said once, and what waits is sent as soon as a service is there.
void TestDesktopNotifier::a_service_coming_later_gets_what_waits()
{
    DbusNotifierTiming timing = quick();
    timing.first_pause = std::chrono::seconds(30);  // nothing is tried again but for the service
    DbusDesktopNotifier notifier(QDBusConnection::sessionBus(), nullptr, timing);
    QSignalSpy unavailable(&notifier, &DesktopNotifier::unavailable);
    notifier.show(about(QStringLiteral("Max is driving"), QStringLiteral("A"), KEY_A));
    QTRY_COMPARE(unavailable.count(), 1);
    QVERIFY(!notifier.available());

    NotificationStandIn service;
    QVERIFY(service.serving());
    QTRY_COMPARE(service.summaries(), QStringList{QStringLiteral("Max is driving")});
    QTRY_VERIFY(notifier.available());
    notifier.show(about(QStringLiteral("A seat is free: joining"), QStringLiteral("B"), KEY_B));
    QTRY_COMPARE(service.summaries().size(), 2);
    QCOMPARE(unavailable.count(), 1);
}

// A service taking 60 ms a call gets a burst one call after the other: no call waits for the ones
// before it at the service, so none runs into the time-out. Of more than wait their turn, the
// oldest waiting are dropped.
void TestDesktopNotifier::a_burst_goes_out_one_call_at_a_time()
{
    NotificationStandIn service;
    QVERIFY(service.serving());
    service.set_answer_delay(60);
    DbusNotifierTiming timing = quick();
    timing.call_timeout = std::chrono::milliseconds(5000);
    DbusDesktopNotifier notifier(QDBusConnection::sessionBus(), nullptr, timing);
    QSignalSpy activated(&notifier, &DesktopNotifier::activated);
    for (int i = 0; i < 20; ++i) {
        notifier.show(about(QStringLiteral("Friend %1 is driving").arg(i), QStringLiteral("A"), KEY_A));
    }
    QStringList expected{QStringLiteral("Friend 0 is driving")};  // on its way at once
    for (int i = 20 - int(DbusDesktopNotifier::MAX_WAITING); i < 20; ++i) {
        expected.append(QStringLiteral("Friend %1 is driving").arg(i));
    }
    QTRY_COMPARE_WITH_TIMEOUT(service.summaries(), expected, 10000);
    QCOMPARE(service.most_unanswered(), 1);
    // The last one's answer came too: clicking it names its server.
    QTest::qWait(200);
    service.invoke(service.calls().back().id);
    QTRY_COMPARE(activated.count(), 1);
}

void TestDesktopNotifier::a_failed_or_late_call_never_turns_notifications_off_data()
{
    QTest::addColumn<int>("answer_delay_ms");   // more than the time-out of 200 ms: unanswered
    QTest::addColumn<int>("refusals");          // calls answered with an error
    QTest::addColumn<QStringList>("received");  // the summaries the service gets, in order

    const QString max = QStringLiteral("Max is driving");
    const QString seat = QStringLiteral("A seat is free: joining");
    // A call that went unanswered reached the service, which may still show it: never sent twice.
    QTest::newRow("answered after the time-out") << 500 << 0 << QStringList{max, seat};
    QTest::newRow("refused once, tried again") << 0 << 1 << QStringList{max, max, seat};
    QTest::newRow("refused at every try, dropped")
        << 0 << DbusDesktopNotifier::MAX_ATTEMPTS << QStringList{max, max, max, max, seat};
}

// After a friend's notification failed or timed out, the seat wait's still goes out, and so does
// every later one; the status line hears nothing, for the service is there.
void TestDesktopNotifier::a_failed_or_late_call_never_turns_notifications_off()
{
    QFETCH(int, answer_delay_ms);
    QFETCH(int, refusals);
    QFETCH(QStringList, received);
    NotificationStandIn service;
    QVERIFY(service.serving());
    DbusDesktopNotifier notifier(QDBusConnection::sessionBus(), nullptr, quick());
    QSignalSpy unavailable(&notifier, &DesktopNotifier::unavailable);
    QSignalSpy activated(&notifier, &DesktopNotifier::activated);
    QTRY_COMPARE(service.capabilities_asked(), 1);
    service.set_answer_delay(answer_delay_ms);
    service.refuse_next(refusals);

    notifier.show(of_kind(Notification::Kind::friend_driving, QStringLiteral("Max is driving"), KEY_A,
                          QStringLiteral("friend:max")));
    notifier.show(of_kind(Notification::Kind::seat_free, QStringLiteral("A seat is free: joining"), KEY_B));
    QTRY_COMPARE_WITH_TIMEOUT(service.summaries(), received, 10000);
    QTest::qWait(600);  // past the last time-out and pause: nothing else comes
    QCOMPARE(service.summaries(), received);
    QVERIFY(notifier.available());
    QCOMPARE(unavailable.count(), 0);

    // The service is quick again: the next one is shown and its click names its server.
    service.set_answer_delay(0);
    notifier.show(of_kind(Notification::Kind::friend_driving, QStringLiteral("Lena is driving"), KEY_B,
                          QStringLiteral("friend:lena")));
    QTRY_COMPARE(service.summaries().size(), received.size() + 1);
    QCOMPARE(service.summaries().last(), QStringLiteral("Lena is driving"));
    QTest::qWait(100);  // the id's answer is read on the event loop
    service.invoke(service.calls().back().id);
    QTRY_COMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), KEY_B);
    QCOMPARE(unavailable.count(), 0);
}

// The same friend again, while the notification is shown, replaces it; after it was closed, or for
// another friend or the seat wait, a notification stands alone.
void TestDesktopNotifier::the_same_friend_takes_the_place_of_the_one_shown()
{
    NotificationStandIn service;
    QVERIFY(service.serving());
    DbusDesktopNotifier notifier(QDBusConnection::sessionBus(), nullptr, quick());
    QSignalSpy activated(&notifier, &DesktopNotifier::activated);
    // The call the service got; one of id 0 when none came.
    const auto show = [&](Notification::Kind kind, const QString& address_key, const QString& replace_key) {
        const std::size_t before = service.calls().size();
        notifier.show(of_kind(kind, QStringLiteral("title"), address_key, replace_key));
        if (!QTest::qWaitFor([&] { return service.calls().size() == before + 1; })) {
            return NotificationStandIn::Call{};
        }
        QTest::qWait(50);  // the id's answer is read on the event loop
        return service.calls().back();
    };
    const QString max = QStringLiteral("friend:max");
    const auto friend_driving = Notification::Kind::friend_driving;
    const NotificationStandIn::Call first = show(friend_driving, KEY_A, max);
    QVERIFY(first.id != 0);
    QCOMPARE(first.replaces_id, 0u);
    QCOMPARE(show(friend_driving, KEY_B, max).replaces_id, first.id);
    QCOMPARE(show(friend_driving, KEY_A, QStringLiteral("friend:lena")).replaces_id, 0u);
    QCOMPARE(show(Notification::Kind::seat_free, KEY_A, QString()).replaces_id, 0u);
    QCOMPARE(show(Notification::Kind::seat_free, KEY_A, QString()).replaces_id, 0u);
    // The one in Max's place now names server B.
    service.invoke(first.id);
    QTRY_COMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), KEY_B);

    const NotificationStandIn::Call again = show(friend_driving, KEY_A, max);
    QVERIFY(again.id != 0);
    QCOMPARE(again.replaces_id, 0u);  // activated, so no longer known
    service.close(again.id);
    QTest::qWait(50);
    QCOMPARE(show(friend_driving, KEY_A, max).replaces_id, 0u);
}

void TestDesktopNotifier::activating_the_summary_names_no_server()
{
    NotificationStandIn service;
    QVERIFY(service.serving());
    DbusDesktopNotifier notifier(QDBusConnection::sessionBus());
    QSignalSpy activated(&notifier, &DesktopNotifier::activated);
    QSignalSpy summary(&notifier, &DesktopNotifier::friends_summary_activated);
    notifier.show(of_kind(Notification::Kind::friends_summary, QStringLiteral("3 more friends started driving"),
                          QString(), QStringLiteral("friends_summary")));
    QTRY_COMPARE(service.calls().size(), std::size_t(1));
    QTest::qWait(100);
    service.invoke(service.calls().front().id);
    QTRY_COMPARE(summary.count(), 1);
    QCOMPARE(activated.count(), 0);
}

namespace {

// A friend's or favorite's notification with a join label, as the watch words it.
Notification joinable(const QString& title, const QString& address_key)
{
    Notification notification = of_kind(Notification::Kind::friend_driving, title, address_key);
    notification.join_label = QStringLiteral("Join");
    return notification;
}

}  // namespace

void TestDesktopNotifier::join_and_details_are_offered_where_the_service_shows_actions_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<bool>("join_label");  // whether the notification has one
    QTest::addColumn<QStringList>("actions");

    const QStringList click{QStringLiteral("default"), QStringLiteral("Details")};
    const QStringList buttons = click + QStringList{QStringLiteral("join"), QStringLiteral("Join"),
                                                    QStringLiteral("details"), QStringLiteral("Details")};
    QTest::newRow("service with actions, joinable") << QStringList{"actions", "body"} << true << buttons;
    QTest::newRow("service without actions, joinable") << QStringList{"body", "body-markup"} << true << click;
    QTest::newRow("service with actions, nothing to join") << QStringList{"actions", "body"} << false << click;
    QTest::newRow("service with no capabilities at all") << QStringList{} << true << click;
}

// The buttons go out only once the service has said it shows them; the click on the notification
// itself is always there.
void TestDesktopNotifier::join_and_details_are_offered_where_the_service_shows_actions()
{
    QFETCH(QStringList, capabilities);
    QFETCH(bool, join_label);
    NotificationStandIn service(capabilities);
    QVERIFY(service.serving());
    DbusDesktopNotifier notifier(QDBusConnection::sessionBus());
    QTRY_COMPARE(service.capabilities_asked(), 1);
    QTest::qWait(200);  // the capabilities' answer is read on the event loop

    Notification notification = joinable(QStringLiteral("Max is driving"), KEY_A);
    if (!join_label) {
        notification.join_label.clear();
    }
    notifier.show(notification);
    QTRY_COMPARE(service.calls().size(), std::size_t(1));
    QCOMPARE(service.calls().front().signature, QStringLiteral("susssasa{sv}i"));
    QTEST(service.calls().front().actions, "actions");
}

void TestDesktopNotifier::join_and_details_reach_their_signals_data()
{
    QTest::addColumn<bool>("service_shows_actions");
    QTest::addColumn<QString>("action_key");
    QTest::addColumn<QString>("reaches");  // "join", "details" or "nothing"

    QTest::newRow("join") << true << "join"
                          << "join";
    QTest::newRow("details") << true << "details"
                             << "details";
    QTest::newRow("the click itself") << true << "default"
                                      << "details";
    QTest::newRow("a key never sent") << true << "dismiss"
                                      << "nothing";
    // A notification sent without buttons has none to press.
    QTest::newRow("join without buttons sent") << false << "join"
                                               << "nothing";
    QTest::newRow("details without buttons sent") << false << "details"
                                                  << "nothing";
    QTest::newRow("the click without buttons sent") << false << "default"
                                                    << "details";
}

void TestDesktopNotifier::join_and_details_reach_their_signals()
{
    QFETCH(bool, service_shows_actions);
    QFETCH(QString, action_key);
    QFETCH(QString, reaches);
    NotificationStandIn service(service_shows_actions ? QStringList{"actions", "body"} : QStringList{"body"});
    QVERIFY(service.serving());
    DbusDesktopNotifier notifier(QDBusConnection::sessionBus());
    QSignalSpy activated(&notifier, &DesktopNotifier::activated);
    QSignalSpy join(&notifier, &DesktopNotifier::join_requested);
    QTRY_COMPARE(service.capabilities_asked(), 1);
    QTest::qWait(200);  // the capabilities' answer is read on the event loop
    notifier.show(joinable(QStringLiteral("Max is driving"), KEY_A));
    notifier.show(joinable(QStringLiteral("Lena is driving"), KEY_B));
    QTRY_COMPARE(service.calls().size(), std::size_t(2));
    QTest::qWait(200);  // the ids' answers are read on the event loop

    // Another program's notification asks for nothing.
    service.invoke(service.calls().at(1).id + 100, QStringLiteral("join"));
    service.invoke(service.calls().at(1).id, action_key);
    if (reaches == u"nothing") {
        QTest::qWait(200);
        QCOMPARE(activated.count() + join.count(), 0);
        return;
    }
    QSignalSpy& spy = reaches == u"join" ? join : activated;
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), KEY_B);
    QTest::qWait(100);
    QCOMPARE(activated.count() + join.count(), 1);

    // Once acted on, the notification is done: a second press asks for nothing more.
    service.invoke(service.calls().at(1).id, action_key);
    QTest::qWait(100);
    QCOMPARE(activated.count() + join.count(), 1);
}

// No GUI is needed, but the D-Bus answers need the event loop of the core application this macro
// creates.
QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "test_desktop_notifier.moc"
