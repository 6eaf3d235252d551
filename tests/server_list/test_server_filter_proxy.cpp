// The list's model and proxy without a display: whatever the filters, the search and the order,
// the shown rows are exactly the records that pass, in the order the pure sort gives for them in
// arrival order, also when the order of the whole list is reused between filter passes.
#include "core/texts.h"
#include "server_list/server_filter.h"
#include "server_list/server_filter_proxy.h"
#include "server_list/server_table_model.h"
#include "support/sorted_order.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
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

    // set_friends_on() repaints the name cells of exactly the rows whose friends changed, in runs
    // of neighbouring rows, and neither resets the model nor moves a row: the view keeps its
    // selection and scroll.
    void friends_changes_repaint_only_changed_names_data()
    {
        QTest::addColumn<QList<int>>("before");  // the rows with friends before, each with "Anna"
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QString>("after_name");  // the friend on each of them after
        QTest::addColumn<QList<int>>("runs");     // first and last row of each repainted run

        const QString anna = QStringLiteral("Anna");
        QTest::newRow("none stays none") << QList<int>{} << QList<int>{} << anna << QList<int>{};
        QTest::newRow("one row gains") << QList<int>{} << QList<int>{3} << anna << QList<int>{3, 3};
        QTest::newRow("neighbours in one run") << QList<int>{} << QList<int>{2, 3, 4} << anna << QList<int>{2, 4};
        QTest::newRow("one goes, one comes: two runs")
            << QList<int>{1} << QList<int>{4} << anna << QList<int>{1, 1, 4, 4};
        QTest::newRow("the same again: nothing") << QList<int>{2, 5} << QList<int>{2, 5} << anna << QList<int>{};
        QTest::newRow("another name on the same row")
            << QList<int>{2, 5} << QList<int>{2, 5} << QStringLiteral("Ben") << QList<int>{2, 2, 5, 5};
        QTest::newRow("first and last rows") << QList<int>{} << QList<int>{0, 9} << anna << QList<int>{0, 0, 9, 9};
        QTest::newRow("all go") << QList<int>{0, 1, 2} << QList<int>{} << anna << QList<int>{0, 2};
    }

    void friends_changes_repaint_only_changed_names()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        QFETCH(QString, after_name);
        QFETCH(QList<int>, runs);

        ServerTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 0; i < 10; ++i) {
            model.append(record(i, QStringLiteral("3/24")));
        }
        const auto friends_on = [&model](const QList<int>& rows, const QString& name) {
            QHash<QString, QStringList> friends;
            for (int row : rows) {
                friends.insert(model.record(row).address_key(), QStringList{name});
            }
            return friends;
        };
        model.set_friends_on(friends_on(before, QStringLiteral("Anna")));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy moved(&model, &QAbstractItemModel::layoutAboutToBeChanged);
        QSignalSpy friends_changed(&model, &ServerTableModel::friends_changed);
        model.set_friends_on(friends_on(after, after_name));
        QList<int> repainted;
        for (const QList<QVariant>& signal : changed) {
            const auto first = signal.at(0).value<QModelIndex>();
            const auto last = signal.at(1).value<QModelIndex>();
            QCOMPARE(first.column(), int(ServerTableModel::NameColumn));
            QCOMPARE(last.column(), int(ServerTableModel::NameColumn));
            repainted << first.row() << last.row();
        }
        QCOMPARE(repainted, runs);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(moved.size(), 0);
        QCOMPARE(friends_changed.size(), runs.isEmpty() ? 0 : 1);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QStringList expected = after.contains(row) ? QStringList{after_name} : QStringList();
            QCOMPARE(model.index(row, ServerTableModel::NameColumn).data(ServerTableModel::FriendsRole).toStringList(),
                     expected);
        }
    }

    // The name cell names the friends in its tool tip and to screen readers, at most five by name;
    // a name reported twice is two drivers, so it is said twice.
    void friends_are_named_on_the_name_cell_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("friends");
        QTest::addColumn<QString>("words");  // empty: no tool tip and no description

        const QString en = QStringLiteral("en");
        QTest::newRow("none") << en << QStringList{} << QString();
        QTest::newRow("one") << en << QStringList{"Anna"} << QStringLiteral("Friends driving here: Anna");
        QTest::newRow("five, all named") << en << QStringList{"A", "B", "C", "D", "E"}
                                         << QStringLiteral("Friends driving here: A, B, C, D, E");
        QTest::newRow("seven: five named and the rest counted")
            << en << QStringList{"A", "B", "C", "D", "E", "F", "G"}
            << QStringLiteral("Friends driving here: A, B, C, D, E +2");
        QTest::newRow("one name twice, as reported")
            << en << QStringList{"Max", "Max"} << QStringLiteral("Friends driving here: Max, Max");
        QTest::newRow("a name with %2 in it")
            << en << QStringList{"50%2 Jörg"} << QStringLiteral("Friends driving here: 50%2 Jörg");
        QTest::newRow("German") << QStringLiteral("de") << QStringList{"Anna", "Ben"}
                                << QStringLiteral("Hier fahren Freunde: Anna, Ben");
    }

    void friends_are_named_on_the_name_cell()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, friends);
        QFETCH(QString, words);

        ServerTableModel model;
        model.set_friends_text(translate(language, QStringLiteral("friends_on_server")));
        const auto server = record(1, QStringLiteral("3/24"));
        model.append(server);
        model.set_friends_on({{server->address_key(), friends}});
        const QModelIndex name = model.index(0, ServerTableModel::NameColumn);
        QCOMPARE(name.data(ServerTableModel::FriendsRole).toStringList(), friends);
        QCOMPARE(name.data(Qt::ToolTipRole).toString(), words);
        QCOMPARE(name.data(Qt::AccessibleDescriptionRole).toString(), words);
        QCOMPARE(name.data(Qt::AccessibleTextRole).toString(),
                 words.isEmpty() ? server->name : server->name + QStringLiteral(". ") + words);
        // The other cells say nothing of friends.
        const QModelIndex track = model.index(0, ServerTableModel::MapColumn);
        QVERIFY(!track.data(Qt::ToolTipRole).isValid());
        QVERIFY(!track.data(ServerTableModel::FriendsRole).isValid());
        QCOMPARE(track.data(Qt::AccessibleTextRole).toString(), server->map);
    }

    // The friends belong to the server's address: rows that arrive later, a live pass and a new
    // load of the same server keep them; the "Friends racing" pass shows only those rows.
    void friends_follow_the_address()
    {
        ServerTableModel model;
        ServerFilterProxy proxy(&model);
        const auto with_friend = record(3, QStringLiteral("3/24"));
        model.set_friends_on({{with_friend->address_key(), {QStringLiteral("Anna")}}});
        for (int i = 0; i < 6; ++i) {
            model.append(i == 3 ? with_friend : record(i, QStringLiteral("3/24")));
        }
        QCOMPARE(model.friends_on(3), QStringList{QStringLiteral("Anna")});
        QVERIFY(model.friends_on(2).isEmpty());
        ServerRecord values = *with_friend;
        values.set_players_text(QStringLiteral("4/24"));
        model.update_values({LiveUpdate{with_friend, values}});
        QCOMPARE(model.friends_on(3), QStringList{QStringLiteral("Anna")});

        FilterState friends_racing;
        friends_racing.friends_racing = true;
        proxy.apply_filters(friends_racing, QString(), -1, Qt::AscendingOrder);
        QCOMPARE(shown_rows(proxy), QList<int>{3});
        proxy.apply_filters(friends_racing, QStringLiteral("no such server"), -1, Qt::AscendingOrder);
        QCOMPARE(shown_rows(proxy), QList<int>{});

        // A new load: another record for the same address.
        model.clear();
        model.append(record(0, QStringLiteral("3/24")));
        model.append(record(3, QStringLiteral("3/24")));
        QCOMPARE(model.friends_on(1), QStringList{QStringLiteral("Anna")});
        proxy.apply_filters(friends_racing, QString(), -1, Qt::AscendingOrder);
        QCOMPARE(shown_rows(proxy), QList<int>{1});
        model.set_friends_on({});
        QVERIFY(model.friends_on(1).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerFilterProxy)
#include "test_server_filter_proxy.moc"
