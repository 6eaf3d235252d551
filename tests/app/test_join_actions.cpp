// Joining from a notification's Join and from the CONNECT of the details window: both go through
// the one gate, so a favorite's stored password goes with the join, and a server that is no
// favorite is joined as the list's CONNECT joins it. The join is seen as the link the stand-in
// xdg-open gets; no Steam is ever started.
#include "app/server_details_window.h"
#include "favorites/favorites_book.h"
#include "favorites/favorites_panel.h"
#include "launch/steam_launch.h"
#include "support/recording_notifier.h"
#include "support/stand_in_programs.h"
#include "support/test_app.h"

#include <QPushButton>
#include <QtTest>

using namespace lapwire::core;
using namespace lapwire::launch;

namespace {

// The start-up load is kept away: the test lists its one server itself.
struct Window : TestApp {
    RecordingNotifier* notifier = nullptr;

    Window() : TestApp(Options{{}, {}, {}, true, {}})
    {
        notifier = new RecordingNotifier(&root);
        app->use_notifier(*notifier);
        root.show();
    }
};

}  // namespace

class TestJoinActions final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void join_goes_through_the_gate_data();
    void join_goes_through_the_gate();
    void connect_names_itself();
    void a_server_no_longer_known_only_brings_the_window_up();

private:
    std::optional<FakeXdgOpen> xdg_open_;
};

void TestJoinActions::init()
{
    xdg_open_.emplace();
}

void TestJoinActions::cleanup()
{
    xdg_open_.reset();
}

void TestJoinActions::join_goes_through_the_gate_data()
{
    QTest::addColumn<QString>("path");  // "notification" (its Join) or "details" (CONNECT)
    QTest::addColumn<bool>("favorite");
    QTest::addColumn<QString>("stored");  // the favorite's stored password
    QTest::addColumn<bool>("protected_server");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("joins_with");  // the password in the link; empty: none

    for (const char* path : {"notification", "details"}) {
        QTest::addRow("%s, favorite with a stored password", path)
            << QString::fromLatin1(path) << true << QStringLiteral("s3cret/ü") << true << false
            << QStringLiteral("s3cret/ü");
        // As the list's CONNECT: without a password, and the game asks for it.
        QTest::addRow("%s, protected server that is no favorite", path)
            << QString::fromLatin1(path) << false << QString() << true << false << QString();
        QTest::addRow("%s, open server", path) << QString::fromLatin1(path) << false << QString() << false << false
                                               << QString();
        QTest::addRow("%s, favorite without a password", path)
            << QString::fromLatin1(path) << true << QString() << true << false << QString();
    }
}

void TestJoinActions::join_goes_through_the_gate()
{
    QFETCH(QString, path);
    QFETCH(bool, favorite);
    QFETCH(QString, stored);
    QFETCH(bool, protected_server);
    QFETCH(bool, asked);
    QFETCH(QString, joins_with);
    Window w;
    auto record = std::make_shared<ServerRecord>();
    record->name = QStringLiteral("Club Race");
    record->ip = QStringLiteral("127.0.0.1");
    record->port = 27015;
    record->query_port = 9;  // nothing answers there: the details window's questions go unanswered
    record->password_protected = protected_server;
    record->set_players(QStringLiteral("3"), QStringLiteral("24"));
    w.app->show_listed({record});
    if (favorite) {
        w.app->favorites().add(lapwire::favorites::FavoritesBook::make(record->name, record->ip, record->port,
                                                                       record->query_port, stored));
    }

    if (path == u"notification") {
        w.notifier->choose_join(record->address_key());
    } else {
        w.app->open_details(*record);
        QVERIFY(w.app->details_window());
        QPushButton* connect = w.app->details_window()->connect_button();
        QVERIFY(connect->isVisible());
        QTest::mouseClick(connect, Qt::LeftButton);
    }
    QCOMPARE(w.log->count(QStringLiteral("ask_text")), asked ? 1 : 0);
    QCOMPARE(w.log->count(QStringLiteral("warning")), 0);
    QCOMPARE(w.log->count(QStringLiteral("error")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(xdg_open_->starts().size(), 1, 10000);
    QCOMPARE(xdg_open_->starts().first(), QStringList{steam_run_link(record->ip, record->port, joins_with)});
    // A join started is kept among the recent servers, as any join.
    QCOMPARE(w.app->core().recent().size(), std::size_t{1});
}

// The button says what it does, in the language shown, to the eye and to a screen reader alike.
void TestJoinActions::connect_names_itself()
{
    Window w;
    w.app->apply_settings(SettingsValues{QStringLiteral("de"), false, QStringLiteral("openvr")});
    ServerRecord record;
    record.name = QStringLiteral("Club Race");
    record.ip = QStringLiteral("127.0.0.1");
    record.port = 27015;
    record.query_port = 9;
    w.app->open_details(record);
    QPushButton* connect = w.app->details_window()->connect_button();
    QCOMPARE(connect->text(), QStringLiteral("VERBINDEN"));
    QCOMPARE(connect->accessibleName(), connect->text());
    QCOMPARE(connect->objectName(), QStringLiteral("connect_btn"));
}

// The Join of a notification about a server the index does not know joins nothing.
void TestJoinActions::a_server_no_longer_known_only_brings_the_window_up()
{
    Window w;
    w.root.showMinimized();
    w.notifier->choose_join(ServerRecord::make_address_key(QStringLiteral("192.0.2.1"), QStringLiteral("27015")));
    QVERIFY(!(w.root.windowState() & Qt::WindowMinimized));
    QTest::qWait(300);
    QVERIFY(xdg_open_->starts().isEmpty());
    QVERIFY(w.log->entries.isEmpty());
}

QTEST_MAIN(TestJoinActions)
#include "test_join_actions.moc"
