// The simulator's player and rules answers, byte for byte, over a real loopback socket: the
// challenge round, servers that answer directly, stay silent or send junk, split answers in order,
// shuffled and bzip2-compressed, the A2S_INFO version and bots, the timed departure of a player and
// live player counts set from the test, counts and round trips that change by themselves, a crowd of
// drivers who are on one server at a time and change servers, and the scenario members it refuses.
#include "a2s_simulator.h"

#include "discovery/a2s_details.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSet>
#include <QTest>
#include <QUdpSocket>

#include <bzlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>

using namespace lapwire::discovery;

namespace {
using Json = nlohmann::ordered_json;

// Indices of the servers of the scenario below.
enum Server : int {
    // The position of each name is the server's index in the scenario, so this list must keep the
    // order of the push_back calls in scenario_json(). A server added in the middle there needs
    // its name at the same place here, or the tests after it talk to the wrong server.
    challenged,
    direct,
    details_silent,
    all_silent,
    garbage,
    versioned,
    probe,
    split_in_order,
    split_shuffled,
    compressed_in_order,
    compressed_shuffled,
    split_info,
    leaving,
    counted,
    churning,
    flooding,
};

// Small enough that ordinary answers need several parts: the 100-byte info answer of split_info
// does not fit in 64 bytes, nor do the 937 bytes of the thirty rules. The same number is expected
// in the size field of each part's header.
constexpr int SPLIT_SIZE = 64;

// The size is passed by hand because the data holds zero bytes, at which a QByteArray built from
// the bare pointer would stop. The sums given as sizes below follow the pieces of their literals,
// so changing a text means changing its number too.
QByteArray bytes(const char* text, qsizetype size)
{
    return QByteArray(text, size);
}

// Sent in the place of a challenge by a client that has none yet. A server that wants a challenge
// answers with one; a direct server answers with the data at once.
const QByteArray ASK = bytes("\xFF\xFF\xFF\xFF", 4);
const QByteArray CHALLENGED_CHALLENGE = bytes("\xE7\x51\x9C\x3A", 4);  // challenged server's own
const QByteArray DIRECT_CHALLENGE = bytes("\x98\xCB\xD3\xD8", 4);      // the direct server's

QByteArray player_request(const QByteArray& challenge)
{
    // U can stand right behind the last \xFF because it is no hex digit. A hex escape takes as
    // many digits as follow it, which is why literals with A, D, E or a digit after an escape are
    // broken into two pieces in this file.
    return bytes("\xFF\xFF\xFF\xFFU", 5) + challenge;
}

QByteArray rules_request(const QByteArray& challenge)
{
    return bytes("\xFF\xFF\xFF\xFFV", 5) + challenge;
}

// 4 bytes of FF, the T, 19 letters and spaces and the closing zero make the 25 bytes; the zero is
// part of the request and would be lost without the explicit size.
const QByteArray INFO_REQUEST = bytes("\xFF\xFF\xFF\xFFTSource Engine Query\0", 25);

// Ana: score 3, 61.5 s; Zoë (UTF-8): score -1, 0.25 s.
const QByteArray TWO_PLAYERS = bytes("\xFF\xFF\xFF\xFF"
                                     "D\x02"
                                     "\x00"
                                     "Ana\0"
                                     "\x03\x00\x00\x00"
                                     "\x00\x00\x76\x42"
                                     "\x01"
                                     "Zo\xC3\xAB\0"
                                     "\xFF\xFF\xFF\xFF"
                                     "\x00\x00\x80\x3E",
                                     4 + 2 + 1 + 4 + 4 + 4 + 1 + 5 + 4 + 4);
// In the scenario's order, not sorted.
const QByteArray TWO_RULES = bytes("\xFF\xFF\xFF\xFF"
                                   "E\x02\x00"
                                   "Zeta\0"
                                   "1\0"
                                   "Alpha\0"
                                   "x\0",
                                   4 + 3 + 5 + 2 + 6 + 2);

// Nine bytes: the four FF, the letter A and the server's four challenge bytes. The A needs its own
// literal, since "\xFFA" would be read as one long hex escape.
const QByteArray CHALLENGED_CHALLENGE_ANSWER = bytes("\xFF\xFF\xFF\xFF"
                                                     "A",
                                                     5) +
    CHALLENGED_CHALLENGE;

// The rules of the split servers: thirty of them, 937 bytes in all.
Json thirty_rules()
{
    // Starting from an empty object and adding keys one by one fixes the order of the rules on the
    // wire, as ordered_json keeps the order of insertion.
    Json rules = Json::object();
    for (int k = 1; k <= 30; ++k) {
        // Both numbers are padded to two digits so that each rule takes the same room: "Rule01"
        // and its zero are 7 bytes, "value 01 of the session" and its zero 24. Thirty times 31
        // plus the 7 bytes in front give 937.
        rules[QStringLiteral("Rule%1").arg(k, 2, 10, QLatin1Char('0')).toStdString()] =
            QStringLiteral("value %1 of the session").arg(k, 2, 10, QLatin1Char('0')).toStdString();
    }
    return rules;
}

// Writes the expected bytes by hand and not with the simulator's own builder, so that a mistake in
// that builder cannot hide in the expectation. The count 1E 00 is 30 in two bytes, low byte first.
// Names and values must match thirty_rules() letter by letter.
QByteArray thirty_rules_answer()
{
    QByteArray answer = bytes("\xFF\xFF\xFF\xFF"
                              "E\x1E\x00",
                              7);
    for (int k = 1; k <= 30; ++k) {
        const QByteArray n = QByteArray::number(k).rightJustified(2, '0');
        // The zero bytes are added as single characters; inside a literal joined with + they would
        // end the text and disappear.
        answer += "Rule" + n + '\0' + "value " + n + " of the session" + '\0';
    }
    return answer;
}
// Checksum of the unpacked bytes of thirty_rules_answer(). It has to be renewed when the text or
// number of those rules changes, and a compressed server with other rules would need a value of
// its own.
constexpr std::uint32_t THIRTY_RULES_CRC32 = 0x72F732D1;

// Describes the servers of the shared simulator, one for each name in Server and in that order.
// Members left out take the simulator's defaults, and several tests rely on those.
Json scenario_json()
{
    const Json two_players = Json::array(
        {{{"name", "Ana"}, {"score", 3}, {"seconds", 61.5}}, {{"name", "Zoë"}, {"score", -1}, {"seconds", 0.25}}});
    // Zeta goes in before Alpha on purpose: TWO_RULES expects this order, so a simulator that
    // sorted the names would fail.
    Json two_rules = Json::object();
    two_rules["Zeta"] = "1";
    two_rules["Alpha"] = "x";
    const Json split = {{"details_behaviour", "direct"}, {"split_size", SPLIT_SIZE}, {"rules", thirty_rules()}};
    // Takes the base by value, so each call changes a copy and the four split servers differ just
    // in the members named in their calls. A member that is already in the base would be
    // overwritten.
    auto with = [](Json base, const Json& more) {
        for (const auto& [key, value] : more.items()) {
            base[key] = value;
        }
        return base;
    };
    Json servers = Json::array();
    // Has no details_behaviour, so this server shows the default: it wants its challenge before it
    // tells players or rules. Its player count is not given either; it comes from the two entries
    // of the list.
    servers.push_back({{"name", "Challenged"}, {"players_list", two_players}, {"rules", two_rules}});
    servers.push_back(
        {{"name", "Direct"}, {"players_list", two_players}, {"rules", two_rules}, {"details_behaviour", "direct"}});
    servers.push_back({{"name", "Quiet details"}, {"details_behaviour", "silent"}});
    // Asks for direct details on a server that is silent as a whole. The tests expect no answer to
    // players, rules or info, so the silence of the server must win over its details_behaviour.
    servers.push_back({{"name", "Silent"}, {"behaviour", "silent"}, {"details_behaviour", "direct"}});
    servers.push_back({{"name", "Junk"}, {"details_behaviour", "garbage"}});
    servers.push_back({{"name", "Version test"},
                       {"map", "Brands_Hatch_Indy"},
                       {"players", 4},
                       {"max_players", 20},
                       {"bots", 3},
                       {"version", "1.6.5.2"}});
    // Has nothing but a name, which makes it the server for checking the defaults. It is also the
    // one whose answer marks the end of an exchange, so it must keep answering A2S_INFO with a
    // single datagram.
    servers.push_back({{"name", "Probe"}});
    servers.push_back(split);
    servers.push_back(with(split, {{"split_order", "shuffled"}}));
    servers.push_back(with(split, {{"compressed", true}}));
    servers.push_back(with(split, {{"compressed", true}, {"split_order", "shuffled"}}));
    // The name has 41 characters, 42 bytes with its zero. Together with the default members this
    // gives an info answer of 100 bytes, which is over the 64 of one part.
    servers.push_back({{"name", "A server with a name long enough to split"}, {"split_size", SPLIT_SIZE}});
    // Two players on two seats, and one of them leaves 300 ms after the server is first asked. A
    // test that asks this server earlier would start that time too soon for
    // players_drop_after_the_time().
    servers.push_back({{"name", "Full"},
                       {"max_players", 2},
                       {"details_behaviour", "direct"},
                       {"players_list",
                        Json::array({{{"name", "Ana"}, {"score", 3}, {"seconds", 61.5}},
                                     {{"name", "Bo"}, {"score", 0}, {"seconds", 1234.5}}})},
                       {"players_drop_after_ms", 300}});
    // Gives a count without a list, so the simulator makes the players up. That is what lets
    // set_players() move the count freely in set_players_answers().
    servers.push_back({{"name", "Counted"}, {"players", 3}, {"details_behaviour", "direct"}});
    servers.push_back({{"name", "Busy"},
                       {"players", 2},
                       {"max_players", 4},
                       {"details_behaviour", "direct"},
                       {"churn_every_ms", 30}});
    // Keeps the default split size, unlike the other compressed servers, because its whole roster
    // is expected to fit in one part once packed.
    servers.push_back({{"name", "Hostile"},
                       {"players", 3},
                       {"details_behaviour", "direct"},
                       {"compressed", true},
                       {"flood_roster", 11000}});
    return {{"servers", servers}};
}

struct Part final {
    // The top bit tells that the answer is compressed. The whole value is shared by the parts of
    // one answer and differs from one answer to the next.
    std::uint32_t id = 0;
    int total = 0;
    // Counts from 0, so the last part of fifteen has number 14. It gives the place in the answer,
    // whatever the order of arrival.
    int number = 0;
    // The split size that the header states, not the length of data: the last part may be shorter,
    // and the first part of a compressed answer is allowed to be longer.
    int size = 0;
    QByteArray data;  // after the 12-byte header
};

// Reads the lowest byte first, so it walks from the last byte back to the first and shifts. The
// bytes 4E DC 03 00 become 0x0003DC4E, which is 253006. The caller must make sure that `at + size`
// lies within the array.
std::uint32_t le(const QByteArray& b, qsizetype at, int size)
{
    std::uint32_t value = 0;
    for (int k = size - 1; k >= 0; --k) {
        // Without the cast a byte such as DC would be a negative number where char is signed, and
        // its extended sign would set the higher bits of the result.
        value = (value << 8) | static_cast<std::uint8_t>(b.at(at + k));
    }
    return value;
}

// Gives nothing for a datagram shorter than the header or one that starts with FF FF FF FF, the
// mark of an answer that was not split.
std::optional<Part> part_of(const QByteArray& datagram)
{
    if (datagram.size() < 12 || !datagram.startsWith(bytes("\xFE\xFF\xFF\xFF", 4))) {
        return std::nullopt;
    }
    // The header after the mark: id in bytes 4 to 7, total in 8, number in 9, size in 10 and 11.
    // Total and number go through an unsigned byte, so 200 parts would read as 200 and not as -56.
    return Part{le(datagram, 4, 4), static_cast<std::uint8_t>(datagram.at(8)),
                static_cast<std::uint8_t>(datagram.at(9)), static_cast<int>(le(datagram, 10, 2)), datagram.mid(12)};
}

// Unpacks into a buffer of exactly the stated size. If the data unpacks to more, bzip2 reports an
// error; if it unpacks to less, length comes back smaller. Both give an empty array, which then
// differs from the expected answer.
QByteArray decompressed(const QByteArray& packed, std::uint32_t size)
{
    QByteArray out(static_cast<qsizetype>(size), '\0');
    unsigned int length = size;
    // The cast is needed because bzip2 takes its source as a plain char pointer, although it just
    // reads from it. length goes in as the room in the buffer and comes out as the bytes written.
    if (BZ2_bzBuffToBuffDecompress(out.data(), &length, const_cast<char*>(packed.constData()),
                                   static_cast<unsigned int>(packed.size()), 0, 0) != BZ_OK ||
        length != size) {
        return {};
    }
    return out;
}
}  // namespace

// One simulator and one socket serve nearly all tests, and Qt Test runs the slots in the order
// they are declared. What a test changes on a server therefore stays changed for later tests and
// later rows, so tests that alter a server each use one of their own.
class TestSimulatorDetails final : public QObject {
    Q_OBJECT

    std::unique_ptr<Simulator> simulator_;
    // Answers of different servers arrive in this one queue and are told apart by the sender's
    // port. Each exchange has to empty it, or the rest would be taken for the next server's
    // answer.
    std::unique_ptr<QUdpSocket> socket_;

    // Adds the three counters so that exchange() can wait for a request without knowing its kind.
    // Silent servers must count as well, or a request to them would look as if it never arrived.
    int all_requests(int server) const
    {
        const auto i = static_cast<std::size_t>(server);
        return simulator_->requests(i) + simulator_->player_requests(i) + simulator_->rules_requests(i);
    }

    // Sends `request` to the server and returns every datagram it answers with. Once the server has
    // taken the request, an A2S_INFO request to another server follows; the simulator serves one
    // request after the other, so whatever arrives before that answer is the whole answer, and
    // nothing at all means no answer.
    std::optional<QList<QByteArray>> exchange(int server, const QByteArray& request)
    {
        // Must be read before the request goes out; afterwards the simulator may already have
        // counted it, and the wait below would run into its timeout.
        const int before = all_requests(server);
        // The closing request needs a server with another port, so when probe itself is asked,
        // versioned takes its place. Both answer info in one datagram; a split answer here would
        // leave parts behind for the next exchange.
        const int other = server == probe ? versioned : probe;
        const auto port = static_cast<quint16>(simulator_->query_port(static_cast<std::size_t>(server)));
        const auto other_port = static_cast<quint16>(simulator_->query_port(static_cast<std::size_t>(other)));
        socket_->writeDatagram(request, QHostAddress::LocalHost, port);
        // The two servers listen on different ports, and nothing orders datagrams between ports.
        // Sending the closing request before the first one is counted could let its answer
        // overtake the one under test.
        if (!QTest::qWaitFor([&] { return all_requests(server) > before; }, 5000)) {
            return std::nullopt;
        }
        socket_->writeDatagram(INFO_REQUEST, QHostAddress::LocalHost, other_port);
        QList<QByteArray> answer;
        for (;;) {
            // Pending datagrams are checked first because several may have come in with one
            // wake-up; waiting right away could then block although the queue is not empty. Five
            // seconds without the closing answer mean failure, which is told as nullopt and not as
            // an empty list.
            if (!socket_->hasPendingDatagrams() && !socket_->waitForReadyRead(5000)) {
                return std::nullopt;
            }
            const QNetworkDatagram datagram = socket_->receiveDatagram();
            if (datagram.senderPort() == other_port) {
                return answer;
            }
            // Kept in the order of arrival, which the tests of shuffled parts look at.
            answer.append(datagram.data());
        }
    }

    // The parts of one split answer, checked for what every part must agree on.
    std::optional<std::vector<Part>> split_answer(int server, const QByteArray& request)
    {
        // Silence counts as failure here as well as a timeout, so callers may use front() on the
        // result without looking first.
        const auto datagrams = exchange(server, request);
        if (!datagrams || datagrams->isEmpty()) {
            return std::nullopt;
        }
        std::vector<Part> parts;
        for (const QByteArray& datagram : *datagrams) {
            const auto part = part_of(datagram);
            // Comparing the stated total with the number of datagrams finds a lost part as well as
            // a doubled one: fifteen parts with one sent twice would be sixteen. The id must be
            // that of the first part, so parts of two answers cannot mix.
            if (!part || part->size != SPLIT_SIZE || part->total != datagrams->size() ||
                (!parts.empty() && part->id != parts.front().id)) {
                return std::nullopt;
            }
            parts.push_back(*part);
        }
        return parts;
    }

    // Returns the players byte of the server's info answer, or -1 when there is no answer, more
    // than one datagram or too short a text. As -1 is no possible count, comparisons with an
    // expected count fail and do not crash.
    int info_players(int server)
    {
        const auto answer = exchange(server, INFO_REQUEST);
        const QByteArray info = answer && answer->size() == 1 ? answer->front() : QByteArray();
        // The players byte follows name, map, folder, game and the 2-byte app id.
        qsizetype at = 6;
        // Starts behind the six bytes in front of the name and jumps over four texts. For the
        // versioned server `at` goes 6, 19, 37, 42, 58. A missing zero makes indexOf give -1, so
        // `at` becomes 0 and the loop ends.
        for (int text = 0; text < 4 && at > 0; ++text) {
            at = info.indexOf('\0', at) + 1;
        }
        // Skips the two bytes of the app id: in the same example the players byte is at 60 and
        // holds 4.
        return at > 0 && at + 2 < info.size() ? static_cast<std::uint8_t>(info.at(at + 2)) : -1;
    }

private slots:
    // A failed check in here makes Qt Test skip the test functions, so none of them meets a
    // missing simulator or an unbound socket.
    void initTestCase()
    {
        simulator_ = std::make_unique<Simulator>(scenario_from_json(scenario_json()));
        QString error;
        QVERIFY2(simulator_->start(&error), qPrintable(error));
        socket_ = std::make_unique<QUdpSocket>();
        // Port 0 lets the system choose a free one, so runs side by side do not collide. Binding
        // to the loopback address keeps the test off the network.
        QVERIFY(socket_->bind(QHostAddress::LocalHost, 0));
    }

    void cleanupTestCase()
    {
        socket_.reset();
        simulator_.reset();
    }

    // The column names must match the names that answer() fetches, and the types must match as
    // well. Each row is one request with the full list of datagrams expected back.
    void answer_data()
    {
        QTest::addColumn<int>("server");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QList<QByteArray>>("expected");

        // An empty list stands for silence. exchange() tells it from a failure, which has no list
        // at all.
        const QList<QByteArray> none;
        const QList<QByteArray> challenge{CHALLENGED_CHALLENGE_ANSWER};
        // The cast to int is needed because Qt Test compares the type of each value with that of
        // its column, and an enumerator has the type Server.
        QTest::newRow("players: asks for a challenge") << int(challenged) << player_request(ASK) << challenge;
        QTest::newRow("players: wrong challenge")
            << int(challenged) << player_request(bytes("\0\0\0\0", 4)) << challenge;
        // Just five bytes, with nothing behind the U. The simulator still has to count it as a
        // player request and answer with the challenge.
        QTest::newRow("players: no challenge at all") << int(challenged) << player_request({}) << challenge;
        QTest::newRow("players: another server's challenge")
            << int(challenged) << player_request(DIRECT_CHALLENGE) << challenge;
        QTest::newRow("players: the right challenge")
            << int(challenged) << player_request(CHALLENGED_CHALLENGE) << QList<QByteArray>{TWO_PLAYERS};
        QTest::newRow("rules: asks for a challenge") << int(challenged) << rules_request(ASK) << challenge;
        QTest::newRow("rules: the right challenge")
            << int(challenged) << rules_request(CHALLENGED_CHALLENGE) << QList<QByteArray>{TWO_RULES};
        QTest::newRow("direct: players without challenge")
            << int(direct) << player_request(ASK) << QList<QByteArray>{TWO_PLAYERS};
        QTest::newRow("direct: rules without challenge")
            << int(direct) << rules_request(ASK) << QList<QByteArray>{TWO_RULES};
        // A client that kept a challenge may send it to a server that never asks for one; it must
        // make no difference to the answer.
        QTest::newRow("direct: rules with its challenge")
            << int(direct) << rules_request(DIRECT_CHALLENGE) << QList<QByteArray>{TWO_RULES};
        QTest::newRow("silent details: players") << int(details_silent) << player_request(ASK) << none;
        QTest::newRow("silent details: rules") << int(details_silent) << rules_request(ASK) << none;
        QTest::newRow("silent server: players") << int(all_silent) << player_request(ASK) << none;
        QTest::newRow("silent server: rules") << int(all_silent) << rules_request(ASK) << none;
        QTest::newRow("silent server: info") << int(all_silent) << INFO_REQUEST << none;
        // Claims five players, but the first entry breaks off in the middle of its name with no
        // closing zero: 4 + 3 + 9 bytes. A reader that trusts the count would run past the end.
        QTest::newRow("garbage: players") << int(garbage) << player_request(ASK)
                                          << QList<QByteArray>{bytes("\xFF\xFF\xFF\xFF"
                                                                     "D\x05\x00"
                                                                     "Half a na",
                                                                     16)};
        // The same for rules: 16 are announced, and the data ends inside the first name, 4 + 3 +
        // 16 bytes in all.
        QTest::newRow("garbage: rules") << int(garbage) << rules_request(ASK)
                                        << QList<QByteArray>{bytes("\xFF\xFF\xFF\xFF"
                                                                   "E\x10\x00"
                                                                   "ServerControlsTr",
                                                                   23)};
        // The numbers of the scenario as single bytes: 04 players, 14 for 20 seats and 03 bots.
        // The version has to be the scenario's own, not the default.
        QTest::newRow("info: version and bots") << int(versioned) << INFO_REQUEST
                                                << QList<QByteArray>{bytes("\xFF\xFF\xFF\xFF\x49\x11"
                                                                           "Version test\0"
                                                                           "Brands_Hatch_Indy\0"
                                                                           "ams2\0"
                                                                           "Automobilista 2\0"
                                                                           "\x00\x00"
                                                                           "\x04\x14\x03"
                                                                           "dw\x00\x00"
                                                                           "1.6.5.2\0",
                                                                           6 + 13 + 18 + 5 + 16 + 2 + 3 + 4 + 8)};
        // What a server with just a name tells: nobody on it, 18 for 24 seats, no bots, and a
        // default map and version. A changed default shows up here and in the split info row
        // below.
        QTest::newRow("info: defaults as before") << int(probe) << INFO_REQUEST
                                                  << QList<QByteArray>{bytes("\xFF\xFF\xFF\xFF\x49\x11"
                                                                             "Probe\0"
                                                                             "Interlagos_GP\0"
                                                                             "ams2\0"
                                                                             "Automobilista 2\0"
                                                                             "\x00\x00"
                                                                             "\x00\x18\x00"
                                                                             "dw\x00\x00"
                                                                             "1.5.6.4\0",
                                                                             6 + 6 + 14 + 5 + 16 + 2 + 3 + 4 + 8)};
        QTest::newRow("no request: unknown type") << int(direct) << bytes("\xFF\xFF\xFF\xFFW", 5) << none;
    }

    void answer()
    {
        QFETCH(int, server);
        QFETCH(QByteArray, request);
        QFETCH(QList<QByteArray>, expected);
        // Reading byte 4 needs requests of at least five bytes, which the rows above have. The W
        // request goes its own way because exchange() waits for a counter that this request does
        // not move.
        if (request.at(4) == 'W') {
            // Not a request the simulator counts: an A2S_INFO request to the same server follows it,
            // and only that one's answer may come back.
            socket_->writeDatagram(request, QHostAddress::LocalHost,
                                   static_cast<quint16>(simulator_->query_port(static_cast<std::size_t>(server))));
            const auto answer = exchange(server, INFO_REQUEST);
            QVERIFY(answer);
            // Both requests went to the same port, the unknown one first, so an answer to it would
            // be in this list too. Exactly one datagram shows that it was ignored.
            QCOMPARE(answer->size(), 1);
            QVERIFY(answer->front().startsWith(bytes("\xFF\xFF\xFF\xFF\x49", 5)));
            return;
        }
        const auto answer = exchange(server, request);
        QVERIFY(answer);
        QCOMPARE(*answer, expected);
    }

    // The tests above write the two challenges out as bytes. This ties those constants to what the
    // simulator reports, so a changed challenge is named here directly.
    void challenge_is_the_servers_own()
    {
        QCOMPARE(simulator_->details_challenge(challenged), CHALLENGED_CHALLENGE);
        QCOMPARE(simulator_->details_challenge(direct), DIRECT_CHALLENGE);
    }

    // Two independent choices, compressed and shuffled, give four rows over the same thirty rules.
    // The fifth row shows that A2S_INFO answers are split as well.
    void split_data()
    {
        QTest::addColumn<int>("server");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("whole");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<bool>("shuffled");

        QTest::newRow("rules in order") << int(split_in_order) << rules_request(ASK) << thirty_rules_answer() << false
                                        << false;
        QTest::newRow("rules shuffled") << int(split_shuffled) << rules_request(ASK) << thirty_rules_answer() << false
                                        << true;
        QTest::newRow("rules compressed in order")
            << int(compressed_in_order) << rules_request(ASK) << thirty_rules_answer() << true << false;
        QTest::newRow("rules compressed shuffled")
            << int(compressed_shuffled) << rules_request(ASK) << thirty_rules_answer() << true << true;
        QTest::newRow("info in order") << int(split_info) << INFO_REQUEST
                                       << bytes("\xFF\xFF\xFF\xFF\x49\x11"
                                                "A server with a name long enough to split\0"
                                                "Interlagos_GP\0"
                                                "ams2\0"
                                                "Automobilista 2\0"
                                                "\x00\x00"
                                                "\x00\x18\x00"
                                                "dw\x00\x00"
                                                "1.5.6.4\0",
                                                6 + 42 + 14 + 5 + 16 + 2 + 3 + 4 + 8)
                                       << false << false;
    }

    // Checks the parts twice, once by hand and once with the program's assembler, so that an error
    // shared by simulator and assembler does not pass unseen.
    void split()
    {
        QFETCH(int, server);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, whole);
        QFETCH(bool, compressed);
        QFETCH(bool, shuffled);

        const auto parts = split_answer(server, request);
        QVERIFY(parts);
        // With one part there would be no order to check, and the shuffled rows would prove
        // nothing.
        QVERIFY(parts->size() >= 2);
        QCOMPARE((parts->front().id & 0x80000000u) != 0, compressed);

        QList<int> numbers;
        for (const Part& part : *parts) {
            numbers.append(part.number);
        }
        // Sorted, the numbers must be exactly 0, 1, 2 and so on, which rules out a gap or a number
        // used twice even when the count of parts is right.
        QList<int> sorted = numbers;
        std::sort(sorted.begin(), sorted.end());
        QList<int> expected_numbers(sorted.size());
        std::iota(expected_numbers.begin(), expected_numbers.end(), 0);
        QCOMPARE(sorted, expected_numbers);
        // In a shuffled answer the parts must really come out of order; a shuffle that happened to
        // leave them sorted fails the row.
        QCOMPARE(numbers == sorted, !shuffled);

        std::vector<Part> by_number = *parts;
        std::sort(by_number.begin(), by_number.end(), [](const Part& a, const Part& b) { return a.number < b.number; });
        QByteArray data;
        for (const Part& part : by_number) {
            // The first compressed part carries eight bytes more, the unpacked size and the
            // checksum, and these do not count towards the split size. With 64 that part may hold
            // up to 72 bytes.
            const int extra = compressed && part.number == 0 ? 8 : 0;
            QVERIFY(part.data.size() - extra <= SPLIT_SIZE);
            data += part.data;
        }
        // The program's own reassembly, pinned to byte strings of the protocol's description,
        // puts the simulator's parts back together too.
        const auto raw = exchange(server, request);
        QVERIFY(raw);
        A2sSplitAssembler assembler;
        for (const QByteArray& datagram : *raw) {
            QCOMPARE(datagram.left(4).toHex(), QByteArray("feffffff"));
            // The parts go in as they arrived, so for the shuffled servers the assembler has to do
            // the ordering itself.
            assembler.add(datagram);
        }
        QCOMPARE(assembler.state(), A2sSplitAssembler::State::complete);
        QCOMPARE(assembler.answer(), whole);
        if (!compressed) {
            QCOMPARE(data, whole);
            return;
        }
        // The joined data of a compressed answer begins with two words of four bytes, first the
        // unpacked size and then the checksum; the bzip2 stream starts at byte 8.
        const std::uint32_t size = le(data, 0, 4);
        const std::uint32_t crc = le(data, 4, 4);
        // Comes before the unpacking on purpose: decompressed() reserves as much memory as this
        // number says, and a wrong one ends the test here.
        QCOMPARE(size, static_cast<std::uint32_t>(whole.size()));
        QCOMPARE(crc, THIRTY_RULES_CRC32);
        QCOMPARE(decompressed(data.mid(8), size), whole);
    }

    // A hostile server packs 11,000 entries into one compressed part of a few hundred bytes at most;
    // the program keeps the first 256 of them.
    void flood_roster_is_one_small_compressed_part()
    {
        // Needs no challenge, because this server answers directly.
        const auto datagrams = exchange(flooding, player_request(ASK));
        QVERIFY(datagrams);
        QCOMPARE(datagrams->size(), 1);
        const QByteArray& part = datagrams->front();
        QVERIFY2(part.size() < 300, qPrintable(QString::number(part.size())));
        // FE FF FF FF, a compressed id, 1 part, number 0, then 253,006 bytes once unpacked.
        QCOMPARE(part.left(4).toHex(), QByteArray("feffffff"));
        QVERIFY((le(part, 4, 4) & 0x80000000u) != 0);
        QCOMPARE(part.mid(8, 2).toHex(), QByteArray("0100"));
        // The first four bytes after the header, lowest first: 0x0003DC4E is 253006.
        QCOMPARE(part.mid(12, 4).toHex(), QByteArray("4edc0300"));
        A2sSplitAssembler assembler;
        QCOMPARE(assembler.add(part), A2sSplitAssembler::State::complete);
        const QByteArray& whole = assembler.answer();
        // Six bytes in front and 11,000 entries of 23: one for the index, 14 for "Hostile racer"
        // with its zero, four for the score and four for the time.
        QCOMPARE(whole.size(), 253006);
        QCOMPARE(whole.left(6).toHex(), QByteArray("ffffffff44f8"));  // 11,000 counted in one byte: 248
        const auto players = parse_a2s_player(whole);
        QVERIFY(players);
        // The count byte says 248, yet more entries are kept, so the parser goes by the data and
        // not by that byte, and stops at its own limit.
        QCOMPARE(players->size(), A2S_MAX_ROSTER_PLAYERS);
        QCOMPARE(players->back().name, QStringLiteral("Hostile racer"));
    }

    // Every split answer has its own id, also when the same server sends the same answer again.
    void split_ids_differ()
    {
        // The same request to the same server twice, so the id is the one thing that may differ. A
        // receiver needs that to keep late parts of the first answer out of the second.
        const auto first = split_answer(split_in_order, rules_request(ASK));
        const auto second = split_answer(split_in_order, rules_request(ASK));
        QVERIFY(first && second);
        QVERIFY(first->front().id != second->front().id);
    }

    // A full server frees a seat: a while after the first request, the last player leaves, once.
    void players_drop_after_the_time()
    {
        // This first request starts the 300 ms, so the checks up to the roster below have to be
        // done within that time, while both players are still there.
        QCOMPARE(info_players(leaving), 2);
        const auto before = exchange(leaving, player_request(ASK));
        QVERIFY(before && before->size() == 1);
        QCOMPARE(static_cast<int>(before->front().at(5)), 2);
        // Asks again and again until the count has dropped, which allows for a slow machine; a
        // fixed wait of 300 ms would be less certain.
        QTRY_COMPARE_WITH_TIMEOUT(info_players(leaving), 1, 10000);
        QCOMPARE(simulator_->players(leaving), 1);
        const auto after = exchange(leaving, player_request(ASK));
        QVERIFY(after);
        // Bo was last in the list and is gone. Ana stays with the same index, score and time as in
        // the scenario.
        QCOMPARE(*after,
                 QList<QByteArray>{bytes("\xFF\xFF\xFF\xFF"
                                         "D\x01"
                                         "\x00"
                                         "Ana\0"
                                         "\x03\x00\x00\x00"
                                         "\x00\x00\x76\x42",
                                         4 + 2 + 1 + 4 + 4 + 4)});
        // Asks once more to see that the departure was not repeated: 1 must not become 0.
        QCOMPARE(info_players(leaving), 1);
    }

    // The rows run one after the other on the same server, so "back to three" really comes from 0
    // and not from the starting value. 255 is the most that the one byte of the count can hold.
    void set_players_answers_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("more") << 7;
        QTest::newRow("none") << 0;
        QTest::newRow("back to three") << 3;
        QTest::newRow("full list") << 255;
    }

    // The live count changes from this thread; A2S_INFO and the made-up list follow it, and the
    // first players stay the same people.
    void set_players_answers()
    {
        // The server's index is the seed of its made-up players, so this list gives the name to
        // expect in front without asking the simulator.
        QFETCH(int, count);
        const auto reference = made_up_players(counted, 255);
        simulator_->set_players(counted, count);
        QCOMPARE(simulator_->players(counted), count);
        QCOMPARE(info_players(counted), count);
        const auto answer = exchange(counted, player_request(ASK));
        QVERIFY(answer);
        QByteArray whole;
        for (const QByteArray& datagram : *answer) {
            whole += datagram;  // a long list may arrive split; then the count sits in the first part
        }
        // A roster of 255 can be too long for one datagram. In that case the test just checks that
        // the first datagram is a proper part and leaves the putting together to split().
        if (answer->size() == 1) {
            QCOMPARE(static_cast<std::uint8_t>(whole.at(5)), static_cast<std::uint8_t>(count));
            if (count > 0) {
                const QByteArray first_name = reference.front().name.toUtf8();
                // The first name starts at byte 7, behind four FF, the D, the count and the
                // entry's index. Taking one byte more than the name also checks its closing zero,
                // so a longer name with the same beginning would not pass.
                QCOMPARE(whole.mid(7, first_name.size() + 1), first_name + '\0');
            }
        } else {
            QVERIFY(part_of(answer->front()));
        }
    }

    // The made-up entries are the same on every run, look like a lobby and grow by adding players.
    void made_up_players_answers_data()
    {
        // The second column tells whether the last of twelve players has an empty name, like
        // somebody who is still connecting.
        QTest::addColumn<int>("seed");
        QTest::addColumn<bool>("connecting");
        QTest::newRow("server 0") << 0 << true;
        QTest::newRow("server 1") << 1 << false;
        QTest::newRow("server 2") << 2 << false;
        QTest::newRow("server 8") << 8 << true;
    }

    void made_up_players_answers()
    {
        QFETCH(int, seed);
        QFETCH(bool, connecting);
        const auto seed_index = static_cast<std::size_t>(seed);
        const auto twelve = made_up_players(seed_index, 12);
        const auto again = made_up_players(seed_index, 12);
        const auto more = made_up_players(seed_index, 40);
        QCOMPARE(twelve.size(), std::size_t{12});
        QSet<QString> names;
        for (std::size_t k = 0; k < twelve.size(); ++k) {
            QCOMPARE(twelve[k].name, again[k].name);
            QCOMPARE(twelve[k].score, again[k].score);
            QCOMPARE(twelve[k].seconds, again[k].seconds);
            QVERIFY(twelve[k].seconds >= 0 && twelve[k].seconds <= 3 * 3600);
            // The last entry is left out because it may be the nameless one. In the list of forty
            // the same place is no longer the last and may carry a name.
            if (k + 1 < twelve.size()) {
                QCOMPARE(twelve[k].name, more[k].name);
            }
            names.insert(twelve[k].name);
        }
        // Counts an empty name as one of the twelve, so at most one player may be nameless.
        QCOMPARE(names.size(), 12);
        QCOMPARE(twelve.back().name.isEmpty(), connecting);
        // A name whose UTF-8 form is longer than its UTF-16 form has a character outside ASCII. At
        // least one of the forty must have one, so that readers of the roster are tried with such
        // names.
        QVERIFY(std::any_of(more.begin(), more.end(),
                            [](const SimulatedPlayer& p) { return p.name.toUtf8().size() != p.name.size(); }));
    }

    // Some servers' rules need more than one datagram of the usual size, others fit in one.
    void default_rules_answers_data()
    {
        // Tells whether the finished answer is over 1200 bytes. The rows hold servers of both
        // kinds, so neither case can vanish from the defaults unnoticed.
        QTest::addColumn<int>("seed");
        QTest::addColumn<bool>("exceeds");
        QTest::newRow("server 0") << 0 << false;
        QTest::newRow("server 1") << 1 << true;
        QTest::newRow("server 2") << 2 << false;
        QTest::newRow("server 4") << 4 << true;
    }

    void default_rules_answers()
    {
        QFETCH(int, seed);
        QFETCH(bool, exceeds);
        const auto rules = default_rules(static_cast<std::size_t>(seed));
        QCOMPARE(build_a2s_rules_answer(rules).size() > 1200, exceeds);
        QCOMPARE(rules.front().name, QStringLiteral("ServerControlsTrack"));
        QVERIFY(std::any_of(rules.begin(), rules.end(),
                            [](const SimulatedRule& r) { return r.name == QStringLiteral("ServerControlsVehicle"); }));
    }

    // Every churn step moves the count by one within its bounds, both ways, the same on every run
    // and differently on different servers.
    void churned_players_answers_data()
    {
        // The rows start at the bottom, at the top, with a single seat and in the middle, so the
        // turn at each bound is met at once and not just by chance.
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("most");
        QTest::newRow("server 0, empty") << 0 << 0 << 24;
        QTest::newRow("server 1, full") << 1 << 16 << 16;
        QTest::newRow("server 2, one seat") << 2 << 1 << 1;
        QTest::newRow("server 5, midway") << 5 << 10 << 20;
    }

    void churned_players_answers()
    {
        QFETCH(int, seed);
        QFETCH(int, start);
        QFETCH(int, most);
        // Each step starts from the result of the step before, so the walk holds the start and 400
        // further counts. Server and step number go in as well, so two walks with the same
        // arguments must be equal.
        const auto walk = [&](std::size_t server) {
            std::vector<int> counts{start};
            for (std::uint64_t step = 0; step < 400; ++step) {
                counts.push_back(churned_players(server, step, counts.back(), most));
            }
            return counts;
        };
        const std::vector<int> counts = walk(static_cast<std::size_t>(seed));
        QCOMPARE(walk(static_cast<std::size_t>(seed)), counts);
        if (most >= 2) {  // with one seat there is only one way to go
            QVERIFY(walk(static_cast<std::size_t>(seed) + 100) != counts);
        }
        bool rose = false;
        bool fell = false;
        for (std::size_t k = 1; k < counts.size(); ++k) {
            QVERIFY(counts[k] >= 0 && counts[k] <= most);
            // Standing still is not allowed, not even at a bound: from 0 the count must rise, and
            // from `most` it must fall. With one seat it therefore goes 1, 0, 1, 0.
            QCOMPARE(std::abs(counts[k] - counts[k - 1]), 1);
            rose = rose || counts[k] > counts[k - 1];
            fell = fell || counts[k] < counts[k - 1];
        }
        QVERIFY(rose && fell);
        // The one case in which the count does not move, since a step of one would leave the
        // bounds either way.
        QCOMPARE(churned_players(static_cast<std::size_t>(seed), 0, 0, 0), 0);  // no seats, nobody
    }

    // The round trip of a churning server varies, within a fifth of the simulated one either way.
    void churned_delay_answers_data()
    {
        // With 150 ms the answers lie between 120 and 180, with 20 ms between 16 and 24. For 4 ms
        // a fifth is 0 in whole numbers, so the delay stays at 4.
        QTest::addColumn<int>("delay");
        QTest::newRow("150 ms") << 150;
        QTest::newRow("20 ms") << 20;
        QTest::newRow("4 ms: too short to vary") << 4;
        QTest::newRow("none") << 0;
    }

    void churned_delay_answers()
    {
        QFETCH(int, delay);
        QSet<int> seen;
        for (std::uint64_t answer = 0; answer < 50; ++answer) {
            const int d = churned_delay(3, answer, delay);
            // The same server, answer and delay must give the same result again, so that a run can
            // be repeated.
            QCOMPARE(churned_delay(3, answer, delay), d);
            QVERIFY(d >= delay - delay / 5 && d <= delay + delay / 5);
            seen.insert(d);
        }
        // From 5 ms on a fifth is at least 1, so fifty answers must show more than one value;
        // below that there must be exactly one.
        QCOMPARE(seen.size() > 1, delay >= 5);
    }

    // A churning server's live count moves on by itself, in A2S_INFO, in its roster and in the
    // Web API list alike, never leaving its bounds.
    void churn_moves_the_live_count()
    {
        QList<int> seen;  // every count A2S_INFO told, in order
        // The macro evaluates its expression anew on each try, so the comma adds one more count
        // and then looks whether three different ones were seen. The extra parentheses keep the
        // macro from taking the comma as the end of its argument.
        QTRY_VERIFY_WITH_TIMEOUT((seen.append(info_players(churning)), QSet<int>(seen.begin(), seen.end()).size() >= 3),
                                 10000);
        for (const int count : seen) {
            // Also catches the -1 that info_players() gives on failure, which would otherwise have
            // passed as one of the three values above.
            QVERIFY2(count >= 0 && count <= 4, qPrintable(QString::number(count)));
        }
        // A roster asked between two looks at the count holds one of them.
        const int before = simulator_->players(churning);
        const auto answer = exchange(churning, player_request(ASK));
        const int after = simulator_->players(churning);
        QVERIFY(answer && answer->size() == 1);
        const int listed = static_cast<std::uint8_t>(answer->front().at(5));
        // The count may move while the roster is on its way. The product is below zero when the
        // listed number lies strictly between the two looks: with 2 before, 3 listed and 4 after
        // it is 1 times -1.
        QVERIFY2(
            listed == before || listed == after || (listed - before) * (listed - after) < 0,
            qPrintable(QStringLiteral("%1 players listed, %2 before, %3 after").arg(listed).arg(before).arg(after)));
        // Setting the count stops the churn.
        simulator_->set_players(churning, 3);
        // More than three churn periods of 30 ms, enough for a churn that was still running to
        // move the count away from 3. Afterwards this server stands still for the rest of the run.
        QTest::qWait(100);
        QCOMPARE(info_players(churning), 3);
    }

    void bad_members_are_refused_with_a_reason_data()
    {
        // Each row holds one server object with one bad member, and a word that the message must
        // contain, so whoever wrote the scenario can find the place.
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<QString>("reason");
        QTest::newRow("players_list not a list") << QByteArray(R"({"players_list": {}})") << "players_list";
        QTest::newRow("player not an object") << QByteArray(R"({"players_list": [3]})") << "entry 0";
        QTest::newRow("player name a number") << QByteArray(R"({"players_list": [{"name": 1}]})") << "name";
        QTest::newRow("player score a text") << QByteArray(R"({"players_list": [{"score": "7"}]})") << "score";
        QTest::newRow("player seconds negative") << QByteArray(R"({"players_list": [{"seconds": -1}]})") << "seconds";
        QTest::newRow("rules a list") << QByteArray(R"({"rules": ["a"]})") << "rules";
        QTest::newRow("rule value a number") << QByteArray(R"({"rules": {"RaceLength": 20}})") << "RaceLength";
        QTest::newRow("version a number") << QByteArray(R"({"version": 1.6})") << "version";
        // One more than the single byte of the info answer can hold.
        QTest::newRow("bots too many") << QByteArray(R"({"bots": 256})") << "bots";
        QTest::newRow("unknown details behaviour") << QByteArray(R"({"details_behaviour": "chatty"})") << "chatty";
        QTest::newRow("split size too small") << QByteArray(R"({"split_size": 10})") << "split_size";
        QTest::newRow("split size a text") << QByteArray(R"({"split_size": "1200"})") << "split_size";
        QTest::newRow("unknown split order") << QByteArray(R"({"split_order": "random"})") << "random";
        QTest::newRow("compressed a text") << QByteArray(R"({"compressed": "yes"})") << "compressed";
        QTest::newRow("drop time negative")
            << QByteArray(R"({"players_drop_after_ms": -5})") << "players_drop_after_ms";
        QTest::newRow("churn negative") << QByteArray(R"({"churn_every_ms": -1})") << "churn_every_ms";
        QTest::newRow("churn a text") << QByteArray(R"({"churn_every_ms": "20000"})") << "churn_every_ms";
        QTest::newRow("flood roster negative") << QByteArray(R"({"flood_roster": -1})") << "flood_roster";
    }

    void bad_members_are_refused_with_a_reason()
    {
        QFETCH(QByteArray, server);
        QFETCH(QString, reason);
        // The bad server is put second, behind an empty and valid one, so its index is 1. This
        // shows that the message names the right server and not simply the first.
        const Json json = Json::parse(R"({"servers": [{}, )" + server.toStdString() + "]}");
        try {
            scenario_from_json(json);
            QFAIL("the scenario was taken");
        } catch (const std::runtime_error& e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.startsWith(QStringLiteral("server 1: ")), qPrintable(message));
            QVERIFY2(message.contains(reason), qPrintable(message));
        }
    }

    // Crowd members have names of their own: no two of the first few thousand share one.
    void crowd_names_differ()
    {
        // A set drops doubles, so its size equals the number of calls just when no two names are
        // the same.
        QSet<QString> names;
        for (std::size_t k = 0; k < 2304 + 10; ++k) {
            names.insert(crowd_name(k));
        }
        QCOMPARE(names.size(), 2304 + 10);
        QCOMPARE(crowd_name(7), crowd_name(7));
    }

    // With a crowd, every named driver is on one server at a time whatever joins, leaves or moves;
    // some drivers change servers as time goes on, and A2S_PLAYER tells who is there now.
    void crowd_drivers_are_on_one_server_and_move()
    {
        // Has an entry without a name as well. It cannot be followed from server to server, so the
        // check further down passes over it.
        const Json listed = Json::array({{{"name", "Ana"}, {"score", 3}, {"seconds", 61.5}},
                                         {{"name", "Bo"}, {"score", 2}, {"seconds", 30.0}},
                                         {{"name", ""}, {"score", 0}, {"seconds", 1.0}}});
        Json servers = Json::array();
        // Makes servers 0 to 5, among them an empty one and a fairly full one, so drivers have
        // both places to leave and seats to take. The list is server 6, the silent one 7 and the
        // churning one 8; numbers further down depend on this order.
        for (const int players : {5, 3, 0, 8, 2, 6}) {
            servers.push_back({{"players", players}, {"max_players", 10}, {"details_behaviour", "direct"}});
        }
        servers.push_back({{"players_list", listed}, {"max_players", 10}, {"details_behaviour", "direct"}});
        servers.push_back({{"players", 4}, {"behaviour", "silent"}});  // keeps its drivers, shows nobody
        servers.push_back(
            {{"players", 3}, {"max_players", 6}, {"churn_every_ms", 25}, {"details_behaviour", "direct"}});
        const Json json = {{"servers", servers}, {"crowd", {{"move_every_ms", 20}, {"movers", 2}}}};
        // A simulator of its own, because a crowd and its quick moves would disturb the fixed
        // answers that other tests expect from the shared one.
        Simulator simulator(scenario_from_json(json));
        QVERIFY(simulator.start());
        const std::size_t count = json["servers"].size();

        std::map<QString, std::set<std::size_t>> servers_of;  // every server each name was seen on
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1500) {
            std::map<QString, std::size_t> now;
            // Has to be one call for the whole crowd. Asking the servers one by one could meet a
            // driver on the first, see the move happen in between, and meet the same driver again
            // on the second.
            const auto rosters = simulator.rosters();  // every server at one moment
            QCOMPARE(rosters.size(), count);
            for (std::size_t i = 0; i < count; ++i) {
                for (const SimulatedPlayer& player : rosters[i]) {
                    if (player.name.isEmpty()) {
                        continue;
                    }
                    // emplace() leaves an existing entry alone and reports fresh as false, so `it`
                    // still points to the server where the name was first met, and the message can
                    // name both.
                    const auto [it, fresh] = now.emplace(player.name, i);
                    QVERIFY2(
                        fresh,
                        qPrintable(QStringLiteral("%1 on servers %2 and %3").arg(player.name).arg(it->second).arg(i)));
                    servers_of[player.name].insert(i);
                }
            }
            // Shorter than the 20 ms between moves, so the many looks in 1500 ms see the crowd at
            // different stages.
            QTest::qWait(15);
        }
        // A name seen on more than one server has moved. Three are asked for, far fewer than the
        // time allows, so a slow machine does not fail the test.
        const auto moved = std::count_if(servers_of.begin(), servers_of.end(),
                                         [](const auto& entry) { return entry.second.size() > 1; });
        QVERIFY2(moved >= 3, qPrintable(QString::number(moved)));
        // The scenario's own drivers are seated with the crowd; the silent server's drivers stay
        // where they are, as nobody could see them move.
        QVERIFY(servers_of.count(QStringLiteral("Ana")) == 1);
        for (const auto& [name, on] : servers_of) {
            // Server 7 is the silent one: whoever was seen there must have been seen nowhere else.
            QVERIFY2(on.count(7) == 0 || on.size() == 1, qPrintable(name));
        }

        // What the wire tells is the roster of the moment.
        QUdpSocket socket;
        QVERIFY(socket.bind(QHostAddress::LocalHost, 0));
        // The fullest of the servers that tell their drivers: the drivers kept moving meanwhile.
        const auto now = simulator.rosters();
        std::size_t asked = 0;
        // Looks at servers 0 to 6 and so leaves out the silent one, which would not answer, and
        // the churning one, whose count changes as well. On a tie the lower index stays.
        for (std::size_t i = 1; i <= 6; ++i) {
            asked = now[i].size() > now[asked].size() ? i : asked;
        }
        // The rosters may change between this line and the answer, so the expected bytes are built
        // once before and once after, and the answer must be one of the two.
        const QByteArray before = build_a2s_player_answer(simulator.roster(asked));
        socket.writeDatagram(player_request(ASK), QHostAddress::LocalHost,
                             static_cast<quint16>(simulator.query_port(asked)));
        QVERIFY(socket.waitForReadyRead(5000));
        const QByteArray answer = socket.receiveDatagram().data();
        const QByteArray after = build_a2s_player_answer(simulator.roster(asked));
        QVERIFY(answer == before || answer == after);
        // An empty roster has just six bytes, and two empty answers would agree without proving
        // anything. This makes sure that at least one driver was told.
        QVERIFY(answer.size() > 7);
    }

    void crowd_bad_members_are_refused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reason");
        // The empty crowd object is what makes the doubled name an error. Without a crowd the same
        // name may be on several lists, as Ana is in scenario_json().
        QTest::newRow("a driver on two lists")
            << QByteArray(R"({"servers": [{"players_list": [{"name": "Ana"}]}, {"players_list": [{"name": "Ana"}]}],)"
                          R"( "crowd": {}})")
            << "Ana";
        QTest::newRow("nobody moving") << QByteArray(R"({"crowd": {"movers": 0}})") << "movers";
        QTest::newRow("moves a text") << QByteArray(R"({"crowd": {"move_every_ms": "20000"}})") << "move_every_ms";
        QTest::newRow("crowd a list") << QByteArray(R"({"crowd": []})") << "crowd";
    }

    void crowd_bad_members_are_refused()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, reason);
        try {
            scenario_from_json(Json::parse(json.toStdString()));
            QFAIL("the scenario was taken");
        } catch (const std::runtime_error& e) {
            // Looks for the reason anywhere in the message, without the "server 1: " of the test
            // above, because these mistakes concern the scenario as a whole.
            QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
        }
    }

    // The challenged server states no count and must get 2 from its list, while the versioned one
    // has no list and keeps the 4 it states. No simulator has to run for this.
    void players_list_gives_the_player_count()
    {
        const Scenario scenario = scenario_from_json(scenario_json());
        QCOMPARE(scenario.servers[challenged].players, 2);
        QCOMPARE(scenario.servers[versioned].players, 4);
    }
};

// Runs the tests with a plain core application, so no display is needed. The moc include below
// belongs to it: the class with Q_OBJECT is defined in a source file, and its generated code has
// to be compiled in here.
QTEST_GUILESS_MAIN(TestSimulatorDetails)
#include "test_simulator_details.moc"
