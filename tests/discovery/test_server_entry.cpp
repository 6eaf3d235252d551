// Turning Web API entries into records, and reading the answer's shape.
#include "discovery/server_entry.h"

#include "core/json_parse.h"
#include "core/server_address.h"
#include "core/texts.h"

#include "discovery/steam_web_api.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cstdio>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace lapwire::core;
using namespace lapwire::discovery;

using nlohmann::json;

// Checks the path from a Steam Web API answer to a shown server record. A body goes through
// entries_from_body, which yields raw JSON entries or a worded failure. An entry then goes through
// record_from_entry, which yields a record, a skipped entry or a failure, and apply_live_info
// later overwrites a record with what the server itself said. Qt Test calls each slot once per row
// that the slot of the same name ending in _data adds, so a row's columns must match the QFETCH
// and QTEST names. The slots share no state, only the two static helpers that build large bodies.
class TestServerEntry final : public QObject {
    Q_OBJECT

private slots:
    void record_data();
    void record();
    void player_numbers_data();
    void player_numbers();
    void entry_without_address_is_skipped_data();
    void entry_without_address_is_skipped();
    void dotted_ipv4_addresses_are_kept_data();
    void dotted_ipv4_addresses_are_kept();
    void manual_check_treats_numbers_alike_data();
    void manual_check_treats_numbers_alike();
    void wrong_types_fail_clearly_data();
    void wrong_types_fail_clearly();
    void body_shapes_data();
    void body_shapes();
    void body_errors_keep_their_words_data();
    void body_errors_keep_their_words();
    void body_errors_are_worded_in_the_language_shown_data();
    void body_errors_are_worded_in_the_language_shown();
    void worst_case_body_stays_within_memory_data();
    void worst_case_body_stays_within_memory();
    void cancel_stops_the_parse_data();
    void cancel_stops_the_parse();
    void live_info_replaces_values();
    void network_texts_are_cut_data();
    void network_texts_are_cut();
    void live_texts_are_cut_data();
    void live_texts_are_cut();

private:
    // Wraps `count` copies of `entry`, joined by commas, in the response and servers members. The
    // entry text goes in as it stands, so a caller can pass items that are no objects.
    static QByteArray many_entries(int count, const QByteArray& entry);
    // `head`, then `item` as often as fits within the byte cap (with `separator` between), then `tail`.
    static QByteArray body_up_to_cap(const QByteArray& head, const QByteArray& item, const QByteArray& separator,
                                     const QByteArray& tail);
};

// The entry text comes first in a row and the expected record fields after it. The two ports have
// different sources: the game port comes from "gameport" and the query port from the number after
// the colon in "addr".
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

    QTest::newRow("complete")
        << R"({"addr":"1.2.3.4:27016","gameport":27015,"name":"Race","map":"Spa_Francorchamps","players":12,"max_players":24,"secure":false,"password":false})"
        << "1.2.3.4" << 27015 << 27016 << "Race"
        << "Spa Francorchamps"
        << "12/24" << false;
    QTest::newRow("query port differs from game port") << R"({"addr":"10.0.0.1:27020","gameport":27030,"name":"X"})"
                                                       << "10.0.0.1" << 27030 << 27020 << "X"
                                                       << "?"
                                                       << "0/0" << false;
    // A missing "gameport" costs only the game port: 27015 takes its place while the query port
    // 27016 is still read from the address. The missing player numbers count as zeros, hence
    // "0/0".
    QTest::newRow("no gameport uses 27015") << R"({"addr":"1.2.3.4:27016","name":"X"})"
                                            << "1.2.3.4" << 27015 << 27016 << "X"
                                            << "?"
                                            << "0/0" << false;
    QTest::newRow("addr without colon uses game port") << R"({"addr":"1.2.3.4","gameport":27100})"
                                                       << "1.2.3.4" << 27100 << 27100 << "1.2.3.4:27100"
                                                       << "?"
                                                       << "0/0" << false;
    // An address port that is no number spoils both ports. The valid "gameport" of 27100 is
    // dropped too, and 27015 stands in for each, which also shows in the fallback name.
    QTest::newRow("addr port not a number gives 27015 both") << R"({"addr":"1.2.3.4:abc","gameport":27100})"
                                                             << "1.2.3.4" << 27015 << 27015 << "1.2.3.4:27015"
                                                             << "?"
                                                             << "0/0" << false;
    // The address is split at its colons: the first piece is the host, the second, 27016, the
    // query port, and the trailing 9 is ignored.
    QTest::newRow("addr with two colons takes the middle piece") << R"({"addr":"1.2.3.4:27016:9","gameport":27015})"
                                                                 << "1.2.3.4" << 27015 << 27016 << "1.2.3.4:27015"
                                                                 << "?"
                                                                 << "0/0" << false;
    QTest::newRow("gameport as decimal text") << R"({"addr":"1.2.3.4:27016","gameport":"27020"})"
                                              << "1.2.3.4" << 27020 << 27016 << "1.2.3.4:27020"
                                              << "?"
                                              << "0/0" << false;
    // A port that is present but out of range is treated differently from a missing one. Here the
    // query port falls back to 27015 as well, although the address gives a good 27016.
    QTest::newRow("negative gameport is no port") << R"({"addr":"1.2.3.4:27016","gameport":-5})"
                                                  << "1.2.3.4" << 27015 << 27015 << "1.2.3.4:27015"
                                                  << "?"
                                                  << "0/0" << false;
    QTest::newRow("gameport above 65535 is no port") << R"({"addr":"1.2.3.4:27016","gameport":70000})"
                                                     << "1.2.3.4" << 27015 << 27015 << "1.2.3.4:27015"
                                                     << "?"
                                                     << "0/0" << false;
    // Only a missing name is replaced by address and port. A name that is there but empty stays
    // empty, so code that shows a record must cope with an empty name.
    QTest::newRow("empty name is kept") << R"({"addr":"1.2.3.4:1","gameport":2,"name":""})"
                                        << "1.2.3.4" << 2 << 1 << ""
                                        << "?"
                                        << "0/0" << false;
    QTest::newRow("name as a number reads as its text") << R"({"addr":"1.2.3.4:1","gameport":2,"name":42})"
                                                        << "1.2.3.4" << 2 << 1 << "42"
                                                        << "?"
                                                        << "0/0" << false;
    // A count given as text is accepted beside a maximum given as a number: "7" and 20 join to
    // "7/20".
    QTest::newRow("players as text are joined as they are")
        << R"({"addr":"1.2.3.4:1","gameport":2,"players":"7","max_players":20})"
        << "1.2.3.4" << 2 << 1 << "1.2.3.4:2"
        << "?"
        << "7/20" << false;
    QTest::newRow("every underscore becomes a space") << R"({"addr":"1.2.3.4:1","gameport":2,"map":"_a__b_"})"
                                                      << "1.2.3.4" << 2 << 1 << "1.2.3.4:2"
                                                      << " a  b "
                                                      << "0/0" << false;
    QTest::newRow("secure true marks protected") << R"({"addr":"1.2.3.4:1","gameport":2,"secure":true})"
                                                 << "1.2.3.4" << 2 << 1 << "1.2.3.4:2"
                                                 << "?"
                                                 << "0/0" << true;
    // "secure" wins over "password" when it says yes: 1 marks the server as protected even though
    // "password" is false.
    QTest::newRow("secure 1 marks protected") << R"({"addr":"1.2.3.4:1","gameport":2,"secure":1,"password":false})"
                                              << "1.2.3.4" << 2 << 1 << "1.2.3.4:2"
                                              << "?"
                                              << "0/0" << true;
    QTest::newRow("secure 1.0 marks protected") << R"({"addr":"1.2.3.4:1","gameport":2,"secure":1.0,"password":false})"
                                                << "1.2.3.4" << 2 << 1 << "1.2.3.4:2"
                                                << "?"
                                                << "0/0" << true;
    // A "secure" of 2 is neither true nor equal to 1, so it does not mark the server; "password"
    // decides instead, and its 0 means open. The rows before show that 1 and 1.0 do count.
    QTest::newRow("secure 2 falls back to password") << R"({"addr":"1.2.3.4:1","gameport":2,"secure":2,"password":0})"
                                                     << "1.2.3.4" << 2 << 1 << "1.2.3.4:2"
                                                     << "?"
                                                     << "0/0" << false;
    QTest::newRow("password truthy number") << R"({"addr":"1.2.3.4:1","gameport":2,"password":1})"
                                            << "1.2.3.4" << 2 << 1 << "1.2.3.4:2"
                                            << "?"
                                            << "0/0" << true;
    QTest::newRow("non-ASCII name and track")
        << R"({"addr":"1.2.3.4:1","gameport":2,"name":"Süd Läufer 🏁","map":"Interlagos_Histórico"})"
        << "1.2.3.4" << 2 << 1 << "Süd Läufer 🏁"
        << "Interlagos Histórico"
        << "0/0" << false;
}

// The result has two layers that must be checked in this order: the outer one tells whether the
// entry could be read at all, the inner one whether it gave a record or was skipped.
void TestServerEntry::record()
{
    QFETCH(QString, entry);
    const auto read = record_from_entry(json::parse(entry.toStdString()));
    QVERIFY(read.has_value());
    const std::optional<ServerRecord>& record = *read;
    QVERIFY(record.has_value());
    QTEST(record->ip, "ip");
    QTEST(record->port, "port");
    QTEST(record->query_port, "query_port");
    QTEST(record->name, "name");
    QTEST(record->map, "map");
    QTEST(record->players, "players");
    QTEST(record->password_protected, "password");
    // An entry carries no ping, so a fresh record shows "-" until a live answer sets one.
    QCOMPARE(record->ping_text(), QStringLiteral("-"));
}

// The shown text and the parsed numbers are checked apart: the text keeps what was sent, while the
// numbers exist only where that text reads as a whole number.
void TestServerEntry::player_numbers_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qlonglong>("count");  // -1: none
    QTest::addColumn<qlonglong>("max");    // -1: none

    QTest::newRow("plain") << "12"
                           << "24"
                           << "12/24" << 12LL << 24LL;
    // A zero is a real count and must stay distinct from "no count", which the column writes as
    // -1.
    QTest::newRow("zero of zero") << "0"
                                  << "0"
                                  << "0/0" << 0LL << 0LL;
    // Spaces and a plus sign do not stop the count from being read as 3, yet the shown text keeps
    // them unchanged.
    QTest::newRow("white space and sign") << " +3 "
                                          << "-1"
                                          << " +3 /-1" << 3LL << -1LL;
    // A fraction is not rounded or cut to 3; it gives no count at all, while the maximum beside it
    // is still read as 24.
    QTest::newRow("fraction") << "3.5"
                              << "24"
                              << "3.5/24" << -1LL << 24LL;
    QTest::newRow("word") << "True"
                          << "x"
                          << "True/x" << -1LL << -1LL;
    // A count holding a slash of its own is read as the list shows it: before the first "/", and a
    // maximum only when the whole text has exactly two parts.
    QTest::newRow("slash in count") << "0/6"
                                    << "7"
                                    << "0/6/7" << 0LL << -1LL;
    // Joined, the text is "5/x/y". The part before the first slash gives 5, and three parts
    // instead of two mean no maximum.
    QTest::newRow("slash in maximum") << "5"
                                      << "x/y"
                                      << "5/x/y" << 5LL << -1LL;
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

// Two reasons to skip an entry are kept apart. With no host at all the entry is merely skipped;
// with a host that is no dotted IPv4 address the skip is also reported as a refusal. An address of
// ":27016" belongs to the first group, since nothing stands before its colon.
void TestServerEntry::entry_without_address_is_skipped_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("refused");  // an address was there, but no dotted IPv4 address
    QTest::newRow("no addr") << R"({"gameport":27015,"name":"X"})" << false;
    QTest::newRow("empty addr") << R"({"addr":"","name":"X"})" << false;
    QTest::newRow("addr only a port") << R"({"addr":":27016","name":"X"})" << false;
    // The address is network text like every other member, and checked as a manually added
    // server's is, but stricter: nothing but a dotted IPv4 address.
    const auto refused = [](const char* name, const QString& addr) {
        // The entry is built and dumped by the JSON library so that line breaks in an address are
        // escaped. Pasted raw into the text they would make it invalid JSON, and the parse would
        // fail before the address check is reached.
        QTest::newRow(name) << QString::fromStdString(json{{"addr", addr.toStdString()}, {"name", "X"}}.dump()) << true;
    };
    refused("line break", QStringLiteral("1.2.3.4\n:27016"));
    refused("line break inside", QStringLiteral("1.2.\n3.4:27016"));
    refused("carriage return", QStringLiteral("1.2.3.4\r"));
    // U+202E reverses the direction in which the following text is displayed, so an address
    // holding it would look different on screen from what it is. The next row puts it behind the
    // digits, where a check of the beginning alone would miss it.
    refused("right-to-left override", QStringLiteral("\u202E1.2.3.4:27016"));
    refused("override at the end", QStringLiteral("1.2.3.4\u202E:27016"));
    refused("host name", QStringLiteral("race.example.net:27016"));
    refused("single label", QStringLiteral("localhost:27016"));
    refused("IPv6 in brackets", QStringLiteral("[::1]:27016"));
    refused("IPv6 bare", QStringLiteral("2001:db8::1"));
    refused("octet above 255", QStringLiteral("256.1.2.3:27016"));
    refused("octet far out of range", QStringLiteral("1.2.3.9999:27016"));
    refused("leading zero", QStringLiteral("01.2.3.4:27016"));
    refused("octal-looking", QStringLiteral("010.0.0.1:27016"));
    refused("three parts", QStringLiteral("1.2.3:27016"));
    refused("five parts", QStringLiteral("1.2.3.4.5:27016"));
    refused("empty part", QStringLiteral("1..3.4:27016"));
    refused("trailing dot", QStringLiteral("1.2.3.4.:27016"));
    refused("sign", QStringLiteral("+1.2.3.4:27016"));
    refused("space", QStringLiteral("1.2.3.4 +quit:27016"));
    // U+FF11 is a digit to Unicode, and QChar::isDigit says so too. The check must therefore
    // compare with the ASCII digits 0 to 9 rather than ask for the character's class.
    refused("full-width digits", QStringLiteral("\uFF11.2.3.4:27016"));
    refused("long host", QString(300, u'h'));
}

void TestServerEntry::entry_without_address_is_skipped()
{
    QFETCH(QString, entry);
    QFETCH(bool, refused);
    // Starts as the opposite of what the row expects, so the test passes only if record_from_entry
    // writes the flag in both cases and does not just set it on a refusal.
    bool address_refused = !refused;
    const auto read = record_from_entry(json::parse(entry.toStdString()), &address_refused);
    QVERIFY(read.has_value());  // not a failure: the entry is left out
    QVERIFY(!read->has_value());
    QCOMPARE(address_refused, refused);
}

// The accepted side of the address check, at its limits: octets of 0 and 255 and zeros within a
// number. A lone 0 is a valid octet, whereas the 01 among the refused rows is not.
void TestServerEntry::dotted_ipv4_addresses_are_kept_data()
{
    QTest::addColumn<QString>("addr");
    QTest::addColumn<QString>("ip");
    QTest::newRow("plain") << "1.2.3.4:27016"
                           << "1.2.3.4";
    QTest::newRow("zeros") << "0.0.0.0:27016"
                           << "0.0.0.0";
    QTest::newRow("highest octets") << "255.255.255.255:27016"
                                    << "255.255.255.255";
    QTest::newRow("a zero inside") << "10.0.20.1"
                                   << "10.0.20.1";
}

void TestServerEntry::dotted_ipv4_addresses_are_kept()
{
    QFETCH(QString, addr);
    QFETCH(QString, ip);
    // Starts as true so that a call which leaves the flag untouched on success would be noticed.
    bool address_refused = true;
    // A braced pair whose first part is a string becomes a JSON object with one member, here
    // {"addr": ...}. An address alone is enough for a record.
    const auto read = record_from_entry(json{{"addr", addr.toStdString()}}, &address_refused);
    QVERIFY(read.has_value());
    QVERIFY(read->has_value());
    QCOMPARE((*read)->ip, ip);
    QVERIFY(!address_refused);
    // The same addresses a server added by hand may have; and what is refused here is refused there.
    QVERIFY(is_valid_server_host(ip));
}

// Ties the two host checks together: hand-added servers may have a host name, but a host made of
// numbers has to pass the same strict test as one from the Web API.
void TestServerEntry::manual_check_treats_numbers_alike_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("manual");  // accepted when added by hand
    QTest::newRow("dotted IPv4") << "1.2.3.4" << true;
    QTest::newRow("octet above 255") << "256.1.2.3" << false;
    QTest::newRow("leading zero") << "01.2.3.4" << false;
    QTest::newRow("three parts") << "1.2.3" << false;
    QTest::newRow("digits only") << "16909060" << false;
    // Names stay for servers added by hand; the Web API never lists one.
    QTest::newRow("host name") << "race.example.net" << true;
    QTest::newRow("line break") << "1.2.3.4\n" << false;
    QTest::newRow("right-to-left override") << "\u202E1.2.3.4" << false;
    QTest::newRow("IPv6") << "::1" << false;
}

void TestServerEntry::manual_check_treats_numbers_alike()
{
    QFETCH(QString, host);
    QFETCH(bool, manual);
    QCOMPARE(is_valid_server_host(host), manual);
    // The host name is the one row where the two checks differ, so it is taken out by its text. A
    // further accepted name added to the rows would need the same exception here.
    QCOMPARE(is_dotted_ipv4(host), manual && host != u"race.example.net");
}

// A member of the wrong JSON type is a failure of the read, unlike a missing or refused address,
// which only skips the entry. The second column is a piece of the failure's detail, which must
// name the member at fault.
void TestServerEntry::wrong_types_fail_clearly_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("entry is a list") << R"([1,2])"
                                     << "not an object";
    QTest::newRow("name is an object") << R"({"addr":"1.2.3.4:1","name":{"a":1}})"
                                       << "'name'";
    QTest::newRow("players is a list") << R"({"addr":"1.2.3.4:1","players":[1]})"
                                       << "'players'";
    QTest::newRow("addr is an object") << R"({"addr":{"ip":"1.2.3.4"}})"
                                       << "'addr'";
}

void TestServerEntry::wrong_types_fail_clearly()
{
    QFETCH(QString, entry);
    QFETCH(QString, mentions);
    const auto read = record_from_entry(json::parse(entry.toStdString()));
    QVERIFY(!read.has_value());
    QCOMPARE(read.error().kind, WebApiFailure::Kind::bad_answer);
    // The detail is passed on as the failure message, so a mismatch shows the text that was really
    // produced.
    QVERIFY2(read.error().detail.contains(mentions), qPrintable(read.error().detail));
}

// Missing or null members on the way to the list mean no servers, which is a valid answer. A
// member that is there with the wrong type is refused, and so is a body that is not JSON.
void TestServerEntry::body_shapes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("entries");  // -1: refused
    // The entries come back unchecked: "a" is no address, but that is for record_from_entry to
    // find. This step only counts and returns what the list holds.
    QTest::newRow("two servers") << QByteArray(R"({"response":{"servers":[{"addr":"a"},{"addr":"b"}]}})") << 2;
    QTest::newRow("no response") << QByteArray(R"({})") << 0;
    QTest::newRow("no servers") << QByteArray(R"({"response":{}})") << 0;
    QTest::newRow("servers null") << QByteArray(R"({"response":{"servers":null}})") << 0;
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << -1;
    QTest::newRow("empty body") << QByteArray() << -1;
    QTest::newRow("JSON list") << QByteArray("[]") << -1;
    QTest::newRow("response is a string") << QByteArray(R"({"response":"x"})") << -1;
    QTest::newRow("servers is an object") << QByteArray(R"({"response":{"servers":{"a":1}}})") << -1;
    // 400 nines are far above the largest double, about 1.8e308, so the number fits no type of the
    // JSON library and the whole body is refused.
    QTest::newRow("number too large for any type")
        << QByteArray(R"({"response":{"servers":[{"players":)") + QByteArray(400, '9') + "}]}}" << -1;
    // An entry nested two million levels deep (a few MB, well under the size cap) is refused
    // before it takes the stack or gigabytes of memory; a few levels more than usual are fine.
    QTest::newRow("deeply nested entry") << QByteArray(R"({"response":{"servers":[)") + QByteArray(2'000'000, '[') +
            QByteArray(2'000'000, ']') +
            "]}}" << -1;
    // Four levels are used before the nested member starts: the outer object, "response", the list
    // and the entry. With 20 brackets this makes 24.
    QTest::newRow("entry with a nested member") << QByteArray(R"({"response":{"servers":[{"addr":"a","x":)") +
            QByteArray(20, '[') + QByteArray(20, ']') +
            "}]}}" << 1;
    // Exactly at the limit: 4 levels around the member plus 28 brackets are 32, which still
    // parses.
    QTest::newRow("32 levels in all") << QByteArray(R"({"response":{"servers":[{"addr":"a","x":)") +
            QByteArray(28, '[') + QByteArray(28, ']') +
            "}]}}" << 1;
    // One bracket more than the row before, 4 + 29 = 33, and the body is refused. The two rows
    // together pin the limit from both sides.
    QTest::newRow("33 levels in all") << QByteArray(R"({"response":{"servers":[{"addr":"a","x":)") +
            QByteArray(29, '[') + QByteArray(29, ']') +
            "}]}}" << -1;
    // The name holds 100 opening brackets, an escaped quote and 100 opening braces. A depth count
    // has to skip texts and also respect the backslash; if it took the escaped quote for the end
    // of the name, it would count the braces and refuse the body.
    QTest::newRow("brackets inside texts do not count")
        << QByteArray(R"x({"response":{"servers":[{"addr":"a","name":")x") + QByteArray(100, '[') + "\\\"" +
            QByteArray(100, '{') + R"x("}]}})x"
        << 1;
    // A list that the depth callback of the JSON library turned into minutes of work; here it must
    // simply parse.
    QTest::newRow("300,000 sibling entries") << many_entries(300'000, "{}") << 300'000;
    // The items are lists, not objects, and still come back as entries. record_from_entry is what
    // refuses them, with "not an object".
    QTest::newRow("300,000 sibling lists") << many_entries(300'000, "[]") << 300'000;
    // Eight times the 5,000 entries the request asks for parse; twenty times as many would take
    // more memory than any server list, and are refused.
    const QByteArray real_entry = R"({"addr":"10.1.2.3:27016","gameport":27015,"name":"Club Race","map":"Spa",)"
                                  R"("players":12,"max_players":24,"secure":true,"password":false})";
    // Such an entry is 134 bytes, 135 with its comma, so this body has about 5.4 MB and the
    // refused one below about 13.5 MB.
    QTest::newRow("40,000 real entries") << many_entries(40'000, real_entry) << 40'000;
    QTest::newRow("100,000 real entries: refused") << many_entries(100'000, real_entry) << -1;
}

QByteArray TestServerEntry::many_entries(int count, const QByteArray& entry)
{
    QByteArray body = R"({"response":{"servers":[)";
    // Reserves the whole body up front, as appending up to four million items would otherwise
    // regrow it again and again. Each item counts with one comma, and the 3 is for the closing
    // "]}}".
    body.reserve(body.size() + count * (entry.size() + 1) + 3);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            body += ',';
        }
        body += entry;
    }
    return body + "]}}";
}

void TestServerEntry::body_shapes()
{
    QFETCH(QByteArray, body);
    QFETCH(int, entries);
    QElapsedTimer clock;
    clock.start();
    const auto result = entries_from_body(body);
    if (result) {
        // An unexpected parse fails here as well: a row that expects a refusal has -1 entries,
        // which no size can equal.
        QCOMPARE(static_cast<int>(result->size()), entries);
    } else {
        QCOMPARE(result.error().kind, WebApiFailure::Kind::bad_answer);
        QCOMPARE(entries, -1);
    }
    // Only a guard against a parse that never ends; bench_web_api_parse measures the speed.
    QVERIFY2(clock.elapsed() < 20'000, qPrintable(QString::number(clock.elapsed())));
}

// The messages are compared whole, including the part that comes from the JSON library. A library
// release with other wording therefore breaks these rows without any change in the parsing.
void TestServerEntry::body_errors_keep_their_words_data()
{
    // The status line and the error box show these texts; the JSON library's own message stays
    // in the parentheses, as the load cuts it to length before it is shown.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON")
        << QByteArray("<html>busy</html>")
        << "Steam Web API answer is not JSON ([json.exception.parse_error.101] parse error at "
           "line 1, column 1: syntax error while parsing value - invalid literal; last read: '<')";
    // Counting through {"response":{},} puts the closing brace at column 16, right after the
    // comma, where the parser wants a member name.
    QTest::newRow("stray comma") << QByteArray(R"({"response":{},})")
                                 << "Steam Web API answer is not JSON ([json.exception.parse_error.101] parse error "
                                    "at line 1, column 16: syntax error while parsing object key - unexpected '}'; "
                                    "expected string literal)";
    QTest::newRow("text after the answer") << QByteArray("{} {}")
                                           << "Steam Web API answer is not JSON ([json.exception.parse_error.101] "
                                              "parse error at line 1, column 4: syntax error while parsing value - "
                                              "unexpected '{'; expected end of input)";
    // The body is a list, which would be refused as well, but the number breaks the parse first
    // and so decides the message.
    QTest::newRow("number too large") << QByteArray("[1e999]")
                                      << "Steam Web API answer is not JSON ([json.exception.out_of_range.406] "
                                         "number overflow parsing '1e999')";
    // 33 matched brackets are valid JSON, so the depth is the only thing to report.
    QTest::newRow("too deep") << QByteArray(33, '[') + QByteArray(33, ']')
                              << "Steam Web API answer is nested deeper than 32 levels";
    // Forty braces also exceed 32 levels, but after the first one a member name must follow, so
    // the text is broken at column 2. Being no JSON takes precedence over being too deep.
    QTest::newRow("too deep, then broken") << QByteArray(40, '{')
                                           << "Steam Web API answer is not JSON ([json.exception.parse_error.101] "
                                              "parse error at line 1, column 2: syntax error while parsing object "
                                              "key - unexpected '{'; expected string literal)";
    QTest::newRow("not an object") << QByteArray("[]") << "Steam Web API answer is not a JSON object";
}

void TestServerEntry::body_errors_keep_their_words()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    const auto result = entries_from_body(body);
    QVERIFY(!result.has_value());
    QCOMPARE(result.error().kind, WebApiFailure::Kind::bad_answer);
    QCOMPARE(result.error().detail, message);
}

// The same failures read in the language they are shown in; the English is the detail.
void TestServerEntry::body_errors_are_worded_in_the_language_shown_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("words");
    QTest::newRow("en, not an object") << QByteArray("[]") << "en"
                                       << QStringLiteral("Steam Web API answer is not a JSON object");
    QTest::newRow("de, not an object") << QByteArray("[]") << "de"
                                       << QStringLiteral("die Antwort der Steam Web API ist kein JSON-Objekt");
    QTest::newRow("fr, response") << QByteArray(R"({"response":[]})") << "fr"
                                  << QStringLiteral("réponse de la Steam Web API : 'response' n'est pas un objet");
    QTest::newRow("es, servers") << QByteArray(R"({"response":{"servers":{}}})") << "es"
                                 << QStringLiteral("respuesta de la Steam Web API: 'servers' no es una lista");
    QTest::newRow("it, too deep") << QByteArray(33, '[') + QByteArray(33, ']') << "it"
                                  << QStringLiteral("la risposta della Steam Web API è annidata su più di 32 livelli");
    // Only the sentence around the parentheses is translated; the library's own message stays in
    // English in every language.
    QTest::newRow("de, not JSON") << QByteArray("[1e999]") << "de"
                                  << QStringLiteral("die Antwort der Steam Web API ist kein JSON "
                                                    "([json.exception.out_of_range.406] number overflow parsing "
                                                    "'1e999')");
}

void TestServerEntry::body_errors_are_worded_in_the_language_shown()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, language);
    QFETCH(QString, words);
    const auto result = entries_from_body(body);
    QVERIFY(!result.has_value());
    // The failure keeps its words as something that can still be translated and asks the given
    // function for each key. The language can thus be chosen when the text is shown rather than
    // when the parse fails.
    QCOMPARE(result.error().words.in([&language](const QString& key) { return translate(language, key); }), words);
    // `detail` must remain the English form of the same words, since the other tests here
    // recognise failures by it.
    QCOMPARE(result.error().words.in_english(), result.error().detail);
}

// The largest body the loader accepts, made of the values that cost the most memory for their
// text: without a bound, such a body took over a gigabyte to parse. Each shape is parsed in a
// child process whose address space is capped at 512 MB; it must end in a clean refusal (or, for
// the few shapes that take about their own size, a parse), not in a failed allocation, and peak
// under 256 MB resident, the body and the test program included.
void TestServerEntry::worst_case_body_stays_within_memory_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("item");  // repeated up to the byte cap; '#' becomes a 15-digit number
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("parses");
    const QByteArray list = R"({"response":{"servers":[)";
    const QByteArray list_end = "]}}";
    // Three bytes of text with the comma, so a body of 32 MiB holds about 11 million objects. The
    // memory goes into the parsed values, not into the text.
    QTest::newRow("empty objects") << list << QByteArray("{}") << QByteArray(",") << list_end << false;
    QTest::newRow("empty lists") << list << QByteArray("[]") << QByteArray(",") << list_end << false;
    QTest::newRow("empty texts") << list << QByteArray(R"("")") << QByteArray(",") << list_end << false;
    // Sixteen characters are one more than a string holds inside itself.
    QTest::newRow("texts of 16 characters")
        << list << QByteArray(R"("aaaaaaaaaaaaaaaa")") << QByteArray(",") << list_end << false;
    QTest::newRow("objects of one member") << list << QByteArray(R"({"a":0})") << QByteArray(",") << list_end << false;
    QTest::newRow("zeros") << list << QByteArray("0") << QByteArray(",") << list_end << false;
    // One object of 1.5 million members, each name on the heap of its own.
    QTest::newRow("members of 16-character names, empty objects")
        << QByteArray("{") << QByteArray(R"("k#":{})") << QByteArray(",") << QByteArray("}") << false;
    // `#` turns into 15 digits, so with the "k" a name has 16 characters, one more than fits
    // inside the string. An item is then 21 bytes, 22 with its comma, which gives the 1.5 million
    // members.
    QTest::newRow("members of 16-character names, empty lists")
        << QByteArray("{") << QByteArray(R"("k#":[])") << QByteArray(",") << QByteArray("}") << false;
    QTest::newRow("members of 16-character names, empty texts")
        << QByteArray("{") << QByteArray(R"("k#":"")") << QByteArray(",") << QByteArray("}") << false;
    QTest::newRow("members of 16-character names, zeros")
        << QByteArray("{") << QByteArray(R"("k#":0)") << QByteArray(",") << QByteArray("}") << false;
    QTest::newRow("entries of such members")
        << list << QByteArray(R"({"k#":{}})") << QByteArray(",") << list_end << false;
    // A single token as large as the body: the lexer holds copies of it while it reads.
    QTest::newRow("one text of 32 MiB") << QByteArray(R"({"x":")") << QByteArray("a") << QByteArray()
                                        << QByteArray(R"("})") << true;
    // Body and name are nearly the same size, so the parse is expected to succeed. The object has
    // no "response", which counts as an answer with no servers, just like {}.
    QTest::newRow("one member name of 32 MiB")
        << QByteArray(R"({")") << QByteArray("a") << QByteArray() << QByteArray(R"(":0})") << true;
}

QByteArray TestServerEntry::body_up_to_cap(const QByteArray& head, const QByteArray& item, const QByteArray& separator,
                                           const QByteArray& tail)
{
    // Without a '#' the item is repeated as it is. With one, each copy gets its own number; equal
    // member names would collapse into a single member and the object would stay small.
    const qsizetype mark = item.indexOf('#');
    // One character is replaced by 15, so the item grows by 14: "k#":{} has 7 characters in the
    // pattern and 21 in the body.
    const qsizetype item_size = mark < 0 ? item.size() : item.size() + 14;
    QByteArray body = head;
    body.reserve(MAX_API_ANSWER_BYTES);
    char number[24];
    // The tail is counted in before each step, so the finished body cannot pass the cap. The loop
    // stops when one more separator and item do not fit, which leaves the body short by less than
    // their combined length.
    for (qint64 i = 0; body.size() + separator.size() + item_size + tail.size() <= MAX_API_ANSWER_BYTES; ++i) {
        if (i > 0) {
            body += separator;
        }
        if (mark < 0) {
            body += item;
        } else {
            // Padding with zeros keeps the number at 15 digits, which item_size relies on. With
            // the closing zero byte that is 16 characters, within the buffer's 24.
            std::snprintf(number, sizeof number, "%015lld", static_cast<long long>(i));
            body.append(item.constData(), mark)
                .append(number, 15)
                .append(item.constData() + mark + 1, item.size() - mark - 1);
        }
    }
    return body + tail;
}

void TestServerEntry::worst_case_body_stays_within_memory()
{
#ifndef Q_OS_UNIX
    QSKIP("the address space is capped with fork and setrlimit, which this system does not have");
#else
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, item);
    QFETCH(QByteArray, separator);
    QFETCH(QByteArray, tail);
    QFETCH(bool, parses);
    // Built before the fork, so the child inherits it and the time and memory of building are not
    // spent under the limit.
    const QByteArray body = body_up_to_cap(head, item, separator, tail);
    QVERIFY(body.size() <= MAX_API_ANSWER_BYTES);
    // Guards the helper: the longest item with its separator takes 24 bytes, so a body that ends
    // 64 or more below the cap was not filled properly.
    QVERIFY(body.size() > MAX_API_ANSWER_BYTES - 64);

    // Exit codes by which the child tells the parent how the parse ended. They start at 10 to stay
    // clear of 0 and 1, which a process may return for other reasons.
    enum Outcome : int { refused = 10, parsed = 11, out_of_memory = 12, other = 13 };
    const pid_t child = fork();
    QVERIFY(child >= 0);
    // The child uses no QVERIFY or QCOMPARE. A failing one would merely return from this function,
    // and the child would go on to run the remaining tests as a second copy of the program.
    if (child == 0) {
        // The limit has to be set in the child, as a lowered hard limit cannot be raised again
        // without privileges and would hold for the tests that follow. An allocation beyond it
        // fails, which operator new reports as bad_alloc.
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 512UL * 1024 * 1024;
        setrlimit(RLIMIT_AS, &limit);
        // Stays at `other` unless a known ending is seen, so a refusal for a different reason,
        // such as a syntax error in a badly built body, does not pass as the memory bound at work.
        int outcome = other;
        try {
            const auto result = entries_from_body(body);
            if (result) {
                outcome = parsed;
            } else if (result.error().detail.contains(QStringLiteral("far more than any server list"))) {
                outcome = refused;
            }
        } catch (const std::bad_alloc&) {
            outcome = out_of_memory;
        } catch (...) {
        }
        // _exit leaves without running exit handlers or flushing stdio buffers. Those are copies
        // of the parent's, and a normal exit could print the pending test output twice.
        _exit(outcome);
    }
    int status = 0;
    rusage usage{};
    // wait4 returns the usage of this one child. The total over children from getrusage would give
    // the largest peak of the earlier rows too.
    QCOMPARE(wait4(child, &status, 0, &usage), child);
    // Turns KiB into MB of a million bytes: 250,000 KiB are 256,000,000 bytes, thus 256 MB, the
    // first value the check below rejects.
    const long peak_mb = usage.ru_maxrss * 1024 / 1'000'000;  // ru_maxrss is in KiB
    qInfo("%lld bytes of body, peak %ld MB resident", static_cast<long long>(body.size()), peak_mb);
    // Has to come before the exit code is read, which means something only if the child ended by
    // itself and not by a signal.
    QVERIFY2(WIFEXITED(status), "the parse was killed");
    QCOMPARE(WEXITSTATUS(status), int(parses ? parsed : refused));
    QVERIFY2(peak_mb < 256, qPrintable(QStringLiteral("peak %1 MB").arg(peak_mb)));
#endif
}

void TestServerEntry::cancel_stops_the_parse_data()
{
    QTest::addColumn<bool>("set_before");
    QTest::newRow("flag set before the parse") << true;
    QTest::newRow("flag set while parsing") << false;
}

// The flag is handed over by pointer and read while the parse runs, so another thread can stop it.
// The outcome must be the kind `cancelled`, not `bad_answer`, so that a caller can tell a stop
// from a broken answer.
void TestServerEntry::cancel_stops_the_parse()
{
    QFETCH(bool, set_before);
    // Four million numbers take a good part of a second to parse whole; the flag is set a few
    // microseconds after the parse starts.
    const QByteArray body = many_entries(4'000'000, "0");
    std::atomic_bool cancel{set_before};
    std::thread canceller;
    if (!set_before) {
        canceller = std::thread([&cancel] { cancel.store(true); });
    }
    const auto result = entries_from_body(body, &cancel);
    // Joined before the checks below, because they return from the function when they fail, and
    // destroying a thread that is still joinable ends the whole program.
    if (canceller.joinable()) {
        canceller.join();
    }
    QVERIFY(!result.has_value());
    QCOMPARE(result.error().kind, WebApiFailure::Kind::cancelled);
}

// The entry and the live info differ in each field that is compared, so a value left over from the
// entry would show. The password goes from true to false, which proves that a live "no" also
// replaces an earlier "yes".
void TestServerEntry::live_info_replaces_values()
{
    const auto read = record_from_entry(
        json::parse(R"({"addr":"1.2.3.4:1","name":"Web","map":"a","players":1,"max_players":2,"password":true})"));
    QVERIFY(read.has_value());
    // A copy, because `read` is const and apply_live_info changes the record in place.
    std::optional<ServerRecord> record = *read;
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
    // The live track name gets the same treatment as the one from the entry: underscores become
    // spaces.
    QCOMPARE(record->map, QStringLiteral("Brands Hatch Indy"));
    QCOMPARE(record->players, QStringLiteral("255/255"));
    QCOMPARE(record->password_protected, false);
    QCOMPARE(record->ping_text(), QStringLiteral("37"));
}

namespace {
const QString EMOJI = QStringLiteral("\U0001F3C1");  // two UTF-16 units, one character

QString text_of(int count, const QString& piece)
{
    return piece.repeated(count);
}

// Returns the text as a JSON string with its quotes and escapes included, which is why the %1 in
// the entry patterns stands without quotes around it.
QString json_text(const QString& text)
{
    return QString::fromStdString(json(text.toStdString()).dump());
}
}  // namespace

void TestServerEntry::network_texts_are_cut_data()
{
    // What an entry gives: a name, a track and a players text of any length are cut after 256
    // characters, counted as characters and never splitting one.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("players");
    const QString a256 = text_of(256, QStringLiteral("a"));
    QTest::newRow("256 characters stay")
        << QStringLiteral(R"({"addr":"1.2.3.4:1","name":%1,"map":%1})").arg(json_text(a256)) << a256 << a256 << "0/0";
    // The pattern names %1 twice and arg fills both places, so one text tests name and track
    // together. The 257th character is a "b", so a wrong cut would be visible in the result.
    QTest::newRow("257 characters are cut")
        << QStringLiteral(R"({"addr":"1.2.3.4:1","name":%1,"map":%1})").arg(json_text(a256 + u'b')) << a256 << a256
        << "0/0";
    QTest::newRow("a megabyte of name")
        << QStringLiteral(R"({"addr":"1.2.3.4:1","name":%1})").arg(json_text(text_of(1 << 20, QStringLiteral("n"))))
        << text_of(256, QStringLiteral("n")) << "?"
        << "0/0";
    // 300 of these characters are 600 UTF-16 units. The cut leaves 256 characters or 512 units;
    // counting units would leave only 128 of them.
    QTest::newRow("characters, not UTF-16 units")
        << QStringLiteral(R"({"addr":"1.2.3.4:1","name":%1})").arg(json_text(text_of(300, EMOJI)))
        << text_of(256, EMOJI) << "?"
        << "0/0";
    // The text has 257 characters but 259 units. Keeping 256 characters gives 255 "x" and one
    // whole emoji, 257 units; a cut after 256 units would leave half of the pair.
    QTest::newRow("a pair at the cut stays whole")
        << QStringLiteral(R"({"addr":"1.2.3.4:1","name":%1})")
               .arg(json_text(text_of(255, QStringLiteral("x")) + EMOJI + EMOJI))
        << text_of(255, QStringLiteral("x")) + EMOJI << "?"
        << "0/0";
    // "a_" 200 times is 400 characters, cut to 256, which are 128 pairs. Replacing an underscore
    // by a space does not change the length.
    QTest::newRow("underscores shown as spaces, then cut")
        << QStringLiteral(R"({"addr":"1.2.3.4:1","name":"N","map":%1})")
               .arg(json_text(text_of(200, QStringLiteral("a_"))))
        << "N" << text_of(128, QStringLiteral("a ")) << "0/0";
    // Count and maximum are cut one by one and then joined, so the shown text may reach 256 + 1 +
    // 256 = 513 characters. Cutting the joined text instead would lose the slash and the maximum.
    QTest::newRow("long players texts")
        << QStringLiteral(R"({"addr":"1.2.3.4:1","name":"N","players":%1,"max_players":%2})")
               .arg(json_text(text_of(300, QStringLiteral("7"))), json_text(text_of(300, QStringLiteral("9"))))
        << "N"
        << "?" << text_of(256, QStringLiteral("7")) + u'/' + text_of(256, QStringLiteral("9"));
    // A long address is no IPv4 address, so it never becomes a name (see the skipped entries).
    QTest::newRow("name made of the address")
        << QStringLiteral(R"({"addr":"1.2.3.4:27016","gameport":27015})") << QStringLiteral("1.2.3.4:27015") << "?"
        << "0/0";
}

void TestServerEntry::network_texts_are_cut()
{
    QFETCH(QString, entry);
    const auto read = record_from_entry(json::parse(entry.toStdString()));
    QVERIFY(read.has_value());
    const std::optional<ServerRecord>& record = *read;
    QVERIFY(record);
    QTEST(record->name, "name");
    QTEST(record->map, "map");
    QTEST(record->players, "players");
}

void TestServerEntry::live_texts_are_cut_data()
{
    // What a server answers replaces the entry's values and is cut the same way.
    QTest::addColumn<QString>("server_name");
    QTest::addColumn<QString>("map_name");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("map");
    QTest::newRow("short") << "Live"
                           << "Brands_Hatch"
                           << "Live"
                           << "Brands Hatch";
    // The track consists of underscores alone and ends as 256 spaces: it is neither trimmed nor
    // replaced by the "?" that a missing track gets.
    QTest::newRow("a full datagram of name") << text_of(4000, QStringLiteral("L")) << text_of(4000, QStringLiteral("_"))
                                             << text_of(256, QStringLiteral("L")) << text_of(256, QStringLiteral(" "));
    // "ü" is one UTF-16 unit but two bytes in UTF-8, and the emoji is two units and four bytes.
    // Both are cut to 256, so neither bytes nor units are what is counted.
    QTest::newRow("characters, not UTF-16 units") << text_of(1000, EMOJI) << text_of(257, QStringLiteral("ü"))
                                                  << text_of(256, EMOJI) << text_of(256, QStringLiteral("ü"));
}

// Starts from a record with the short name "Web", so the expected texts can only come from the
// live info.
void TestServerEntry::live_texts_are_cut()
{
    QFETCH(QString, server_name);
    QFETCH(QString, map_name);
    const auto read = record_from_entry(json::parse(R"({"addr":"1.2.3.4:1","name":"Web"})"));
    QVERIFY(read.has_value());
    std::optional<ServerRecord> record = *read;
    QVERIFY(record);
    ServerInfo info;
    info.server_name = server_name;
    info.map_name = map_name;
    apply_live_info(*record, info);
    QTEST(record->name, "name");
    QTEST(record->map, "map");
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc file is
// included below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestServerEntry)
#include "test_server_entry.moc"
