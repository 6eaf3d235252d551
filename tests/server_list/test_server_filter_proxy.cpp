// The list's model and proxy without a display: whatever the filters, the search and the order,
// the shown rows are exactly the records that pass, in the order the pure sort gives for them in
// arrival order, also when the order of the whole list is reused between filter passes.
#include "server_list/server_filter.h"
#include "server_list/server_filter_proxy.h"
#include "server_list/server_table_model.h"
#include "support/sorted_order.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace lapwire::core;
using namespace lapwire::list;

namespace {

std::shared_ptr<ServerRecord> record(int i, const QString& players)
{
    auto r = std::make_shared<ServerRecord>();
    // Few distinct names and tracks, so that equal keys are common.
    r->name = QStringLiteral("Server %1").arg(QChar(u'A' + i % 4));
    r->map = i % 3 == 0 ? QStringLiteral("Spa") : QStringLiteral("Imola");
    r->set_players_text(players);
    r->password_protected = i % 5 == 0;
    if (i % 4 != 1) {
        r->ping = 20 + (i * 7) % 50;
    }
    r->ip = QStringLiteral("10.0.0.%1").arg(i);
    return r;
}

std::vector<std::shared_ptr<ServerRecord>> records(bool with_text_count)
{
    const char* counts[] = {"3/24", "0/0", "24/24", "12/32", "3/24", "0/16", "25/24", "7/8", "3/24", "12/12"};
    std::vector<std::shared_ptr<ServerRecord>> result;
    for (int i = 0; i < 30; ++i) {
        result.push_back(record(i, QString::fromLatin1(counts[i % 10])));
    }
    if (with_text_count) {
        // Only on a protected server, so that hiding protected servers changes the players order.
        result[10] = record(10, QStringLiteral("n/a"));
    }
    return result;
}

// What a fresh list shows: the records that pass, in arrival order, sorted by the pure order.
QList<int> expected_rows(const ServerTableModel& model, const FilterState& filters, const QString& search, int column,
                         bool reverse)
{
    std::vector<int> shown;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!is_filtered_out(model.record(row), filters, search_term(search))) {
            shown.push_back(row);
        }
    }
    QList<int> result;
    if (column < 0) {
        result = QList<int>(shown.begin(), shown.end());
        return result;
    }
    std::vector<SortRow> rows;
    for (int row : shown) {
        rows.push_back(SortRow{model.cell_text(row, column), static_cast<std::uint64_t>(row)});
    }
    for (std::size_t index : sorted_order(rows, static_cast<ServerTableModel::Column>(column), reverse)) {
        result.push_back(shown[index]);
    }
    return result;
}

QList<int> shown_rows(const ServerFilterProxy& proxy)
{
    QList<int> rows;
    for (int i = 0; i < proxy.rowCount(); ++i) {
        rows.push_back(proxy.record_row(i));
    }
    return rows;
}

// What a heading click on `column` makes of the rows shown in the order `before`.
QList<int> expected_after_sort(const ServerTableModel& model, const QList<int>& before, int column, bool reverse)
{
    std::vector<SortRow> rows;
    for (int row : before) {
        rows.push_back(SortRow{model.cell_text(row, column), static_cast<std::uint64_t>(row)});
    }
    QList<int> expected;
    for (std::size_t index : sorted_order(rows, static_cast<ServerTableModel::Column>(column), reverse)) {
        expected.push_back(before[static_cast<qsizetype>(index)]);
    }
    return expected;
}

}  // namespace

class TestServerFilterProxy final : public QObject {
    Q_OBJECT

private slots:
    void filter_pass_matches_a_fresh_list_data()
    {
        QTest::addColumn<bool>("text_count");
        QTest::addColumn<bool>("values_shown");
        QTest::newRow("numbers, load finished") << false << true;
        QTest::newRow("a count in words, load finished") << true << true;
        QTest::newRow("during a load: blank players and ping") << false << false;
    }

    void filter_pass_matches_a_fresh_list()
    {
        QFETCH(bool, text_count);
        QFETCH(bool, values_shown);
        ServerTableModel model;
        ServerFilterProxy proxy(&model);
        QAbstractItemModelTester model_tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const auto& r : records(text_count)) {
            model.append(r);
        }
        model.set_values_shown(values_shown);
        const int columns[] = {-1, ServerTableModel::NameColumn, ServerTableModel::MapColumn,
                               ServerTableModel::PlayersColumn, ServerTableModel::PingColumn};
        const QString searches[] = {QString(), QStringLiteral(" SPA"), QStringLiteral("server b"),
                                    QStringLiteral("zzz")};
        for (const int column : columns) {
            for (const bool reverse : {false, true}) {
                // Each combination twice, and between the passes a heading sort by another
                // column: a pass starts from arrival order whatever the rows' order was.
                for (int mask = 0; mask < 16; ++mask) {
                    const FilterState filters{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
                    const QString& search = searches[mask % 4];
                    proxy.apply_filters(filters, search, column, reverse ? Qt::DescendingOrder : Qt::AscendingOrder);
                    QCOMPARE(shown_rows(proxy), expected_rows(model, filters, search, column, reverse));
                    proxy.sort(ServerTableModel::NameColumn + mask % 4, Qt::DescendingOrder);
                }
            }
        }
    }

    void heading_sort_keeps_the_current_order_among_equal_keys()
    {
        ServerTableModel model;
        ServerFilterProxy proxy(&model);
        for (const auto& r : records(false)) {
            model.append(r);
        }
        model.set_values_shown(true);
        proxy.apply_filters({}, QString(), ServerTableModel::NameColumn, Qt::DescendingOrder);
        const QList<int> by_name = shown_rows(proxy);
        proxy.sort(ServerTableModel::PlayersColumn, Qt::DescendingOrder);
        // Equal player counts keep the name order they had.
        QCOMPARE(shown_rows(proxy), expected_after_sort(model, by_name, ServerTableModel::PlayersColumn, true));
    }

    // The proxy keeps what it compares between sorts; whatever changed in the model since is
    // sorted by its new values, by a heading click as by a filter pass.
    void order_follows_rows_and_values_that_changed_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("change");
        const std::pair<int, const char*> columns[] = {{ServerTableModel::NameColumn, "name"},
                                                       {ServerTableModel::MapColumn, "track"},
                                                       {ServerTableModel::PlayersColumn, "players"},
                                                       {ServerTableModel::PingColumn, "ping"}};
        for (const auto& [column, column_name] : columns) {
            for (const char* change : {"load finished", "rows added", "live values"}) {
                QTest::addRow("%s, %s", column_name, change) << column << QString::fromLatin1(change);
            }
        }
    }

    void order_follows_rows_and_values_that_changed()
    {
        QFETCH(int, column);
        QFETCH(QString, change);
        ServerTableModel model;
        ServerFilterProxy proxy(&model);
        const auto rows = records(false);
        for (const auto& r : rows) {
            model.append(r);
        }
        model.set_values_shown(change != QStringLiteral("load finished"));
        proxy.apply_filters({}, QString(), column, Qt::DescendingOrder);
        if (change == QStringLiteral("load finished")) {
            model.set_values_shown(true);
        } else if (change == QStringLiteral("rows added")) {
            // Shown at the end until the next sort; the count in words turns players into text order.
            model.append(record(30, QStringLiteral("n/a")));
            model.append(record(31, QStringLiteral("40/40")));
        } else {
            // Every server now says what another one said, one of them a count in words.
            std::vector<LiveUpdate> updates;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const auto values = record(static_cast<int>(rows.size() - 1 - i),
                                           i == 7 ? QStringLiteral("n/a") : rows[rows.size() - 1 - i]->players);
                updates.push_back(LiveUpdate{rows[i], *values});
            }
            QVERIFY(model.update_values(updates));
        }
        const QList<int> before = shown_rows(proxy);
        proxy.sort(column, Qt::DescendingOrder);
        QCOMPARE(shown_rows(proxy), expected_after_sort(model, before, column, true));
        proxy.apply_filters({}, QString(), column, Qt::AscendingOrder);
        QCOMPARE(shown_rows(proxy), expected_rows(model, {}, QString(), column, false));
    }

    void rows_arriving_after_a_filter_pass_are_shown_until_the_next()
    {
        ServerTableModel model;
        ServerFilterProxy proxy(&model);
        model.append(record(1, QStringLiteral("0/16")));
        proxy.apply_filters(FilterState{true, false, false}, QString(), -1, Qt::AscendingOrder);
        QCOMPARE(proxy.rowCount(), 0);
        model.append(record(2, QStringLiteral("0/16")));
        model.append(record(3, QStringLiteral("4/16")));
        QCOMPARE(shown_rows(proxy), (QList<int>{1, 2}));
        proxy.apply_filters(FilterState{true, false, false}, QString(), -1, Qt::AscendingOrder);
        QCOMPARE(shown_rows(proxy), QList<int>{2});
    }

    void a_new_load_starts_in_arrival_order()
    {
        ServerTableModel model;
        ServerFilterProxy proxy(&model);
        for (const auto& r : records(false)) {
            model.append(r);
        }
        model.set_values_shown(true);
        proxy.apply_filters({}, QStringLiteral("spa"), ServerTableModel::NameColumn, Qt::AscendingOrder);
        model.clear();
        QCOMPARE(model.values_shown(), false);
        // Named so that a name order would be the other way round.
        model.append(record(1, QStringLiteral("1/2")));
        model.append(record(0, QStringLiteral("5/6")));
        QCOMPARE(shown_rows(proxy), (QList<int>{0, 1}));
        QCOMPARE(model.index(0, ServerTableModel::PlayersColumn).data().toString(), QString());
    }
};

QTEST_GUILESS_MAIN(TestServerFilterProxy)
#include "test_server_filter_proxy.moc"
