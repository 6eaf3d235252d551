// The RECENT view of the favorites column: the servers joined lately, their live state, and what
// its buttons do, driven in-process on the offscreen platform against simulated servers.
#include "a2s_simulator.h"
#include "favorites/favorites_book.h"
#include "favorites/favorites_column.h"
#include "favorites/favorites_panel.h"
#include "favorites/recent_panel.h"
#include "favorites/recent_model.h"
#include "favorites/recent_servers.h"
#include "support/stand_in_programs.h"
#include "support/test_app.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include <nlohmann/json.hpp>

using namespace lapwire::app;
using namespace lapwire::core;
using namespace lapwire::favorites;
using json = nlohmann::ordered_json;

namespace {

// The order matters: query_port(0) in the tests is Sprint Cup's and query_port(1) is Locked
// League's.
Scenario two_servers()
{
    return scenario_from_json(json{
        {"servers",
         json::array({
             {{"name", "Sprint Cup"}, {"map", "Spa"}, {"players", 3}, {"max_players", 24}},
             {{"name", "Locked League"}, {"map", "Monza"}, {"players", 0}, {"max_players", 20}, {"password", true}},
         })}});
}

// UTC in whole seconds with a Z at the end; Qt::ISODate leaves the milliseconds out.
std::string iso(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODate).toStdString();
}

// Three recent servers: the two the simulator runs, joined 2 h and 3 days ago, and one that is
// gone, joined just now and without a query port.
struct Fixture {
    FakeXdgOpen opener;
    Simulator simulator{two_servers()};
    std::unique_ptr<TestApp> test;

    Fixture()
    {
        QString error;
        // A failed QVERIFY would only leave the constructor and let the test go on with half a
        // fixture, so a simulator that does not start ends the whole run.
        if (!simulator.start(&error)) {
            qFatal("simulator: %s", qPrintable(error));
        }
        // One moment for all three entries, so their ages differ by exactly the amounts given
        // below.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        TestApp::Options options;
        options.config = QByteArray::fromStdString(json{{"steam_api_key", "0123456789ABCDEF0123456789ABCDEF"},
                                                        {"steam_api_url", simulator.api_url().toString().toStdString()}}
                                                       .dump());
        // Sprint Cup was joined 7500 seconds ago, 2 h 5 min, so a slow test run does not bring it
        // near 3 h. Only Locked League has a query_port here. The simulated servers use one number
        // as game port and query port. Gone Server is not among the simulated servers, so the list
        // never learns of it.
        const json recent{
            {"version", 1},
            {"servers",
             json::array({
                 {{"name", "Gone Server"}, {"address", "192.0.2.44"}, {"port", 27015}, {"joined", iso(now)}},
                 {{"name", "Sprint Cup"},
                  {"address", "127.0.0.1"},
                  {"port", simulator.query_port(0)},
                  {"joined", iso(now.addSecs(-(2 * 3600 + 300)))}},
                 {{"name", "Locked League"},
                  {"address", "127.0.0.1"},
                  {"port", simulator.query_port(1)},
                  {"query_port", simulator.query_port(1)},
                  {"joined", iso(now.addDays(-3))}},
             })}};
        // Recent servers and settings travel in the options, so both are complete before the
        // application is built.
        options.user_files.emplace_back(QStringLiteral("recent.json"), QByteArray::fromStdString(recent.dump(2)));
        test = std::make_unique<TestApp>(options);
        test->root.show();
        // Without this wait the rows could still lack the live state the tests compare.
        test->wait_for_first_load();
    }

    AppUnderTest& app() const { return *test->app; }
    RecentPanel* panel() const { return app().recent_panel(); }
    QTreeView* view() const { return panel()->view(); }
    QString text(int row, int column) const { return view()->model()->index(row, column).data().toString(); }

    // Goes from the favorites tab to its right neighbour by keyboard. A QTRY_VERIFY that fails
    // here marks the test as failed but returns only from this helper, so the calling test runs
    // on.
    void show_recent() const
    {
        QTabBar* tabs = app().favorites_column()->view_tabs();
        tabs->setFocus();
        QTest::keyClick(tabs, Qt::Key_Right);
        QTRY_VERIFY(panel()->isVisible());
    }

    void select(int row) const
    {
        // Select adds to what is selected already, so the old selection has to go first to leave
        // exactly one row.
        view()->clearSelection();
        // The Rows flag widens column 0 to the whole row; selectedRows() lists only rows selected
        // in every column.
        view()->selectionModel()->select(view()->model()->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Rows move when a server is joined, so tests look a row up by name right before they use it.
    // Gives -1 if no row has the name.
    int row_of(const QString& name) const
    {
        for (int row = 0; row < view()->model()->rowCount(); ++row) {
            if (text(row, RecentModel::NameColumn) == name) {
                return row;
            }
        }
        return -1;
    }
};

}  // namespace

// Each test builds its own Fixture with its own simulator, application and recent.json, so no test
// sees the joins or favorites of another.
class TestRecentPanel final : public QObject {
    Q_OBJECT

private slots:
    void the_view_is_a_tab_the_keyboard_reaches();
    void rows_show_live_state_and_when_joined();
    void connect_joins_and_moves_the_server_up();
    void a_favorites_password_goes_with_the_join();
    void an_unopenable_favorite_password_is_asked_for_data();
    void an_unopenable_favorite_password_is_asked_for();
    void details_of_a_listed_and_a_gone_server();
    void adding_to_favorites_shows_them();
    void buttons_without_a_selection_warn_data();
    void buttons_without_a_selection_warn();
    void clear_asks_first_data();
    void clear_asks_first();
};

void TestRecentPanel::the_view_is_a_tab_the_keyboard_reaches()
{
    Fixture f;
    FavoritesColumn* column = f.app().favorites_column();
    QVERIFY(f.app().favorites_panel()->isVisible());
    QVERIFY(!f.panel()->isVisible());
    f.show_recent();
    QCOMPARE(column->current_view(), FavoritesColumn::RecentView);
    QVERIFY(!f.app().favorites_panel()->isVisible());
    QTest::keyClick(column->view_tabs(), Qt::Key_Left);
    QCOMPARE(column->current_view(), FavoritesColumn::FavoritesView);
    QVERIFY(f.app().favorites_panel()->isVisible());
    // Every control of the view has words for a screen reader.
    f.show_recent();
    for (QWidget* widget : std::initializer_list<QWidget*>{
             column->view_tabs(), f.view(), f.panel()->connect_button(), f.panel()->details_button(),
             f.panel()->add_favorite_button(), f.panel()->clear_button()}) {
        QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        // A bit test, not an equality: Qt::StrongFocus, for example, contains TabFocus and passes
        // too.
        QVERIFY(widget->focusPolicy() & Qt::TabFocus);
    }
}

void TestRecentPanel::rows_show_live_state_and_when_joined()
{
    Fixture f;
    f.show_recent();
    QCOMPARE(f.view()->model()->rowCount(), 3);
    QVERIFY(!f.panel()->empty_line()->isVisible());
    // Nothing is joined in this test, so both row numbers stay valid to its end.
    const int sprint = f.row_of(QStringLiteral("Sprint Cup"));
    const int gone = f.row_of(QStringLiteral("Gone Server"));
    QCOMPARE(gone, 0);  // newest first
    // The recent file holds no player counts, so 3/24 can only come from the simulated server.
    QCOMPARE(f.text(sprint, RecentModel::PlayersColumn), QStringLiteral("3/24"));
    QCOMPARE(f.text(sprint, RecentModel::JoinedColumn), QStringLiteral("2 h ago"));
    QCOMPARE(f.text(f.row_of(QStringLiteral("Locked League")), RecentModel::JoinedColumn),
             QStringLiteral("3 days ago"));
    QCOMPARE(f.text(gone, RecentModel::JoinedColumn), QStringLiteral("just now"));
    // Reads the state from the status column's own role, where the model gives it as a number, and
    // turns it back into the enum.
    const auto status = [&](int row) {
        return LiveStatus(
            f.view()->model()->index(row, RecentModel::StatusColumn).data(RecentModel::StatusRole).toInt());
    };
    QCOMPARE(status(sprint), LiveStatus::online);
    QCOMPARE(status(gone), LiveStatus::offline);
    // The cell is empty rather than 0/0, since nothing is known of a server that does not answer.
    QCOMPARE(f.text(gone, RecentModel::PlayersColumn), QString());
}

void TestRecentPanel::connect_joins_and_moves_the_server_up()
{
    Fixture f;
    f.show_recent();
    const int sprint = f.row_of(QStringLiteral("Sprint Cup"));
    // The spy has to exist before the click, as it records only what is emitted after it is made.
    QSignalSpy joins(f.panel(), &RecentPanel::join_requested);
    f.select(sprint);
    QTest::mouseClick(f.panel()->connect_button(), Qt::LeftButton);
    QCOMPARE(joins.size(), 1);
    const auto request = joins.at(0).at(0).value<JoinRequest>();
    QCOMPARE(request.ip, QStringLiteral("127.0.0.1"));
    QCOMPARE(request.port, QString::number(f.simulator.query_port(0)));
    QVERIFY(request.password.isEmpty());
    // The launch link is opened some time after the click, hence the wait; the signal itself is
    // there as soon as the click returns.
    QTRY_COMPARE(f.opener.starts().size(), 1);
    // The join is the newest now, in the view and in the file.
    QTRY_COMPARE(f.text(0, RecentModel::NameColumn), QStringLiteral("Sprint Cup"));
    // It read 2 h ago before the join, so the time was renewed together with the position.
    QCOMPARE(f.text(0, RecentModel::JoinedColumn), QStringLiteral("just now"));
    // The selection went up with it.
    const QModelIndexList selected = f.view()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), 0);
    // A second RecentServers reads the file from disk, so these checks cover what was saved and
    // not what the application holds in memory.
    RecentServers reread(f.app().core().paths().recent_file());
    reread.load();
    // Still three: the join moved the existing entry up and did not add another.
    QCOMPARE(reread.size(), std::size_t{3});
    QCOMPARE(reread.at(0).name, QStringLiteral("Sprint Cup"));
    // The fixture wrote this entry without a query_port.
    QCOMPARE(reread.at(0).query_port, f.simulator.query_port(0));
}

// A recent server that is also a favorite is joined as the favorite would be: with its password.
void TestRecentPanel::a_favorites_password_goes_with_the_join()
{
    Fixture f;
    const int port = f.simulator.query_port(1);
    // The favorite is named League and the recent entry Locked League. They share only address and
    // port, so the password must be found by those and not by name.
    f.app().favorites().add(FavoritesBook::make(QStringLiteral("League"), QStringLiteral("127.0.0.1"), port, port,
                                                QStringLiteral("s3cret")));
    f.show_recent();
    QSignalSpy joins(f.panel(), &RecentPanel::join_requested);
    QSignalSpy details(f.panel(), &RecentPanel::details_requested);
    f.select(f.row_of(QStringLiteral("Locked League")));
    QTest::mouseClick(f.panel()->connect_button(), Qt::LeftButton);
    QTest::mouseClick(f.panel()->details_button(), Qt::LeftButton);
    QCOMPARE(joins.size(), 1);
    // The panel asks for the join; the application gives it the favorite's password.
    QVERIFY(joins.at(0).at(0).value<JoinRequest>().password.isEmpty());
    QTRY_COMPARE(f.opener.starts().size(), 1);
    // Decoded, %2B is a plus sign, %20 a space and %3A a colon, so the link ends in +connect with
    // host and port, then +password s3cret.
    QCOMPARE(f.opener.starts().at(0),
             QStringList{QStringLiteral("steam://run/1066890//%2Bconnect%20127.0.0.1%3A") + QString::number(port) +
                         QStringLiteral("%20%2Bpassword%20s3cret/")});
    QCOMPARE(details.size(), 1);
    // A wait for a seat there joins with it without asking.
    QCOMPARE(f.app().core().seat_wait_password(QStringLiteral("127.0.0.1"), QString::number(port)),
             std::optional<QString>(QStringLiteral("s3cret")));
}

// RECENT's CONNECT of a protected favorite whose stored password cannot be opened (the keyring
// prompt dismissed) asks for it, as CONNECT TO FAVORITE does, instead of joining without it.
void TestRecentPanel::an_unopenable_favorite_password_is_asked_for_data()
{
    // An optional without a value stands for a cancelled prompt, one holding an empty string for a
    // prompt confirmed with nothing typed. The two differ in whether a warning follows.
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<bool>("joins");
    QTest::newRow("typed") << std::optional<QString>(QStringLiteral("typed")) << true;
    QTest::newRow("cancelled") << std::optional<QString>() << false;
    QTest::newRow("empty") << std::optional<QString>(QString()) << false;
    // The launch link separates its commands with a space and a plus sign, so this text would add
    // a command of its own to the join. It must be turned down.
    QTest::newRow("hostile") << std::optional<QString>(QStringLiteral("x +exec evil")) << false;
}

void TestRecentPanel::an_unopenable_favorite_password_is_asked_for()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(bool, joins);
    Fixture f;
    const int port = f.simulator.query_port(1);
    Favorite favorite =
        FavoritesBook::make(QStringLiteral("League"), QStringLiteral("127.0.0.1"), port, port, QString());
    // Builds by hand the state of a favorite whose password could not be opened: no plain
    // password, the sealed text kept, and the flag set. No keyring is needed for it.
    favorite.password.reset();
    favorite.stored_password = "sealed on another account";
    favorite.password_unopened = true;
    f.app().favorites().add(favorite);
    f.show_recent();
    // Set before the click, because the prompt is answered while the click is still being handled;
    // the count below is checked without waiting.
    f.test->log->text_answers = {answer};
    f.select(f.row_of(QStringLiteral("Locked League")));
    QTest::mouseClick(f.panel()->connect_button(), Qt::LeftButton);
    QCOMPARE(f.test->log->count(QStringLiteral("ask_text")), 1);
    if (!joins) {
        // A cancelled prompt says nothing more; an empty or unusable answer says why.
        QCOMPARE(f.test->log->count(QStringLiteral("warning")), answer ? 1 : 0);
        // A join opens its link with a delay, so checking at once would pass even if one were on
        // its way.
        QTest::qWait(200);
        QVERIFY(f.opener.starts().isEmpty());
        return;
    }
    QTRY_COMPARE(f.opener.starts().size(), 1);
    // The typed password goes into the link in the place a stored one would take.
    QCOMPARE(f.opener.starts().at(0),
             QStringList{QStringLiteral("steam://run/1066890//%2Bconnect%20127.0.0.1%3A") + QString::number(port) +
                         QStringLiteral("%20%2Bpassword%20typed/")});
}

void TestRecentPanel::details_of_a_listed_and_a_gone_server()
{
    Fixture f;
    f.show_recent();
    QSignalSpy details(f.panel(), &RecentPanel::details_requested);
    f.select(f.row_of(QStringLiteral("Sprint Cup")));
    QTest::mouseClick(f.panel()->details_button(), Qt::LeftButton);
    f.select(f.row_of(QStringLiteral("Gone Server")));
    QTest::mouseClick(f.panel()->details_button(), Qt::LeftButton);
    QCOMPARE(details.size(), 2);
    // The listed record, with what the list knows of it.
    const auto listed = details.at(0).at(0).value<ServerRecord>();
    // The map is not in the recent file, so this record was filled from the server list.
    QCOMPARE(listed.map, QStringLiteral("Spa"));
    QCOMPARE(listed.query_port, f.simulator.query_port(0));
    // No favorite exists for this server, so no password is known for a seat wait there; compare
    // a_favorites_password_goes_with_the_join(), where the favorite supplies it.
    QVERIFY(!f.app().core().seat_wait_password(listed.ip, QString::number(listed.port)));
    // A server the list lacks is asked on its game port.
    const auto gone = details.at(1).at(0).value<ServerRecord>();
    QCOMPARE(gone.name, QStringLiteral("Gone Server"));
    QCOMPARE(gone.ip, QStringLiteral("192.0.2.44"));
    // The port from the recent file. That entry has no query port, so the next check shows the
    // game port used in its place.
    QCOMPARE(gone.port, 27015);
    QCOMPARE(gone.query_port, 27015);
}

void TestRecentPanel::adding_to_favorites_shows_them()
{
    Fixture f;
    f.show_recent();
    // A protected server asks for its password, as from the server list.
    f.test->log->text_answers = {QStringLiteral("pw")};
    f.select(f.row_of(QStringLiteral("Locked League")));
    QTest::mouseClick(f.panel()->add_favorite_button(), Qt::LeftButton);
    // Checked before the second add, so the one prompt belongs to this click.
    QCOMPARE(f.test->log->count(QStringLiteral("ask_text")), 1);
    QCOMPARE(f.app().favorites().size(), std::size_t{1});
    QCOMPARE(f.app().favorites().at(0).name, std::optional<QString>(QStringLiteral("Locked League")));
    QCOMPARE(f.app().favorites().at(0).join_password(), QStringLiteral("pw"));
    // A successful add switches the column to the favorites, which is why the test has to call
    // show_recent() again before the second try.
    QCOMPARE(f.app().favorites_column()->current_view(), FavoritesColumn::FavoritesView);
    // A second time it is there already: the view stays where it is.
    f.show_recent();
    f.select(f.row_of(QStringLiteral("Locked League")));
    QTest::mouseClick(f.panel()->add_favorite_button(), Qt::LeftButton);
    QCOMPARE(f.app().favorites().size(), std::size_t{1});
    // The second click is answered with a notice and leaves the list at one favorite.
    QCOMPARE(f.test->log->count(QStringLiteral("information")), 1);
    QCOMPARE(f.app().favorites_column()->current_view(), FavoritesColumn::RecentView);
}

void TestRecentPanel::buttons_without_a_selection_warn_data()
{
    // The number is an index into the buttons array of the test below. The clear button is not
    // among them, as it acts on the whole list and needs no selection.
    QTest::addColumn<int>("button");
    QTest::newRow("connect") << 0;
    QTest::newRow("details") << 1;
    QTest::newRow("add to favorites") << 2;
}

void TestRecentPanel::buttons_without_a_selection_warn()
{
    QFETCH(int, button);
    Fixture f;
    f.show_recent();
    QSignalSpy joins(f.panel(), &RecentPanel::join_requested);
    QSignalSpy details(f.panel(), &RecentPanel::details_requested);
    QSignalSpy adds(f.panel(), &RecentPanel::add_to_favorites_requested);
    // Makes sure no row is selected, whatever the view selects on its own when shown.
    f.view()->clearSelection();
    const QPushButton* buttons[] = {f.panel()->connect_button(), f.panel()->details_button(),
                                    f.panel()->add_favorite_button()};
    // The array holds pointers to const, while mouseClick takes a plain QWidget pointer, hence the
    // cast.
    QTest::mouseClick(const_cast<QPushButton*>(buttons[button]), Qt::LeftButton);
    QCOMPARE(f.test->log->count(QStringLiteral("warning")), 1);
    QCOMPARE(f.test->log->last(QStringLiteral("warning"))->text, QStringLiteral("Please select a server!"));
    // Sizes are never negative, so a sum of 0 means that none of the three signals was sent.
    QCOMPARE(joins.size() + details.size() + adds.size(), 0);
}

void TestRecentPanel::clear_asks_first_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void TestRecentPanel::clear_asks_first()
{
    QFETCH(bool, answer);
    Fixture f;
    f.show_recent();
    const QString file = f.app().core().paths().recent_file();
    QFile before_file(file);
    QVERIFY(before_file.open(QIODevice::ReadOnly));
    // The raw bytes from before the click. After a "no" the file must equal them exactly, so even
    // rewriting the same servers with a new layout would fail.
    const QByteArray before = before_file.readAll();
    before_file.close();
    // The answer has to be in place before the click, which asks the question and acts on it
    // before it returns.
    f.test->log->question_answers = {answer};
    QTest::mouseClick(f.panel()->clear_button(), Qt::LeftButton);
    QCOMPARE(f.test->log->count(QStringLiteral("question")), 1);
    QFile after_file(file);
    QVERIFY(after_file.open(QIODevice::ReadOnly));
    const QByteArray after = after_file.readAll();
    if (!answer) {
        QCOMPARE(f.view()->model()->rowCount(), 3);
        QCOMPARE(after, before);
        return;
    }
    // Checked without waiting: by the end of the click both the view and the file read above are
    // already cleared.
    QCOMPARE(f.view()->model()->rowCount(), 0);
    QVERIFY(f.panel()->empty_line()->isVisible());
    QCOMPARE(f.panel()->empty_line()->text(), QStringLiteral("The servers you join appear here."));
    // Clearing keeps the file and leaves it as valid JSON without servers; it does not delete it.
    QCOMPARE(json::parse(after.toStdString())["servers"].size(), std::size_t{0});
    // An empty list asks nothing.
    QTest::mouseClick(f.panel()->clear_button(), Qt::LeftButton);
    // Still 1, the question from the first click, so the second click asked none.
    QCOMPARE(f.test->log->count(QStringLiteral("question")), 1);
}

// Widgets need a QApplication, which QTEST_MAIN creates when the test is built with Qt Widgets;
// the guiless variant would not do here.
QTEST_MAIN(TestRecentPanel)
#include "test_recent_panel.moc"
