// What a server or the Web API calls its server, track, players and settings is shown on one line
// and in the order it was written: one table of hostile texts through every parser that reads
// texts from the network.
#include "a2s_details_fixtures.h"
#include "discovery/a2s_details.h"
#include "discovery/a2s_info.h"
#include "discovery/server_entry.h"

#include <QtTest>

#include <nlohmann/json.hpp>

using namespace lapwire::core;
using namespace lapwire::discovery;

using namespace a2s_fixtures;
using nlohmann::json;

namespace {

// An A2S_INFO answer: header FF FF FF FF, 'I' (49), protocol 17 (11), the four texts, app ID 0,
// players 1, max players 24, bots 0, server type 'd' (64), environment 'w' (77), visibility 0,
// VAC 0, then the version text.
QByteArray info_answer(const QByteArray& name, const QByteArray& map, const QByteArray& version)
{
    return QByteArray("\xFF\xFF\xFF\xFF\x49\x11", 6) + name + '\0' + map + '\0' + "ams2" + '\0' + "Automobilista 2" +
        '\0' + QByteArray("\x00\x00\x01\x18\x00\x64\x77\x00\x00", 9) + version + '\0';
}

// A Web API answer of one entry whose name, track and player count are `text`, as JSON strings:
// the control characters (00 included) written as \u escapes, everything else as UTF-8.
QByteArray body_with(const QByteArray& text)
{
    const std::string member = text.toStdString();
    const json entry{
        {"addr", "1.2.3.4:27016"}, {"gameport", 27015}, {"name", member}, {"map", member}, {"players", member}};
    return QByteArray::fromStdString(json{{"response", {{"servers", json::array({entry})}}}}.dump());
}

const QByteArray FORGED_LINES("Alpha\n(Leave empty if no password)\n\nSteam login password required:");
const QByteArray FLAG("\xF0\x9F\x8F\x81");  // U+1F3C1, two UTF-16 units, one character

}  // namespace

class TestNetworkTexts final : public QObject {
    Q_OBJECT

private slots:
    void hostile_texts_data();
    void a2s_info();
    void a2s_info_data() { hostile_texts_data(); }
    void a2s_player();
    void a2s_player_data() { hostile_texts_data(); }
    void a2s_rules();
    void a2s_rules_data() { hostile_texts_data(); }
    void web_api_entry();
    void web_api_entry_data() { hostile_texts_data(); }
};

void TestNetworkTexts::hostile_texts_data()
{
    // `sent`: the text's bytes as the server sends them (UTF-8). In an A2S answer a 00 byte ends a
    // text, so what follows it belongs to the next field, never to the text shown; in the Web
    // API's JSON a 00 is written "\u0000" and stands within the text.
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("a2s_shown");
    QTest::addColumn<QString>("web_api_shown");

    const QString forged = QStringLiteral("Alpha (Leave empty if no password)  Steam login password required:");
    QTest::newRow("line breaks forging prompt lines") << FORGED_LINES << forged << forged;
    QTest::newRow("CR LF") << QByteArray("Alpha\r\nBeta") << QStringLiteral("Alpha  Beta")
                           << QStringLiteral("Alpha  Beta");
    QTest::newRow("U+2028 line separator") << QByteArray("Alpha\xE2\x80\xA8"
                                                         "Beta")
                                           << QStringLiteral("Alpha Beta") << QStringLiteral("Alpha Beta");
    QTest::newRow("U+2029 paragraph separator") << QByteArray("Alpha\xE2\x80\xA9"
                                                              "Beta")
                                                << QStringLiteral("Alpha Beta") << QStringLiteral("Alpha Beta");
    QTest::newRow("U+202E right-to-left override") << QByteArray("Alpha \xE2\x80\xAE"
                                                                 "ateB")
                                                   << QStringLiteral("Alpha ateB") << QStringLiteral("Alpha ateB");
    QTest::newRow("U+2066 isolate to U+2069") << QByteArray("\xE2\x81\xA6"
                                                            "Alpha\xE2\x81\xA9")
                                              << QStringLiteral("Alpha") << QStringLiteral("Alpha");
    QTest::newRow("00 in the middle") << QByteArray("Alpha\0Steam login password required:", 36)
                                      << QStringLiteral("Alpha")
                                      << QStringLiteral("Alpha Steam login password required:");
    QTest::newRow("U+0085 next line") << QByteArray("Alpha\xC2\x85"
                                                    "Beta")
                                      << QStringLiteral("Alpha Beta") << QStringLiteral("Alpha Beta");
    QTest::newRow("U+009B control sequence introducer") << QByteArray("Alpha\xC2\x9B"
                                                                      "31m")
                                                        << QStringLiteral("Alpha 31m") << QStringLiteral("Alpha 31m");
    QTest::newRow("tab, escape and DEL, spaces kept as they are")
        << QByteArray(" A\t\x1B[2J\x7F ") << QStringLiteral(" A  [2J  ") << QStringLiteral(" A  [2J  ");
    QTest::newRow("300 characters") << QByteArray(300, 'n') << QString(256, u'n') << QString(256, u'n');
    QTest::newRow("300 astral characters") << FLAG.repeated(300) << QStringLiteral("\U0001F3C1").repeated(256)
                                           << QStringLiteral("\U0001F3C1").repeated(256);
    // Dropped before the cut: 20 overrides and 256 letters leave all 256 letters.
    QTest::newRow("overrides before 256 characters")
        << QByteArray("\xE2\x80\xAE").repeated(20) + QByteArray(256, 'n') << QString(256, u'n') << QString(256, u'n');
    QTest::newRow("plain text is kept") << QByteArray("Ünïcode \xF0\x9F\x8F\x81 Server [EU] | 24/7")
                                        << QStringLiteral("Ünïcode \U0001F3C1 Server [EU] | 24/7")
                                        << QStringLiteral("Ünïcode \U0001F3C1 Server [EU] | 24/7");
}

void TestNetworkTexts::a2s_info()
{
    QFETCH(QByteArray, sent);
    QFETCH(QString, a2s_shown);
    // One answer per text field, so that a 00 within the sent text shifts only fields not checked.
    const auto with_name = parse_a2s_info(info_answer(sent, "Interlagos", "1.5"));
    QVERIFY(with_name);
    QCOMPARE(with_name->server_name, a2s_shown);
    const auto with_map = parse_a2s_info(info_answer("Name", sent, "1.5"));
    QVERIFY(with_map);
    QCOMPARE(with_map->map_name, a2s_shown);
    const auto with_version = parse_a2s_info(info_answer("Name", "Interlagos", sent));
    QVERIFY(with_version);
    QVERIFY(with_version->version);
    QCOMPARE(*with_version->version, a2s_shown);
}

void TestNetworkTexts::a2s_player()
{
    QFETCH(QByteArray, sent);
    QFETCH(QString, a2s_shown);
    const auto players = parse_a2s_player(player_answer(2, player(sent, 5, 60.0f) + player("Second", 3, 30.0f, 1)));
    QVERIFY(players);
    QVERIFY(!players->empty());
    QCOMPARE(players->front().name, a2s_shown);
}

void TestNetworkTexts::a2s_rules()
{
    QFETCH(QByteArray, sent);
    QFETCH(QString, a2s_shown);
    const auto with_name = parse_a2s_rules(rules_answer(1, {{sent, "value"}}));
    QVERIFY(with_name);
    QCOMPARE(with_name->size(), std::size_t{1});
    QCOMPARE(with_name->front().name, a2s_shown);
    const auto with_value = parse_a2s_rules(rules_answer(1, {{"setting", sent}}));
    QVERIFY(with_value);
    QCOMPARE(with_value->size(), std::size_t{1});
    QCOMPARE(with_value->front().value, a2s_shown);
}

void TestNetworkTexts::web_api_entry()
{
    QFETCH(QByteArray, sent);
    QFETCH(QString, web_api_shown);
    const QByteArray body = body_with(sent);
    if (sent.contains('\0')) {
        QVERIFY(body.contains(R"(\u0000)"));
    }
    const auto entries = entries_from_body(body);
    QVERIFY(entries.has_value());
    QCOMPARE(entries->size(), std::size_t{1});
    const auto read = record_from_entry(entries->front());
    QVERIFY(read.has_value());
    const std::optional<ServerRecord>& record = *read;
    QVERIFY(record);
    QCOMPARE(record->name, web_api_shown);
    QCOMPARE(record->map, web_api_shown);
    QCOMPARE(record->players, web_api_shown + QStringLiteral("/0"));

    // The server's own answer, once it comes, replaces them the same way.
    ServerRecord live = *record;
    ServerInfo info;
    info.server_name = QString::fromUtf8(sent);
    info.map_name = QString::fromUtf8(sent);
    apply_live_info(live, info);
    QCOMPARE(live.name, web_api_shown);
    QCOMPARE(live.map, web_api_shown);
}

QTEST_GUILESS_MAIN(TestNetworkTexts)
#include "test_network_texts.moc"
