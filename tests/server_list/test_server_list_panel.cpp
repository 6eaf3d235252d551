// The server list as a person sees it: the sort arrow on the heading the rows are ordered by, and
// the line that says the filters hide every server, and the tool tips of cut-off names and tracks.
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"
#include "support/server_list_window.h"
#include "ui_kit/theme.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>

using namespace lapwire::list;

using namespace list_panel_test;

namespace {

// Clicks the middle of a heading, as a person would.
void click_heading(QTreeView* view, int section)
{
    QHeaderView* header = view->header();
    const QPoint centre(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

// What a tool tip request over `cell` shows: its text, or nothing once no tip is shown.
QString tool_tip_at(QAbstractItemView* view, const QModelIndex& cell)
{
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) {
        return QStringLiteral("(the last tip stayed)");
    }
    const QPoint at = view->visualRect(cell).center();
    QHelpEvent request(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &request);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The sample servers, each at an address of its own.
QList<lapwire::core::ServerRecord> sample_apart()
{
    QList<lapwire::core::ServerRecord> records = sample();
    for (qsizetype i = 0; i < records.size(); ++i) {
        records[i].port = 27015 + static_cast<int>(i);
    }
    return records;
}

// Friends by server name, keyed as the model takes them.
QHash<QString, QStringList> friends_by_name(const ServerTableModel& model, const QHash<QString, QStringList>& by_name)
{
    QHash<QString, QStringList> friends;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (by_name.contains(model.record(row).name)) {
            friends.insert(model.record(row).address_key(), by_name.value(model.record(row).name));
        }
    }
    return friends;
}

void select_shown(QTreeView* view, int row)
{
    view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace

class TestServerListPanel final : public QObject {
    Q_OBJECT

private slots:
    void sort_arrow_before_any_load_is_on_no_heading();
    void sort_arrow_after_load_is_on_players_descending();
    void sort_arrow_follows_heading_clicks_data();
    void sort_arrow_follows_heading_clicks();
    void sort_arrow_follows_sorts_not_made_by_clicks();
    void sort_arrow_points_down_for_largest_first_data();
    void sort_arrow_points_down_for_largest_first();
    void no_match_line_text_data();
    void no_match_line_text();
    void no_match_line_not_without_records_nor_over_the_loading_overlay();
    void painting_selected_row_alone_is_highlighted();
    void tool_tip_data();
    void tool_tip();
    void friends_racing_shows_only_servers_with_friends_and_follows_them();
    void friends_changing_keeps_selection_and_scroll_data();
    void friends_changing_keeps_selection_and_scroll();
    void friends_tool_tip_and_spoken_text_data();
    void friends_tool_tip_and_spoken_text();
    void friends_mark_is_painted_before_the_name();
};

void TestServerListPanel::sort_arrow_before_any_load_is_on_no_heading()
{
    Window w;
    QHeaderView* header = w.panel.view()->header();
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), -1);
}

void TestServerListPanel::sort_arrow_after_load_is_on_players_descending()
{
    Window w;
    const QStringList headings_before = {w.panel.model()->headerData(1, Qt::Horizontal).toString(),
                                         w.panel.model()->headerData(3, Qt::Horizontal).toString()};
    w.load(sample(), true);
    QHeaderView* header = w.panel.view()->header();
    QCOMPARE(header->sortIndicatorSection(), 3);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The arrow is drawn beside the heading; its text stays as it was.
    QCOMPARE(w.panel.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Server Name"));
    QCOMPARE(w.panel.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Players"));
    QCOMPARE(headings_before, (QStringList{"Server Name", "Players"}));

    // A second load puts the arrow back on players, whatever the user had sorted by.
    w.list->sort_column(ServerTableModel::NameColumn, Qt::AscendingOrder);
    w.panel.begin_load(QStringLiteral("Loading servers from Steam..."));
    w.load(sample(), true);
    QCOMPARE(header->sortIndicatorSection(), 3);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestServerListPanel::sort_arrow_follows_heading_clicks_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("section");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QString>("first");  // the top row's name afterwards

    QTest::newRow("name once: A to Z") << QList<int>{1} << 1 << Qt::AscendingOrder << QStringLiteral("Alpha");
    QTest::newRow("name twice: Z to A") << QList<int>{1, 1} << 1 << Qt::DescendingOrder << QStringLiteral("Echo");
    QTest::newRow("track once") << QList<int>{2} << 2 << Qt::AscendingOrder << QStringLiteral("Charlie");
    QTest::newRow("players: fewest first after the load's most first")
        << QList<int>{3} << 3 << Qt::AscendingOrder << QStringLiteral("Bravo");
    QTest::newRow("ping once") << QList<int>{4} << 4 << Qt::AscendingOrder << QStringLiteral("Charlie");
    QTest::newRow("lock heading: nothing changes")
        << QList<int>{0} << 3 << Qt::DescendingOrder << QStringLiteral("Delta");
    QTest::newRow("lock heading twice: nothing changes")
        << QList<int>{0, 0} << 3 << Qt::DescendingOrder << QStringLiteral("Delta");
    QTest::newRow("name, then lock heading: name stays A to Z")
        << QList<int>{1, 0} << 1 << Qt::AscendingOrder << QStringLiteral("Alpha");
    QTest::newRow("name twice, then track: track A to Z")
        << QList<int>{1, 1, 2} << 2 << Qt::AscendingOrder << QStringLiteral("Charlie");
    QTest::newRow("name, track, name: name Z to A")
        << QList<int>{1, 2, 1} << 1 << Qt::DescendingOrder << QStringLiteral("Echo");
}

void TestServerListPanel::sort_arrow_follows_heading_clicks()
{
    QFETCH(QList<int>, clicks);
    QFETCH(int, section);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QString, first);

    Window w;
    w.panel.resize(900, 600);
    w.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.panel));
    w.load(sample(), true);
    for (const int clicked : clicks) {
        click_heading(w.panel.view(), clicked);
    }
    QHeaderView* header = w.panel.view()->header();
    QCOMPARE(header->sortIndicatorSection(), section);
    QCOMPARE(header->sortIndicatorOrder(), order);
    QCOMPARE(w.names().value(0), first);
}

void TestServerListPanel::sort_arrow_follows_sorts_not_made_by_clicks()
{
    Window w;
    w.load(sample(), true);
    QHeaderView* header = w.panel.view()->header();
    w.list->sort_column(ServerTableModel::MapColumn, Qt::DescendingOrder);
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Not a column that sorts: no new order, so the arrow stays.
    w.list->sort_column(ServerTableModel::LockColumn, Qt::AscendingOrder);
    QCOMPARE(header->sortIndicatorSection(), 2);
    // A filter pass keeps the order the arrow shows, and the arrow stays.
    const QStringList by_track = w.names();
    w.bar()->hide_empty_box()->setChecked(true);
    QStringList expected = by_track;
    expected.removeAll(QStringLiteral("Bravo"));  // the empty server
    QCOMPARE(w.names(), expected);
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The end of a load sorts by players, most first, whatever came before.
    w.panel.begin_load(QStringLiteral("Loading servers from Steam..."));
    w.load(sample(), true);
    QCOMPARE(header->sortIndicatorSection(), 3);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestServerListPanel::sort_arrow_points_down_for_largest_first_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<bool>("down");
    QTest::newRow("players, most first") << int(ServerTableModel::PlayersColumn) << Qt::DescendingOrder << true;
    QTest::newRow("players, fewest first") << int(ServerTableModel::PlayersColumn) << Qt::AscendingOrder << false;
    QTest::newRow("names A to Z") << int(ServerTableModel::NameColumn) << Qt::AscendingOrder << false;
    QTest::newRow("names Z to A") << int(ServerTableModel::NameColumn) << Qt::DescendingOrder << true;
}

// As file managers draw it: the arrow's wide side is where the larger values are, its point where
// the smaller are; a descending list (most players on top) has the arrow pointing down.
void TestServerListPanel::sort_arrow_points_down_for_largest_first()
{
    QFETCH(int, section);
    QFETCH(Qt::SortOrder, order);
    QFETCH(bool, down);
    Window w;
    QVERIFY(w.show());
    w.load(sample(), true);
    w.list->sort_column(section, order);
    QHeaderView* header = w.panel.view()->header();
    const QImage image = header->grab().toImage();
    // The arrow sits at the heading's right end, clear of its text; its dark pixels, row by row.
    const int right = header->sectionViewportPosition(section) + header->sectionSize(section);
    QList<int> widths;
    for (int y = 0; y < image.height(); ++y) {
        int dark = 0;
        for (int x = right - 13; x < right - 1; ++x) {
            dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
        }
        if (dark > 0) {
            widths.append(dark);
        }
    }
    QVERIFY2(widths.size() >= 2, "no arrow drawn");
    QVERIFY2(down ? widths.front() > widths.back() : widths.front() < widths.back(),
             qPrintable(QStringLiteral("row widths %1")
                            .arg(QString::number(widths.front()) + u'/' + QString::number(widths.back()))));
    // The other headings whose end is clear of their text carry none.
    for (const int other :
         {int(ServerTableModel::MapColumn), int(ServerTableModel::PlayersColumn), int(ServerTableModel::PingColumn)}) {
        if (other == section) {
            continue;
        }
        const int end = header->sectionViewportPosition(other) + header->sectionSize(other);
        int dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = end - 13; x < end - 1; ++x) {
                dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
            }
        }
        QCOMPARE(dark, 0);
    }
}

void TestServerListPanel::no_match_line_text_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("hide_empty");
    QTest::addColumn<bool>("hide_full");
    QTest::addColumn<bool>("hide_locked");
    QTest::addColumn<bool>("shown");

    QTest::newRow("nothing filtered") << QString() << false << false << false << false;
    QTest::newRow("a search with a match") << QStringLiteral("imo") << false << false << false << false;
    QTest::newRow("a search without a match") << QStringLiteral("nowhere") << false << false << false << true;
    QTest::newRow("all three boxes leave Echo") << QString() << true << true << true << false;
    QTest::newRow("boxes and search hide Echo too") << QStringLiteral("imo") << true << true << true << true;
}

void TestServerListPanel::no_match_line_text()
{
    QFETCH(QString, search);
    QFETCH(bool, hide_empty);
    QFETCH(bool, hide_full);
    QFETCH(bool, hide_locked);
    QFETCH(bool, shown);

    Window w;
    w.panel.resize(900, 600);
    w.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.panel));
    w.load(sample(), true);
    QVERIFY(!w.panel.no_match_line_shown());
    w.bar()->hide_empty_box()->setChecked(hide_empty);
    w.bar()->hide_full_box()->setChecked(hide_full);
    w.bar()->hide_protected_box()->setChecked(hide_locked);
    QTest::keyClicks(w.bar()->search_box(), search);
    QCOMPARE(w.panel.no_match_line_shown(), shown);
    QLabel* line = w.panel.no_match_line();
    QCOMPARE(line->isVisible(), shown);
    QCOMPARE(line->text(), QStringLiteral("No server matches the filters"));
    QCOMPARE(line->textFormat(), Qt::PlainText);
    QVERIFY(line->testAttribute(Qt::WA_TransparentForMouseEvents));
    if (shown) {
        // Centred over the list.
        const QPoint middle = line->geometry().center();
        const QPoint list_middle = w.panel.view()->geometry().center();
        QVERIFY(qAbs(middle.x() - list_middle.x()) <= 2);
        QVERIFY(qAbs(middle.y() - list_middle.y()) <= 2);
    }
    // Esc empties the search and the boxes are unticked: every server matches again.
    QTest::keyClick(w.bar()->search_box(), Qt::Key_Escape);
    for (QCheckBox* box : {w.bar()->hide_empty_box(), w.bar()->hide_full_box(), w.bar()->hide_protected_box()}) {
        box->setChecked(false);
    }
    QCOMPARE(w.panel.shown_count(), 5);
    QVERIFY(!w.panel.no_match_line_shown());
}

void TestServerListPanel::no_match_line_not_without_records_nor_over_the_loading_overlay()
{
    Window w;
    w.panel.resize(900, 600);
    w.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.panel));
    // No records at all: an empty list, with or without a search.
    w.load({}, true);
    QVERIFY(!w.panel.no_match_line_shown());
    QTest::keyClicks(w.bar()->search_box(), QStringLiteral("nowhere"));
    QVERIFY(!w.panel.no_match_line_shown());
    // A new load: a filter pass during it hides everything, but the overlay covers the list and
    // the line stays away.
    w.panel.begin_load(QStringLiteral("Loading servers from Steam..."));
    w.load(sample(), false);
    QVERIFY(w.panel.loading_overlay_shown());
    QTest::keyClicks(w.bar()->search_box(), QStringLiteral("x"));
    QCOMPARE(w.panel.shown_count(), 0);
    QVERIFY(!w.panel.no_match_line_shown());
    // The load's end takes the overlay away and shows the line.
    w.finish_load();
    QVERIFY(w.panel.no_match_line_shown());
    // The line goes as soon as a server matches again.
    QTest::keyClick(w.bar()->search_box(), Qt::Key_Escape);
    QVERIFY(!w.panel.no_match_line_shown());
    QTest::keyClicks(w.bar()->search_box(), QStringLiteral("ech"));
    QVERIFY(!w.panel.no_match_line_shown());
}

void TestServerListPanel::tool_tip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("map");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("cut");

    const QString long_name = QStringLiteral("Endurance League ") + QString(80, u'W');
    const QString long_track = QStringLiteral("Autodromo Internazionale Enzo e Dino Ferrari Imola GP");
    QTest::newRow("name that fits") << QStringLiteral("Alpha") << QStringLiteral("Imola") << 1 << false;
    QTest::newRow("track that fits") << QStringLiteral("Alpha") << QStringLiteral("Imola") << 2 << false;
    QTest::newRow("name cut off") << long_name << QStringLiteral("Imola") << 1 << true;
    QTest::newRow("track cut off") << QStringLiteral("Alpha") << long_track << 2 << true;
    QTest::newRow("name with markup, cut off")
        << QStringLiteral("<b>bold</b> & <i>x</i> ") + long_name << QStringLiteral("Imola") << 1 << true;
    QTest::newRow("players never") << long_name << long_track << 3 << false;
}

void TestServerListPanel::tool_tip()
{
    QFETCH(QString, name);
    QFETCH(QString, map);
    QFETCH(int, column);
    QFETCH(bool, cut);

    Window w;
    w.panel.resize(900, 600);
    w.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.panel));
    w.load({server(name, map, QStringLiteral("3/24"))}, true);
    QTreeView* view = w.panel.view();
    const QModelIndex cell = view->model()->index(0, column);
    const QString tip = tool_tip_at(view, cell);
    if (cut) {
        // The whole text, shown as the characters it is made of.
        const QString text = cell.data().toString();
        QCOMPARE(tip, QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>"));
        QVERIFY(!tip.contains(QStringLiteral("<b>")));
    } else {
        QVERIFY(tip.isEmpty());
    }
}

void TestServerListPanel::painting_selected_row_alone_is_highlighted()
{
    // Plain cells are drawn without asking the style; the selected row still gets its colour and
    // every other row the list's background, text and all.
    Window w;
    w.load(sample(), true);
    QVERIFY(w.show());
    QTreeView* view = w.panel.view();
    view->selectionModel()->setCurrentIndex(view->model()->index(1, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
    const QImage shown = view->viewport()->grab().toImage();
    const auto colour_near_the_end = [&](int row) {
        const QRect cell = view->visualRect(view->model()->index(row, ServerTableModel::NameColumn));
        return shown.pixelColor(cell.right() - 3, cell.center().y()).name();
    };
    QCOMPARE(colour_near_the_end(1), QColor(w.theme.colors.accent).name());
    QCOMPARE(colour_near_the_end(0), QColor(w.theme.colors.list_background).name());
    QCOMPARE(colour_near_the_end(2), QColor(w.theme.colors.list_background).name());
    // The text of a plain cell is painted.
    const QRect name = view->visualRect(view->model()->index(0, ServerTableModel::NameColumn));
    bool text_painted = false;
    for (int x = name.left(); x < name.left() + 40 && !text_painted; ++x) {
        text_painted = shown.pixelColor(x, name.center().y()).name() != QColor(w.theme.colors.list_background).name();
    }
    QVERIFY(text_painted);
}

void TestServerListPanel::friends_racing_shows_only_servers_with_friends_and_follows_them()
{
    Window w;
    w.load(sample_apart(), true);
    QVERIFY(w.show());
    w.model.set_friends_on(friends_by_name(w.model, {{"Charlie", {"Anna"}}, {"Echo", {"Ben", "Cleo"}}}));
    // Marks alone change nothing of what is shown.
    QCOMPARE(w.names(), (QStringList{"Delta", "Charlie", "Echo", "Alpha", "Bravo"}));
    QCheckBox* box = w.bar()->friends_racing_box();
    QCOMPARE(box->objectName(), QStringLiteral("friends_racing_cb"));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    QVERIFY(w.bar()->filters().friends_racing);
    QCOMPARE(w.names(), (QStringList{"Charlie", "Echo"}));
    // Where the friends drive changes: the list follows while the box is ticked.
    w.model.set_friends_on(friends_by_name(w.model, {{"Echo", {"Ben"}}, {"Alpha", {"Anna"}}}));
    QCOMPARE(w.names(), (QStringList{"Echo", "Alpha"}));
    w.model.set_friends_on({});
    QVERIFY(w.names().isEmpty());
    QVERIFY(w.panel.no_match_line_shown());
    // With the other boxes: a friend's server that is locked stays hidden by the lock box.
    w.model.set_friends_on(friends_by_name(w.model, {{"Echo", {"Ben"}}, {"Alpha", {"Anna"}}}));
    w.bar()->hide_protected_box()->setChecked(true);
    QCOMPARE(w.names(), QStringList{QStringLiteral("Echo")});
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
    QCOMPARE(w.names(), (QStringList{"Delta", "Charlie", "Echo", "Bravo"}));
}

void TestServerListPanel::friends_changing_keeps_selection_and_scroll_data()
{
    QTest::addColumn<bool>("friends_racing");
    QTest::newRow("every server shown") << false;
    QTest::newRow("only servers with friends") << true;
}

void TestServerListPanel::friends_changing_keeps_selection_and_scroll()
{
    QFETCH(bool, friends_racing);

    Window w;
    QList<lapwire::core::ServerRecord> many;
    QHash<QString, QStringList> everyone;
    for (int i = 0; i < 80; ++i) {
        many.append(server(QStringLiteral("Server %1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("Imola"),
                           QStringLiteral("%1/64").arg(80 - i)));
        many.back().port = 30000 + i;
        everyone.insert(many.back().name, {QStringLiteral("Anna")});
    }
    w.load(many, true);
    QVERIFY(w.show());
    w.model.set_friends_on(friends_by_name(w.model, everyone));
    w.bar()->friends_racing_box()->setChecked(friends_racing);
    QTreeView* view = w.panel.view();
    select_shown(view, 40);
    view->scrollTo(view->model()->index(40, 0), QAbstractItemView::PositionAtCenter);
    const int scroll = view->verticalScrollBar()->value();
    QVERIFY(scroll > 0);
    const auto selected = w.panel.selected_record();
    QCOMPARE(selected->name, QStringLiteral("Server 40"));

    // Friends leave some other servers and a new name joins the selected one.
    everyone.remove(QStringLiteral("Server 10"));
    everyone.remove(QStringLiteral("Server 70"));
    everyone.insert(QStringLiteral("Server 40"), {QStringLiteral("Anna"), QStringLiteral("Ben")});
    w.model.set_friends_on(friends_by_name(w.model, everyone));
    QCOMPARE(w.panel.selected_record(), selected);
    QCOMPARE(view->verticalScrollBar()->value(), scroll);
    QCOMPARE(w.panel.shown_count(), friends_racing ? 78 : 80);
}

void TestServerListPanel::friends_tool_tip_and_spoken_text_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("friends");
    QTest::addColumn<QString>("tip");  // the lines of the tool tip; empty: none

    const QString long_name = QStringLiteral("Endurance League ") + QString(80, u'W');
    QTest::newRow("no friends, fits") << QStringLiteral("Alpha") << QStringList{} << QString();
    QTest::newRow("a friend, fits") << QStringLiteral("Alpha") << QStringList{"Anna"}
                                    << QStringLiteral("Friends driving here: Anna");
    QTest::newRow("a friend with markup in the name") << QStringLiteral("Alpha") << QStringList{"<b>Anna</b> & co"}
                                                      << QStringLiteral("Friends driving here: <b>Anna</b> & co");
    QTest::newRow("friends, name cut off")
        << long_name << QStringList{"Anna", "Ben"} << long_name + QStringLiteral("\nFriends driving here: Anna, Ben");
    QTest::newRow("seven friends: five named")
        << QStringLiteral("Alpha") << QStringList{"A", "B", "C", "D", "E", "F", "G"}
        << QStringLiteral("Friends driving here: A, B, C, D, E +2");
}

void TestServerListPanel::friends_tool_tip_and_spoken_text()
{
    QFETCH(QString, name);
    QFETCH(QStringList, friends);
    QFETCH(QString, tip);

    Window w;
    w.panel.resize(900, 600);
    w.panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.panel));
    w.load({server(name, QStringLiteral("Imola"), QStringLiteral("3/24"))}, true);
    w.model.set_friends_on({{w.model.record(0).address_key(), friends}});
    QTreeView* view = w.panel.view();
    const QModelIndex cell = view->model()->index(0, ServerTableModel::NameColumn);
    QCOMPARE(tool_tip_at(view, cell), tip.isEmpty() ? QString() : lapwire::ui::plain_tool_tip(tip));

    // What a screen reader gets from the list's cell.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QVERIFY(list && list->tableInterface());
    QAccessibleInterface* name_cell = list->tableInterface()->cellAt(0, ServerTableModel::NameColumn);
    QVERIFY(name_cell);
    const QString words = tip.section(u'\n', -1);
    QCOMPARE(name_cell->text(QAccessible::Name), friends.isEmpty() ? name : name + QStringLiteral(". ") + words);
    QCOMPARE(name_cell->text(QAccessible::Description), friends.isEmpty() ? QString() : words);
}

void TestServerListPanel::friends_mark_is_painted_before_the_name()
{
    Window w;
    w.load(sample_apart(), true);
    QVERIFY(w.show());
    // Delta, Charlie, Echo, Alpha, Bravo; Charlie and Alpha (locked) have friends.
    w.model.set_friends_on(friends_by_name(w.model, {{"Charlie", {"Anna"}}, {"Alpha", {"Ben"}}}));
    QTreeView* view = w.panel.view();
    select_shown(view, 3);
    QCoreApplication::processEvents();
    const QImage shown = view->viewport()->grab().toImage();
    const QString accent = QColor(w.theme.colors.accent).name();
    const QString text = QColor(w.theme.colors.list_text).name();
    // Where in the first pixels of a name cell the dot is (its centre, or none), and where the
    // text begins.
    struct Look {
        QPoint dot;
        QRect dot_area;  // the pixels in the mark colour
        int text_from = -1;
    };
    const auto look = [&](int row) {
        const QRect cell = view->visualRect(view->model()->index(row, ServerTableModel::NameColumn));
        Look result;
        QRect dot;
        for (int x = 0; x < 40; ++x) {
            for (int y = 0; y < cell.height(); ++y) {
                if (shown.pixelColor(cell.topLeft() + QPoint(x, y)).name() == accent) {
                    dot |= QRect(x, y, 1, 1);
                }
            }
        }
        // Anything else drawn, leaving out the dot's smoothed edge.
        const QRect dot_edge = dot.adjusted(-1, -1, 1, 1);
        for (int x = 0; x < 40 && result.text_from < 0; ++x) {
            for (int y = 0; y < cell.height(); ++y) {
                if (!dot_edge.contains(x, y) &&
                    shown.pixelColor(cell.topLeft() + QPoint(x, y)).name() !=
                        QColor(w.theme.colors.list_background).name()) {
                    result.text_from = x;
                    break;
                }
            }
        }
        result.dot = dot.isNull() ? QPoint(-1, -1) : dot.center();
        result.dot_area = dot;
        return result;
    };
    const Look charlie = look(1);
    const Look delta = look(0);
    QVERIFY(charlie.dot.x() >= 0);
    QCOMPARE(delta.dot, QPoint(-1, -1));
    // The dot is seen at a glance: as large as the lock beside it (its smoothed edge aside).
    const QSize lock = view->iconSize();
    QVERIFY2(charlie.dot_area.width() >= lock.width() - 2 && charlie.dot_area.height() >= lock.height() - 2,
             qPrintable(QStringLiteral("%1x%2").arg(charlie.dot_area.width()).arg(charlie.dot_area.height())));
    // The name begins after the dot, and a name without one begins at the same place: the names
    // line up (the letters' own side bearings aside).
    QVERIFY2(charlie.text_from > charlie.dot_area.right() + 2 && std::abs(charlie.text_from - delta.text_from) <= 2,
             qPrintable(
                 QStringLiteral("%1 %2 %3").arg(charlie.text_from).arg(charlie.dot_area.right()).arg(delta.text_from)));
    // On the selected row, drawn in the accent colour, the dot takes the text's colour.
    const QRect alpha = view->visualRect(view->model()->index(3, ServerTableModel::NameColumn));
    QCOMPARE(shown.pixelColor(alpha.topLeft() + charlie.dot).name(), text);
}

QTEST_MAIN(TestServerListPanel)
#include "test_server_list_panel.moc"
