// The order of rows for a heading click.
#include "support/sorted_order.h"

#include <QtTest>

using namespace lapwire::list;

namespace {
// Rows are created in the order given; the result lists the texts in sorted order, with the
// creation number after a '#' when texts repeat.
QStringList sort_texts(const QStringList& texts, ServerTableModel::Column column, bool reverse, bool tag = false)
{
    // Each row's creation number is its position in the input, so a tagged result such as b#2
    // names the third text given. The sort returns indexes into this vector, which therefore has
    // to stay unchanged until the result is built.
    std::vector<SortRow> rows;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        rows.push_back(SortRow{texts[i], static_cast<std::uint64_t>(i)});
    }
    QStringList result;
    for (std::size_t index : sorted_order(rows, column, reverse)) {
        result << (tag ? rows[index].text + u'#' + QString::number(rows[index].creation) : rows[index].text);
    }
    return result;
}
}  // namespace

// Qt Test finds the private slots through the meta-object and pairs them by name: order_data()
// fills the table, then order() runs once for each row of it.
class TestSortOrder final : public QObject {
    Q_OBJECT

private slots:
    void order_data();
    void order();
};

void TestSortOrder::order_data()
{
    // The values streamed into a row must follow this order and these types, and order() fetches
    // them by the same names. The column travels as an int and is cast back there.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("tag");
    QTest::addColumn<QStringList>("expected");

    // As text "12/24" would come before "3/24"; the expected order needs 3 and 12 compared as
    // numbers.
    QTest::newRow("players ascending, empty counts 0")
        << QStringList{"12/24", "3/24", ""} << int(ServerTableModel::PlayersColumn) << false << false
        << QStringList{"", "3/24", "12/24"};
    QTest::newRow("players descending") << QStringList{"3/24", "12/24", "0/8"} << int(ServerTableModel::PlayersColumn)
                                        << true << false << QStringList{"12/24", "3/24", "0/8"};
    QTest::newRow("players equal keys keep their order ascending")
        << QStringList{"5/10", "5/24", "1/2"} << int(ServerTableModel::PlayersColumn) << false << true
        << QStringList{"1/2#2", "5/10#0", "5/24#1"};
    // Descending is not the ascending result read backwards: the two rows with 5 players stay #0,
    // #1 in both directions.
    QTest::newRow("players equal keys keep their order descending")
        << QStringList{"5/10", "5/24", "1/2"} << int(ServerTableModel::PlayersColumn) << true << true
        << QStringList{"5/10#0", "5/24#1", "1/2#2"};
    QTest::newRow("players text without slash counts 0")
        << QStringList{"7/8", "abc"} << int(ServerTableModel::PlayersColumn) << false << false
        << QStringList{"abc", "7/8"};
    // One "x/24" changes the comparison for the whole list: "10/24" now precedes "9/24" because
    // '1' sorts before '9'.
    QTest::newRow("players with a non-number before the slash sorts as text")
        << QStringList{"9/24", "x/24", "10/24"} << int(ServerTableModel::PlayersColumn) << false << false
        << QStringList{"10/24", "9/24", "x/24"};
    QTest::newRow("ping ascending, dash and empty last")
        << QStringList{"45", "-", "120"} << int(ServerTableModel::PingColumn) << false << false
        << QStringList{"45", "120", "-"};
    // The dash and the empty text tie ahead of 120 and keep their input order, #1 then #3. The tag
    // makes the empty text visible as "#3".
    QTest::newRow("ping descending") << QStringList{"45", "-", "120", ""} << int(ServerTableModel::PingColumn) << true
                                     << true << QStringList{"-#1", "#3", "120#2", "45#0"};
    QTest::newRow("ping above 9999 sorts after dash") << QStringList{"10000", "-"} << int(ServerTableModel::PingColumn)
                                                      << false << false << QStringList{"-", "10000"};
    QTest::newRow("names by character codes: upper case first")
        << QStringList{"alpha", "Zeta"} << int(ServerTableModel::NameColumn) << false << false
        << QStringList{"Zeta", "alpha"};
    QTest::newRow("equal names by creation ascending")
        << QStringList{"b", "a", "b"} << int(ServerTableModel::NameColumn) << false << true
        << QStringList{"a#1", "b#0", "b#2"};
    // Unlike the players column, reversing names also reverses ties, so b#2 comes before b#0.
    QTest::newRow("equal names descending: newer first")
        << QStringList{"b", "a", "b"} << int(ServerTableModel::NameColumn) << true << true
        << QStringList{"b#2", "b#0", "a#1"};
    QTest::newRow("track names, non-ASCII after ASCII")
        << QStringList{"Ímola", "Spa", "Interlagos"} << int(ServerTableModel::MapColumn) << false << false
        << QStringList{"Interlagos", "Spa", "Ímola"};
    // The flag is stored as a surrogate pair starting with 0xD83C, below the other text's single
    // unit, so comparing UTF-16 units would give the opposite order.
    QTest::newRow("astral characters by code point")
        << QStringList{"🏁", "\xEF\xBD\x81"} << int(ServerTableModel::NameColumn) << false << false
        << QStringList{"\xEF\xBD\x81", "🏁"};
    // Both emoji start with 0xD83C, so 0xDFC1 against 0xDFC2 decides, before the trailing x
    // counts.
    QTest::newRow("astral characters differing in the second unit")
        << QStringList{"🏂", "🏁", "🏁x"} << int(ServerTableModel::NameColumn) << false << false
        << QStringList{"🏁", "🏁x", "🏂"};
    QTest::newRow("a text before its longer continuation")
        << QStringList{"ab", "a", ""} << int(ServerTableModel::NameColumn) << false << false
        << QStringList{"", "a", "ab"};
    QTest::newRow("no rows") << QStringList{} << int(ServerTableModel::PlayersColumn) << false << false
                             << QStringList{};
}

void TestSortOrder::order()
{
    QFETCH(QStringList, texts);
    QFETCH(int, column);
    QFETCH(bool, reverse);
    QFETCH(bool, tag);
    // QTEST compares the result with the current row's "expected" value, which is why that column
    // is not fetched above.
    QTEST(sort_texts(texts, static_cast<ServerTableModel::Column>(column), reverse, tag), "expected");
}

QTEST_GUILESS_MAIN(TestSortOrder)
#include "test_sort_order.moc"
