// The filter bar driven as a person would: check boxes and typing rebuild the list from the
// records of the load and keep the remembered sort.
#include "app/server_browser.h"
#include "server_list/server_list_rows.h"
#include "support/recording_dialogs.h"
#include "support/test_app.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The start-up load is kept away: these tests put the list's records in place themselves.
struct Window : TestApp {
    Window() : TestApp(Options{{}, {}, {}, true}) {}

    // As the load does: every record joins the lists and gets a row with blank players and ping.
    void load(const QList<ServerRecord>& records, bool finished)
    {
        for (const ServerRecord& record : records) {
            app->insert_and_store(std::make_shared<ServerRecord>(record));
        }
        if (finished) {
            app->finalize_list(static_cast<int>(records.size()));
        }
    }

    QStringList names() const
    {
        QStringList result;
        for (int i = 0; i < app->server_tree->topLevelItemCount(); ++i) {
            result.append(app->server_tree->topLevelItem(i)->text(1));
        }
        return result;
    }
};

ServerRecord server(const QString& name, const QString& map, const QString& players, bool password = false,
                    std::optional<int> ping = 50)
{
    ServerRecord record;
    record.name = name;
    record.map = map;
    record.set_players_text(players);
    record.password = password;
    record.ping = ping;
    record.ip = QStringLiteral("10.0.0.1");
    record.port = 27015;
    record.query_port = 27016;
    return record;
}

// Alpha 3/24 locked, Bravo 0/0, Charlie 24/24, Delta 25/24, Echo 12/32.
QList<ServerRecord> sample()
{
    return {server(QStringLiteral("Alpha"), QStringLiteral("Spa Francorchamps"), QStringLiteral("3/24"), true),
            server(QStringLiteral("Bravo"), QStringLiteral("Interlagos"), QStringLiteral("0/0")),
            server(QStringLiteral("Charlie"), QStringLiteral("Imola"), QStringLiteral("24/24")),
            server(QStringLiteral("Delta"), QStringLiteral("Monza"), QStringLiteral("25/24"), false, std::nullopt),
            server(QStringLiteral("Echo"), QStringLiteral("Silverstone"), QStringLiteral("12/32"))};
}

}  // namespace

class TestFilterBar final : public QObject {
    Q_OBJECT

private slots:
    void bar_isBuiltAboveTheListWithNames();
    void checkBoxes_data();
    void checkBoxes();
    void search_upperCaseWithLeadingSpace_findsTrack();
    void search_noMatchThenCleared_restoresRememberedSort();
    void duringLoad_filtersByRecordValuesAndLeavesCellsBlank();
    void rebuiltRows_keepCellsAndTags();
};

void TestFilterBar::bar_isBuiltAboveTheListWithNames()
{
    Window w;
    AMS2ServerBrowser& app = *w.app;
    QVERIFY(app.filter_bar);
    QCOMPARE(app.hide_servers_label->text(), QStringLiteral("Hide servers:"));
    QCOMPARE(app.hide_empty_cb->text(), QStringLiteral("Empty"));
    QCOMPARE(app.hide_full_cb->text(), QStringLiteral("Full"));
    QCOMPARE(app.hide_private_cb->text(), QStringLiteral("Password-protected"));
    for (QWidget* control : {static_cast<QWidget*>(app.hide_empty_cb), static_cast<QWidget*>(app.hide_full_cb),
                             static_cast<QWidget*>(app.hide_private_cb), static_cast<QWidget*>(app.search_entry)}) {
        QVERIFY(!control->accessibleName().isEmpty());
    }
    QVERIFY(!app.hide_empty_cb->isChecked() && !app.hide_full_cb->isChecked() && !app.hide_private_cb->isChecked());
    QVERIFY(app.search_entry->text().isEmpty());
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    QVERIFY(app.filter_bar->geometry().bottom() < app.list_area->geometry().top());
}

void TestFilterBar::checkBoxes_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QStringList>("names");  // in the load's sort: players descending

    QTest::newRow("none") << false << false << false
                          << QStringList{"Delta", "Charlie", "Echo", "Alpha", "Bravo"};
    QTest::newRow("empty: 0/0 hidden") << true << false << false << QStringList{"Delta", "Charlie", "Echo", "Alpha"};
    QTest::newRow("full: 24/24 and 25/24 hidden, 0/0 kept")
        << false << true << false << QStringList{"Echo", "Alpha", "Bravo"};
    QTest::newRow("password-protected") << false << false << true
                                        << QStringList{"Delta", "Charlie", "Echo", "Bravo"};
    QTest::newRow("all three") << true << true << true << QStringList{"Echo"};
}

void TestFilterBar::checkBoxes()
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
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    click_if(w.app->hide_empty_cb, empty);
    click_if(w.app->hide_full_cb, full);
    click_if(w.app->hide_private_cb, locked);
    QCOMPARE(w.app->filter_empty, empty);
    QCOMPARE(w.app->filter_full, full);
    QCOMPARE(w.app->filter_protected, locked);
    QCOMPARE(w.names(), names);

    // Unticking everything brings every record back.
    for (QCheckBox* box : {w.app->hide_empty_cb, w.app->hide_full_cb, w.app->hide_private_cb}) {
        box->setChecked(false);
    }
    QCOMPARE(w.names().size(), 5);
}

void TestFilterBar::search_upperCaseWithLeadingSpace_findsTrack()
{
    Window w;
    w.load(sample(), true);
    QTest::keyClicks(w.app->search_entry, QStringLiteral(" IMO"));
    QCOMPARE(w.app->search_var, QStringLiteral(" IMO"));
    QCOMPARE(w.names(), QStringList{QStringLiteral("Charlie")});
    // Each keystroke filters: one more letter narrows to nothing, a backspace widens again.
    QTest::keyClicks(w.app->search_entry, QStringLiteral("X"));
    QVERIFY(w.names().isEmpty());
    QTest::keyClick(w.app->search_entry, Qt::Key_Backspace);
    QCOMPARE(w.names(), QStringList{QStringLiteral("Charlie")});
    // The name matches too.
    w.app->search_entry->clear();
    QTest::keyClicks(w.app->search_entry, QStringLiteral("eCh"));
    QCOMPARE(w.names(), QStringList{QStringLiteral("Echo")});
}

void TestFilterBar::search_noMatchThenCleared_restoresRememberedSort()
{
    Window w;
    w.load(sample(), true);
    w.app->sort_column(QStringLiteral("name"), true);  // name descending
    w.app->hide_empty_cb->setChecked(true);
    QTest::keyClicks(w.app->search_entry, QStringLiteral("nowhere"));
    QVERIFY(w.names().isEmpty());
    w.app->search_entry->selectAll();
    QTest::keyClick(w.app->search_entry, Qt::Key_Delete);
    QVERIFY(w.app->search_var.isEmpty());
    QCOMPARE(w.names(), (QStringList{"Echo", "Delta", "Charlie", "Alpha"}));
    QCOMPARE(w.app->last_sort_col, std::optional<QString>(QStringLiteral("name")));
    QCOMPARE(w.app->last_sort_reverse, true);
    // The heading's next click still goes the other way.
    w.app->sort_column(QStringLiteral("name"), w.app->next_sort_reverse.value(QStringLiteral("name")));
    QCOMPARE(w.names(), (QStringList{"Alpha", "Charlie", "Delta", "Echo"}));
}

void TestFilterBar::duringLoad_filtersByRecordValuesAndLeavesCellsBlank()
{
    Window w;
    w.load(sample(), false);
    QVERIFY(!w.app->servers_loaded);
    w.app->hide_full_cb->setChecked(true);
    // Without a remembered sort the rows keep the load's order.
    QCOMPARE(w.names(), (QStringList{"Alpha", "Bravo", "Echo"}));
    for (int i = 0; i < w.app->server_tree->topLevelItemCount(); ++i) {
        QVERIFY(w.app->server_tree->topLevelItem(i)->text(3).isEmpty());
        QVERIFY(w.app->server_tree->topLevelItem(i)->text(4).isEmpty());
    }
    // The end of the load fills the cells of the rows the filter pass made.
    w.app->finalize_list(5);
    QCOMPARE(w.names(), (QStringList{"Echo", "Alpha", "Bravo"}));
    QCOMPARE(w.app->server_tree->topLevelItem(0)->text(3), QStringLiteral("12/32"));
}

void TestFilterBar::rebuiltRows_keepCellsAndTags()
{
    Window w;
    w.load(sample(), true);
    w.app->hide_empty_cb->setChecked(true);
    QTreeWidgetItem* delta = w.app->server_tree->topLevelItem(0);
    QCOMPARE(delta->text(1), QStringLiteral("Delta"));
    QCOMPARE(delta->text(2), QStringLiteral("Monza"));
    QCOMPARE(delta->text(3), QStringLiteral("25/24"));
    QCOMPARE(delta->text(4), QStringLiteral("-"));
    QCOMPARE(delta->text(0), QString());
    QTreeWidgetItem* alpha = w.app->server_tree->topLevelItem(3);
    QCOMPARE(alpha->text(1), QStringLiteral("Alpha"));
    QCOMPARE(alpha->text(0), QStringLiteral("🔴"));
    QCOMPARE(alpha->text(4), QStringLiteral("50"));
    // Each record knows its new row.
    for (const auto& record : w.app->all_servers) {
        if (record->name == u"Bravo") {
            continue;
        }
        QVERIFY(record->iid);
        QTreeWidgetItem* row = w.app->server_row(*record->iid);
        QVERIFY(row);
        QCOMPARE(row->text(1), record->name);
        QCOMPARE(row->data(0, TAG_IP_ROLE).toString(), record->ip);
        QCOMPARE(row->data(0, TAG_PORT_ROLE).toInt(), 27015);
        QCOMPARE(row->data(0, TAG_QUERY_PORT_ROLE).toInt(), 27016);
    }
}

QTEST_MAIN(TestFilterBar)
#include "test_filter_bar.moc"
