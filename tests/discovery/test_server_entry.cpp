// Turning Web API entries into records, and reading the answer's shape.
#include "discovery/server_entry.h"

#include <QtTest>

using nlohmann::json;

class TestServerEntry final : public QObject {
    Q_OBJECT

private slots:
    void record_data();
    void record();
    void player_numbers_data();
    void player_numbers();
    void entry_without_address_is_skipped_data();
    void entry_without_address_is_skipped();
    void wrong_types_fail_clearly_data();
    void wrong_types_fail_clearly();
    void body_shapes_data();
    void body_shapes();
    void live_info_replaces_values();
};

void TestServerEntry::record_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("query_port");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("players");
    QTest::addColumn<bool>("password");

    QTest::newRow("complete") << R"({"addr":"1.2.3.4:27016","gameport":27015,"name":"Race","map":"Spa_Francorchamps","players":12,"max_players":24,"secure":false,"password":false})"
                              << "1.2.3.4" << 27015 << 27016 << "Race" << "Spa Francorchamps" << "12/24" << false;
    QTest::newRow("query port differs from game port") << R"({"addr":"10.0.0.1:27020","gameport":27030,"name":"X"})"
                                                       << "10.0.0.1" << 27030 << 27020 << "X" << "?" << "0/0" << false;
    QTest::newRow("no gameport uses 27015") << R"({"addr":"1.2.3.4:27016","name":"X"})"
                                            << "1.2.3.4" << 27015 << 27016 << "X" << "?" << "0/0" << false;
    QTest::newRow("addr without colon uses game port") << R"({"addr":"1.2.3.4","gameport":27100})"
                                                       << "1.2.3.4" << 27100 << 27100 << "1.2.3.4:27100" << "?" << "0/0" << false;
    QTest::newRow("addr port not a number gives 27015 both") << R"({"addr":"1.2.3.4:abc","gameport":27100})"
                                                             << "1.2.3.4" << 27015 << 27015 << "1.2.3.4:27015" << "?" << "0/0" << false;
    QTest::newRow("addr with two colons takes the middle piece") << R"({"addr":"1.2.3.4:27016:9","gameport":27015})"
                                                                 << "1.2.3.4" << 27015 << 27016 << "1.2.3.4:27015" << "?" << "0/0" << false;
    QTest::newRow("gameport as decimal text") << R"({"addr":"1.2.3.4:27016","gameport":"27020"})"
                                              << "1.2.3.4" << 27020 << 27016 << "1.2.3.4:27020" << "?" << "0/0" << false;
    QTest::newRow("negative gameport is no port") << R"({"addr":"1.2.3.4:27016","gameport":-5})"
                                                  << "1.2.3.4" << 27015 << 27015 << "1.2.3.4:27015" << "?" << "0/0" << false;
    QTest::newRow("gameport above 65535 is no port") << R"({"addr":"1.2.3.4:27016","gameport":70000})"
                                                     << "1.2.3.4" << 27015 << 27015 << "1.2.3.4:27015" << "?" << "0/0" << false;
    QTest::newRow("empty name is kept") << R"({"addr":"1.2.3.4:1","gameport":2,"name":""})"
                                        << "1.2.3.4" << 2 << 1 << "" << "?" << "0/0" << false;
    QTest::newRow("name as a number reads as its text") << R"({"addr":"1.2.3.4:1","gameport":2,"name":42})"
                                                        << "1.2.3.4" << 2 << 1 << "42" << "?" << "0/0" << false;
    QTest::newRow("players as text are joined as they are") << R"({"addr":"1.2.3.4:1","gameport":2,"players":"7","max_players":20})"
                                                            << "1.2.3.4" << 2 << 1 << "1.2.3.4:2" << "?" << "7/20" << false;
    QTest::newRow("every underscore becomes a space") << R"({"addr":"1.2.3.4:1","gameport":2,"map":"_a__b_"})"
                                                      << "1.2.3.4" << 2 << 1 << "1.2.3.4:2" << " a  b " << "0/0" << false;
    QTest::newRow("secure true marks protected") << R"({"addr":"1.2.3.4:1","gameport":2,"secure":true})"
                                                 << "1.2.3.4" << 2 << 1 << "1.2.3.4:2" << "?" << "0/0" << true;
    QTest::newRow("secure 1 marks protected") << R"({"addr":"1.2.3.4:1","gameport":2,"secure":1,"password":false})"
                                              << "1.2.3.4" << 2 << 1 << "1.2.3.4:2" << "?" << "0/0" << true;
    QTest::newRow("secure 1.0 marks protected") << R"({"addr":"1.2.3.4:1","gameport":2,"secure":1.0,"password":false})"
                                                << "1.2.3.4" << 2 << 1 << "1.2.3.4:2" << "?" << "0/0" << true;
    QTest::newRow("secure 2 falls back to password") << R"({"addr":"1.2.3.4:1","gameport":2,"secure":2,"password":0})"
                                                     << "1.2.3.4" << 2 << 1 << "1.2.3.4:2" << "?" << "0/0" << false;
    QTest::newRow("password truthy number") << R"({"addr":"1.2.3.4:1","gameport":2,"password":1})"
                                            << "1.2.3.4" << 2 << 1 << "1.2.3.4:2" << "?" << "0/0" << true;
    QTest::newRow("non-ASCII name and track") << R"({"addr":"1.2.3.4:1","gameport":2,"name":"Süd Läufer 🏁","map":"Interlagos_Histórico"})"
                                              << "1.2.3.4" << 2 << 1 << "Süd Läufer 🏁" << "Interlagos Histórico" << "0/0" << false;
}

void TestServerEntry::record()
{
    QFETCH(QString, entry);
    const auto record = record_from_entry(json::parse(entry.toStdString()));
    QVERIFY(record.has_value());
    QTEST(record->ip, "ip");
    QTEST(record->port, "port");
    QTEST(record->query_port, "query_port");
    QTEST(record->name, "name");
    QTEST(record->map, "map");
    QTEST(record->players, "players");
    QTEST(record->password, "password");
    QCOMPARE(record->ping_text(), QStringLiteral("-"));
}

void TestServerEntry::player_numbers_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qlonglong>("count");  // -1: none
    QTest::addColumn<qlonglong>("max");    // -1: none

    QTest::newRow("plain") << "12" << "24" << "12/24" << 12LL << 24LL;
    QTest::newRow("zero of zero") << "0" << "0" << "0/0" << 0LL << 0LL;
    QTest::newRow("white space and sign") << " +3 " << "-1" << " +3 /-1" << 3LL << -1LL;
    QTest::newRow("fraction") << "3.5" << "24" << "3.5/24" << -1LL << 24LL;
    QTest::newRow("word") << "True" << "x" << "True/x" << -1LL << -1LL;
    // A count holding a slash of its own is read as the list shows it: before the first "/", and a
    // maximum only when the whole text has exactly two parts.
    QTest::newRow("slash in count") << "0/6" << "7" << "0/6/7" << 0LL << -1LL;
    QTest::newRow("slash in maximum") << "5" << "x/y" << "5/x/y" << 5LL << -1LL;
}

void TestServerEntry::player_numbers()
{
    QFETCH(QString, current);
    QFETCH(QString, maximum);
    QFETCH(qlonglong, count);
    QFETCH(qlonglong, max);
    ServerRecord record;
    record.set_players(current, maximum);
    QTEST(record.players, "shown");
    QCOMPARE(record.player_count.value_or(-1), count);
    QCOMPARE(record.max_players.value_or(-1), max);
}

void TestServerEntry::entry_without_address_is_skipped_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("no addr") << R"({"gameport":27015,"name":"X"})";
    QTest::newRow("empty addr") << R"({"addr":"","name":"X"})";
    QTest::newRow("addr only a port") << R"({"addr":":27016","name":"X"})";
}

void TestServerEntry::entry_without_address_is_skipped()
{
    QFETCH(QString, entry);
    QVERIFY(!record_from_entry(json::parse(entry.toStdString())).has_value());
}

void TestServerEntry::wrong_types_fail_clearly_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("entry is a list") << R"([1,2])" << "not an object";
    QTest::newRow("name is an object") << R"({"addr":"1.2.3.4:1","name":{"a":1}})" << "'name'";
    QTest::newRow("players is a list") << R"({"addr":"1.2.3.4:1","players":[1]})" << "'players'";
    QTest::newRow("addr is an object") << R"({"addr":{"ip":"1.2.3.4"}})" << "'addr'";
}

void TestServerEntry::wrong_types_fail_clearly()
{
    QFETCH(QString, entry);
    QFETCH(QString, mentions);
    try {
        record_from_entry(json::parse(entry.toStdString()));
        QFAIL("expected BadApiAnswer");
    } catch (const BadApiAnswer& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(mentions), e.what());
    }
}

void TestServerEntry::body_shapes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("entries");  // -1: refused
    QTest::newRow("two servers") << QByteArray(R"({"response":{"servers":[{"addr":"a"},{"addr":"b"}]}})") << 2;
    QTest::newRow("no response") << QByteArray(R"({})") << 0;
    QTest::newRow("no servers") << QByteArray(R"({"response":{}})") << 0;
    QTest::newRow("servers null") << QByteArray(R"({"response":{"servers":null}})") << 0;
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << -1;
    QTest::newRow("empty body") << QByteArray() << -1;
    QTest::newRow("JSON list") << QByteArray("[]") << -1;
    QTest::newRow("response is a string") << QByteArray(R"({"response":"x"})") << -1;
    QTest::newRow("servers is an object") << QByteArray(R"({"response":{"servers":{"a":1}}})") << -1;
    QTest::newRow("number too large for any type") << QByteArray(R"({"response":{"servers":[{"players":)") + QByteArray(400, '9') + "}]}}" << -1;
    // An entry nested two million levels deep (a few MB, well under the size cap) is refused
    // before it takes the stack or gigabytes of memory; a few levels more than usual are fine.
    QTest::newRow("deeply nested entry") << QByteArray(R"({"response":{"servers":[)") + QByteArray(2'000'000, '[') +
                                                QByteArray(2'000'000, ']') + "]}}"
                                         << -1;
    QTest::newRow("entry with a nested member") << QByteArray(R"({"response":{"servers":[{"addr":"a","x":)") +
                                                       QByteArray(20, '[') + QByteArray(20, ']') + "}]}}"
                                                << 1;
}

void TestServerEntry::body_shapes()
{
    QFETCH(QByteArray, body);
    QFETCH(int, entries);
    try {
        const auto result = entries_from_body(body);
        QCOMPARE(static_cast<int>(result.size()), entries);
    } catch (const BadApiAnswer&) {
        QCOMPARE(entries, -1);
    }
}

void TestServerEntry::live_info_replaces_values()
{
    auto record = record_from_entry(json::parse(R"({"addr":"1.2.3.4:1","name":"Web","map":"a","players":1,"max_players":2,"password":true})"));
    QVERIFY(record);
    ServerInfo info;
    info.server_name = QStringLiteral("Live");
    info.map_name = QStringLiteral("Brands_Hatch_Indy");
    info.player_count = 255;
    info.max_players = 255;
    info.password_protected = false;
    info.ping = 37;
    apply_live_info(*record, info);
    QCOMPARE(record->name, QStringLiteral("Live"));
    QCOMPARE(record->map, QStringLiteral("Brands Hatch Indy"));
    QCOMPARE(record->players, QStringLiteral("255/255"));
    QCOMPARE(record->password, false);
    QCOMPARE(record->ping_text(), QStringLiteral("37"));
}

QTEST_GUILESS_MAIN(TestServerEntry)
#include "test_server_entry.moc"
