// Desktop notifications through the desktop's notification service, against a stand-in service on
// a private session bus: what is sent and how, which server a click names, and a desktop without
// the service.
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

// No GUI is needed, but the D-Bus answers need the event loop of the core application this macro
// creates.
QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "test_desktop_notifier.moc"
