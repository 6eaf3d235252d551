// The filter bar driven as a person would: check boxes and typing rebuild the list from the
// records of the load and keep the remembered sort.
#include "core/texts.h"
#include "server_list/filter_bar.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"
#include "support/recording_dialogs.h"
#include "support/server_list_window.h"
#include "ui_kit/theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QApplication>
#include <QtTest>

using namespace lapwire::core;
using namespace lapwire::list;
using namespace lapwire::ui;

using namespace list_panel_test;

// Drives the filter bar and its panel through simulated clicks, key presses and direct setter
// calls, then reads back the rows the list shows. Most tests build a Window, load the five sample
// records with w.load(), change a filter and compare w.names(), which also checks the order. The
// tests for wording and width build a bare ServerListPanel instead, because they need their own
// translate function. No state passes between tests, since each builds its own window or panel.
// Those that read geometry or send mouse clicks show the window first, as layout gives the widgets
// their sizes only then.
class TestFilterBar final : public QObject {
    Q_OBJECT

private slots:
    void bar_is_built_above_the_list_with_names();
    // Qt Test pairs slots by name: a slot ending in _data fills a table, and the slot without the
    // suffix then runs once per row. Renaming one of a pair without the other leaves QFETCH
    // without its columns.
    void check_boxes_data();
    void check_boxes();
    void search_upper_case_with_leading_space_finds_track();
    void search_no_match_then_cleared_restores_remembered_sort();
    void during_load_filters_by_record_values_and_leaves_cells_blank();
    void rebuilt_rows_keep_cells_and_records();
    void search_box_placeholder_follows_language_data();
    void search_box_placeholder_follows_language();
    void search_box_placeholder_is_whole_data();
    void search_box_placeholder_is_whole();
    void check_boxes_fit_the_lists_width_data();
    void check_boxes_fit_the_lists_width();
    void search_box_escape_clears_and_shows_all_again();
    void search_box_clear_button_empties();
    void ctrl_f_puts_focus_in_search_box();
    void f5_asks_for_refresh_data();
    void f5_asks_for_refresh();
};

void TestFilterBar::bar_is_built_above_the_list_with_names()
{
    Window w;
    FilterBar* bar = w.bar();
    QVERIFY(bar);
    QCOMPARE(bar->hide_servers_label()->text(), QStringLiteral("Hide servers:"));
    QCOMPARE(bar->hide_empty_box()->text(), QStringLiteral("Empty"));
    QCOMPARE(bar->hide_full_box()->text(), QStringLiteral("Full"));
    QCOMPARE(bar->hide_protected_box()->text(), QStringLiteral("Password-protected"));
    QCOMPARE(bar->friends_racing_box()->text(), QStringLiteral("Friends racing"));
    // The lookup by object name must give the same widget as the accessor, so changing the name
    // "friends_racing_cb" breaks this test.
    QCOMPARE(bar->findChild<QCheckBox*>(QStringLiteral("friends_racing_cb")), bar->friends_racing_box());
    QVERIFY(!bar->friends_racing_box()->isChecked());
    for (QWidget* control :
         {static_cast<QWidget*>(bar->hide_empty_box()), static_cast<QWidget*>(bar->hide_full_box()),
          static_cast<QWidget*>(bar->hide_protected_box()), static_cast<QWidget*>(bar->friends_racing_box()),
          static_cast<QWidget*>(bar->search_box())}) {
        QVERIFY(!control->accessibleName().isEmpty());
    }
    QVERIFY(!bar->hide_empty_box()->isChecked() && !bar->hide_full_box()->isChecked() &&
            !bar->hide_protected_box()->isChecked());
    QVERIFY(bar->search_box()->text().isEmpty());
    QVERIFY(w.show());
    // geometry() is relative to the parent widget, so the comparison relies on the bar and the
    // list area having the same one. bottom() is the last row of pixels inside the bar, so a
    // strict "less than" still lets the two touch.
    QVERIFY(bar->geometry().bottom() < w.panel.list_area()->geometry().top());
}

void TestFilterBar::check_boxes_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QStringList>("names");  // in the load's sort: players descending

    QTest::newRow("none") << false << false << false << QStringList{"Delta", "Charlie", "Echo", "Alpha", "Bravo"};
    QTest::newRow("empty: 0/0 hidden") << true << false << false << QStringList{"Delta", "Charlie", "Echo", "Alpha"};
    // A server counts as full when its players reach or pass its limit, so Delta with 25/24 goes
    // as well as Charlie with 24/24. Bravo's 0/0 also has players equal to the limit, yet it is
    // kept: a limit of 0 doesn't make a server full.
    QTest::newRow("full: 24/24 and 25/24 hidden, 0/0 kept")
        << false << true << false << QStringList{"Echo", "Alpha", "Bravo"};
    QTest::newRow("password-protected") << false << false << true << QStringList{"Delta", "Charlie", "Echo", "Bravo"};
    // The filters add up: "empty" drops Bravo, "full" drops Delta and Charlie,
    // "password-protected" drops Alpha, and Echo with 12/32 is what remains.
    QTest::newRow("all three") << true << true << true << QStringList{"Echo"};
}

void TestFilterBar::check_boxes()
{
    QFETCH(bool, empty);
    QFETCH(bool, full);
    QFETCH(bool, locked);
    QFETCH(QStringList, names);

    Window w;
    w.load(sample(), true);
    const auto click_if = [](QCheckBox* box, bool on) {
        if (on) {
            // A click on the box's text toggles it, as it would for a person.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        }
    };
    // The window must be shown before the clicks, because the click position is worked out from
    // the box's width and height after layout.
    QVERIFY(w.show());
    click_if(w.bar()->hide_empty_box(), empty);
    click_if(w.bar()->hide_full_box(), full);
    click_if(w.bar()->hide_protected_box(), locked);
    // Reading filters() first tells a click that missed its box from a filter pass that gave the
    // wrong rows.
    QCOMPARE(w.bar()->filters().filter_empty, empty);
    QCOMPARE(w.bar()->filters().filter_full, full);
    QCOMPARE(w.bar()->filters().filter_protected, locked);
    QCOMPARE(w.names(), names);

    // Unticking everything brings every record back.
    for (QCheckBox* box : {w.bar()->hide_empty_box(), w.bar()->hide_full_box(), w.bar()->hide_protected_box()}) {
        // setChecked() signals only a real change, so boxes that were never ticked in this row do
        // nothing here, and the list is rebuilt through the ticked ones.
        box->setChecked(false);
    }
    QCOMPARE(w.names().size(), 5);
}

void TestFilterBar::search_upper_case_with_leading_space_finds_track()
{
    Window w;
    w.load(sample(), true);
    QTest::keyClicks(w.bar()->search_box(), QStringLiteral(" IMO"));
    // search_text() gives back the text as typed, with its space and capitals. The match must
    // therefore ignore both by itself, or " IMO" would not find Charlie.
    QCOMPARE(w.bar()->search_text(), QStringLiteral(" IMO"));
    QCOMPARE(w.names(), QStringList{QStringLiteral("Charlie")});
    // Each keystroke filters: one more letter narrows to nothing, a backspace widens again.
    QTest::keyClicks(w.bar()->search_box(), QStringLiteral("X"));
    QVERIFY(w.names().isEmpty());
    QTest::keyClick(w.bar()->search_box(), Qt::Key_Backspace);
    QCOMPARE(w.names(), QStringList{QStringLiteral("Charlie")});
    // The name matches too.
    w.bar()->search_box()->clear();
    // The mixed case shows that names are matched without regard to case, as tracks are: "eCh"
    // finds Echo.
    QTest::keyClicks(w.bar()->search_box(), QStringLiteral("eCh"));
    QCOMPARE(w.names(), QStringList{QStringLiteral("Echo")});
}

void TestFilterBar::search_no_match_then_cleared_restores_remembered_sort()
{
    Window w;
    w.load(sample(), true);
    // The sort is set before any filter, so the order has to survive three kinds of rebuild: a
    // ticked box, a search that leaves no rows, and the return of the rows.
    w.list->sort_column(ServerTableModel::NameColumn, Qt::DescendingOrder);
    w.bar()->hide_empty_box()->setChecked(true);
    QTest::keyClicks(w.bar()->search_box(), QStringLiteral("nowhere"));
    QVERIFY(w.names().isEmpty());
    w.bar()->search_box()->selectAll();
    QTest::keyClick(w.bar()->search_box(), Qt::Key_Delete);
    QVERIFY(w.bar()->search_text().isEmpty());
    // By name descending the five are Echo, Delta, Charlie, Bravo, Alpha. Bravo is missing because
    // "Empty" is still ticked: clearing the search lifts only the search.
    QCOMPARE(w.names(), (QStringList{"Echo", "Delta", "Charlie", "Alpha"}));
    // QCOMPARE needs both sides to have the same type, hence the cast of the enum value to int.
    QCOMPARE(w.list->sorted_column(), int(ServerTableModel::NameColumn));
    QCOMPARE(w.list->sorted_order(), Qt::DescendingOrder);
    // The heading's next click still goes the other way.
    w.list->sort_column(ServerTableModel::NameColumn, w.list->next_sort_order(ServerTableModel::NameColumn));
    QCOMPARE(w.names(), (QStringList{"Alpha", "Charlie", "Delta", "Echo"}));
}

void TestFilterBar::during_load_filters_by_record_values_and_leaves_cells_blank()
{
    Window w;
    // Passing false leaves the load unfinished until finish_load() below, so the records hold
    // their values while the model doesn't show them yet.
    w.load(sample(), false);
    QVERIFY(!w.list->model()->values_shown());
    // Delta and Charlie go although their player cells are still blank, which shows that the
    // filter reads the records and not the cell texts.
    w.bar()->hide_full_box()->setChecked(true);
    // Without a remembered sort the rows keep the load's order.
    QCOMPARE(w.names(), (QStringList{"Alpha", "Bravo", "Echo"}));
    for (int i = 0; i < w.list->shown_count(); ++i) {
        QVERIFY(w.cell(i, 3).isEmpty());
        QVERIFY(w.cell(i, 4).isEmpty());
    }
    // The end of the load fills the cells of the rows the filter pass made.
    w.finish_load();
    // Finishing the load also brings in the sort by players, descending: Echo with 12 moves from
    // last to first and Bravo with 0 goes to the end. The filter stays on, so Delta and Charlie
    // don't come back.
    QCOMPARE(w.names(), (QStringList{"Echo", "Alpha", "Bravo"}));
    QCOMPARE(w.cell(0, 3), QStringLiteral("12/32"));
}

void TestFilterBar::rebuilt_rows_keep_cells_and_records()
{
    Window w;
    w.load(sample(), true);
    w.bar()->hide_empty_box()->setChecked(true);
    // With Bravo hidden the rows are Delta, Charlie, Echo, Alpha, so row 0 and row 3 are the first
    // and the last. Delta has an empty column 0 and "-" in column 4, while Alpha, the one the
    // password filter removes, has both filled.
    QCOMPARE(w.cell(0, 1), QStringLiteral("Delta"));
    QCOMPARE(w.cell(0, 2), QStringLiteral("Monza"));
    QCOMPARE(w.cell(0, 3), QStringLiteral("25/24"));
    QCOMPARE(w.cell(0, 4), QStringLiteral("-"));
    QCOMPARE(w.cell(0, 0), QString());
    QCOMPARE(w.cell(3, 1), QStringLiteral("Alpha"));
    QCOMPARE(w.cell(3, 0), QStringLiteral("🔴"));
    QCOMPARE(w.cell(3, 4), QStringLiteral("50"));
    // Each shown row points at its record, which carries the address and both ports.
    for (int i = 0; i < w.list->shown_count(); ++i) {
        const std::shared_ptr<ServerRecord> record = w.list->record_shown_at(i);
        // QVERIFY leaves the test function when it fails, so the lines below never read through a
        // null record.
        QVERIFY(record);
        QCOMPARE(w.cell(i, 1), record->name);
        QCOMPARE(record->ip, QStringLiteral("10.0.0.1"));
        QCOMPARE(record->port, 27015);
        QCOMPARE(record->query_port, 27016);
    }
    // The index one past the last row must give a null pointer, not a stale or a hidden record.
    QVERIFY(!w.list->record_shown_at(w.list->shown_count()));
}

void TestFilterBar::search_box_placeholder_follows_language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("clear_name");
    QTest::newRow("en") << "en"
                        << "Server or track"
                        << "Clear search";
    QTest::newRow("de") << "de"
                        << "Server oder Strecke"
                        << "Suche leeren";
    QTest::newRow("fr") << "fr"
                        << "Serveur ou circuit"
                        << "Effacer la recherche";
    QTest::newRow("es") << "es"
                        << "Servidor o circuito"
                        << "Borrar búsqueda";
    QTest::newRow("it") << "it"
                        << "Server o tracciato"
                        << "Cancella ricerca";
}

void TestFilterBar::search_box_placeholder_follows_language()
{
    QFETCH(QString, language);
    QFETCH(QString, placeholder);
    QFETCH(QString, clear_name);
    Theme theme;
    auto log = std::make_shared<DialogLog>();
    RecordingDialogs dialogs{log};
    // The translate function captures this variable by reference, so changing it later switches
    // the panel's language. The texts on screen follow only once retranslate() is called.
    QString shown_language = QStringLiteral("en");
    ServerTableModel model;
    ServerListPanel panel{model, theme,
                          [&shown_language](const QString& key) { return translate(shown_language, key); }, dialogs};
    QLineEdit* box = panel.filter_bar()->search_box();
    QCOMPARE(box->placeholderText(), QStringLiteral("Server or track"));
    QVERIFY(box->isClearButtonEnabled());
    const QList<QToolButton*> clear_buttons = box->findChildren<QToolButton*>();
    // The button found here is used again after retranslate(), so the panel has to rename the
    // existing button; making a new one would leave this pointer behind.
    QCOMPARE(clear_buttons.size(), 1);
    QCOMPARE(clear_buttons.front()->accessibleName(), QStringLiteral("Clear search"));
    shown_language = language;
    panel.retranslate();
    QCOMPARE(box->placeholderText(), placeholder);
    QCOMPARE(clear_buttons.front()->accessibleName(), clear_name);
    // The hint is not a text: the list stays unfiltered.
    QVERIFY(panel.filter_bar()->search_text().isEmpty());
}

void TestFilterBar::search_box_placeholder_is_whole_data()
{
    QTest::addColumn<QString>("language");
    // The rows come from interface_languages() and not from a fixed list, so a language added
    // there is measured without a change here.
    for (const QString& language : interface_languages()) {
        QTest::newRow(qPrintable(language)) << language;
    }
}

// The hint in the empty box is drawn whole, not cut off with "…", in every language: it fits
// between the box's border and padding on the left and its clear button on the right.
void TestFilterBar::search_box_placeholder_is_whole()
{
    QFETCH(QString, language);
    Theme theme;
    auto log = std::make_shared<DialogLog>();
    RecordingDialogs dialogs{log};
    ServerTableModel model;
    ServerListPanel panel{model, theme, [&language](const QString& key) { return translate(language, key); }, dialogs};
    panel.resize(700, 600);
    panel.show();
    // The sizes below are read only after the window is exposed, when the layout for 700 pixels
    // has been applied.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QLineEdit* box = panel.filter_bar()->search_box();
    const QString placeholder = box->placeholderText();
    QCOMPARE(placeholder, translate(language, QStringLiteral("search_placeholder")));

    // QLineEdit::initStyleOption() is protected, so the option is filled by hand. The style needs
    // its rectangle and frame width to tell where the contents of the box begin and end.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    // QLineEdit keeps 2 pixels between its contents' edge and the text.
    int left = contents.left() + box->textMargins().left() + 2;
    // QRect::right() is the last pixel inside, so 1 is added to get the edge: a rectangle from 0
    // with width 100 has right() 99 and its edge at 100. That makes right - left a true width.
    int right = contents.right() + 1 - box->textMargins().right() - 2;
    const QList<QToolButton*> clear_buttons = box->findChildren<QToolButton*>();
    QCOMPARE(clear_buttons.size(), 1);
    // Whichever comes first ends the room for the hint: the contents' edge or the clear button,
    // which counts even while the box is empty.
    right = std::min(right, clear_buttons.front()->geometry().left());
    const int needed = box->fontMetrics().horizontalAdvance(placeholder);
    QVERIFY2(needed <= right - left,
             qPrintable(
                 QStringLiteral("\"%1\" needs %2 px, the box has %3").arg(placeholder).arg(needed).arg(right - left)));
    // The bar keeps every other part whole beside the wider box.
    for (QWidget* part : panel.filter_bar()->findChildren<QWidget*>()) {
        // findChildren() also goes into nested widgets, such as the clear button inside the search
        // box. The parent check keeps only the parts the bar itself lays out.
        if (part->isVisible() && part->parentWidget() == panel.filter_bar()) {
            QVERIFY2(part->width() >= part->minimumSizeHint().width(), qPrintable(part->accessibleName()));
        }
    }
}

void TestFilterBar::check_boxes_fit_the_lists_width_data()
{
    QTest::addColumn<QString>("language");
    for (const QString& language : interface_languages()) {
        QTest::newRow(qPrintable(language)) << language;
    }
}

// At the width the main window gives the list, every check box shows its whole text in every
// language, in one row left of the search box: the bar needs no more than that width.
void TestFilterBar::check_boxes_fit_the_lists_width()
{
    QFETCH(QString, language);
    Theme theme;
    auto log = std::make_shared<DialogLog>();
    RecordingDialogs dialogs{log};
    ServerTableModel model;
    ServerListPanel panel{model, theme, [&language](const QString& key) { return translate(language, key); }, dialogs};
    panel.resize(700, 600);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    FilterBar* bar = panel.filter_bar();
    QVERIFY2(bar->minimumSizeHint().width() <= 700, qPrintable(QString::number(bar->minimumSizeHint().width())));
    QCOMPARE(bar->friends_racing_box()->text(), translate(language, QStringLiteral("friends_racing")));
    QCOMPARE(bar->friends_racing_box()->accessibleName(), bar->friends_racing_box()->text());
    // "Friends racing" keeps servers, so it stands before the label of the boxes that hide them.
    int right = -1;
    for (QWidget* part :
         {static_cast<QWidget*>(bar->friends_racing_box()), static_cast<QWidget*>(bar->hide_servers_label()),
          static_cast<QWidget*>(bar->hide_empty_box()), static_cast<QWidget*>(bar->hide_full_box()),
          static_cast<QWidget*>(bar->hide_protected_box()), static_cast<QWidget*>(bar->search_box())}) {
        QVERIFY2(part->width() >= part->sizeHint().width(), qPrintable(part->accessibleName()));
        // Equal vertical centres mean that the parts stand in one row, even when their heights
        // differ.
        QCOMPARE(part->geometry().center().y(), bar->search_box()->geometry().center().y());
        QVERIFY2(part->geometry().left() > right, qPrintable(part->accessibleName()));
        right = part->geometry().right();
    }
    QVERIFY(right < bar->width());
}

void TestFilterBar::search_box_escape_clears_and_shows_all_again()
{
    Window w;
    w.load(sample(), true);
    QLineEdit* box = w.bar()->search_box();
    QTest::keyClicks(box, QStringLiteral("imo"));
    QCOMPARE(w.names(), QStringList{QStringLiteral("Charlie")});
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(box->text().isEmpty());
    QCOMPARE(w.names(), (QStringList{"Delta", "Charlie", "Echo", "Alpha", "Bravo"}));
    // Esc in the empty box changes nothing.
    QTest::keyClick(box, Qt::Key_Escape);
    // A second Esc must neither put the old text back nor disturb the rows.
    QVERIFY(box->text().isEmpty());
    QCOMPARE(w.names().size(), 5);
}

void TestFilterBar::search_box_clear_button_empties()
{
    Window w;
    w.load(sample(), true);
    QVERIFY(w.show());
    QLineEdit* box = w.bar()->search_box();
    QTest::keyClicks(box, QStringLiteral("nowhere"));
    QVERIFY(w.names().isEmpty());
    // The clear button is the box's own action, shown while the box holds text.
    QToolButton* clear = nullptr;
    for (QToolButton* button : box->findChildren<QToolButton*>()) {
        // isVisible() is true only while the window itself is shown, so this search depends on the
        // w.show() above.
        if (button->isVisible()) {
            clear = button;
        }
    }
    QVERIFY(clear);
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(box->text().isEmpty());
    QCOMPARE(w.names().size(), 5);
}

void TestFilterBar::ctrl_f_puts_focus_in_search_box()
{
    Window w;
    w.load(sample(), true);
    QVERIFY(w.show(true));
    w.panel.view()->setFocus();
    // Focus may arrive only after some events have run, so QTRY_VERIFY keeps checking for a while
    // instead of once. Starting from the list proves that Ctrl+F moves the focus.
    QTRY_VERIFY(w.panel.view()->hasFocus());
    QTest::keyClick(w.panel.view(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(w.bar()->search_box()->hasFocus());
    // Typing goes straight into the box.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ech"));
    QCOMPARE(w.names(), QStringList{QStringLiteral("Echo")});
}

void TestFilterBar::f5_asks_for_refresh_data()
{
    QTest::addColumn<QString>("focused");
    QTest::newRow("in the list") << "list";
    QTest::newRow("in the search box") << "search";
    QTest::newRow("on a check box") << "check box";
}

void TestFilterBar::f5_asks_for_refresh()
{
    QFETCH(QString, focused);
    Window w;
    w.load(sample(), true);
    QVERIFY(w.show(true));
    // Any value other than "list" and "search" picks the "Full" check box, which is how the "check
    // box" row gets its target.
    QWidget* target = focused == QStringLiteral("list") ? static_cast<QWidget*>(w.panel.view())
        : focused == QStringLiteral("search")           ? static_cast<QWidget*>(w.bar()->search_box())
                                                        : static_cast<QWidget*>(w.bar()->hide_full_box());
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    // The spy starts after the focus has settled, so it counts only what F5 and the button cause.
    // A count of exactly 1 also rules out one key press asking twice.
    QSignalSpy refresh(&w.panel, &ServerListPanel::refresh_requested);
    QTest::keyClick(target, Qt::Key_F5);
    QCOMPARE(refresh.count(), 1);
    // As a click on REFRESH does.
    QTest::mouseClick(w.panel.refresh_button(), Qt::LeftButton);
    QCOMPARE(refresh.count(), 2);
}

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included after
// it, or its meta-object code would be missing at link time.
QTEST_MAIN(TestFilterBar)
#include "test_filter_bar.moc"
