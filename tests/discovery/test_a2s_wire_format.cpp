// The A2S wire formats, pinned by byte strings typed from the public description of Source server
// queries, not produced by this program or its simulator: every request, the challenge answer,
// A2S_INFO with its extra data flags, A2S_PLAYER and A2S_RULES with their little-endian numbers,
// and split answers (header FE FF FF FF, the little-endian -2) plain and bzip2-compressed, parts
// arriving out of order and shorter than the part size the server announces. The compressed parts
// were made with the bzip2 command-line program and their CRC32 with zlib's, outside this project.
#include "discovery/a2s_details.h"
#include "discovery/a2s_info.h"
#include "discovery/a2s_query.h"
#include "support/scripted_udp_server.h"

#include <QTest>

#include <chrono>

using namespace lapwire::discovery;

using namespace std::chrono_literals;

namespace {
// Hex digits, spaces between them ignored.
QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(QByteArray(digits));
}

QList<QByteArray> hex_list(std::initializer_list<const char*> datagrams)
{
    QList<QByteArray> list;
    for (const char* digits : datagrams) {
        list.append(hex(digits));
    }
    return list;
}

// The byte strings keep their hand-made layout.
// clang-format off
// FF FF FF FF 'T' "Source Engine Query" 00
const char* const INFO_REQUEST = "ffffffff 54 536f7572636520456e67696e65205175657279 00";
// A challenge answer: FF FF FF FF 'A' and the four challenge bytes.
const char* const CHALLENGE_ANSWER = "ffffffff 41 4a8b2c1d";

// A2S_INFO: header, 'I', protocol 17, name, map, folder, game, app id (short), players 12, max 24,
// bots 2, type 'd', environment 'w', visibility 1, VAC 1, version "1.6.1.3", then the extra data
// flag B1 (port, Steam id, keywords, game id) and those fields.
const char* const INFO_ANSWER =
    "ffffffff 49 11"
    " 414d533220436c7562 00"                        // "AMS2 Club"
    " 537061 00"                                    // "Spa"
    " 616d7332 00"                                  // "ams2"
    " 4175746f6d6f62696c697374612032 00"            // "Automobilista 2"
    " 0000"                                         // app id
    " 0c 18 02 64 77 01 01"                         // players, max, bots, type, environment, visibility, VAC
    " 312e362e312e33 00"                            // "1.6.1.3"
    " b1"                                           // extra data flag
    " 8769"                                         // game port 27015
    " 0102030405060708"                             // Steam id
    " 66722c656e647572616e6365 00"                  // keywords "fr,endurance"
    " 8a47100000000000";                            // game id 1066890

// A2S_PLAYER: 'D', 2 players; Ana: score 300 (2C 01 00 00), 3725.5 s (float 00 D8 68 45);
// Zoë: score -5 (FB FF FF FF), 90 s (00 00 B4 42).
const char* const PLAYER_ANSWER =
    "ffffffff 44 02"
    " 00 416e6100 2c010000 00d86845"
    " 01 5a6fc3ab00 fbffffff 0000b442";

// A2S_RULES: 'E', 3 rules (03 00): track Spa, ai off, laps 12. 32 bytes.
const char* const RULES_ANSWER = "ffffffff 45 0300 747261636b00 53706100 616900 6f666600 6c61707300 313200";

// A2S_PLAYER of two players (Ana 3 points 90 s, Bo 1 point 45 s), 31 bytes, sent bzip2-compressed
// in two parts: id 0x80000031 (the top bit marks compression), the first part carrying the
// uncompressed size 31 and the CRC32 0xA845376C.
const char* const TWO_PLAYERS = "ffffffff 44 02 00 416e6100 03000000 0000b442 01 426f00 01000000 00003442";
const char* const COMPRESSED_PART_0 =
    "feffffff 31000080 02 00 e004 1f000000 6c3745a8"
    " 425a683931415926535983504f0700000fcd08f80004003400200184000000a00031";
const char* const COMPRESSED_PART_1 =
    "feffffff 31000080 02 01 e004"
    " 00d000d4f44d19a9ea198011194e46146cb852df6af51f17724538509083504f07";

// The rules answer in three parts of id 0x0000A12F, part size 1248 (E0 04): 12, 12 and 8 bytes.
const char* const RULES_PART_0 = "feffffff 2fa10000 03 00 e004 ffffffff450300747261636b";
const char* const RULES_PART_1 = "feffffff 2fa10000 03 01 e004 00537061006169006f666600";
const char* const RULES_PART_2 = "feffffff 2fa10000 03 02 e004 6c61707300313200";
// clang-format on
}  // namespace

class TestA2sWireFormat final : public QObject {
    Q_OBJECT

private slots:
    void requests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray challenge = hex("4a8b2c1d");
        QTest::newRow("info") << a2s_info_request() << hex(INFO_REQUEST);
        QTest::newRow("info, challenge") << a2s_info_request(challenge) << hex(INFO_REQUEST) + challenge;
        QTest::newRow("player, asking for a challenge") << a2s_player_request() << hex("ffffffff 55 ffffffff");
        QTest::newRow("player, challenge") << a2s_player_request(challenge) << hex("ffffffff 55 4a8b2c1d");
        QTest::newRow("rules, asking for a challenge") << a2s_rules_request() << hex("ffffffff 56 ffffffff");
        QTest::newRow("rules, challenge") << a2s_rules_request(challenge) << hex("ffffffff 56 4a8b2c1d");
    }

    void requests()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, expected);
        QCOMPARE(request.toHex(' '), expected.toHex(' '));
    }

    void challenge_answer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("challenge");  // null: not a challenge
        QTest::newRow("challenge") << hex(CHALLENGE_ANSWER) << hex("4a8b2c1d");
        QTest::newRow("one byte short") << hex("ffffffff 41 4a8b2c") << QByteArray();
        QTest::newRow("split header") << hex("feffffff 41 4a8b2c1d") << QByteArray();
        QTest::newRow("info type") << hex("ffffffff 49 4a8b2c1d") << QByteArray();
    }

    void challenge_answer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, challenge);
        const std::optional<QByteArray> parsed = parse_a2s_challenge(answer);
        QCOMPARE(parsed.has_value(), !challenge.isNull());
        if (parsed) {
            QCOMPARE(parsed->toHex(), challenge.toHex());
        }
    }

    // The extra data after the version is skipped whatever its flags say, and nothing before it is
    // read from the wrong place.
    void info_answer_with_extra_data()
    {
        const std::optional<ServerInfo> info = parse_a2s_info(hex(INFO_ANSWER));
        QVERIFY(info);
        QCOMPARE(info->server_name, QStringLiteral("AMS2 Club"));
        QCOMPARE(info->map_name, QStringLiteral("Spa"));
        QCOMPARE(info->player_count, 12);
        QCOMPARE(info->max_players, 24);
        QCOMPARE(info->bots, 2);
        QVERIFY(info->password_protected);
        QCOMPARE(info->version, std::optional<QString>(QStringLiteral("1.6.1.3")));
    }

    void player_answer_little_endian_score_and_float_time()
    {
        const auto players = parse_a2s_player(hex(PLAYER_ANSWER));
        QVERIFY(players);
        QCOMPARE(players->size(), std::size_t(2));
        QCOMPARE(players->at(0).name, QStringLiteral("Ana"));
        QCOMPARE(players->at(0).score, 300);
        QCOMPARE(players->at(0).seconds, 3725.5);
        QCOMPARE(players->at(1).name, QStringLiteral("Zoë"));
        QCOMPARE(players->at(1).score, -5);
        QCOMPARE(players->at(1).seconds, 90.0);
    }

    void rules_answer_little_endian_count()
    {
        const auto rules = parse_a2s_rules(hex(RULES_ANSWER));
        QVERIFY(rules);
        QCOMPARE(rules->size(), std::size_t(3));
        QCOMPARE(rules->at(0).name, QStringLiteral("track"));
        QCOMPARE(rules->at(0).value, QStringLiteral("Spa"));
        QCOMPARE(rules->at(2).name, QStringLiteral("laps"));
        QCOMPARE(rules->at(2).value, QStringLiteral("12"));
        // The count read the other way round (0x0300) would find the answer cut off.
        QVERIFY(!parse_a2s_rules(hex("ffffffff 45 0003 747261636b00 53706100")));
    }

    void split_answers_data()
    {
        QTest::addColumn<QList<QByteArray>>("datagrams");
        QTest::addColumn<QByteArray>("answer");  // empty: broken

        QTest::newRow("3 parts arriving 2, 0, 1; only the last short")
            << hex_list({RULES_PART_2, RULES_PART_0, RULES_PART_1}) << hex(RULES_ANSWER);
        QTest::newRow("3 parts all shorter than the part size, arriving 1, 2, 0")
            << hex_list({"feffffff 07000000 03 01 0004 636b00537061006169",
                         "feffffff 07000000 03 02 0004 006f6666006c61707300313200",
                         "feffffff 07000000 03 00 0004 ffffffff450300747261"})
            << hex(RULES_ANSWER);
        QTest::newRow("bzip2-compressed in 2 parts arriving 1, 0")
            << hex_list({COMPRESSED_PART_1, COMPRESSED_PART_0}) << hex(TWO_PLAYERS);
        QTest::newRow("a single part") << hex_list({"feffffff 01000000 01 00 e004 ffffffff 45 0000"})
                                       << hex("ffffffff 45 0000");
        // The header written the wrong way round is no split answer at all.
        QTest::newRow("header FF FF FF FE")
            << hex_list({"fffffffe 01000000 01 00 e004 ffffffff 45 0000"}) << QByteArray();
        QTest::newRow("compressed, CRC32 read the other way round")
            << hex_list({"feffffff 31000080 02 00 e004 1f000000 a845376c"
                         " 425a683931415926535983504f0700000fcd08f80004003400200184000000a00031",
                         COMPRESSED_PART_1})
            << QByteArray();
        QTest::newRow("compressed, size read the other way round")
            << hex_list({"feffffff 31000080 02 00 e004 0000001f 6c3745a8"
                         " 425a683931415926535983504f0700000fcd08f80004003400200184000000a00031",
                         COMPRESSED_PART_1})
            << QByteArray();
    }

    void split_answers()
    {
        QFETCH(QList<QByteArray>, datagrams);
        QFETCH(QByteArray, answer);
        A2sSplitAssembler assembler;
        for (const QByteArray& datagram : datagrams) {
            assembler.add(datagram);
        }
        if (answer.isEmpty()) {
            QVERIFY(assembler.state() != A2sSplitAssembler::State::complete);
            return;
        }
        QCOMPARE(assembler.state(), A2sSplitAssembler::State::complete);
        QCOMPARE(assembler.answer().toHex(' '), answer.toHex(' '));
    }

    void is_split_datagram_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("split");
        QTest::newRow("FE FF FF FF") << hex(RULES_PART_0) << true;
        QTest::newRow("FF FF FF FF") << hex(RULES_ANSWER) << false;
        QTest::newRow("FF FF FF FE") << hex("fffffffe 2fa10000 03 00 e004") << false;
        QTest::newRow("three bytes") << hex("feffff") << false;
    }

    void is_split_datagram()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, split);
        QCOMPARE(is_a2s_split_datagram(datagram), split);
    }

    // The whole details query against a loopback server that speaks only these byte strings:
    // A2S_INFO behind a challenge, the players compressed in 2 parts arriving 1, 0, the rules in 3
    // parts arriving 2, 0, 1. Every request the server gets is one of the typed ones.
    void details_query_over_the_wire()
    {
        const QByteArray challenge = hex("4a8b2c1d");
        QList<QByteArray> unknown;
        ScriptedServer server([&](ScriptedServer& s, const QNetworkDatagram& d, int) {
            const QByteArray request = d.data();
            if (request == hex(INFO_REQUEST) || request == hex("ffffffff 55 ffffffff") ||
                request == hex("ffffffff 56 ffffffff")) {
                s.reply(d, hex(CHALLENGE_ANSWER));
            } else if (request == hex(INFO_REQUEST) + challenge) {
                s.reply(d, hex(INFO_ANSWER));
            } else if (request == hex("ffffffff 55 4a8b2c1d")) {
                s.reply(d, hex(COMPRESSED_PART_1));
                s.reply(d, hex(COMPRESSED_PART_0), 5);
            } else if (request == hex("ffffffff 56 4a8b2c1d")) {
                s.reply(d, hex(RULES_PART_2));
                s.reply(d, hex(RULES_PART_0), 5);
                s.reply(d, hex(RULES_PART_1), 10);
            } else {
                unknown.append(request);
            }
        });

        const ServerDetails details = query_a2s_details(QStringLiteral("127.0.0.1"), server.port(), 3000ms);
        QVERIFY2(unknown.isEmpty(), unknown.value(0).toHex(' ').constData());
        QVERIFY(details.info);
        QCOMPARE(details.info->server_name, QStringLiteral("AMS2 Club"));
        QCOMPARE(details.info->player_count, 12);
        QVERIFY(details.players);
        QCOMPARE(details.players->size(), std::size_t(2));
        QCOMPARE(details.players->at(1).name, QStringLiteral("Bo"));
        QCOMPARE(details.players->at(1).seconds, 45.0);
        QVERIFY(details.rules);
        QCOMPARE(details.rules->size(), std::size_t(3));
        QCOMPARE(details.rules->at(1).value, QStringLiteral("off"));
    }

    // The roster batch against two loopback servers speaking only these byte strings: one behind
    // the challenge with the players compressed in 2 parts arriving 1, 0, one answering directly.
    void player_batch_over_the_wire()
    {
        QList<QByteArray> unknown;
        ScriptedServer challenging([&](ScriptedServer& s, const QNetworkDatagram& d, int) {
            if (d.data() == hex("ffffffff 55 ffffffff")) {
                s.reply(d, hex(CHALLENGE_ANSWER));
            } else if (d.data() == hex("ffffffff 55 4a8b2c1d")) {
                s.reply(d, hex(COMPRESSED_PART_1));
                s.reply(d, hex(COMPRESSED_PART_0), 5);
            } else {
                unknown.append(d.data());
            }
        });
        ScriptedServer direct([&](ScriptedServer& s, const QNetworkDatagram& d, int) {
            if (d.data() == hex("ffffffff 55 ffffffff")) {
                s.reply(d, hex(PLAYER_ANSWER));
            } else {
                unknown.append(d.data());
            }
        });
        std::vector<std::optional<std::vector<PlayerEntry>>> rosters(2);
        query_a2s_player_batch({A2sTarget{QStringLiteral("127.0.0.1"), challenging.port()},
                                A2sTarget{QStringLiteral("127.0.0.1"), direct.port()}},
                               3000ms, [&](std::size_t i, std::optional<std::vector<PlayerEntry>> players) {
                                   rosters.at(i) = std::move(players);
                               });
        QVERIFY2(unknown.isEmpty(), unknown.value(0).toHex(' ').constData());
        QCOMPARE(challenging.requests.size(), 2);
        QVERIFY(rosters[0] && rosters[1]);
        QCOMPARE(rosters[0]->size(), std::size_t(2));
        QCOMPARE(rosters[0]->at(1).name, QStringLiteral("Bo"));
        QCOMPARE(rosters[0]->at(0).seconds, 90.0);
        QCOMPARE(rosters[1]->at(0).seconds, 3725.5);
        QCOMPARE(rosters[1]->at(1).name, QStringLiteral("Zoë"));
        QCOMPARE(rosters[1]->at(1).score, -5);
    }

    // The live query of the list answers the same challenge the same way.
    void info_query_behind_a_challenge()
    {
        const QByteArray challenge = hex("4a8b2c1d");
        ScriptedServer server([&](ScriptedServer& s, const QNetworkDatagram& d, int) {
            if (d.data() == hex(INFO_REQUEST)) {
                s.reply(d, hex(CHALLENGE_ANSWER));
            } else if (d.data() == hex(INFO_REQUEST) + challenge) {
                s.reply(d, hex(INFO_ANSWER));
            }
        });
        const std::optional<ServerInfo> info =
            query_a2s_info(QStringLiteral("127.0.0.1"), server.port(), std::chrono::seconds(2));
        QVERIFY(info);
        QCOMPARE(info->max_players, 24);
        QCOMPARE(server.requests.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestA2sWireFormat)
#include "test_a2s_wire_format.moc"
