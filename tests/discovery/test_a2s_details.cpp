// The A2S_PLAYER and A2S_RULES requests and parsers, and the reassembly of split answers, over
// hand-made answers.
#include "discovery/a2s_details.h"

#include "discovery/a2s_details_fixtures.h"

#include <QTest>

#include <cstdint>
#include <limits>

using namespace lapwire::discovery;

using namespace a2s_fixtures;

namespace {
using Rules = QList<std::pair<QByteArray, QByteArray>>;

// The names mix characters of one to four UTF-8 bytes. The entries take 13, 18 and 19 bytes, 50 in
// all, and the durations are exact in binary, so they survive the trip through a float unchanged.
const QByteArray THREE_PLAYERS = player("Ana", 12, 61.5f, 0) + player("Bo \xC3\xA9\xE2\x82\xAC", -3, 0.25f, 1) +
    player("\xF0\x9F\x8F\x81 flag", 0, 3600.0f, 2);
}  // namespace

// Qt Test runs each `_data` function first and then calls the test of the same name once per row,
// so a row must fill all its columns in the order they are declared.
class TestA2sDetails final : public QObject {
    Q_OBJECT

private slots:
    void requests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("expected");
        // Without a challenge the request carries four FF bytes in its place, so both forms are
        // nine bytes long.
        QTest::newRow("player, no challenge")
            << a2s_player_request() << QByteArray("\xFF\xFF\xFF\xFFU\xFF\xFF\xFF\xFF");
        // The explicit lengths matter wherever a literal holds a zero byte: without one,
        // QByteArray stops at the first zero and the challenge would be cut to a single byte.
        QTest::newRow("player, challenge") << a2s_player_request(QByteArray("\x01\x00\x7F\xFE", 4))
                                           << QByteArray("\xFF\xFF\xFF\xFFU\x01\x00\x7F\xFE", 9);
        QTest::newRow("rules, no challenge") << a2s_rules_request() << QByteArray("\xFF\xFF\xFF\xFFV\xFF\xFF\xFF\xFF");
        QTest::newRow("rules, challenge") << a2s_rules_request(QByteArray("\x00\x00\x00\x00", 4))
                                          << QByteArray("\xFF\xFF\xFF\xFFV\x00\x00\x00\x00", 9);
    }

    void requests()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, expected);
        QCOMPARE(request, expected);
    }

    // Rows that are not valid leave the three lists empty; `players` returns before comparing
    // them.
    void players_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("scores");
        QTest::addColumn<QList<double>>("seconds");

        QTest::newRow("no players") << player_answer(0, {}) << true << QStringList() << QList<int>() << QList<double>();
        QTest::newRow("three, multi-byte names and a 4-byte emoji")
            << player_answer(3, THREE_PLAYERS) << true
            << QStringList{QStringLiteral("Ana"), QStringLiteral("Bo é€"), QStringLiteral("🏁 flag")}
            << QList<int>{12, -3, 0} << QList<double>{61.5, 0.25, 3600.0};
        QTest::newRow("empty name of a player still connecting")
            << player_answer(1, player("", 0, 1.0f)) << true << QStringList{QString()} << QList<int>{0}
            << QList<double>{1.0};
        // FF can never occur in UTF-8, and C3 starts a two-byte character that the end of the name
        // cuts off. The literal is broken after `\xFF` because the compiler would otherwise read
        // the "b" as another hex digit.
        QTest::newRow("invalid UTF-8 dropped")
            << player_answer(1,
                             player("A\xFF"
                                    "b\xC3",
                                    1, 2.0f))
            << true << QStringList{QStringLiteral("Ab")} << QList<int>{1} << QList<double>{2.0};
        // The fixture writes the score as unsigned bits, so these two rows show that the parser
        // reads all 32 bits back as a signed number.
        constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
        constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
        QTest::newRow("extreme scores") << player_answer(2, player("lo", lowest, 1.0f) + player("hi", highest, 1.0f))
                                        << true << QStringList{QStringLiteral("lo"), QStringLiteral("hi")}
                                        << QList<int>{lowest, highest} << QList<double>{1.0, 1.0};
        // Only the duration is replaced: the entry stays in the roster with its name and score.
        QTest::newRow("negative, NaN and infinite durations are 0")
            << player_answer(3,
                             player("n", 0, -5.0f) + player("q", 0, std::numeric_limits<float>::quiet_NaN()) +
                                 player("i", 0, std::numeric_limits<float>::infinity()))
            << true << QStringList{QStringLiteral("n"), QStringLiteral("q"), QStringLiteral("i")} << QList<int>{0, 0, 0}
            << QList<double>{0.0, 0.0, 0.0};
        // The limit counts whole characters, not UTF-16 units. The emoji is character 256 but
        // takes two units, so the result is 257 units long and "rest" is dropped.
        QTest::newRow("name cut at 256 characters, emoji at the cut kept whole")
            << player_answer(1,
                             player(QByteArray(255, 'x') +
                                        "\xF0\x9F\x8F\x81"
                                        "rest",
                                    0, 1.0f))
            << true << QStringList{QString(255, u'x') + QStringLiteral("🏁")} << QList<int>{0} << QList<double>{1.0};
        // The count is a lower limit: the answer must hold that many entries, but whole entries
        // beyond it are read as well.
        QTest::newRow("more whole entries than counted are kept")
            << player_answer(1, THREE_PLAYERS) << true
            << QStringList{QStringLiteral("Ana"), QStringLiteral("Bo é€"), QStringLiteral("🏁 flag")}
            << QList<int>{12, -3, 0} << QList<double>{61.5, 0.25, 3600.0};
        // The six extra bytes are an index, "Zed" with its terminator and one byte of the score.
        // They do no harm because the one counted entry has already been read.
        QTest::newRow("trailing bytes too short for an entry ignored")
            << player_answer(1, player("Ana", 1, 1.0f) + QByteArray("\x05Zed\0\x01", 6)) << true
            << QStringList{QStringLiteral("Ana")} << QList<int>{1} << QList<double>{1.0};

        // This answer has 19 bytes: header and count in 0 to 5, the index at 6, the name in 7 to
        // 9, its terminator at 10, the score in 11 to 14 and the duration in 15 to 18. The cuts
        // below are chosen from these positions.
        const QByteArray one = player_answer(1, player("Ana", 12, 61.5f));
        // Three whole entries do not help when four are announced: the answer is refused, not
        // returned in part.
        QTest::newRow("count larger than the entries")
            << player_answer(4, THREE_PLAYERS) << false << QStringList() << QList<int>() << QList<double>();
        QTest::newRow("no count byte") << one.left(5) << false << QStringList() << QList<int>() << QList<double>();
        QTest::newRow("cut before the index")
            << one.left(6) << false << QStringList() << QList<int>() << QList<double>();
        QTest::newRow("cut in the name") << one.left(9) << false << QStringList() << QList<int>() << QList<double>();
        // Leaves two of the score's four bytes.
        QTest::newRow("cut in the score") << one.left(13) << false << QStringList() << QList<int>() << QList<double>();
        QTest::newRow("cut in the duration")
            << one.chopped(1) << false << QStringList() << QList<int>() << QList<double>();
        QTest::newRow("rules type") << rules_answer(0, {}) << false << QStringList() << QList<int>() << QList<double>();
        QTest::newRow("challenge") << QByteArray("\xFF\xFF\xFF\xFF\x41\x01\x02\x03\x04", 9) << false << QStringList()
                                   << QList<int>() << QList<double>();
        // Everything after the first four bytes is a valid player answer, so only the split header
        // can cause the refusal.
        QTest::newRow("split header") << QByteArray("\xFE\xFF\xFF\xFF", 4) + one.mid(4) << false << QStringList()
                                      << QList<int>() << QList<double>();
        QTest::newRow("empty") << QByteArray() << false << QStringList() << QList<int>() << QList<double>();
    }

    void players()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, valid);
        const auto players = parse_a2s_player(answer);
        QCOMPARE(players.has_value(), valid);
        // A refused answer has no entries to compare; `valid` has already been checked against the
        // row.
        if (!players) {
            return;
        }
        QFETCH(QStringList, names);
        QFETCH(QList<int>, scores);
        QFETCH(QList<double>, seconds);
        QCOMPARE(static_cast<qsizetype>(players->size()), names.size());
        for (std::size_t i = 0; i < players->size(); ++i) {
            const auto at = static_cast<qsizetype>(i);
            QCOMPARE((*players)[i].name, names[at]);
            QCOMPARE((*players)[i].score, scores[at]);
            QCOMPARE((*players)[i].seconds, seconds[at]);
        }
    }

    // Every cut of a valid answer short of its last entry fails; none crashes.
    void players_every_cut_off_fails()
    {
        const QByteArray full = player_answer(3, THREE_PLAYERS);
        // The answer is 56 bytes long, so this tries lengths 0 to 55. Once the count of 3 is
        // present, each cut takes at least one byte from the third entry.
        for (qsizetype size = 0; size < full.size(); ++size) {
            QVERIFY2(!parse_a2s_player(full.left(size)), qPrintable(QStringLiteral("cut at %1").arg(size)));
        }
        // The uncut answer must pass, otherwise a parser that refuses everything would satisfy the
        // loop.
        QVERIFY(parse_a2s_player(full));
    }

    // However many entries an answer carries, plain or packed, a roster keeps the first 256; the
    // count byte, wrapped on servers with more than 255 players, still needs its entries.
    void players_bounded_data()
    {
        QTest::addColumn<QList<QByteArray>>("datagrams");  // one answer, or the parts of a split one
        // -1 marks an answer that must be refused; any other value is the exact size of the
        // roster.
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("numbered");  // names "d0", "d1", ... in order

        // The count is passed apart from the number of entries, so that a row can wrap it the way
        // a single byte does: 300 entries give 300 - 256 = 44.
        const auto numbered = [](int entries, unsigned char count) {
            QByteArray bytes;
            for (int k = 0; k < entries; ++k) {
                bytes += player("d" + QByteArray::number(k), k, 1.0f, static_cast<unsigned char>(k));
            }
            return player_answer(count, bytes);
        };
        QTest::newRow("255 counted, 255 listed") << QList<QByteArray>{numbered(255, 255)} << 255 << true;
        QTest::newRow("256 listed, count wrapped to 0") << QList<QByteArray>{numbered(256, 0)} << 256 << true;
        QTest::newRow("300 listed, count wrapped to 44") << QList<QByteArray>{numbered(300, 44)} << 256 << true;
        QTest::newRow("300 listed, 255 counted") << QList<QByteArray>{numbered(300, 255)} << 256 << true;
        // A wrapped count is still held to: 30 entries are fewer than the 44 announced, so the
        // answer is refused.
        QTest::newRow("count wrapped to 44, 30 listed: cut off") << QList<QByteArray>{numbered(30, 44)} << -1 << true;

        // 11,000 entries of 23 bytes: 253,006 bytes, within the reassembly cap.
        const QByteArray flood =
            player_answer(static_cast<unsigned char>(11000 % 256), player("Hostile racer", 7, 30.0f).repeated(11000));
        // The size is written out by hand in the packed header below, so this fails first if the
        // flood ever changes.
        QCOMPARE(flood.size(), 253006);
        // Makes 32 parts, the last of 5006 bytes. The names are all alike, so `numbered` is false
        // and only the size of the roster is telling.
        QTest::newRow("11,000 in a plain split answer") << split(flood, 0x42, 8000) << 256 << false;
        const QByteArray packed = bzip2(flood);
        // Confirms that a tiny datagram can unpack to 11,000 entries, so the size of what arrives
        // says nothing about the size of the roster.
        QVERIFY2(packed.size() < 200, qPrintable(QString::number(packed.size())));
        // FE FF FF FF, id 0x80000031 (top bit: compressed), 1 part, part number 0, part size 1248,
        // then the uncompressed size 253,006 and the CRC32 of the answer.
        const QByteArray header = QByteArray::fromHex("FEFFFFFF 31000080 01 00 E004 4EDC0300");
        // The CRC covers the answer before compression and follows its size; the compressed bytes
        // come after both.
        QTest::newRow("11,000 in a 1-part bzip2 answer")
            << QList<QByteArray>{header + little_endian(crc32_bitwise(flood), 4) + packed} << 256 << false;
    }

    // Takes each row along the path its first datagram calls for: a plain answer goes straight to
    // the parser, split parts go through the assembler first.
    void players_bounded()
    {
        QFETCH(QList<QByteArray>, datagrams);
        QFETCH(int, kept);
        QFETCH(bool, numbered);
        QByteArray answer = datagrams.front();
        if (is_a2s_split_datagram(answer)) {
            A2sSplitAssembler assembler;
            for (const QByteArray& datagram : datagrams) {
                assembler.add(datagram);
            }
            // The assembler gives out an answer only when it is complete, so this must hold before
            // the next line reads it.
            QCOMPARE(assembler.state(), A2sSplitAssembler::State::complete);
            answer = assembler.answer();
        }
        const auto players = parse_a2s_player(answer);
        QCOMPARE(players.has_value(), kept >= 0);
        if (!players) {
            return;
        }
        QCOMPARE(players->size(), static_cast<std::size_t>(kept));
        for (std::size_t k = 0; k < players->size(); ++k) {
            // Comparing the numbered names in order shows that the first 256 entries are kept, not
            // the last or a mixture.
            const QString name = numbered ? QStringLiteral("d%1").arg(k) : QStringLiteral("Hostile racer");
            QCOMPARE((*players)[k].name, name);
        }
    }

    void rules_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("values");

        QTest::newRow("no rules") << rules_answer(0, {}) << true << QStringList() << QStringList();
        QTest::newRow("two rules, UTF-8")
            << rules_answer(2, {{"track", "N\xC3\xBCrburgring \xF0\x9F\x8F\x81"}, {"ai", ""}}) << true
            << QStringList{QStringLiteral("track"), QStringLiteral("ai")}
            << QStringList{QStringLiteral("Nürburgring 🏁"), QString()};
        // C0 is never valid in UTF-8. The literal is broken after it because "a" is a hex digit
        // and would be taken into the escape.
        QTest::newRow("invalid UTF-8 dropped")
            << rules_answer(1,
                            {{"n\xC0"
                              "a",
                              "v\xFF"}})
            << true << QStringList{QStringLiteral("na")} << QStringList{QStringLiteral("v")};
        QTest::newRow("value cut at 256 characters")
            << rules_answer(1, {{"motd", QByteArray(300, 'm')}}) << true << QStringList{QStringLiteral("motd")}
            << QStringList{QString(256, u'm')};
        // Here the count is exact, unlike for players: the whole rule "b" after the one announced
        // is left out, and the junk does not spoil the answer.
        QTest::newRow("bytes after the announced rules ignored")
            << rules_answer(1, {{"a", "1"}, {"b", "2"}}) + "junk" << true << QStringList{QStringLiteral("a")}
            << QStringList{QStringLiteral("1")};
        // 0x8001 is 32769 unsigned but -32767 as a signed 16-bit number. A parser that read it as
        // signed could take it for nothing to read and accept the answer.
        QTest::newRow("count above 32767 is large, not negative")
            << rules_answer(0x8001, {{"a", "1"}}) << false << QStringList() << QStringList();

        // This answer has 18 bytes: header and count in 0 to 6, the name in 7 to 10 with its
        // terminator at 11, and the value in 12 to 16 with its terminator at 17.
        const QByteArray one = rules_answer(1, {{"name", "value"}});
        QTest::newRow("count larger than the rules")
            << rules_answer(3, {{"a", "1"}, {"b", "2"}}) << false << QStringList() << QStringList();
        QTest::newRow("one count byte") << one.left(6) << false << QStringList() << QStringList();
        QTest::newRow("cut in the name") << one.left(9) << false << QStringList() << QStringList();
        // Removes only the final zero byte. The text of the value is complete, but a string
        // without its terminator counts as cut off.
        QTest::newRow("cut in the value") << one.chopped(1) << false << QStringList() << QStringList();
        QTest::newRow("player type") << player_answer(0, {}) << false << QStringList() << QStringList();
        QTest::newRow("header not FF FF FF FF")
            << QByteArray("\xFF\xFF\xFF\x00", 4) + one.mid(4) << false << QStringList() << QStringList();
    }

    void rules()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, valid);
        const auto rules = parse_a2s_rules(answer);
        QCOMPARE(rules.has_value(), valid);
        if (!rules) {
            return;
        }
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        QCOMPARE(static_cast<qsizetype>(rules->size()), names.size());
        for (std::size_t i = 0; i < rules->size(); ++i) {
            QCOMPARE((*rules)[i].name, names[static_cast<qsizetype>(i)]);
            QCOMPARE((*rules)[i].value, values[static_cast<qsizetype>(i)]);
        }
    }

    void split_answers_data()
    {
        using State = A2sSplitAssembler::State;
        QTest::addColumn<QList<QByteArray>>("datagrams");
        // The state travels as an int and `split_answers` casts it back where it needs the enum.
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("answer");  // when complete

        // The answer is 3840 bytes, which makes four plain parts: three of 1200 bytes and one of
        // 240.
        const QByteArray rules = long_rules_answer();
        const QList<QByteArray> plain = split(rules, 0x1234, 1200);
        const QList<QByteArray> packed = split_compressed(rules, 0x77, 150);
        const auto broken = static_cast<int>(State::broken);
        // The rows below pick out parts 0 and 1 by index and need enough parts for a mixed order
        // to mean something.
        QVERIFY(plain.size() >= 3);
        QVERIFY(packed.size() >= 3);

        QTest::newRow("in order") << plain << static_cast<int>(State::complete) << rules;
        // With four parts the order of arrival is 3, 0, 2, 1, so the last part comes before any
        // other.
        QTest::newRow("shuffled") << shuffled(plain) << static_cast<int>(State::complete) << rules;
        QTest::newRow("single part") << split(rules_answer(0, {}), 5, 100) << static_cast<int>(State::complete)
                                     << rules_answer(0, {});
        // The size and CRC travel in part 0, which is not the first to arrive here, so the
        // assembler must cope with compressed parts before it knows either.
        QTest::newRow("compressed, shuffled") << shuffled(packed) << static_cast<int>(State::complete) << rules;
        // A missing part is not an error: the set goes on waiting and gives out no answer. Here it
        // is part 0 that is missing.
        QTest::newRow("one part missing") << plain.mid(1) << static_cast<int>(State::collecting) << QByteArray();
        // The late part has the right id but claims a total of 9, which would break a set still
        // collecting. After completion it is ignored.
        QTest::newRow("part after completion changes nothing")
            << plain + QList<QByteArray>{split_header(0x1234, 9, 8) + "x"} << static_cast<int>(State::complete)
            << rules;

        // Even an identical copy breaks the set; it is not skipped.
        QTest::newRow("duplicate part") << QList<QByteArray>{plain[0], plain[0]} + plain.mid(1) << broken
                                        << QByteArray();
        QList<QByteArray> other_id = plain;
        // The split header is 12 bytes long, so `mid(12)` keeps the payload alone. The new header
        // has the same total and number, which leaves the id as the only difference.
        other_id[1] = split_header(0x1235, static_cast<int>(plain.size()), 1) + plain[1].mid(12);
        QTest::newRow("part with another id") << other_id << broken << QByteArray();
        // Eleven bytes, one short of the whole header.
        QTest::newRow("cut within the header")
            << QList<QByteArray>{plain[0], plain[1].left(11)} << broken << QByteArray();
        // Part 0 needs 12 bytes of header and 8 for the size and CRC. At 17 bytes it ends one byte
        // into the CRC.
        QTest::newRow("compressed first part cut in its sizes")
            << QList<QByteArray>{packed[1], packed[0].left(17)} << broken << QByteArray();
        QTest::newRow("not a split datagram") << QList<QByteArray>{rules} << broken << QByteArray();
        // Part numbers start at 0, so with a total of 2 only 0 and 1 are valid.
        QTest::newRow("number equal to total")
            << QList<QByteArray>{split_header(1, 2, 2) + "x"} << broken << QByteArray();
        QTest::newRow("total 0") << QList<QByteArray>{split_header(1, 0, 0) + "x"} << broken << QByteArray();
        // The total is refused as soon as the first part states it, without waiting for the rest.
        QTest::newRow("too many parts") << QList<QByteArray>{split_header(1, A2S_MAX_SPLIT_PARTS + 1, 0) + "x"}
                                        << broken << QByteArray();
        // Both parts are valid alone, but the total stated by the first binds the whole set.
        QTest::newRow("total changes") << QList<QByteArray>{split_header(1, 3, 0) + "x", split_header(1, 4, 1) + "y"}
                                       << broken << QByteArray();

        // 32 parts of 8200 bytes hold more than the cap; the set breaks before the last part.
        const QByteArray huge = QByteArray("\xFF\xFF\xFF\xFF", 4) + QByteArray(32 * 8200 - 4, 'h');
        // Ties the row to the constant: if the cap were raised to 262,400 bytes or more, the next
        // row would no longer go over it.
        QVERIFY(static_cast<std::size_t>(huge.size()) > A2S_MAX_REASSEMBLED_BYTES);
        QTest::newRow("collected size over the cap") << split(huge, 9, 8200) << broken << QByteArray();
        const QByteArray at_cap = huge.left(static_cast<qsizetype>(A2S_MAX_REASSEMBLED_BYTES));
        // The cap itself is still allowed. The bytes after the header are all "h", so this also
        // shows that the assembler checks the four FF bytes but not the type of the answer.
        QTest::newRow("collected size at the cap")
            << split(at_cap, 9, 8200) << static_cast<int>(State::complete) << at_cap;
        // The answer is really small and its CRC is right, so the declared size alone has to break
        // the set.
        QTest::newRow("declared size over the cap")
            << split_compressed(rules, 3, 400, static_cast<qint64>(A2S_MAX_REASSEMBLED_BYTES) + 1) << broken
            << QByteArray();
        // One byte off in either direction is refused: the unpacked size must equal the declared
        // one exactly.
        QTest::newRow("declared size too small")
            << split_compressed(rules, 3, 400, rules.size() - 1) << broken << QByteArray();
        QTest::newRow("declared size too large")
            << split_compressed(rules, 3, 400, rules.size() + 1) << broken << QByteArray();
        // Zero is passed on as given, because only a negative argument makes the fixture fill in
        // the true size.
        QTest::newRow("declared size 0") << split_compressed(rules, 3, 400, 0) << broken << QByteArray();
        // Flips the lowest bit of the true CRC. The data unpacks to the declared size, so only the
        // CRC comparison can catch it.
        QTest::newRow("bad CRC") << split_compressed(rules, 3, 400, -1, crc32_bitwise(rules) ^ 1u) << broken
                                 << QByteArray();
        QList<QByteArray> not_bzip2 = packed;
        // Byte 20 lies past the 12-byte header, and part 1 carries no size or CRC, so the damage
        // falls in the compressed data. XOR with a value other than zero is sure to change the
        // byte.
        not_bzip2[1][20] = static_cast<char>(not_bzip2[1][20] ^ 0x55);
        QTest::newRow("damaged compressed data") << not_bzip2 << broken << QByteArray();
        // Size and CRC match this text, so it unpacks correctly and is refused only for not
        // starting with FF FF FF FF.
        QTest::newRow("compressed answer without the answer header")
            << split_compressed(QByteArray("no header here"), 3, 400) << broken << QByteArray();
        // Splits 14 bytes into four parts that are each valid; the set can fail only when the
        // joined answer is examined.
        QTest::newRow("answer without the answer header")
            << split(QByteArray("no header here"), 3, 4) << broken << QByteArray();
    }

    void split_answers()
    {
        using State = A2sSplitAssembler::State;
        QFETCH(QList<QByteArray>, datagrams);
        QFETCH(int, state);
        QFETCH(QByteArray, answer);
        A2sSplitAssembler assembler;
        State previous = State::collecting;
        for (const QByteArray& datagram : datagrams) {
            // Guards the rows themselves: datagrams without the split header belong only in rows
            // that expect a broken set.
            QVERIFY(is_a2s_split_datagram(datagram) || static_cast<State>(state) == State::broken);
            const State now = assembler.add(datagram);
            QCOMPARE(now, assembler.state());
            // Once settled, a set stays as it is.
            if (previous != State::collecting) {
                // Checked after every datagram, not just at the end, so a set that left a settled
                // state and came back to it would be noticed.
                QCOMPARE(now, previous);
            }
            previous = now;
        }
        QCOMPARE(static_cast<int>(assembler.state()), state);
        // Rows that end collecting or broken expect an empty answer here, so no partial data may
        // show through.
        QCOMPARE(assembler.answer(), answer);
    }
};

QTEST_GUILESS_MAIN(TestA2sDetails)
#include "test_a2s_details.moc"
