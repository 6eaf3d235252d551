// The tray's tool tip and menu from what the list, the friends and the favorites say: the counts,
// the friends named (a few, then how many more), the servers listed once each and bounded, the
// names cut, and what is not watched while the window is hidden.
#include "watch/tray_contents.h"

#include <QTest>

using namespace lapwire::watch;
using namespace lapwire::core;

namespace {

// Feeds hand-built TrayFacts to tray_contents() and compares the tool tip and menu entries it
// returns with the exact texts expected, without a window or a network. server() makes the
// records, facts_of() ties them to friends and favorites, and in() supplies the translation
// function. labels_of() flattens the entries into strings, so that a whole menu is compared at
// once. The rows filled in by tool_tip_data() and menu_data() are fetched by column name in
// tool_tip() and menu().
Translate in(const QString& language)
{
    // The language is captured by copy, so the returned function stays usable after the caller's
    // string is gone.
    return [language](const QString& key) { return translate(language, key); };
}

// Tests that use several servers give each its own last octet, so that their addresses differ. The
// limit is fixed at 24 players, which is where the "/24" in the expected menu labels comes from.
std::shared_ptr<ServerRecord> server(const QString& name, int players, int last_octet)
{
    auto record = std::make_shared<ServerRecord>();
    record->name = name;
    record->ip = QStringLiteral("192.0.2.%1").arg(last_octet);
    record->set_players(QString::number(players), QStringLiteral("24"));
    return record;
}

// `friends` (name, server index in `listed` or -1 for not driving).
TrayFacts facts_of(const std::vector<std::shared_ptr<ServerRecord>>& listed,
                   const std::vector<std::pair<QString, int>>& friends, const QList<int>& favorites = {},
                   bool live_updates = true)
{
    TrayFacts facts;
    // The "before the first load" row does not set this flag and expects the loading line in place
    // of the counts.
    facts.servers_loaded = true;
    facts.listed = listed;
    facts.live_updates = live_updates;
    for (const auto& record : listed) {
        // The index shares the records in `listed` rather than copying them, so a favorite's key
        // leads to the very server that is listed.
        facts.index.insert(record->address_key(), record);
    }
    for (const auto& [name, on] : friends) {
        FriendsOnServers::Whereabouts whereabouts;
        whereabouts.name = name;
        whereabouts.key = name.toLower();
        // A friend given as -1 is still added below, but without a seat. The expected texts then
        // leave that friend out.
        if (on >= 0) {
            whereabouts.seats.push_back({listed.at(static_cast<std::size_t>(on)), name});
        }
        facts.friends.friends.push_back(whereabouts);
    }
    for (const int favorite : favorites) {
        // Favorites are given as positions in `listed` too, and at() throws if a row names a
        // position that does not exist.
        facts.favorite_keys.append(listed.at(static_cast<std::size_t>(favorite))->address_key());
    }
    return facts;
}

QStringList labels_of(const TrayContents& contents)
{
    QStringList labels;
    for (const TrayEntry& entry : contents.entries) {
        // A leading "- " stands for a separator above the entry. The parentheses matter: + binds
        // tighter than ?:, so without them an entry with a separator would lose its label.
        labels.append((entry.separator_before ? QStringLiteral("- ") : QString()) + entry.label);
    }
    return labels;
}

}  // namespace

// Qt Test runs a slot once for each row of its _data partner, and once in all if it has none, as
// with the last two slots.
class TestTrayContents final : public QObject {
    Q_OBJECT

private slots:
    void tool_tip_data();
    void tool_tip();
    void menu_data();
    void menu();
    void menu_entries_name_their_servers();
    void every_language_words_the_menu();
};

void TestTrayContents::tool_tip_data()
{
    // Column names and types have to match the QFETCH lines in tool_tip().
    QTest::addColumn<TrayFacts>("facts");
    QTest::addColumn<QString>("tool_tip");
    // The counts expected below come from these three: 5 + 0 + 2 = 7 drivers, on 2 servers because
    // Beta is empty.
    const std::vector<std::shared_ptr<ServerRecord>> three = {server(QStringLiteral("Alpha"), 5, 1),
                                                              server(QStringLiteral("Beta"), 0, 2),
                                                              server(QStringLiteral("Gamma"), 2, 3)};
    TrayFacts loading;
    loading.live_updates = true;
    QTest::newRow("before the first load") << loading << QStringLiteral("Lapwire\nLoading server list...");
    QTest::newRow("nobody's friend drives")
        << facts_of(three, {{QStringLiteral("Ann"), -1}}) << QStringLiteral("Lapwire\n7 drivers on 2 servers");
    // Ann is on the third server and Cy on the first, yet Ann comes first: the order is that of
    // the friends, not of the servers. Bo has no seat and is skipped.
    QTest::newRow("friends, in the list's order")
        << facts_of(three, {{QStringLiteral("Ann"), 2}, {QStringLiteral("Bo"), -1}, {QStringLiteral("Cy"), 0}})
        << QStringLiteral("Lapwire\n7 drivers on 2 servers\nAnn on Gamma\nCy on Alpha");
    // Seven friends on Alpha give five named lines and 7 - 5 = 2 more. The "7 drivers" is still
    // the sum of the servers' player counts; it stays 7 in the next row, which has six friends.
    std::vector<std::pair<QString, int>> seven;
    for (int i = 0; i < 7; ++i) {
        seven.emplace_back(QStringLiteral("F%1").arg(i), 0);
    }
    QTest::newRow("five named, then how many more")
        << facts_of(three, seven)
        << QStringLiteral("Lapwire\n7 drivers on 2 servers\nF0 on Alpha\nF1 on Alpha\nF2 on Alpha\nF3 on Alpha\n"
                          "F4 on Alpha\nand 2 more friends");
    // Without F6, F5 is the one friend beyond the five named, which calls for the singular
    // wording.
    std::vector<std::pair<QString, int>> six(seven.begin(), seven.end() - 1);
    QTest::newRow("one more friend, in the singular")
        << facts_of(three, six)
        << QStringLiteral("Lapwire\n7 drivers on 2 servers\nF0 on Alpha\nF1 on Alpha\nF2 on Alpha\nF3 on Alpha\n"
                          "F4 on Alpha\nand 1 more friend");
    // The counts stay, and a note follows them. Its text is looked up by key, so rewording it does
    // not break this row.
    QTest::newRow("live updates off") << facts_of(three, {}, {}, false)
                                      << QStringLiteral("Lapwire\n7 drivers on 2 servers\n") +
            translate(QStringLiteral("en"), QStringLiteral("tray_not_watched"));
    const std::vector<std::shared_ptr<ServerRecord>> long_name = {
        server(QStringLiteral("A very long server name that goes on and on\nand on"), 1, 1)};
    // The cut name keeps 39 characters and an ellipsis, 40 in all; the line break in the full name
    // lies beyond that point. One driver on one server also covers both singular forms.
    QTest::newRow("names cut, on one line")
        << facts_of(long_name, {{QStringLiteral("Ann"), 0}})
        << QStringLiteral("Lapwire\n1 driver on 1 server\nAnn on A very long server name that goes on an…");
}

void TestTrayContents::tool_tip()
{
    QFETCH(TrayFacts, facts);
    QFETCH(QString, tool_tip);
    QCOMPARE(tray_contents(facts, in(QStringLiteral("en"))).tool_tip, tool_tip);
}

void TestTrayContents::menu_data()
{
    QTest::addColumn<TrayFacts>("facts");
    QTest::addColumn<QStringList>("labels");
    const std::vector<std::shared_ptr<ServerRecord>> three = {server(QStringLiteral("Alpha"), 5, 1),
                                                              server(QStringLiteral("Beta"), 0, 2),
                                                              server(QStringLiteral("Gamma"), 2, 3)};
    // These entries close the menu in every row. REFRESH has no separator, so it forms one group
    // with the race times entry above it.
    const QStringList fixed_end = {QStringLiteral("- When do people race?"), QStringLiteral("REFRESH"),
                                   QStringLiteral("- Quit")};
    // Alpha and Gamma have drivers, but without a friend or a favorite there they are not offered.
    QTest::newRow("nothing going on") << facts_of(three, {})
                                      << (QStringList{QStringLiteral("Show Lapwire")} + fixed_end);
    // A favorite without drivers is left out; a server with a friend and a favorite is listed once.
    QTest::newRow("friends first, then favorites with drivers")
        << facts_of(three, {{QStringLiteral("Ann"), 2}}, {1, 2, 0})
        << (QStringList{QStringLiteral("Show Lapwire"), QStringLiteral("- Gamma (2/24)"),
                        QStringLiteral("Alpha (5/24)")} +
            fixed_end);
    // Twelve favorites with one driver each, so that nothing but the bound can leave one out.
    std::vector<std::shared_ptr<ServerRecord>> many;
    QList<int> all;
    for (int i = 0; i < 12; ++i) {
        many.push_back(server(QStringLiteral("S%1").arg(i), 1, 10 + i));
        all.append(i);
    }
    QStringList bounded{QStringLiteral("Show Lapwire")};
    // S0 to S7 remain, and the first carries the separator of the server group. S8 to S11 are
    // dropped without an entry saying how many more there are.
    for (int i = 0; i < 8; ++i) {
        bounded.append((i == 0 ? QStringLiteral("- ") : QString()) + QStringLiteral("S%1 (1/24)").arg(i));
    }
    QTest::newRow("at most eight servers") << facts_of(many, {}, all) << (bounded + fixed_end);
}

void TestTrayContents::menu()
{
    QFETCH(TrayFacts, facts);
    QFETCH(QStringList, labels);
    QCOMPARE(labels_of(tray_contents(facts, in(QStringLiteral("en")))), labels);
}

void TestTrayContents::menu_entries_name_their_servers()
{
    // The friend is on Gamma and the favorite is Alpha, so the expected order is the reverse of
    // the listed one.
    const std::vector<std::shared_ptr<ServerRecord>> two = {server(QStringLiteral("Alpha"), 5, 1),
                                                            server(QStringLiteral("Gamma"), 2, 3)};
    const TrayContents contents =
        tray_contents(facts_of(two, {{QStringLiteral("Ann"), 1}}, {0}), in(QStringLiteral("en")));
    std::vector<TrayEntry::Kind> kinds;
    QStringList keys;
    for (const TrayEntry& entry : contents.entries) {
        kinds.push_back(entry.kind);
        keys.append(entry.address_key);
    }
    using Kind = TrayEntry::Kind;
    // The extra parentheses keep the preprocessor from taking the commas inside the braces as
    // separators between macro arguments.
    QCOMPARE(kinds,
             (std::vector<Kind>{Kind::show_window, Kind::server, Kind::server, Kind::race_times, Kind::refresh,
                                Kind::quit}));
    // Server entries carry the key of their server; for the other kinds it must be empty.
    QCOMPARE(keys,
             (QStringList{QString(), two[1]->address_key(), two[0]->address_key(), QString(), QString(), QString()}));
}

void TestTrayContents::every_language_words_the_menu()
{
    for (const QString& language : interface_languages()) {
        const TrayContents contents =
            tray_contents(facts_of({server(QStringLiteral("Alpha"), 5, 1)}, {}), in(language));
        for (const TrayEntry& entry : contents.entries) {
            // Text keys such as tray_not_watched start with this prefix, so a label that does is
            // taken for a key left without a translation.
            QVERIFY2(!entry.label.isEmpty() && !entry.label.startsWith(QStringLiteral("tray_")),
                     qPrintable(language + u' ' + entry.label));
        }
        // Alpha has five drivers, so a tool tip without a 5 has lost the count in that language's
        // wording.
        QVERIFY2(contents.tool_tip.contains(u'5'), qPrintable(contents.tool_tip));
    }
}

QTEST_GUILESS_MAIN(TestTrayContents)
#include "test_tray_contents.moc"
