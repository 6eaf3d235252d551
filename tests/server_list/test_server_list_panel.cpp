// The server list as a person sees it: the sort arrow on the heading the rows are ordered by.
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"
#include "support/server_list_window.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTreeView>
#include <QtTest>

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

}  // namespace

class TestServerListPanel final : public QObject {
    Q_OBJECT

private slots:
    void sortArrow_beforeAnyLoad_isOnNoHeading();
    void sortArrow_afterLoad_isOnPlayersDescending();
    void sortArrow_followsHeadingClicks_data();
    void sortArrow_followsHeadingClicks();
    void sortArrow_followsSortsNotMadeByClicks();
};

void TestServerListPanel::sortArrow_beforeAnyLoad_isOnNoHeading()
{
    Window w;
    QHeaderView* header = w.panel.view()->header();
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), -1);
}

void TestServerListPanel::sortArrow_afterLoad_isOnPlayersDescending()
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
    w.list->sort_column(QStringLiteral("name"), false);
    w.panel.begin_load(QStringLiteral("Loading servers from Steam..."));
    w.load(sample(), true);
    QCOMPARE(header->sortIndicatorSection(), 3);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestServerListPanel::sortArrow_followsHeadingClicks_data()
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
    QTest::newRow("lock heading: nothing changes") << QList<int>{0} << 3 << Qt::DescendingOrder
                                                   << QStringLiteral("Delta");
    QTest::newRow("lock heading twice: nothing changes")
        << QList<int>{0, 0} << 3 << Qt::DescendingOrder << QStringLiteral("Delta");
    QTest::newRow("name, then lock heading: name stays A to Z")
        << QList<int>{1, 0} << 1 << Qt::AscendingOrder << QStringLiteral("Alpha");
    QTest::newRow("name twice, then track: track A to Z")
        << QList<int>{1, 1, 2} << 2 << Qt::AscendingOrder << QStringLiteral("Charlie");
    QTest::newRow("name, track, name: name Z to A")
        << QList<int>{1, 2, 1} << 1 << Qt::DescendingOrder << QStringLiteral("Echo");
}

void TestServerListPanel::sortArrow_followsHeadingClicks()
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

void TestServerListPanel::sortArrow_followsSortsNotMadeByClicks()
{
    Window w;
    w.load(sample(), true);
    QHeaderView* header = w.panel.view()->header();
    w.list->_apply_sort_without_toggle(QStringLiteral("map"), true);
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // No column: no new order, so the arrow stays.
    w.list->_apply_sort_without_toggle(std::nullopt, false);
    QCOMPARE(header->sortIndicatorSection(), 2);
    // A filter pass keeps the remembered order (players, most first) and the arrow shows it.
    w.bar()->hide_empty_box()->setChecked(true);
    QCOMPARE(w.names().value(0), QStringLiteral("Delta"));
    QCOMPARE(header->sortIndicatorSection(), 3);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

QTEST_MAIN(TestServerListPanel)
#include "test_server_list_panel.moc"
