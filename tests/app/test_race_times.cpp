// What the history of player counts shows in the windows: the details window's last 7 days and
// usual week, "When do people race?" with its busiest servers and the servers it selects in the
// list, and the players cell's usual count; over a history held in memory.
#include "app/race_times_window.h"
#include "app/server_details_window.h"
#include "charts/activity_chart.h"
#include "charts/week_heat_map.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"
#include "support/fixture_activity.h"
#include "support/test_app.h"

#include "core/texts.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

using namespace lapwire::app;
using namespace lapwire::charts;
using namespace lapwire::core;

namespace {

// Start options shared by the tests here: the given bytes become the application's settings, and
// keep_first_load_away is set so that the rows in the list are those a test puts there. Without
// settings the texts come out in English, which the expected lines rely on.
TestApp::Options quiet(const QByteArray& settings = {})
{
    TestApp::Options options;
    options.settings = settings;
    options.keep_first_load_away = true;
    return options;
}

// A record on a loopback address of its own. The ports are the same for every record, so `i` alone
// keeps two servers apart: use a different one for each, from 1 to 254, to stay within an IPv4
// octet.
std::shared_ptr<ServerRecord> server(int i, const QString& name, int players = 3, int seats = 24)
{
    auto record = std::make_shared<ServerRecord>();
    record->name = name;
    record->map = QStringLiteral("Interlagos");
    record->set_players(QString::number(players), QString::number(seats));
    record->ping = 30;
    record->ip = QStringLiteral("127.0.0.%1").arg(i);
    record->port = 27015;
    record->query_port = 27016;
    return record;
}

// Every hour of the week known, `evening` players from 20 to 22 on Tuesday, two otherwise.
WeekActivity tuesday_evening(double evening)
{
    WeekActivity week;
    for (int h = 0; h < HOURS_PER_WEEK; ++h) {
        week.samples[h] = 40;
        // An index counts hours from Monday 0:00, so h / 24 is the day and h % 24 the hour. h = 44
        // gives day 1 and hour 20 and takes `evening`; h = 47 gives day 1 and hour 23 and falls
        // back to 2. The last busy hour, 22, runs until 23, hence the 20–23 the windows name.
        week.average[h] = h / 24 == 1 && h % 24 >= 20 && h % 24 <= 22 ? evening : 2;
    }
    return week;
}

// The mouse over a point of `widget`. Sent to the widget itself: QTest's move goes through the
// cursor, which the offscreen platform hands to the main window below this one.
void hover(QWidget* widget, const QPoint& point)
{
    // A plain move carries no button, or it would read as a drag. The position is given twice, in
    // the widget's and in screen coordinates, and the two must name the same point.
    QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(widget->mapToGlobal(point)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// Days count from 0 for Monday, so 1 is Tuesday and 6 is Sunday. The tests give busy servers to
// the first of these hours and none to the second.
const int TUESDAY_20 = hour_of_week(1, 20);
const int SUNDAY_4 = hour_of_week(6, 4);

}  // namespace

// Each test builds a TestApp of its own, so none depends on another having run. Those that need a
// history hand a FixtureActivity to the application with use_activity() and then read the widgets;
// a slot ending in _data feeds rows to the test it is named after. Expected texts are written out
// in full, so a change of wording has to be made here too.
class TestRaceTimes final : public QObject {
    Q_OBJECT

private slots:
    void details_without_history_show_one_line_data();
    void details_without_history_show_one_line();
    void details_show_the_last_days_and_the_usual_week();
    void details_refresh_reads_the_history_again();
    void details_buttons_are_not_cut_data();
    void details_buttons_are_not_cut();
    void race_times_open_from_the_header_and_the_slot();
    void hovering_an_hour_lists_its_busiest_servers();
    void clicking_an_hour_selects_its_servers_in_the_list();
    void the_window_follows_a_language_switch();
    void players_cell_says_what_is_usual_at_this_hour_data();
    void players_cell_says_what_is_usual_at_this_hour();
};

void TestRaceTimes::details_without_history_show_one_line_data()
{
    // The column names and types must match the QFETCH lines of the test, or the row fails at run
    // time. A plain literal goes into a QString column because QTest converts const char* to
    // QString.
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("line");
    QTest::newRow("en") << QByteArray() << "No history yet: Lapwire learns when people race while it is open.";
    QTest::newRow("de") << QByteArray(R"({"language": "de"})")
                        << "Noch kein Verlauf: Lapwire lernt, wann gefahren wird, solange es geöffnet ist.";
}

void TestRaceTimes::details_without_history_show_one_line()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, line);
    TestApp w(quiet(settings));
    w.root.show();
    w.app->open_details(*server(1, QStringLiteral("Quiet")));
    ServerDetailsWindow* window = w.app->details_window();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->history_message(), line);
    QVERIFY(!window->activity_chart()->isVisible());
    QVERIFY(!window->week_map()->isVisible());
    QLabel* shown = window->findChild<QLabel*>(QStringLiteral("history_message"));
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->accessibleName(), line);
}

void TestRaceTimes::details_show_the_last_days_and_the_usual_week()
{
    TestApp w(quiet());
    const std::shared_ptr<ServerRecord> record = server(1, QStringLiteral("Busy"));
    FixtureActivity history;
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    // Eight days every 30 seconds: the chart gets the last seven.
    std::vector<PlayerCountSample> samples;
    // Both ends are included, which makes 8 * 24 * 3600 / 30 + 1 = 23041 samples. The count
    // follows the hour number modulo 20, so it runs from 0 to 19 and holds each value for an hour;
    // any 7 days therefore reach the peak of 19 that the description must name.
    for (std::int64_t t = now - 8 * 24 * 3600; t <= now; t += 30) {
        samples.push_back({t, static_cast<int>((t / 3600) % 20)});
    }
    history.samples.insert(record->address_key(), samples);
    history.weeks.insert(record->address_key(), tuesday_evening(18));
    // The history has to be in place before open_details(), since the window reads it as it opens.
    w.app->use_activity(history);
    w.root.show();
    w.app->open_details(*record);
    ServerDetailsWindow* window = w.app->details_window();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->history_message(), QString());
    ActivityChart* chart = window->activity_chart();
    WeekHeatMap* map = window->week_map();
    QVERIFY(chart->isVisible());
    QVERIFY(map->isVisible());
    QCOMPARE(history.counts_asked, 1);
    // 7 * 24 * 3600 / 30 is 20160 intervals, so 20161 samples with both ends. The window reads its
    // clock a little after `now` was taken, which can push the oldest one out; the range from
    // 20160 to 20162 allows for that.
    const std::size_t last_week = static_cast<std::size_t>(7 * 24 * 3600 / 30);
    QVERIFY2(chart->samples().size() >= last_week && chart->samples().size() <= last_week + 2,
             qPrintable(QString::number(chart->samples().size())));
    QVERIFY(chart->samples().front().utc_seconds >= now - 7 * 24 * 3600);
    QCOMPARE(chart->axis_top(), 24);
    QCOMPARE(chart->accessibleName(), QStringLiteral("Last 7 days"));
    QVERIFY2(chart->accessibleDescription().startsWith(QStringLiteral("Most players in the last 7 days: 19 (")),
             qPrintable(chart->accessibleDescription()));
    QCOMPARE(map->accessibleName(), QStringLiteral("Typical week"));
    QCOMPARE(map->accessibleDescription(), QStringLiteral("Usually busiest: Tuesday 20–23"));
    // Both charts stand below the tables, and above the buttons, inside the window.
    const int tables_end = window->rules_view()->mapTo(window, QPoint(0, window->rules_view()->height())).y();
    QVERIFY(chart->mapTo(window, QPoint()).y() > tables_end);
    QVERIFY(map->mapTo(window, QPoint(0, map->height())).y() < window->close_button()->mapTo(window, QPoint()).y());
    QVERIFY(!chart->grab().isNull());
}

// A details window left open shows, after REFRESH, what the passes since have recorded.
void TestRaceTimes::details_refresh_reads_the_history_again()
{
    TestApp w(quiet());
    const std::shared_ptr<ServerRecord> record = server(1, QStringLiteral("Growing"));
    FixtureActivity history;
    // Handed over while still empty. The test later adds to this same object, and the window must
    // find the additions without a second use_activity().
    w.app->use_activity(history);
    w.root.show();
    w.app->open_details(*record);
    ServerDetailsWindow* window = w.app->details_window();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(!window->history_message().isEmpty());

    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    history.samples.insert(record->address_key(), {{now - 600, 3}, {now - 300, 5}});
    history.weeks.insert(record->address_key(), tuesday_evening(5));
    // The click alone has to bring the new data in: nothing is awaited between it and the checks,
    // so the reading must be done by the time mouseClick() returns.
    QTest::mouseClick(window->refresh_button(), Qt::LeftButton);
    QCOMPARE(window->history_message(), QString());
    QVERIFY(window->activity_chart()->isVisible());
    QCOMPARE(window->activity_chart()->samples().size(), std::size_t(2));
    QCOMPARE(history.counts_asked, 2);
}

void TestRaceTimes::details_buttons_are_not_cut_data()
{
    QTest::addColumn<QString>("language");
    // The rows come from the application's own list, so a language added there is tested without a
    // change here.
    for (const QString& language : interface_languages()) {
        QTest::newRow(qPrintable(language)) << language;
    }
}

// A full server shows every button of the window at once, WAIT FOR A SEAT the longest of them.
void TestRaceTimes::details_buttons_are_not_cut()
{
    QFETCH(QString, language);
    // The raw strings leave the quotes around the value to the two outer pieces: for de the result
    // is {"language": "de"}.
    TestApp w(quiet(QByteArray(R"({"language": ")") + language.toUtf8() + R"("})"));
    w.root.show();
    w.app->open_details(*server(1, QStringLiteral("Full"), 24, 24));
    ServerDetailsWindow* window = w.app->details_window();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    int seen = 0;
    QStringList cut;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->isVisible()) {
            continue;
        }
        ++seen;
        // A button narrower than its size hint has no room for its whole text. The loop gathers
        // all such buttons before the test fails, so one run names each with its width and the
        // width it needs.
        if (button->width() < button->sizeHint().width()) {
            cut << QStringLiteral("%1: %2 of %3").arg(button->text()).arg(button->width()).arg(button->sizeHint().width());
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    // Without this count the test would also pass if no button were visible at all, since `cut`
    // would be empty.
    QCOMPARE(seen, 5);
}

void TestRaceTimes::race_times_open_from_the_header_and_the_slot()
{
    TestApp w(quiet());
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    QPushButton* button = w.app->race_times_button();
    QCOMPARE(button->accessibleName(), QStringLiteral("When do people race?"));
    QCOMPARE(button->toolTip(), QStringLiteral("When do people race?"));
    QTest::mouseClick(button, Qt::LeftButton);
    RaceTimesWindow* window = w.app->race_times_window();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("When do people race?"));
    // It leaves the list usable beside it.
    QCOMPARE(window->windowModality(), Qt::NonModal);
    QCOMPARE(window->heat_map()->accessibleName(), QStringLiteral("When do people race?"));
    QCOMPARE(window->summary_line()->text(),
             QStringLiteral("No history yet: Lapwire learns when people race while it is open."));
    QCOMPARE(window->busiest_list()->accessibleName(), QStringLiteral("Busiest servers"));
    QCOMPARE(window->close_button()->accessibleName(), QStringLiteral("CLOSE"));
    // The tray's way in opens no second window.
    w.app->window().show_race_times();
    QCOMPARE(w.root.findChildren<RaceTimesWindow*>().size(), 1);
    QTest::mouseClick(window->close_button(), Qt::LeftButton);
    // Closing takes effect through the event loop, so the test polls until the application no
    // longer holds the window.
    QTRY_VERIFY(!w.app->race_times_window());
    // The header names it in the language chosen.
    TestApp de(quiet(R"({"language": "de"})"));
    QCOMPARE(de.app->race_times_button()->accessibleName(), QStringLiteral("Wann wird gefahren?"));
}

void TestRaceTimes::hovering_an_hour_lists_its_busiest_servers()
{
    TestApp w(quiet());
    FixtureActivity history;
    // Two separate parts of the history: `game` is the week behind the map and the summary line,
    // while `busiest` holds the servers of single hours and fills the list.
    history.game = tuesday_evening(120);
    // 23.6 is shown as 24: averages are rounded to whole players, not cut off.
    history.busiest.insert(TUESDAY_20,
                           {BusyServer{QStringLiteral("127.0.0.1:27015"), QStringLiteral("GT3 Sprint"), 23.6},
                            BusyServer{QStringLiteral("127.0.0.2:27015"), QStringLiteral("Rookies"), 7}});
    w.app->use_activity(history);
    w.root.show();
    w.app->window().show_race_times();
    RaceTimesWindow* window = w.app->race_times_window();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    WeekHeatMap* map = window->heat_map();
    QCOMPARE(window->summary_line()->text(), QStringLiteral("Usually busiest: Tuesday 20–23"));
    QCOMPARE(map->accessibleDescription(), window->summary_line()->text());
    QVERIFY(window->busiest_lines().isEmpty());
    hover(map, map->cell_rect(TUESDAY_20).center());
    QTRY_COMPARE(window->busiest_lines(), (QStringList{"GT3 Sprint: usually 24", "Rookies: usually 7"}));
    QCOMPARE(window->busiest_heading()->text(), QStringLiteral("Usually busiest on Tuesday 20–21:"));
    hover(map, map->cell_rect(SUNDAY_4).center());
    QTRY_COMPARE(window->busiest_lines(), QStringList{QStringLiteral("No server known at this hour yet.")});
    QCOMPARE(window->busiest_heading()->text(), QStringLiteral("Usually busiest on Sunday 4–5:"));
    // Leaving the map keeps the last hour in view.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(map, &leave);
    QCOMPARE(window->busiest_lines(), QStringList{QStringLiteral("No server known at this hour yet.")});
    // The keyboard's cell lists its servers as the mouse does.
    map->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(map->hasFocus());
    // Left lands on hour 43, so the keyboard's cell stood at 44, the start of the busiest stretch,
    // though the mouse was last over Sunday. The two positions are kept apart.
    QTest::keyClick(map, Qt::Key_Left);
    QCOMPARE(map->focused_hour(), TUESDAY_20 - 1);
    QTest::keyClick(map, Qt::Key_Right);
    QCOMPARE(window->busiest_lines(), (QStringList{"GT3 Sprint: usually 24", "Rookies: usually 7"}));
}

void TestRaceTimes::clicking_an_hour_selects_its_servers_in_the_list()
{
    TestApp w(quiet());
    std::vector<std::shared_ptr<ServerRecord>> listed;
    for (int i = 1; i <= 40; ++i) {
        listed.push_back(server(i, QStringLiteral("Server %1").arg(i), i % 7));
    }
    w.app->show_listed(listed);
    FixtureActivity history;
    history.game = tuesday_evening(120);
    // Two listed servers, one far down the list, and one the list does not hold.
    history.busiest.insert(TUESDAY_20,
                           {BusyServer{listed[38]->address_key(), QStringLiteral("Server 39"), 20},
                            BusyServer{QStringLiteral("192.0.2.9:27015"), QStringLiteral("Gone"), 12},
                            BusyServer{listed[2]->address_key(), QStringLiteral("Server 3"), 9}});
    w.app->use_activity(history);
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    w.app->window().show_race_times();
    RaceTimesWindow* window = w.app->race_times_window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QSignalSpy chosen(window, &RaceTimesWindow::servers_chosen);
    QTest::mouseClick(window->heat_map(), Qt::LeftButton, {}, window->heat_map()->cell_rect(TUESDAY_20).center());
    QCOMPARE(chosen.size(), 1);
    lapwire::list::ServerListPanel* list = w.app->server_list();
    QTreeView* view = list->view();
    QSet<QString> selected;
    // Rows are those of the view as sorted now; record_shown_at() leads from such a row back to
    // the record, whose address names the server whatever the order.
    for (const QModelIndex& index : view->selectionModel()->selectedRows()) {
        selected.insert(list->record_shown_at(index.row())->address_key());
    }
    // Compared as sets, since the order of selection does not matter. The address that is not in
    // the list is left out without harm to the other two.
    QCOMPARE(selected, (QSet<QString>{listed[38]->address_key(), listed[2]->address_key()}));
    // The first of them in the list's order is current and in view.
    const QModelIndex current = view->currentIndex();
    QVERIFY(selected.contains(list->record_shown_at(current.row())->address_key()));
    QVERIFY(view->viewport()->rect().intersects(view->visualRect(current)));
    QCOMPARE(window->status_line()->text(),
             QStringLiteral("Busiest servers of that hour selected in the list: 2 of 3"));
    // Enter on the keyboard's cell does the same; an hour without servers selects nothing new.
    window->heat_map()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->heat_map(), Qt::Key_Down);
    // TUESDAY_20 is the only hour with servers in this history, so one step away Enter finds none:
    // no second signal goes out and the two rows from before stay selected.
    QTest::keyClick(window->heat_map(), Qt::Key_Return);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 2);
}

void TestRaceTimes::the_window_follows_a_language_switch()
{
    TestApp w(quiet());
    FixtureActivity history;
    history.game = tuesday_evening(120);
    // A name as the history might hold it from an older version: shown on one line all the same.
    history.busiest.insert(TUESDAY_20, {BusyServer{QStringLiteral("127.0.0.1:27015"), QStringLiteral("Two\nLines"), 5}});
    w.app->use_activity(history);
    w.root.show();
    w.app->window().show_race_times();
    RaceTimesWindow* window = w.app->race_times_window();
    QVERIFY(window);
    window->show_hour(TUESDAY_20);
    QCOMPARE(window->busiest_lines(), QStringList{QStringLiteral("Two Lines: usually 5")});
    // A copy of the current settings with one value changed: apply_settings() takes the whole set,
    // so starting from a blank one would hand over blank values for the rest.
    SettingsValues values = w.app->core().settings();
    values.current_language = QStringLiteral("de");
    w.app->apply_settings(values);
    // The same window stays open throughout. Its title, summary, heading and list lines must all
    // be put into the new language, including the lines built from the history for the hour on
    // show.
    QCOMPARE(window->windowTitle(), QStringLiteral("Wann wird gefahren?"));
    QCOMPARE(window->heat_map()->accessibleName(), QStringLiteral("Wann wird gefahren?"));
    QCOMPARE(window->summary_line()->text(), QStringLiteral("Meist am vollsten: Dienstag 20–23 Uhr"));
    QCOMPARE(window->busiest_heading()->text(), QStringLiteral("Meist am vollsten am Dienstag 20–21 Uhr:"));
    QCOMPARE(window->busiest_lines(), QStringList{QStringLiteral("Two Lines: meist 5")});
    QCOMPARE(window->busiest_list()->accessibleName(), QStringLiteral("Vollste Server"));
    QCOMPARE(window->close_button()->accessibleName(), QStringLiteral("SCHLIESSEN"));
    QCOMPARE(w.app->race_times_button()->accessibleName(), QStringLiteral("Wann wird gefahren?"));
}

void TestRaceTimes::players_cell_says_what_is_usual_at_this_hour_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("tip");
    QTest::newRow("en") << QByteArray() << "usually 12 at this time";
    QTest::newRow("de") << QByteArray(R"({"language": "de"})") << "meist 12 um diese Zeit";
    QTest::newRow("fr") << QByteArray(R"({"language": "fr"})") << "en général 12 à cette heure";
    QTest::newRow("es") << QByteArray(R"({"language": "es"})") << "normalmente 12 a esta hora";
    QTest::newRow("it") << QByteArray(R"({"language": "it"})") << "di solito 12 a quest'ora";
}

void TestRaceTimes::players_cell_says_what_is_usual_at_this_hour()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, tip);
    TestApp w(quiet(settings));
    const auto known = server(1, QStringLiteral("Known"));
    const auto unknown = server(2, QStringLiteral("Unknown"));
    // Both servers have 3 players, and the rows are expected in the order given: row 0 is the
    // known one, row 1 the unknown one.
    w.app->show_listed({known, unknown});
    const lapwire::list::ServerTableModel& model = *w.app->server_list()->model();
    const auto players_cell = [&model](int row, int role) {
        return model.index(row, lapwire::list::ServerTableModel::PlayersColumn).data(role);
    };
    // Without a history the cell has no tip.
    QVERIFY(!players_cell(0, Qt::ToolTipRole).isValid());
    FixtureActivity history;
    WeekActivity week;
    // The same average at each hour of the week, so the result does not depend on when the test
    // runs. 11.6 has to come out as 12, where cutting off would make 11.
    for (int h = 0; h < HOURS_PER_WEEK; ++h) {
        week.samples[h] = 10;
        week.average[h] = 11.6;
    }
    history.weeks.insert(known->address_key(), week);
    w.app->use_activity(history);
    // No reload in between: use_activity() alone has to make the usual count available to rows
    // already listed.
    QCOMPARE(players_cell(0, Qt::ToolTipRole).toString(), tip);
    QCOMPARE(players_cell(0, Qt::AccessibleDescriptionRole).toString(), tip);
    QVERIFY(!players_cell(1, Qt::ToolTipRole).isValid());
    // The name cell's tip stays the friends' own.
    QVERIFY(!model.index(0, lapwire::list::ServerTableModel::NameColumn).data(Qt::ToolTipRole).isValid());
}

// Supplies main() with a QApplication, which the widgets need, and runs the slots in the order
// declared. Q_OBJECT stands in a .cpp here, so the moc file has to be included after the class.
QTEST_MAIN(TestRaceTimes)
#include "test_race_times.moc"
