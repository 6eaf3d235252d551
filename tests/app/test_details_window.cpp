// The server details window and the wait for a free seat, in-process on the offscreen platform
// against the loopback simulator: every answer shown comes from a real server over UDP.
#include "a2s_simulator.h"
#include "app/details_tables.h"
#include "favorites/favorites_book.h"
#include "favorites/friends_book.h"
#include "favorites/favorites_panel.h"
#include "launch/steam_launch.h"
#include "server_list/server_list_panel.h"
#include "support/recording_notifier.h"
#include "support/stand_in_programs.h"
#include "support/test_app.h"
#include "watch/watch.h"

#include "core/texts.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QTreeView>
#include <QtTest>

#include <optional>

using namespace lapwire::app;
using namespace lapwire::core;
using namespace lapwire::discovery;
using namespace lapwire::favorites;
using namespace lapwire::launch;
using namespace lapwire::list;
using namespace lapwire::watch;

using json = nlohmann::ordered_json;

namespace {

// A full server of two seats with named drivers and a few settings, answering after the challenge.
json full_server(const char* name = "[DE] Nordschleife Nights")
{
    // An ordered_json keeps the rules in the order written here, which the tests compare; a plain
    // json object would sort them by name and put DamageType first. The two listed players agree
    // with the count of 2, and their scores run opposite to the order wanted in the table.
    return {{"name", name},
            {"map", "Nordschleife_2020"},
            {"players", 2},
            {"max_players", 2},
            {"password", false},
            {"behaviour", "answer"},
            {"delay_ms", 5},
            {"version", "1.6.5.2"},
            {"bots", 1},
            {"players_list",
             json::array({{{"name", "Jörg Rennfahrer"}, {"score", 3}, {"seconds", 65.0}},
                          {{"name", "<b>Speedy</b> 🏁"}, {"score", 41}, {"seconds", 3725.5}}})},
            {"rules", {{"RaceLength", "20"}, {"DamageType", "FULL"}, {"TyreWear", "3X"}}}};
}

struct Fixture {
    FakeXdgOpen opener;
    std::unique_ptr<Simulator> simulator;
    // The lambda, called on the spot, lets a member initialiser change one option and leave the
    // rest at their defaults.
    TestApp test{[] {
        TestApp::Options options;
        options.keep_first_load_away = true;
        return options;
    }()};
    // Created with test.root as its parent, so the fixture does not delete it.
    RecordingNotifier* notifier = nullptr;

    explicit Fixture(const json& servers)
    {
        simulator = std::make_unique<Simulator>(scenario_from_json(json{{"servers", servers}}));
        QString error;
        if (!simulator->start(&error)) {
            qFatal("simulator: %s", qPrintable(error));
        }
        notifier = new RecordingNotifier(&test.root);
        test.app->use_notifier(*notifier);
        test.root.show();
        // Fast enough for a test to see several checks; the real pace is five seconds.
        test.app->set_seat_watch_timing(
            SeatWatchTiming{std::chrono::milliseconds(100), std::chrono::seconds(60), std::chrono::milliseconds(400)});
    }

    // What the list would hold about server `i` of the scenario; `i` is not checked. The lock
    // comes from the argument and not from the scenario, so a test that wants a protected server
    // has to set both.
    ServerRecord record(std::size_t i, bool password = false) const
    {
        const SimulatedServer& server = simulator->scenario().servers[i];
        ServerRecord record;
        record.name = server.name;
        record.map = server.map;
        record.set_players(QString::number(server.players), QString::number(server.max_players));
        record.password_protected = password;
        // A fixed value that a test can recognise later as the list's own, not a measured one.
        record.ping = 30;
        record.ip = QStringLiteral("127.0.0.1");
        // The game port, seen in the address label and in the join link. Questions go to
        // query_port, the port the simulator really listens on.
        record.port = 27000 + static_cast<int>(i);
        record.query_port = simulator->query_port(i);
        return record;
    }

    // Puts the records into the list as a finished load does and opens the first one's details
    // with the DETAILS button.
    ServerDetailsWindow* open_from_list(const QList<ServerRecord>& records)
    {
        std::vector<std::shared_ptr<ServerRecord>> listed;
        for (const ServerRecord& r : records) {
            listed.push_back(std::make_shared<ServerRecord>(r));
        }
        test.app->show_listed(std::move(listed));
        QTreeView* view = test.app->server_list()->view();
        // Every caller passes a single record, so row 0 is that server however the view sorts.
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::mouseClick(test.app->server_list()->details_button(), Qt::LeftButton);
        // Null when no window opened, so callers check it before use.
        return test.app->details_window();
    }

    // One entry for each start of the opener: comparing the whole list also shows that the link
    // was opened exactly once.
    QStringList links() const
    {
        QStringList result;
        for (const QStringList& start : opener.starts()) {
            result.append(start.join(u' '));
        }
        return result;
    }
};

QStringList names_in(const QAbstractItemModel& model, int column)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row) {
        result.append(model.index(row, column).data().toString());
    }
    return result;
}

}  // namespace

class TestDetailsWindow final : public QObject {
    Q_OBJECT

private slots:
    void shows_what_the_server_says()
    {
        Fixture f(json::array({full_server()}));
        ServerDetailsWindow* window = f.open_from_list({f.record(0)});
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("[DE] Nordschleife Nights"));
        QVERIFY(window->isModal());
        // An empty message means the table has its answer; until then it reads "Asking the
        // server...", and after a failure it gives the reason.
        QTRY_VERIFY_WITH_TIMEOUT(window->players_message().isEmpty() && window->rules_message().isEmpty(), 10000);

        // Highest score first; a name with markup stays text.
        QCOMPARE(names_in(*window->players_model(), PlayerTableModel::NameColumn),
                 (QStringList{QStringLiteral("<b>Speedy</b> 🏁"), QStringLiteral("Jörg Rennfahrer")}));
        // In score order, 41 before 3: 3725.5 seconds show as 1:02:05 and 65 as 0:01:05.
        QCOMPARE(names_in(*window->players_model(), PlayerTableModel::TimeColumn), (QStringList{"1:02:05", "0:01:05"}));
        QCOMPARE(names_in(*window->rules_model(), RuleTableModel::NameColumn),
                 (QStringList{"RaceLength", "DamageType", "TyreWear"}));
        QCOMPARE(names_in(*window->rules_model(), RuleTableModel::ValueColumn), (QStringList{"20", "FULL", "3X"}));

        // The map name `Nordschleife_2020` is shown with its underscore turned into a space.
        QCOMPARE(window->value_label(QStringLiteral("track"))->text(), QStringLiteral("Nordschleife 2020"));
        QCOMPARE(window->value_label(QStringLiteral("players"))->text(), QStringLiteral("2/2"));
        QCOMPARE(window->value_label(QStringLiteral("password"))->text(), QStringLiteral("No"));
        QCOMPARE(window->value_label(QStringLiteral("address"))->text(), QStringLiteral("127.0.0.1:27000"));
        // The list's record has no version, so this row only appears once the server has given
        // one.
        QVERIFY(window->value_row(QStringLiteral("version"))->isVisible());
        QCOMPARE(window->value_label(QStringLiteral("version"))->text(), QStringLiteral("1.6.5.2"));
        QCOMPARE(window->value_label(QStringLiteral("bots"))->text(), QStringLiteral("1"));
        // Goes over every label, including ones added later: a QLabel guesses the format by
        // default, so a new label without an explicit plain text format fails here.
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }

        // Every control is named by its text; a full server offers the wait.
        QVERIFY(window->wait_button()->isVisible());
        QCOMPARE(window->wait_button()->accessibleName(), QStringLiteral("WAIT FOR A SEAT"));
        QCOMPARE(window->refresh_button()->accessibleName(), QStringLiteral("REFRESH"));
        QCOMPARE(window->close_button()->accessibleName(), QStringLiteral("CLOSE"));
        QCOMPARE(window->players_view()->accessibleName(), QStringLiteral("Players"));
        QCOMPARE(window->rules_view()->accessibleName(), QStringLiteral("Settings"));

        // The window is not gone when close() returns but a little later, from the event loop,
        // hence the wait.
        QTest::mouseClick(window->close_button(), Qt::LeftButton);
        QTRY_VERIFY(!f.test.app->details_window());
    }

    // A name with line breaks, from a hand-edited favorite or from the list, is quoted by the title
    // on one line and cut to 60 characters; what the server itself answers over UDP (its name,
    // players, settings) is shown on one line and in the order it was written.
    void hostile_texts_stay_on_one_line()
    {
        json server = full_server("Alpha\n(Leave empty if no password)\n\nSteam login password required:");
        // CR and LF each become a space and the direction override U+202E is dropped, which gives
        // "1.6  2.5". The escape takes exactly four hex digits, so the 2 after it belongs to the
        // text.
        server["version"] = "1.6\r\n\u202E2.5";
        // U+2028 and U+0085 break a line just as \n does, but a search for \n alone misses them.
        server["players_list"] = json::array({{{"name", "Evil\u2028Twin \u202Eniwt"}, {"score", 1}, {"seconds", 5.0}},
                                              {{"name", "Second\u0085line"}, {"score", 0}, {"seconds", 1.0}}});
        server["rules"] = {{"Line\nBreak", "Value\u2029X"}};
        Fixture f(json::array({server}));
        ServerDetailsWindow* window = f.open_from_list({f.record(0)});
        QVERIFY(window);
        // 59 characters and the ellipsis make 60. The two line breaks in a row leave two spaces,
        // since each is replaced by itself.
        QCOMPARE(window->windowTitle(), QStringLiteral("Alpha (Leave empty if no password)  Steam login password re…"));
        QTRY_VERIFY_WITH_TIMEOUT(window->players_message().isEmpty() && window->rules_message().isEmpty(), 10000);
        QCOMPARE(names_in(*window->players_model(), PlayerTableModel::NameColumn),
                 (QStringList{QStringLiteral("Evil Twin niwt"), QStringLiteral("Second line")}));
        QCOMPARE(names_in(*window->rules_model(), RuleTableModel::NameColumn),
                 QStringList{QStringLiteral("Line Break")});
        QCOMPARE(names_in(*window->rules_model(), RuleTableModel::ValueColumn), QStringList{QStringLiteral("Value X")});
        QCOMPARE(window->value_label(QStringLiteral("version"))->text(), QStringLiteral("1.6  2.5"));
    }

    void split_answers_are_put_together_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("in order") << QStringLiteral("in_order") << false;
        QTest::newRow("shuffled") << QStringLiteral("shuffled") << false;
        // The hardest case: the parts must be back in their order before they can be unpacked.
        QTest::newRow("compressed, shuffled") << QStringLiteral("shuffled") << true;
    }
    void split_answers_are_put_together()
    {
        QFETCH(QString, order);
        QFETCH(bool, compressed);
        json server = full_server();
        server["split_size"] = 64;  // every answer in several parts
        // The json library does not know QString, hence the conversion.
        server["split_order"] = order.toStdString();
        server["compressed"] = compressed;
        Fixture f(json::array({server}));
        ServerDetailsWindow* window = f.open_from_list({f.record(0)});
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->players_message().isEmpty() && window->rules_message().isEmpty(), 10000);
        // The same values as for an unsplit answer, so a lost, doubled or swapped part shows up as
        // a difference.
        QCOMPARE(names_in(*window->players_model(), PlayerTableModel::NameColumn),
                 (QStringList{QStringLiteral("<b>Speedy</b> 🏁"), QStringLiteral("Jörg Rennfahrer")}));
        QCOMPARE(names_in(*window->rules_model(), RuleTableModel::NameColumn),
                 (QStringList{"RaceLength", "DamageType", "TyreWear"}));
        QCOMPARE(window->value_label(QStringLiteral("version"))->text(), QStringLiteral("1.6.5.2"));
    }

    // The window goes while its server is still being asked: the query ends with it, and its
    // answer, had it come, has nowhere to go.
    void closing_mid_query_ends_the_query()
    {
        json server = full_server();
        server["details_behaviour"] = "silent";
        Fixture f(json::array({server}));
        ServerDetailsWindow* window = f.open_from_list({f.record(0)});
        QVERIFY(window);
        QCOMPARE(window->players_message(), QStringLiteral("Asking the server..."));
        // Waits until the question has reached the server; closing any earlier would leave no
        // query under way to end.
        QTRY_VERIFY(f.simulator->player_requests(0) > 0);
        window->close();
        QTRY_VERIFY(!f.test.app->details_window());
        // Players and rules are counted together, because either could be the question still being
        // repeated.
        const int asked = f.simulator->player_requests(0) + f.simulator->rules_requests(0);
        QTest::qWait(300);
        QCOMPARE(f.simulator->player_requests(0) + f.simulator->rules_requests(0), asked);
        // A new window opens as usual.
        QTest::mouseClick(f.test.app->server_list()->details_button(), Qt::LeftButton);
        QVERIFY(f.test.app->details_window());
    }

    void nothing_selected_warns()
    {
        Fixture f(json::array({full_server()}));
        // Clicked without open_from_list(), so no row is current. The message box goes to the
        // dialog log and does not block the test.
        QTest::mouseClick(f.test.app->server_list()->details_button(), Qt::LeftButton);
        QVERIFY(!f.test.app->details_window());
        QCOMPARE(f.test.log->count(QStringLiteral("warning")), 1);
        QCOMPARE(f.test.log->last(QStringLiteral("warning"))->text, QStringLiteral("Please select a server!"));
    }

    void answers_that_do_not_come_data()
    {
        QTest::addColumn<QString>("details_behaviour");
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("players_message");
        QTest::newRow("silent to players and rules")
            << QStringLiteral("silent") << 3 << QStringLiteral("The server did not answer in time.");
        // An answer that cannot be read counts as none, so this row expects the same text as
        // silence.
        QTest::newRow("junk for players and rules")
            << QStringLiteral("garbage") << 3 << QStringLiteral("The server did not answer in time.");
        // The server does answer here, with an empty list, and that must not read like a failure.
        QTest::newRow("nobody on the server")
            << QStringLiteral("challenge") << 0 << QStringLiteral("Nobody is on the server.");
    }
    void answers_that_do_not_come()
    {
        QFETCH(QString, details_behaviour);
        QFETCH(int, players);
        QFETCH(QString, players_message);
        json server = full_server();
        server["details_behaviour"] = details_behaviour.toStdString();
        server["players"] = players;
        server["max_players"] = 24;
        // The two drivers of full_server() would contradict the count set above.
        server.erase("players_list");
        Fixture f(json::array({server}));
        ServerDetailsWindow* window = f.open_from_list({f.record(0)});
        QVERIFY(window);
        QCOMPARE(window->players_message(), QStringLiteral("Asking the server..."));
        QTRY_COMPARE_WITH_TIMEOUT(window->players_message(), players_message, 10000);
        // The row with nobody on the server is no silence, so it has no such text to expect for
        // the rules.
        if (details_behaviour != QStringLiteral("challenge")) {
            QCOMPARE(window->rules_message(), QStringLiteral("The server did not answer in time."));
        }
        // The info answer still came, and a server with seats offers no wait.
        QCOMPARE(window->value_label(QStringLiteral("players"))->text(),
                 QString::number(players) + QStringLiteral("/24"));
        QVERIFY(!window->wait_button()->isVisible());

        // The window stays usable: REFRESH asks again.
        QTest::mouseClick(window->refresh_button(), Qt::LeftButton);
        // The old result has to give way to the asking text at once, which proves that a new query
        // started: the text awaited next is the same as before the click.
        QCOMPARE(window->players_message(), QStringLiteral("Asking the server..."));
        QTRY_COMPARE_WITH_TIMEOUT(window->players_message(), players_message, 10000);
    }

    void a_server_that_never_answers_keeps_the_lists_values()
    {
        Fixture f(json::array({full_server()}));
        ServerRecord record = f.record(0);
        record.query_port = 9;  // nothing listens there
        ServerDetailsWindow* window = f.open_from_list({record});
        QVERIFY(window);
        QTRY_COMPARE_WITH_TIMEOUT(window->players_message(), QStringLiteral("The server did not answer in time."),
                                  10000);
        QCOMPARE(window->rules_message(), QStringLiteral("The server did not answer in time."));
        QCOMPARE(window->value_label(QStringLiteral("players"))->text(), QStringLiteral("2/2"));
        QCOMPARE(window->value_label(QStringLiteral("ping"))->text(), QStringLiteral("30"));
        // Only the server tells these: unknown, in rows that stay where they are.
        for (const QString& field : {QStringLiteral("version"), QStringLiteral("bots")}) {
            QVERIFY(window->value_row(field)->isVisible());
            QCOMPARE(window->value_label(field)->text(), QStringLiteral("-"));
        }
    }

    // Version and Bots come a moment after the window opens: their rows are there from the start,
    // so that nothing in the window moves when they arrive.
    void nothing_moves_when_the_answer_comes()
    {
        json server = full_server();
        server["delay_ms"] = 500;
        Fixture f(json::array({server}));
        ServerDetailsWindow* window = f.open_from_list({f.record(0)});
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QStringList fields{"track", "address", "players", "ping", "password", "version", "bots"};
        const auto tops = [&] {
            QList<int> result;
            for (const QString& field : fields) {
                QWidget* row = window->value_row(field);
                result.append(row->isVisible() ? row->mapTo(window, QPoint()).y() : -1);
            }
            result.append(window->players_view()->mapTo(window, QPoint()).y());
            result.append(window->rules_view()->mapTo(window, QPoint()).y());
            result.append(window->refresh_button()->mapTo(window, QPoint()).y());
            return result;
        };
        QCOMPARE(window->value_label(QStringLiteral("version"))->text(), QStringLiteral("…"));
        QCOMPARE(window->value_label(QStringLiteral("bots"))->text(), QStringLiteral("…"));
        const QList<int> before = tops();
        QVERIFY(!before.contains(-1));
        QTRY_COMPARE_WITH_TIMEOUT(window->value_label(QStringLiteral("version"))->text(), QStringLiteral("1.6.5.2"),
                                  10000);
        QCOMPARE(window->value_label(QStringLiteral("bots"))->text(), QStringLiteral("1"));
        QTRY_VERIFY_WITH_TIMEOUT(window->players_message().isEmpty(), 10000);
        QCOMPARE(tops(), before);
    }

    // A driver of the player table becomes a friend and stops being one; the list is saved at once.
    void friend_action_on_the_player_table()
    {
        Fixture f(json::array({full_server()}));
        ServerDetailsWindow* window = f.open_from_list({f.record(0)});
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->players_message().isEmpty(), 10000);
        // With no driver selected the button does nothing, and is disabled to say so.
        QCOMPARE(window->friend_button()->text(), QStringLiteral("ADD FRIEND"));
        QVERIFY(!window->friend_button()->isEnabled());
        QTest::mouseClick(window->friend_button(), Qt::LeftButton);
        QVERIFY(f.test.app->core().friends().names().isEmpty());

        QTreeView* players = window->players_view();
        int row = 0;
        while (players->model()->index(row, PlayerTableModel::NameColumn).data().toString() != u"Jörg Rennfahrer") {
            ++row;
            QVERIFY(row < players->model()->rowCount());
        }
        players->selectionModel()->select(players->model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QVERIFY(window->friend_button()->isEnabled());
        QTest::mouseClick(window->friend_button(), Qt::LeftButton);
        QCOMPARE(f.test.app->core().friends().names(), QStringList{QStringLiteral("Jörg Rennfahrer")});
        QCOMPARE(window->friend_button()->accessibleName(), QStringLiteral("REMOVE FRIEND"));
        QTest::mouseClick(window->friend_button(), Qt::LeftButton);
        QVERIFY(f.test.app->core().friends().names().isEmpty());
        QCOMPARE(window->friend_button()->text(), QStringLiteral("ADD FRIEND"));
    }

    void seat_wait_joins_when_a_seat_frees()
    {
        Fixture f(json::array({full_server()}));
        ServerDetailsWindow* window = f.open_from_list({f.record(0)});
        QVERIFY(window);
        // Clicked without waiting for the server's first answer: the record's own 2/2 is enough to
        // offer the wait.
        QTest::mouseClick(window->wait_button(), Qt::LeftButton);
        QVERIFY(window->waiting_for_seat());
        QCOMPARE(window->wait_button()->accessibleName(), QStringLiteral("CANCEL"));
        QTRY_VERIFY_WITH_TIMEOUT(window->wait_status()->text().startsWith(
                                     QStringLiteral("Waiting for a seat: 2/2 on the server, last checked at ")),
                                 5000);
        // The status above names a time of a check, so at least one has found the server full, and
        // it must not have joined.
        QVERIFY(f.links().isEmpty());

        // One player on two seats: the next check finds room, sends the join and closes the
        // window.
        f.simulator->set_players(0, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!f.test.app->details_window(), 5000);
        // The link carries the game port 27000, not the query port, and an empty password for an
        // open server.
        QTRY_COMPARE(f.links(), QStringList{steam_run_link(QStringLiteral("127.0.0.1"), 27000, QString())});
        // Told on the desktop too, for a player who went to do something else meanwhile.
        QCOMPARE(f.notifier->shown.size(), std::size_t{1});
        QCOMPARE(f.notifier->shown.front().kind, Notification::Kind::seat_free);
        QCOMPARE(f.notifier->shown.front().server_name, f.record(0).name);
    }

    void seat_wait_on_a_protected_server_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("waits");
        QTest::addColumn<QString>("warning");  // the message box that says why no wait started
        const QString required = translate(QStringLiteral("en"), QStringLiteral("password_required"));
        const QString control = translate(QStringLiteral("en"), QStringLiteral("password_control_chars"));
        QTest::newRow("password given") << std::optional<QString>(QStringLiteral("pit/lane")) << true << QString();
        // The game would refuse the join and the seat would be lost.
        QTest::newRow("empty answer") << std::optional<QString>(QString()) << false << required;
        QTest::newRow("prompt cancelled") << std::optional<QString>() << false << QString();
        QTest::newRow("control character refused")
            << std::optional<QString>(QStringLiteral("a\nb")) << false << control;
        // In a link, what follows the space would be the game's own commands.
        QTest::newRow("white space refused") << std::optional<QString>(QStringLiteral("pit lane +exec evil")) << false
                                             << translate(QStringLiteral("en"), QStringLiteral("password_white_space"));
        QTest::newRow("leading switch refused")
            << std::optional<QString>(QStringLiteral("-novid")) << false
            << translate(QStringLiteral("en"), QStringLiteral("password_leading_switch"));
    }
    void seat_wait_on_a_protected_server()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, waits);
        QFETCH(QString, warning);
        json server = full_server();
        server["password"] = true;
        Fixture f(json::array({server}));
        ServerDetailsWindow* window = f.open_from_list({f.record(0, true)});
        QVERIFY(window);
        f.test.log->text_answers = {answer};
        QTest::mouseClick(window->wait_button(), Qt::LeftButton);
        const DialogLog::Entry* prompt = f.test.log->last(QStringLiteral("ask_text"));
        QVERIFY(prompt);
        QVERIFY(prompt->masked);
        QCOMPARE(prompt->text, QStringLiteral("Password for [DE] Nordschleife Nights:"));
        QCOMPARE(window->waiting_for_seat(), waits);
        const DialogLog::Entry* box = f.test.log->last(QStringLiteral("warning"));
        QCOMPARE(box ? box->text : QString(), warning);
        if (!waits) {
            QCOMPARE(window->wait_button()->accessibleName(), QStringLiteral("WAIT FOR A SEAT"));
            QVERIFY(window->wait_status()->text().isEmpty());
            return;
        }
        f.simulator->set_players(0, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!f.test.app->details_window(), 5000);
        QTRY_COMPARE(f.links(), QStringList{steam_run_link(QStringLiteral("127.0.0.1"), 27000, *answer)});
    }

    // Whether a join asks for a password and what it carries, by the action (CONNECT TO FAVORITE
    // or a wait for a seat), the server (open or protected) and the password at hand: a favorite's
    // stored one is used as it is; with none usable (none stored, an empty one, or one that cannot
    // be opened on this account) a wait on a protected server asks like one from the list. CONNECT
    // asks only when the stored password cannot be opened and the server is protected: by the
    // list's values, or, never listed, because the favorite holds a password. An empty answer never
    // joins a protected server.
    void join_password_by_case_data()
    {
        QTest::addColumn<QString>("action");  // "wait" or "connect"
        // "list" (a wait opened from the server list), or the favorite's password: "none",
        // "" (empty), "s3cret", "unopened"
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("protected_server");
        QTest::addColumn<bool>("listed");  // the last load listed the server (with its lock)
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<std::optional<QString>>("joins_with");  // nothing: no join
        const std::optional<QString> typed(QStringLiteral("typed/pw"));
        const std::optional<QString> empty_answer{QString()};
        const std::optional<QString> no_join;
        const auto with = [](const QString& password) { return std::optional<QString>(password); };
        for (const bool protected_server : {true, false}) {
            const char* kind = protected_server ? "protected" : "open";
            const QString asked_for = protected_server ? *typed : QString();
            QTest::addRow("wait, list record, %s", kind)
                << "wait"
                << "list" << protected_server << true << typed << protected_server << with(asked_for);
            QTest::addRow("wait, favorite without a password, %s", kind)
                << "wait"
                << "none" << protected_server << false << typed << protected_server << with(asked_for);
            QTest::addRow("wait, favorite with a password, %s", kind)
                << "wait"
                << "s3cret" << protected_server << false << typed << false << with("s3cret");
            QTest::addRow("wait, favorite with an empty password, %s", kind)
                << "wait"
                << "" << protected_server << false << typed << protected_server << with(asked_for);
            QTest::addRow("wait, favorite whose password cannot be opened, %s", kind)
                << "wait"
                << "unopened" << protected_server << false << typed << protected_server << with(asked_for);
            // One that would not reach the game as one password is not waited with either.
            QTest::addRow("wait, favorite with an unusable password, %s", kind)
                << "wait"
                << "hostile" << protected_server << false << typed << protected_server << with(asked_for);

            QTest::addRow("connect, favorite without a password, %s", kind)
                << "connect"
                << "none" << protected_server << true << typed << false << with(QString());
            QTest::addRow("connect, favorite with an empty password, %s", kind)
                << "connect"
                << "" << protected_server << true << typed << false << with(QString());
            QTest::addRow("connect, favorite with a password, %s", kind)
                << "connect"
                << "s3cret" << protected_server << true << typed << false << with("s3cret");
            QTest::addRow("connect, favorite whose password cannot be opened, %s", kind)
                << "connect"
                << "unopened" << protected_server << true << typed << protected_server << with(asked_for);
        }
        QTest::newRow("connect, password cannot be opened, never listed")
            << "connect"
            << "unopened" << true << false << typed << true << with(*typed);
        for (const char* action : {"wait", "connect"}) {
            QTest::addRow("%s, password cannot be opened, protected, empty answer", action)
                << action << "unopened" << true << true << empty_answer << true << no_join;
            QTest::addRow("%s, password cannot be opened, protected, prompt cancelled", action)
                << action << "unopened" << true << true << std::optional<QString>() << true << no_join;
        }
        QTest::newRow("wait, list record, protected, empty answer")
            << "wait"
            << "list" << true << true << empty_answer << true << no_join;
    }
    void join_password_by_case()
    {
        QFETCH(QString, action);
        QFETCH(QString, origin);
        QFETCH(bool, protected_server);
        QFETCH(bool, listed);
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, prompt);
        QFETCH(std::optional<QString>, joins_with);
        json server = full_server();
        server["password"] = protected_server;
        Fixture f(json::array({server}));
        const ServerRecord record = f.record(0, protected_server);
        if (origin != u"list") {
            const QString stored = origin == u"s3cret" ? origin
                : origin == u"hostile"                 ? QStringLiteral("pw +exec evil")
                                                       : QString();
            Favorite favorite = FavoritesBook::make(record.name, record.ip, record.port, record.query_port, stored);
            if (origin == u"none") {
                favorite.password.reset();
            } else if (origin == u"unopened") {
                favorite.password.reset();
                favorite.stored_password = "sealed on another account";
                favorite.password_unopened = true;
            }
            f.test.app->favorites().add(favorite);
            f.test.app->favorites_panel()->refresh_favorites_list();
        }
        ServerDetailsWindow* window = nullptr;
        if (origin == u"list") {
            window = f.open_from_list({record});
        } else if (listed) {
            f.test.app->show_listed({std::make_shared<ServerRecord>(record)});
            // The favorites learn the list's values a moment after the load's end.
            QTRY_VERIFY(f.test.app->favorites_panel()->model()->servers_loaded());
        }
        QTreeView* favorites = f.test.app->favorites_panel()->view();
        if (origin != u"list") {
            favorites->setCurrentIndex(favorites->model()->index(0, 0));
        }

        f.test.log->text_answers = {answer};
        if (action == u"connect") {
            QSignalSpy joins(f.test.app->favorites_panel(), &FavoritesPanel::join_requested);
            QTest::mouseClick(f.test.app->favorites_panel()->connect_button(), Qt::LeftButton);
            QCOMPARE(f.test.log->count(QStringLiteral("ask_text")), prompt ? 1 : 0);
            // The panel always asks for the join; the application decides what it carries.
            QCOMPARE(joins.size(), 1);
        } else {
            if (origin != u"list") {
                QTest::mouseClick(f.test.app->favorites_panel()->details_button(), Qt::LeftButton);
                window = f.test.app->details_window();
            }
            QVERIFY(window);
            QTRY_VERIFY_WITH_TIMEOUT(window->wait_button()->isVisible() &&
                                         window->value_label(QStringLiteral("version"))->text() == u"1.6.5.2",
                                     10000);
            QTest::mouseClick(window->wait_button(), Qt::LeftButton);
            QCOMPARE(f.test.log->count(QStringLiteral("ask_text")), prompt ? 1 : 0);
            QCOMPARE(window->waiting_for_seat(), joins_with.has_value());
            f.simulator->set_players(0, 1);
        }
        const bool refused = answer && answer->isEmpty() && prompt;
        QCOMPARE(f.test.log->count(QStringLiteral("warning")), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(f.test.log->last(QStringLiteral("warning"))->text,
                     QStringLiteral("This server needs its password, and Lapwire does not join it without one."));
        }
        if (!joins_with) {
            QTest::qWait(300);  // several paces of a wait, had one started
            QVERIFY(f.links().isEmpty());
            return;
        }
        if (action == u"wait") {
            QTRY_VERIFY_WITH_TIMEOUT(!f.test.app->details_window(), 5000);
        }
        QTRY_COMPARE(f.links(), QStringList{steam_run_link(QStringLiteral("127.0.0.1"), 27000, *joins_with)});
    }

    // A server that gets a password while the wait runs stops the wait and asks, rather than
    // joining without one; the wait goes on with the password given, or ends when the prompt is
    // cancelled or answered with nothing.
    void seat_wait_asks_when_the_server_gets_a_password_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::newRow("password given") << std::optional<QString>(QStringLiteral("late/pw"));
        QTest::newRow("prompt cancelled") << std::optional<QString>();
        QTest::newRow("empty answer") << std::optional<QString>(QString());
    }
    void seat_wait_asks_when_the_server_gets_a_password()
    {
        QFETCH(std::optional<QString>, answer);
        Fixture f(json::array({full_server()}));
        ServerDetailsWindow* window = f.open_from_list({f.record(0)});
        QVERIFY(window);
        // The window's first answer must be in before the password appears, or on a busy machine
        // that earlier answer ("No") lands after the seat check's "Yes".
        QTRY_VERIFY_WITH_TIMEOUT(window->players_message().isEmpty() && window->rules_message().isEmpty(), 10000);
        QTest::mouseClick(window->wait_button(), Qt::LeftButton);
        QCOMPARE(f.test.log->count(QStringLiteral("ask_text")), 0);
        QVERIFY(window->waiting_for_seat());

        f.test.log->text_answers = {answer};
        f.simulator->set_password(0, true);
        QTRY_COMPARE_WITH_TIMEOUT(f.test.log->count(QStringLiteral("ask_text")), 1, 5000);
        QCOMPARE(window->value_label(QStringLiteral("password"))->text(), QStringLiteral("Yes"));
        // Asked in the window that shows the wait: the desktop is told nothing.
        QVERIFY(f.notifier->shown.empty());
        const bool waits = answer && !answer->isEmpty();
        QCOMPARE(window->waiting_for_seat(), waits);
        QCOMPARE(f.test.log->count(QStringLiteral("warning")), answer && !waits ? 1 : 0);
        f.simulator->set_players(0, 1);
        if (!waits) {
            QTest::qWait(400);
            QVERIFY(f.test.app->details_window());
            QVERIFY(f.links().isEmpty());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!f.test.app->details_window(), 5000);
        QTRY_COMPARE(f.links(), QStringList{steam_run_link(QStringLiteral("127.0.0.1"), 27000, *answer)});
    }

    // The prompt for a password may stay open for minutes. The check that found the server
    // protected (and, here, a seat free) is from before it: the wait asks the server again when
    // the prompt closes, and the seat taken in the meantime is waited for.
    void seat_wait_asks_again_after_the_prompt()
    {
        Fixture f(json::array({full_server()}));
        ServerDetailsWindow* window = f.open_from_list({f.record(0)});
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->players_message().isEmpty() && window->rules_message().isEmpty(), 10000);
        QTest::mouseClick(window->wait_button(), Qt::LeftButton);
        QVERIFY(window->waiting_for_seat());
        QSignalSpy joins(&f.test.app->core().watch(), &Watch::join_due);

        f.test.log->text_answers = {std::optional<QString>(QStringLiteral("late/pw"))};
        f.test.log->while_asking = [&f] {
            f.simulator->set_players(0, 2);
            QTest::qWait(300);
        };
        f.simulator->set_password(0, true);
        f.simulator->set_players(0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.test.log->count(QStringLiteral("ask_text")), 1, 5000);
        f.test.log->while_asking = {};
        QTest::qWait(400);  // several checks of the new wait
        QCOMPARE(joins.size(), 0);
        QVERIFY(f.links().isEmpty());
        QCOMPARE(f.test.app->details_window(), window);
        QVERIFY(window->waiting_for_seat());

        f.simulator->set_players(0, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!f.test.app->details_window(), 5000);
        QTRY_COMPARE(f.links(),
                     QStringList{steam_run_link(QStringLiteral("127.0.0.1"), 27000, QStringLiteral("late/pw"))});
    }

    // The wait is cancelled while the answer that reports a free seat is already on its way: the
    // wait is only deleted later, but it joins nothing.
    void cancel_drops_an_answer_already_on_its_way()
    {
        json server = full_server();
        server["delay_ms"] = 300;
        Fixture f(json::array({server}));
        f.test.app->set_seat_watch_timing(
            SeatWatchTiming{std::chrono::seconds(2), std::chrono::seconds(60), std::chrono::seconds(2)});
        ServerDetailsWindow* window = f.open_from_list({f.record(0)});
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->players_message().isEmpty() && window->rules_message().isEmpty(), 10000);
        f.simulator->set_players(0, 1);
        const int asked = f.simulator->requests(0);
        QTest::mouseClick(window->wait_button(), Qt::LeftButton);
        QVERIFY(window->waiting_for_seat());
        QSignalSpy joins(&f.test.app->core().watch(), &Watch::join_due);
        // Without handling an event, until the server has answered the check and the answer waits
        // in the window's queue.
        for (int i = 0; i < 200 && f.simulator->requests(0) == asked; ++i) {
            QThread::msleep(10);
        }
        QVERIFY(f.simulator->requests(0) > asked);
        QThread::msleep(700);
        QTest::mouseClick(window->wait_button(), Qt::LeftButton);
        QVERIFY(!window->waiting_for_seat());
        QCOMPARE(joins.size(), 0);
        QTest::qWait(300);
        QVERIFY(f.links().isEmpty());
    }

    void seat_wait_reports_a_silent_server_and_gives_up()
    {
        Fixture f(json::array({full_server()}));
        // The second value is the limit after which the wait gives up; at 1.5 seconds it leaves
        // room for several checks of 100 ms, so the status below can appear first.
        f.test.app->set_seat_watch_timing(SeatWatchTiming{
            std::chrono::milliseconds(100), std::chrono::milliseconds(1500), std::chrono::milliseconds(100)});
        ServerRecord record = f.record(0);
        record.query_port = 9;  // nothing listens there
        ServerDetailsWindow* window = f.open_from_list({record});
        QVERIFY(window);
        QTest::mouseClick(window->wait_button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            window->wait_status()->text().startsWith(QStringLiteral("The server is not answering (last checked at ")),
            5000);
        // The text speaks of 30 minutes whatever limit is set, so it is the same after 1.5 seconds
        // here.
        QTRY_COMPARE_WITH_TIMEOUT(window->wait_status()->text(),
                                  QStringLiteral("No seat came free within 30 minutes. Lapwire has stopped waiting."),
                                  10000);
        QVERIFY(!window->waiting_for_seat());
        QCOMPARE(window->wait_button()->accessibleName(), QStringLiteral("WAIT FOR A SEAT"));
        QVERIFY(f.links().isEmpty());
        // One notice for the whole wait, not one for each check without an answer.
        QCOMPARE(f.notifier->shown.size(), std::size_t{1});
        QCOMPARE(f.notifier->shown.front().kind, Notification::Kind::seat_gave_up);
    }

    void cancel_ends_the_wait()
    {
        Fixture f(json::array({full_server()}));
        ServerDetailsWindow* window = f.open_from_list({f.record(0)});
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->players_message().isEmpty(), 10000);
        QTest::mouseClick(window->wait_button(), Qt::LeftButton);
        QVERIFY(window->waiting_for_seat());
        QTest::mouseClick(window->wait_button(), Qt::LeftButton);
        QVERIFY(!window->waiting_for_seat());
        QCOMPARE(window->wait_button()->accessibleName(), QStringLiteral("WAIT FOR A SEAT"));
        QVERIFY(!f.test.app->core().watch().seat_wait(f.record(0).address_key()));
        const int asked = f.simulator->requests(0);
        f.simulator->set_players(0, 1);
        QTest::qWait(600);  // several paces of the watch
        QVERIFY(f.links().isEmpty());
        QCOMPARE(f.simulator->requests(0), asked);
    }

    // The wait is the watch's: closing the window leaves it running, the details opened again
    // show it, and with no window open it joins and tells the desktop when a seat frees.
    void closing_the_window_keeps_the_wait()
    {
        Fixture f(json::array({full_server()}));
        ServerDetailsWindow* window = f.open_from_list({f.record(0)});
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->players_message().isEmpty(), 10000);
        QTest::mouseClick(window->wait_button(), Qt::LeftButton);
        QVERIFY(window->waiting_for_seat());
        window->close();
        QTRY_VERIFY(!f.test.app->details_window());
        const int asked = f.simulator->requests(0);
        QTRY_VERIFY_WITH_TIMEOUT(f.simulator->requests(0) > asked + 1, 5000);  // still asked
        QVERIFY(f.test.app->core().watch().seat_wait(f.record(0).address_key()));

        f.test.app->open_details(f.record(0));
        window = f.test.app->details_window();
        QVERIFY(window);
        QVERIFY(window->waiting_for_seat());
        QCOMPARE(window->wait_button()->accessibleName(), QStringLiteral("CANCEL"));
        window->close();
        QTRY_VERIFY(!f.test.app->details_window());

        QVERIFY(f.links().isEmpty());
        f.simulator->set_players(0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.links(), QStringList{steam_run_link(QStringLiteral("127.0.0.1"), 27000, QString())},
                                  5000);
        QCOMPARE(f.notifier->shown.size(), std::size_t{1});
        QCOMPARE(f.notifier->shown.front().kind, Notification::Kind::seat_free);
        QVERIFY(!f.test.app->core().watch().seat_wait(f.record(0).address_key()));
    }

    // A server that gets a password while its wait runs with no window open: nowhere to ask, so
    // the wait stops and the desktop says so; opening the notification shows the details, where
    // WAIT FOR A SEAT asks for the password and waits again with it.
    void a_password_with_no_window_open_is_told()
    {
        Fixture f(json::array({full_server()}));
        ServerDetailsWindow* window = f.open_from_list({f.record(0)});
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->players_message().isEmpty() && window->rules_message().isEmpty(), 10000);
        QTest::mouseClick(window->wait_button(), Qt::LeftButton);
        QVERIFY(window->waiting_for_seat());
        window->close();
        QTRY_VERIFY(!f.test.app->details_window());

        const QString key = f.record(0).address_key();
        f.simulator->set_password(0, true);
        QTRY_COMPARE_WITH_TIMEOUT(f.notifier->shown.size(), std::size_t{1}, 5000);
        const Notification told = f.notifier->shown.front();
        QCOMPARE(told.kind, Notification::Kind::seat_password_needed);
        QCOMPARE(told.title, QStringLiteral("Stopped waiting: the server now asks for a password"));
        QCOMPARE(told.address_key, key);
        QVERIFY(!f.test.app->core().watch().seat_wait(key));
        QCOMPARE(f.test.log->count(QStringLiteral("ask_text")), 0);
        f.simulator->set_players(0, 1);
        QTest::qWait(400);
        QVERIFY(f.links().isEmpty());

        f.simulator->set_players(0, 2);
        f.notifier->activate(key);
        window = f.test.app->details_window();
        QVERIFY(window);
        QTRY_COMPARE_WITH_TIMEOUT(window->value_label(QStringLiteral("password"))->text(), QStringLiteral("Yes"),
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(window->wait_button()->isVisible(), 5000);
        f.test.log->text_answers = {std::optional<QString>(QStringLiteral("late/pw"))};
        QTest::mouseClick(window->wait_button(), Qt::LeftButton);
        QCOMPARE(f.test.log->count(QStringLiteral("ask_text")), 1);
        QVERIFY(window->waiting_for_seat());
        f.simulator->set_players(0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(
            f.links(), QStringList{steam_run_link(QStringLiteral("127.0.0.1"), 27000, QStringLiteral("late/pw"))},
            5000);
        QCOMPARE(f.notifier->shown.size(), std::size_t{2});
        QCOMPARE(f.notifier->shown.back().kind, Notification::Kind::seat_free);
    }
};

// Real windows are shown here, so the tests need a full QApplication, unlike those for the models
// alone.
QTEST_MAIN(TestDetailsWindow)
#include "test_details_window.moc"
