/*
 * Tables of cases pin down what is_filtered_out hides and what search_term makes of typed text. Qt
 * Test runs each slot ending in _data first, then calls the slot of the same name without that
 * ending once per row, where the columns are fetched by name and one result is compared. Each
 * filter case builds its own record, so no state passes between rows. Typed text goes through
 * search_term before it reaches the filter, so the search rows exercise both functions together.
 */
#include "server_list/server_filter.h"

#include <QTest>

using namespace lapwire::core;
using namespace lapwire::list;

class TestServerFilter final : public QObject {
    Q_OBJECT

private slots:
    void filtered_out_data();
    void filtered_out();
    void friends_racing_rule_data();
    void friends_racing_rule();
    void search_term_rule_data();
    void search_term_rule();
    void search_capitals_find_final_sigma_in_name();
};

namespace {
// Each filter is its own bit, so a row can combine them: hide_full | hide_empty is 3, which leaves
// the bit of hide_protected clear.
enum Filter { no_filter = 0, hide_empty = 1, hide_full = 2, hide_protected = 4 };
}

void TestServerFilter::filtered_out_data()
{
    // Rows must stream their values in this column order and with exactly these types, hence the
    // int(...) around the flags.
    QTest::addColumn<QString>("players");
    QTest::addColumn<bool>("password");
    QTest::addColumn<int>("filters");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("hidden");

    const QString none;
    // The empty filter.
    QTest::newRow("0/0 hidden by empty") << QStringLiteral("0/0") << false << int(hide_empty) << none << true;
    // The count equals the maximum here, yet a maximum of zero does not make a server full.
    QTest::newRow("0/0 not hidden by full") << QStringLiteral("0/0") << false << int(hide_full) << none << false;
    QTest::newRow("0/24 hidden by empty") << QStringLiteral("0/24") << false << int(hide_empty) << none << true;
    QTest::newRow("1/24 kept by empty") << QStringLiteral("1/24") << false << int(hide_empty) << none << false;
    // A count without a maximum is still read as a number of players.
    QTest::newRow("bare 0 hidden by empty") << QStringLiteral("0") << false << int(hide_empty) << none << true;
    // An unknown count is not zero: blank text, like "?/24" below, keeps the server in the list.
    QTest::newRow("blank count kept by empty") << QString() << false << int(hide_empty) << none << false;
    QTest::newRow("?/24 kept by empty") << QStringLiteral("?/24") << false << int(hide_empty) << none << false;
    QTest::newRow("0/0 without filters") << QStringLiteral("0/0") << false << int(no_filter) << none << false;
    // The full filter.
    QTest::newRow("24/24 hidden by full") << QStringLiteral("24/24") << false << int(hide_full) << none << true;
    // More players than places is full too, so a test for equality alone would fail this row.
    QTest::newRow("25/24 hidden by full") << QStringLiteral("25/24") << false << int(hide_full) << none << true;
    QTest::newRow("23/24 kept by full") << QStringLiteral("23/24") << false << int(hide_full) << none << false;
    QTest::newRow("24/24 kept by empty") << QStringLiteral("24/24") << false << int(hide_empty) << none << false;
    // Only a count and a maximum can make a server full; a third part makes the text unreadable as
    // such.
    QTest::newRow("three parts kept by full") << QStringLiteral("24/24/1") << false << int(hide_full) << none << false;
    QTest::newRow("24/x kept by full") << QStringLiteral("24/x") << false << int(hide_full) << none << false;
    // A plain 5 >= -1 would call this server full, so a negative maximum has to be ruled out.
    QTest::newRow("5/-1 kept by full") << QStringLiteral("5/-1") << false << int(hide_full) << none << false;
    // The password filter.
    QTest::newRow("protected hidden") << QStringLiteral("3/24") << true << int(hide_protected) << none << true;
    QTest::newRow("open kept") << QStringLiteral("3/24") << false << int(hide_protected) << none << false;
    // A password matters only to its own filter, so the two other filters leave this server shown.
    QTest::newRow("protected without filter")
        << QStringLiteral("3/24") << true << int(hide_full | hide_empty) << none << false;
    // The search: the record is named "Alpha Racing" on track "Spa Francorchamps".
    QTest::newRow("name match") << QStringLiteral("3/24") << false << int(no_filter) << QStringLiteral("racing")
                                << false;
    // The term becomes "spa", which occurs in the track but not in the name, so both fields must
    // be searched.
    QTest::newRow("track, upper case, leading space")
        << QStringLiteral("3/24") << false << int(no_filter) << QStringLiteral(" SPA") << false;
    QTest::newRow("no match") << QStringLiteral("3/24") << false << int(no_filter) << QStringLiteral("monza") << true;
    // The term is empty once trimmed, and an empty term hides nothing.
    QTest::newRow("only spaces match all")
        << QStringLiteral("3/24") << false << int(no_filter) << QStringLiteral("   ") << false;
    QTest::newRow("match, but full") << QStringLiteral("24/24") << false << int(hide_full) << QStringLiteral("alpha")
                                     << true;
    QTest::newRow("match, all filters pass")
        << QStringLiteral("3/24") << true << int(hide_full | hide_empty) << QStringLiteral("alpha") << false;
}

void TestServerFilter::filtered_out()
{
    QFETCH(QString, players);
    QFETCH(bool, password);
    QFETCH(int, filters);
    QFETCH(QString, search);
    QFETCH(bool, hidden);

    ServerRecord record;
    record.name = QStringLiteral("Alpha Racing");
    record.map = QStringLiteral("Spa Francorchamps");
    record.set_players_text(players);
    record.password_protected = password;
    // The values are positional: empty, full, protected. The != 0 is needed because braces reject
    // narrowing an int to bool.
    const FilterState state{(filters & hide_empty) != 0, (filters & hide_full) != 0, (filters & hide_protected) != 0};
    QCOMPARE(is_filtered_out(record, state, search_term(search)), hidden);
}

void TestServerFilter::friends_racing_rule_data()
{
    // The column type is qsizetype, so rows must write qsizetype(1); a bare 1 would be an int and
    // not match.
    QTest::addColumn<qsizetype>("friends");
    QTest::addColumn<bool>("friends_racing");
    QTest::addColumn<int>("filters");
    QTest::addColumn<QString>("players");
    QTest::addColumn<bool>("hidden");

    const QString some = QStringLiteral("3/24");
    QTest::newRow("one friend kept") << qsizetype(1) << true << int(no_filter) << some << false;
    QTest::newRow("many friends kept") << qsizetype(12) << true << int(no_filter) << some << false;
    QTest::newRow("no friend hidden") << qsizetype(0) << true << int(no_filter) << some << true;
    QTest::newRow("no friend, box off: kept") << qsizetype(0) << false << int(no_filter) << some << false;
    // The box keeps only servers with friends; the hiding boxes still hide among those.
    QTest::newRow("friend on a full server, full hidden")
        << qsizetype(2) << true << int(hide_full) << QStringLiteral("24/24") << true;
    QTest::newRow("friend on a locked server, locked hidden")
        << qsizetype(1) << true << int(hide_protected) << some << true;
    // The player text decides what is empty: one friend reported there does not outweigh "0/24".
    QTest::newRow("friend on a server counting nobody, empty hidden")
        << qsizetype(1) << true << int(hide_empty) << QStringLiteral("0/24") << true;
    QTest::newRow("friend, all hiding boxes pass")
        << qsizetype(1) << true << int(hide_empty | hide_full) << some << false;
}

// The friends on a server count only with the "Friends racing" box, and never bring back a
// server another box hides.
void TestServerFilter::friends_racing_rule()
{
    QFETCH(qsizetype, friends);
    QFETCH(bool, friends_racing);
    QFETCH(int, filters);
    QFETCH(QString, players);
    QFETCH(bool, hidden);

    ServerRecord record;
    record.name = QStringLiteral("Alpha Racing");
    record.set_players_text(players);
    // Protected in each row, so any row with hide_protected expects a hidden server, and the row
    // where the hiding boxes pass must leave that flag out.
    record.password_protected = true;
    const FilterState state{(filters & hide_empty) != 0, (filters & hide_full) != 0, (filters & hide_protected) != 0,
                            friends_racing};
    QCOMPARE(is_filtered_out(record, state, QString(), friends), hidden);
}

void TestServerFilter::search_term_rule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("term");
    QTest::newRow("plain") << QStringLiteral("spa") << QStringLiteral("spa");
    QTest::newRow("upper with spaces") << QStringLiteral("  SPA \t") << QStringLiteral("spa");
    QTest::newRow("umlaut") << QStringLiteral("NÜRBURGRING") << QStringLiteral("nürburgring");
    // Lowering letter by letter would give "σασ"; at the end of a word sigma takes the form "ς".
    QTest::newRow("Greek final sigma") << QStringLiteral("ΣΑΣ") << QStringLiteral("σας");
    // A space and a full stop both end a word, so both words close with the final form.
    QTest::newRow("Greek sigma inside a word") << QStringLiteral("ΣΑΣ ΟΔΟΣ.") << QStringLiteral("σας οδος.");
    // With no letter before it, sigma does not end a word and keeps the ordinary form.
    QTest::newRow("lone sigma") << QStringLiteral("Σ") << QStringLiteral("σ");
    // One character becomes two, i and a combining dot, so a term can be longer than the text
    // typed.
    QTest::newRow("dotted capital I") << QStringLiteral("İ") << QStringLiteral("i\u0307");
    QTest::newRow("no-break and ideographic space") << QStringLiteral("\u00a0Imola\u3000") << QStringLiteral("imola");
    // Only the ends are trimmed; the two spaces between the words stay two.
    QTest::newRow("inner spaces kept") << QStringLiteral(" Red  Bull ") << QStringLiteral("red  bull");
    QTest::newRow("empty") << QString() << QString();
}

void TestServerFilter::search_term_rule()
{
    QFETCH(QString, text);
    QFETCH(QString, term);
    QCOMPARE(search_term(text), term);
}

void TestServerFilter::search_capitals_find_final_sigma_in_name()
{
    // "ΣΑΣ" typed in capitals must find "Σας" although its last letter has a final form.
    ServerRecord record;
    record.name = QStringLiteral("Σας Racing");
    record.set_players_text(QStringLiteral("1/2"));
    QVERIFY(!is_filtered_out(record, FilterState{}, search_term(QStringLiteral("ΣΑΣ"))));
    // The term runs across the space into the next word, so the final form must match in mid-name
    // as well.
    QVERIFY(!is_filtered_out(record, FilterState{}, search_term(QStringLiteral("σας r"))));
    // The two lower-case forms stay distinct: a "σ" typed where the name has "ς" finds nothing.
    QVERIFY(is_filtered_out(record, FilterState{}, search_term(QStringLiteral("σασ"))));
}

// Runs on a core application without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestServerFilter)
#include "test_server_filter.moc"
