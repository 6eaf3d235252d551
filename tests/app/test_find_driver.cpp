// Finding a driver through the main window against the loopback simulator: the rosters asked
// after a load (challenge, split, silent, empty servers), the find window's search and status
// line and how many drivers a search finds, its headings beside the list's, joining and opening
// details from a result, REFRESH renewing the rosters, the friends-only view and the hint about
// live updates.
#include "a2s_simulator.h"
#include "app/find_driver_window.h"
#include "favorites/friends_book.h"
#include "favorites/user_lists.h"
#include "launch/steam_launch.h"
#include "server_list/driver_search.h"
#include "server_list/filter_bar.h"
#include "server_list/server_table_model.h"
#include "support/stand_in_programs.h"
#include "support/test_app.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <nlohmann/json.hpp>

using namespace lapwire::app;
using namespace lapwire::core;
using namespace lapwire::favorites;
using namespace lapwire::launch;
using namespace lapwire::list;

using json = nlohmann::ordered_json;

namespace {

json driver(const char* name, int score = 10)
{
    return {{"name", name}, {"score", score}, {"seconds", 600.0}};
}

// Server 0 guards its players behind a challenge, 1 answers at once, 2 splits a long roster over
// compressed parts sent out of order, 3 never tells its players, 4 is empty and 5 does not answer
// at all (its players come from the Web API).
json league_servers()
{
    json long_roster = json::array();
    for (int i = 0; i < 40; ++i) {
        long_roster.push_back(driver(("Grid filler number " + std::to_string(i)).c_str(), i));
    }
    long_roster[7] = driver("Max Verstappen", 99);
    return json::array({
        {{"name", "GT3 Sprint"},
         {"map", "Spa"},
         {"max_players", 24},
         {"details_behaviour", "challenge"},
         {"players_list", json::array({driver("Max Verstappen"), driver("Jo\u0308rg Bru\u0308ckner"), driver("")})}},
        {{"name", "Endurance League"},
         {"map", "Le_Mans"},
         {"max_players", 30},
         {"password", true},
         {"details_behaviour", "direct"},
         {"players_list", json::array({driver("Lena Ortiz"), driver("Ayrton")})}},
        {{"name", "Full grid"},
         {"map", "Interlagos"},
         {"max_players", 64},
         {"details_behaviour", "challenge"},
         {"split_size", 200},
         {"split_order", "shuffled"},
         {"compressed", true},
         {"players_list", long_roster}},
        {{"name", "Quiet one"}, {"map", "Imola"}, {"players", 4}, {"max_players", 20}, {"details_behaviour", "silent"}},
        {{"name", "Empty lobby"}, {"map", "Monza"}, {"players", 0}, {"max_players", 20}},
        {{"name", "Gone"},
         {"map", "Suzuka"},
         {"players", 3},
         {"max_players", 20},
         {"behaviour", "silent"},
         {"api", {{"players", 3}, {"max_players", 20}}}},
    });
}

struct Fixture {
    FakeXdgOpen opener;
    Simulator simulator{scenario_from_json(json{{"servers", league_servers()}})};
    std::unique_ptr<TestApp> test;

    explicit Fixture(bool load_at_start = true)
    {
        QString error;
        if (!simulator.start(&error)) {
            qFatal("simulator: %s", qPrintable(error));
        }
        TestApp::Options options;
        options.config = QByteArray::fromStdString(json{{"steam_api_key", "0123456789ABCDEF0123456789ABCDEF"},
                                                        {"steam_api_url", simulator.api_url().toString().toStdString()}}
                                                       .dump());
        options.keep_first_load_away = !load_at_start;
        test = std::make_unique<TestApp>(options);
        test->root.show();
    }

    AppUnderTest& app() const { return *test->app; }

    bool rosters_in() const
    {
        return app().servers_loaded() && !app().core().rosters().collecting() &&
            !app().core().rosters().rosters().empty();
    }

    FindDriverWindow* open_find_window() const
    {
        QTest::mouseClick(app().server_list()->find_driver_button(), Qt::LeftButton);
        return app().find_window();
    }

    const ServerRoster& roster_of(const QString& name) const
    {
        for (const ServerRoster& roster : app().core().rosters().rosters()) {
            if (roster.server->name == name) {
                return roster;
            }
        }
        qFatal("no roster for %s", qPrintable(name));
    }

    QStringList links() const
    {
        QStringList result;
        for (const QStringList& start : opener.starts()) {
            result.append(start.join(u' '));
        }
        return result;
    }
};

QStringList results(const FindDriverWindow& window)
{
    QStringList result;
    const DriverResultsModel& model = *window.results_model();
    for (int row = 0; row < model.rowCount(); ++row) {
        const auto server = model.server(row);
        // A friend seen on no server has no record: the cell's text stands in for one.
        result.append(model.driver(row) + QStringLiteral(" @ ") +
                      (server ? server->name : model.index(row, DriverResultsModel::ServerColumn).data().toString()));
    }
    return result;
}

// Clicks a heading as a hand would.
void click_heading(QTreeView* view, int section)
{
    QHeaderView* header = view->header();
    const QPoint centre(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

void select_row(FindDriverWindow& window, int row)
{
    window.results_view()->selectionModel()->select(window.results_model()->index(row, 1),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The friends, as the user keeps them, before the window opens.
void befriend(const Fixture& f, const QStringList& names)
{
    for (const QString& name : names) {
        QVERIFY(!f.app().core().friend_list().add(name));
    }
}

}  // namespace

class TestFindDriver final : public QObject {
    Q_OBJECT

private slots:
    void rosters_are_asked_after_the_load()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in(), 15000);
        using State = ServerRoster::State;
        QCOMPARE(f.app().core().rosters().rosters().size(), std::size_t{6});
        // The connecting player without a name is left out.
        QCOMPARE(f.roster_of(QStringLiteral("GT3 Sprint")).state, State::answered);
        QCOMPARE(f.roster_of(QStringLiteral("GT3 Sprint")).drivers,
                 (QStringList{QStringLiteral("Max Verstappen"), QStringLiteral("Jo\u0308rg Bru\u0308ckner")}));
        QCOMPARE(f.roster_of(QStringLiteral("Endurance League")).drivers,
                 (QStringList{QStringLiteral("Lena Ortiz"), QStringLiteral("Ayrton")}));
        const ServerRoster& split = f.roster_of(QStringLiteral("Full grid"));
        QCOMPARE(split.state, State::answered);
        QCOMPARE(split.drivers.size(), 40);
        QCOMPARE(split.drivers[7], QStringLiteral("Max Verstappen"));
        QCOMPARE(f.roster_of(QStringLiteral("Quiet one")).state, State::silent);
        QCOMPARE(f.roster_of(QStringLiteral("Gone")).state, State::silent);
        // An empty server is not asked: it has nobody to name.
        QCOMPARE(f.roster_of(QStringLiteral("Empty lobby")).state, State::answered);
        QCOMPARE(f.simulator.player_requests(4), 0);
        QCOMPARE(f.app().core().rosters().asked(), std::size_t{5});
        QCOMPARE(f.app().core().rosters().settled(), std::size_t{5});
        // Asked with the challenge round: a request without one, then one that echoes it.
        QCOMPARE(f.simulator.player_requests(0), 2);
    }

    void find_window_searches_across_servers()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in(), 15000);
        FindDriverWindow* window = f.open_find_window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->status_line()->text(),
                 QStringLiteral("44 drivers on 3 servers\nNo answer from: Quiet one, Gone"));
        QCOMPARE(window->results_model()->rowCount(), 44);

        QTest::keyClicks(window->search_box(), QStringLiteral("VERSTAPPEN"));
        QCOMPARE(
            results(*window),
            (QStringList{QStringLiteral("Max Verstappen @ GT3 Sprint"), QStringLiteral("Max Verstappen @ Full grid")}));
        QVERIFY(window->no_match_line()->isHidden());
        // While a search is typed the line says how many drivers it finds.
        QCOMPARE(window->status_line()->text(),
                 QStringLiteral("2 of 44 drivers match\nNo answer from: Quiet one, Gone"));

        // Typed with the single "ö", found in the name the server sent with a combining diaeresis.
        window->search_box()->clear();
        // Typed as a keyboard with the letter would (QTest types ASCII only).
        window->search_box()->insert(QStringLiteral("jörg"));
        QCOMPARE(results(*window), QStringList{QStringLiteral("Jo\u0308rg Bru\u0308ckner @ GT3 Sprint")});

        window->search_box()->clear();
        QTest::keyClicks(window->search_box(), QStringLiteral("nobody like this"));
        QCOMPARE(window->results_model()->rowCount(), 0);
        QVERIFY(!window->no_match_line()->isHidden());
        QCOMPARE(window->no_match_line()->text(), QStringLiteral("No driver matches"));
        QCOMPARE(window->status_line()->text(),
                 QStringLiteral("0 of 44 drivers match\nNo answer from: Quiet one, Gone"));
        // An emptied field says what the rosters hold again.
        window->search_box()->clear();
        QCOMPARE(window->status_line()->text(),
                 QStringLiteral("44 drivers on 3 servers\nNo answer from: Quiet one, Gone"));

        // Every control is named for screen readers, the field's clear button too.
        QCOMPARE(window->search_box()->accessibleName(), QStringLiteral("Driver name"));
        const QList<QToolButton*> clear = window->search_box()->findChildren<QToolButton*>();
        QCOMPARE(clear.size(), 1);
        QCOMPARE(clear.front()->accessibleName(), QStringLiteral("Clear search"));
        QCOMPARE(window->results_view()->accessibleName(), QStringLiteral("Find Driver"));
        QCOMPARE(window->connect_button()->accessibleName().trimmed(), QStringLiteral("CONNECT"));
    }

    // The find window's headings read as the server list's: the same lock heading over as wide a
    // column, centred over the lock, and the names on the left.
    void find_window_headings_read_like_the_list()
    {
        Fixture f(false);
        FindDriverWindow* window = f.open_find_window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QAbstractItemModel* found = window->results_view()->model();
        const QAbstractItemModel* listed = f.app().server_list()->view()->model();
        const QHeaderView* found_header = window->results_view()->header();
        const QHeaderView* listed_header = f.app().server_list()->view()->header();
        const auto alignment = [](const QAbstractItemModel* model, int column) {
            return model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
        };
        const int lock = DriverResultsModel::LockColumn;
        QCOMPARE(found->headerData(lock, Qt::Horizontal).toString(),
                 listed->headerData(lock, Qt::Horizontal).toString());
        QCOMPARE(alignment(found, lock), alignment(listed, lock));
        // As wide as the list's lock cells, whatever the heading.
        QCOMPARE(found_header->sectionSize(lock), 50);
        QCOMPARE(found_header->sectionSize(lock), listed_header->sectionSize(lock));
        QCOMPARE(alignment(found, DriverResultsModel::DriverColumn), alignment(listed, ServerTableModel::NameColumn));
        QCOMPARE(alignment(found, DriverResultsModel::PlayersColumn),
                 alignment(listed, ServerTableModel::PlayersColumn));
    }

    // Friends carry the mark of the main list; the window starts with them first, then by name,
    // which the driver heading's arrow says, and every heading but the lock's sorts.
    void find_window_marks_friends_and_sorts()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in(), 15000);
        befriend(f, {QStringLiteral("Lena Ortiz"), QStringLiteral("Max Verstappen")});
        FindDriverWindow* window = f.open_find_window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const DriverResultsModel& model = *window->results_model();
        const QHeaderView* header = window->results_view()->header();
        QCOMPARE(header->sortIndicatorSection(), int(DriverResultsModel::DriverColumn));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QVERIFY(header->sectionsClickable());
        QCOMPARE(
            results(*window).mid(0, 4),
            (QStringList{QStringLiteral("Lena Ortiz @ Endurance League"), QStringLiteral("Max Verstappen @ GT3 Sprint"),
                         QStringLiteral("Max Verstappen @ Full grid"), QStringLiteral("Ayrton @ Endurance League")}));
        QStringList others;
        for (int row = 3; row < model.rowCount(); ++row) {
            QVERIFY(!model.is_friend(row));
            others.append(model.driver(row).toLower());
        }
        QStringList sorted = others;
        sorted.sort();
        QCOMPARE(others, sorted);
        for (int row = 0; row < 3; ++row) {
            const QModelIndex cell = model.index(row, DriverResultsModel::DriverColumn);
            QCOMPARE(cell.data(DriverResultsModel::FriendsRole).toStringList(), QStringList{model.driver(row)});
            QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(), model.driver(row) + QStringLiteral(". Friend"));
        }
        QCOMPARE(model.index(3, DriverResultsModel::DriverColumn).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Ayrton"));

        // By server; a second click turns the order.
        click_heading(window->results_view(), DriverResultsModel::ServerColumn);
        QCOMPARE(header->sortIndicatorSection(), int(DriverResultsModel::ServerColumn));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(results(*window).front(), QStringLiteral("Lena Ortiz @ Endurance League"));
        QVERIFY(results(*window).back().endsWith(QStringLiteral(" @ GT3 Sprint")));
        click_heading(window->results_view(), DriverResultsModel::ServerColumn);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(results(*window).front(), QStringLiteral("Max Verstappen @ GT3 Sprint"));
        // The lock does not sort.
        const QStringList before = results(*window);
        click_heading(window->results_view(), DriverResultsModel::LockColumn);
        QCOMPARE(header->sortIndicatorSection(), int(DriverResultsModel::ServerColumn));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(results(*window), before);
        // The selected driver stays selected through a sort.
        select_row(*window, 5);
        const QString chosen = results(*window).at(5);
        click_heading(window->results_view(), DriverResultsModel::DriverColumn);
        const QModelIndexList selected = window->results_view()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(results(*window).at(selected.front().row()), chosen);
    }

    void find_window_says_while_rosters_are_coming()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.app().servers_loaded(), 15000);
        // Two servers keep the collection open for their whole deadline.
        QVERIFY(f.app().core().rosters().collecting());
        FindDriverWindow* window = f.open_find_window();
        const QRegularExpression asking(QStringLiteral("^Asked [0-4] of 5 servers who is driving\\.\\.\\.$"));
        QVERIFY2(asking.match(window->status_line()->text()).hasMatch(), qPrintable(window->status_line()->text()));
        // A search typed meanwhile counts the drivers known so far, and the asking goes on below.
        QTest::keyClicks(window->search_box(), QStringLiteral("max"));
        const QRegularExpression counting(
            QStringLiteral("^[0-9]+ of [0-9]+ drivers match\nAsked [0-4] of 5 servers who is driving\\.\\.\\.$"));
        QVERIFY2(counting.match(window->status_line()->text()).hasMatch(), qPrintable(window->status_line()->text()));
        window->search_box()->clear();
        QTRY_COMPARE_WITH_TIMEOUT(window->status_line()->text(),
                                  QStringLiteral("44 drivers on 3 servers\nNo answer from: Quiet one, Gone"), 10000);
        QCOMPARE(window->results_model()->rowCount(), 44);
    }

    void ctrl_shift_f_opens_the_window()
    {
        Fixture f(false);
        QVERIFY(QTest::qWaitForWindowActive(&f.test->root));
        QTreeView* list = f.app().server_list()->view();
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(f.app().find_window());
        // Ctrl+F without Shift still goes to the server search.
        f.app().find_window()->close();
        QTRY_VERIFY(!f.app().find_window());
        f.test->root.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.test->root));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(f.app().server_list()->filter_bar()->search_box()->hasFocus());
        QVERIFY(!f.app().find_window());
    }

    void result_joins_and_opens_details()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in(), 15000);
        FindDriverWindow* window = f.open_find_window();
        QTest::keyClicks(window->search_box(), QStringLiteral("ortiz"));
        QCOMPARE(window->results_model()->rowCount(), 1);
        // The one driver left is selected.
        QCOMPARE(window->results_view()->selectionModel()->selectedRows(),
                 QModelIndexList{window->results_model()->index(0, 0)});

        // Nothing selected: a warning, no join.
        window->results_view()->selectionModel()->clearSelection();
        QTest::mouseClick(window->connect_button(), Qt::LeftButton);
        QCOMPARE(f.test->log->entries.size(), qsizetype{1});
        QCOMPARE(f.test->log->entries.last().text, QStringLiteral("Please select a driver!"));
        QVERIFY(f.links().isEmpty());

        window->results_view()->setCurrentIndex(window->results_model()->index(0, 1));
        QTest::mouseClick(window->connect_button(), Qt::LeftButton);
        const ServerRecord& server = *window->results_model()->server(0);
        // Joined like the server list's CONNECT: the game port, no password from here.
        QTRY_COMPARE(f.links(), QStringList{steam_run_link(QStringLiteral("127.0.0.1"), server.port, QString())});

        QTest::mouseClick(window->details_button(), Qt::LeftButton);
        QVERIFY(f.app().details_window());
        QCOMPARE(f.app().details_window()->windowTitle(), QStringLiteral("Endurance League"));
    }

    void actions_follow_the_selection_not_the_current_row_data()
    {
        QTest::addColumn<bool>("current_elsewhere");
        QTest::newRow("selected with no current row") << false;
        QTest::newRow("selected while another row is current") << true;
    }

    // A screen reader selects a row through the selection model, which leaves the current index
    // where it was: CONNECT and DETAILS still act on the row the user selected.
    void actions_follow_the_selection_not_the_current_row()
    {
        QFETCH(bool, current_elsewhere);
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in(), 15000);
        FindDriverWindow* window = f.open_find_window();
        const DriverResultsModel* results = window->results_model();
        QVERIFY(results->rowCount() > 1);
        int chosen = -1;
        for (int row = 1; row < results->rowCount() && chosen < 0; ++row) {
            if (results->server(row) != results->server(0)) {
                chosen = row;
            }
        }
        QVERIFY(chosen > 0);
        QItemSelectionModel* selection = window->results_view()->selectionModel();
        selection->clear();
        if (current_elsewhere) {
            selection->setCurrentIndex(results->index(0, 1), QItemSelectionModel::NoUpdate);
        }
        selection->select(results->index(chosen, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

        QTest::mouseClick(window->connect_button(), Qt::LeftButton);
        QVERIFY(f.test->log->entries.isEmpty());
        const ServerRecord& server = *results->server(chosen);
        QTRY_COMPARE(f.links(), QStringList{steam_run_link(QStringLiteral("127.0.0.1"), server.port, QString())});

        QTest::mouseClick(window->details_button(), Qt::LeftButton);
        QVERIFY(f.app().details_window());
        QCOMPARE(f.app().details_window()->windowTitle(), server.name);
    }

    // A driver becomes a friend from the results, and stops being one the same way; the list is
    // saved at once, and the button says which the selected driver is.
    void friend_action_adds_and_removes_the_selected_driver()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in(), 15000);
        FindDriverWindow* window = f.open_find_window();
        // With no driver selected the button does nothing, and says so by being disabled.
        QVERIFY(window->results_model()->rowCount() > 1);
        QVERIFY(window->results_view()->selectionModel()->selectedRows().isEmpty());
        QVERIFY(!window->friend_button()->isEnabled());
        // Its text is faded, where an enabled button's is white.
        const auto has_white_text = [window] {
            const QImage face = window->friend_button()->grab().toImage();
            for (int y = 0; y < face.height(); ++y) {
                for (int x = 0; x < face.width(); ++x) {
                    if (face.pixelColor(x, y) == QColor(Qt::white)) {
                        return true;
                    }
                }
            }
            return false;
        };
        QVERIFY(!has_white_text());
        QTest::mouseClick(window->friend_button(), Qt::LeftButton);
        QVERIFY(f.test->log->entries.isEmpty());
        QVERIFY(f.app().core().friends().names().isEmpty());

        // A search that leaves one driver selects them: the button acts on them at once.
        QTest::keyClicks(window->search_box(), QStringLiteral("ortiz"));
        QCOMPARE(window->results_model()->rowCount(), 1);
        QVERIFY(window->friend_button()->isEnabled());
        QVERIFY(has_white_text());
        QCOMPARE(window->friend_button()->text(), QStringLiteral("ADD FRIEND"));
        QTest::mouseClick(window->friend_button(), Qt::LeftButton);
        QCOMPARE(f.app().core().friends().names(), QStringList{QStringLiteral("Lena Ortiz")});
        QCOMPARE(window->friend_button()->text(), QStringLiteral("REMOVE FRIEND"));
        QCOMPARE(window->friend_button()->accessibleName(), QStringLiteral("REMOVE FRIEND"));
        FriendsBook reread(f.app().core().paths().friends_file());
        reread.load();
        QCOMPARE(reread.names(), QStringList{QStringLiteral("Lena Ortiz")});

        QTest::mouseClick(window->friend_button(), Qt::LeftButton);
        QVERIFY(f.app().core().friends().names().isEmpty());
        QCOMPARE(window->friend_button()->text(), QStringLiteral("ADD FRIEND"));
    }

    // Friends only, reached from the search box with Tab and checked with Space: each friend on
    // every server they drive on, then the friends seen on no server, each part by name; the
    // search narrows them and the status line counts the friends driving.
    void friends_only_shows_where_the_friends_drive()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in(), 15000);
        befriend(f, {QStringLiteral("Niki Lauda"), QStringLiteral("MAX VERSTAPPEN"), QStringLiteral("Ayrton")});
        FindDriverWindow* window = f.open_find_window();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCheckBox* friends_only = window->friends_only_box();
        QCOMPARE(friends_only->text(), QStringLiteral("Friends only"));
        QCOMPARE(friends_only->accessibleName(), QStringLiteral("Friends only"));
        QVERIFY(!friends_only->isChecked());
        QTRY_VERIFY(window->search_box()->hasFocus());
        QTest::keyClick(window->search_box(), Qt::Key_Tab);
        QTRY_VERIFY(friends_only->hasFocus());
        QTest::keyClick(friends_only, Qt::Key_Space);
        QVERIFY(friends_only->isChecked());

        QCOMPARE(
            results(*window),
            (QStringList{QStringLiteral("Ayrton @ Endurance League"), QStringLiteral("Max Verstappen @ GT3 Sprint"),
                         QStringLiteral("Max Verstappen @ Full grid"), QStringLiteral("Niki Lauda @ not seen")}));
        const DriverResultsModel& model = *window->results_model();
        QCOMPARE(model.index(3, DriverResultsModel::PlayersColumn).data().toString(), QString());
        QCOMPARE(model.index(3, DriverResultsModel::PingColumn).data().toString(), QString());
        QCOMPARE(window->status_line()->text(),
                 QStringLiteral("2 of 3 friends driving\nNo answer from: Quiet one, Gone"));
        QVERIFY(window->no_match_line()->isHidden());

        // The count is of the friends the search leaves.
        QTest::keyClicks(window->search_box(), QStringLiteral("la"));
        QCOMPARE(results(*window), QStringList{QStringLiteral("Niki Lauda @ not seen")});
        QCOMPARE(window->status_line()->text(),
                 QStringLiteral("0 of 1 friends driving\nNo answer from: Quiet one, Gone"));
        window->search_box()->clear();
        QTest::keyClicks(window->search_box(), QStringLiteral("a"));
        QCOMPARE(
            results(*window),
            (QStringList{QStringLiteral("Ayrton @ Endurance League"), QStringLiteral("Max Verstappen @ GT3 Sprint"),
                         QStringLiteral("Max Verstappen @ Full grid"), QStringLiteral("Niki Lauda @ not seen")}));
        QCOMPARE(window->status_line()->text(),
                 QStringLiteral("2 of 3 friends driving\nNo answer from: Quiet one, Gone"));
        QTest::keyClicks(window->search_box(), QStringLiteral("x"));
        QCOMPARE(
            results(*window),
            (QStringList{QStringLiteral("Max Verstappen @ GT3 Sprint"), QStringLiteral("Max Verstappen @ Full grid")}));
        QCOMPARE(window->status_line()->text(),
                 QStringLiteral("1 of 1 friends driving\nNo answer from: Quiet one, Gone"));
        window->search_box()->clear();
        QTest::keyClicks(window->search_box(), QStringLiteral("la"));
        QTest::keyClicks(window->search_box(), QStringLiteral("x"));
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!window->no_match_line()->isHidden());
        QCOMPARE(window->no_match_line()->text(), QStringLiteral("No driver matches"));

        // Every driver again, the search as typed.
        window->search_box()->clear();
        QTest::mouseClick(friends_only, Qt::LeftButton);
        QVERIFY(!friends_only->isChecked());
        QCOMPARE(model.rowCount(), 44);
        QCOMPARE(window->status_line()->text(),
                 QStringLiteral("44 drivers on 3 servers\nNo answer from: Quiet one, Gone"));
    }

    void friends_only_without_friends_says_how_to_get_some()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in(), 15000);
        FindDriverWindow* window = f.open_find_window();
        window->friends_only_box()->setChecked(true);
        QCOMPARE(window->results_model()->rowCount(), 0);
        QVERIFY(!window->no_match_line()->isHidden());
        QCOMPARE(window->no_match_line()->text(),
                 QStringLiteral("No friends yet: select a driver and add them as a friend."));
        QCOMPARE(window->status_line()->text(),
                 QStringLiteral("0 of 0 friends driving\nNo answer from: Quiet one, Gone"));
    }

    // A friend seen on no server has no server to join or show: CONNECT, DETAILS and a double
    // click say so and do nothing else. REMOVE FRIEND works on the row, and the row goes.
    void friends_only_friend_seen_nowhere()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in(), 15000);
        befriend(f, {QStringLiteral("Niki Lauda"), QStringLiteral("Lena Ortiz")});
        FindDriverWindow* window = f.open_find_window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->friends_only_box()->setChecked(true);
        QCOMPARE(
            results(*window),
            (QStringList{QStringLiteral("Lena Ortiz @ Endurance League"), QStringLiteral("Niki Lauda @ not seen")}));
        select_row(*window, 1);
        const QString not_driving = QStringLiteral("This friend is not driving on any listed server right now.");
        QTest::mouseClick(window->connect_button(), Qt::LeftButton);
        QCOMPARE(f.test->log->entries.size(), qsizetype{1});
        QCOMPARE(f.test->log->entries.last().text, not_driving);
        QTest::mouseClick(window->details_button(), Qt::LeftButton);
        QCOMPARE(f.test->log->entries.size(), qsizetype{2});
        QCOMPARE(f.test->log->entries.last().text, not_driving);
        const QRect cell = window->results_view()->visualRect(window->results_model()->index(1, 1));
        QVERIFY(cell.isValid());
        // A double click as a hand makes it: the view acts on the second press only after a first.
        QTest::mouseClick(window->results_view()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(window->results_view()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QCOMPARE(f.test->log->entries.size(), qsizetype{3});
        QCOMPARE(f.test->log->entries.last().text, not_driving);
        QTest::qWait(100);
        QVERIFY(f.links().isEmpty());
        QVERIFY(!f.app().details_window());

        QCOMPARE(window->friend_button()->text(), QStringLiteral("REMOVE FRIEND"));
        QSignalSpy removed(window, &FindDriverWindow::friend_remove_requested);
        QTest::mouseClick(window->friend_button(), Qt::LeftButton);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.front().front().toString(), QStringLiteral("Niki Lauda"));
        QCOMPARE(f.app().core().friends().names(), QStringList{QStringLiteral("Lena Ortiz")});
        QCOMPARE(results(*window), QStringList{QStringLiteral("Lena Ortiz @ Endurance League")});
        QCOMPARE(window->status_line()->text(),
                 QStringLiteral("1 of 1 friends driving\nNo answer from: Quiet one, Gone"));

        // A friend added while the view is on appears in it.
        window->set_friends(
            find_friends(f.app().core().rosters().rosters(), {QStringLiteral("Lena Ortiz"), QStringLiteral("Ayrton")}));
        QCOMPARE(results(*window),
                 (QStringList{QStringLiteral("Ayrton @ Endurance League"),
                              QStringLiteral("Lena Ortiz @ Endurance League")}));
    }

    // The hint shows while the list does not update itself, whether the option changes while the
    // window is open or before it opens.
    void live_updates_hint_shows_while_live_updates_are_off()
    {
        Fixture f(false);
        FindDriverWindow* window = f.open_find_window();
        QLabel* hint = window->live_updates_hint();
        QCOMPARE(hint->text(),
                 QStringLiteral("Turn on live updates in Settings to be told when friends start driving"));
        QCOMPARE(hint->textFormat(), Qt::PlainText);
        QCOMPARE(hint->accessibleName(), hint->text());
        QVERIFY(!f.app().core().settings().live_updates);
        QVERIFY(hint->isVisible());

        SettingsValues values = f.app().core().settings();
        values.live_updates = true;
        f.app().apply_settings(values);
        QVERIFY(hint->isHidden());
        window->close();
        QTRY_VERIFY(!f.app().find_window());
        window = f.open_find_window();
        QVERIFY(window->live_updates_hint()->isHidden());

        values.live_updates = false;
        f.app().apply_settings(values);
        QVERIFY(window->live_updates_hint()->isVisible());
    }

    void opened_before_the_load_asks_nothing()
    {
        Fixture f(false);
        FindDriverWindow* window = f.open_find_window();
        QCOMPARE(window->status_line()->text(),
                 QStringLiteral("The drivers are known once the server list has loaded."));
        QCOMPARE(window->results_model()->rowCount(), 0);
        QTest::qWait(300);
        for (std::size_t i = 0; i < f.simulator.scenario().servers.size(); ++i) {
            QCOMPARE(f.simulator.player_requests(i), 0);
        }
    }

    void refresh_renews_the_rosters()
    {
        Fixture f;
        QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in(), 15000);
        FindDriverWindow* window = f.open_find_window();
        QTest::keyClicks(window->search_box(), QStringLiteral("ayrton"));
        QCOMPARE(window->results_model()->rowCount(), 1);
        const int asked_before = f.simulator.player_requests(1);
        // REFRESH (the window is modal, so as the core takes it).
        f.app().load_servers();
        QCOMPARE(window->results_model()->rowCount(), 0);
        QCOMPARE(window->status_line()->text(),
                 QStringLiteral("The drivers are known once the server list has loaded."));
        QTRY_VERIFY_WITH_TIMEOUT(f.rosters_in(), 15000);
        QCOMPARE(f.simulator.player_requests(1), asked_before + 1);
        // The search typed before stays and finds the driver in the new rosters.
        QCOMPARE(results(*window), QStringList{QStringLiteral("Ayrton @ Endurance League")});
    }
};

QTEST_MAIN(TestFindDriver)
#include "test_find_driver.moc"
