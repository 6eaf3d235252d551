// The A2S_INFO request bytes and the answer parser, over captured and hand-cut packets.
#include "discovery/a2s_info.h"

#include "core/network_text.h"

#include <QTest>

using namespace lapwire::core;
using namespace lapwire::discovery;

namespace {
// Takes the size so that 00 bytes inside a packet are kept; a QByteArray made from a bare pointer
// ends at the first 00.
QByteArray bytes(const char* data, qsizetype size)
{
    return QByteArray(data, size);
}

// A captured answer of a game server (header, 'I', protocol 17, then the fields), with the extra
// data flag and its fields after the visibility and VAC bytes.
const char CAPTURED_RAW[] = "\xFF\xFF\xFF\xFF\x49\x11"
                            "[EU] Racing Club | Practice 24/7\0"
                            "Interlagos_GP\0"
                            "ams2\0"
                            "Automobilista 2\0"
                            "\x00\x00"
                            "\x0c\x18\x00\x64\x77\x00\x00"
                            "1.5.6.4\0"
                            "\xb1\x87\x69\x01\x00\x00\x00\x00\x00\x00\x40\x01";
// The - 1 leaves out the 00 that the compiler adds to the literal; the packet itself ends in 01.
const QByteArray CAPTURED = bytes(CAPTURED_RAW, sizeof(CAPTURED_RAW) - 1);

// The captured answer up to (and including) its visibility byte.
QByteArray captured_through_visibility()
{
    // The version starts at index 83 with the VAC byte just before it at 82, so left(82) ends with
    // the visibility byte at index 81.
    return CAPTURED.left(CAPTURED.indexOf("1.5.6.4") - 1);
}

// `after_visibility` holds the VAC byte and what follows it, when given.
QByteArray answer_with(const QByteArray& name, const QByteArray& map, unsigned char players, unsigned char max_players,
                       unsigned char visibility, unsigned char bots = 0, const QByteArray& after_visibility = {})
{
    QByteArray answer("\xFF\xFF\xFF\xFF\x49\x11", 6);
    answer += name + '\0' + map + '\0' + "ams2" + '\0' + "Automobilista 2" + '\0';
    answer += QByteArray("\x00\x00", 2);
    // The cast keeps the bit pattern: 255 goes out as FF, which the parser has to read back as 255
    // and not as -1.
    answer += static_cast<char>(players);
    answer += static_cast<char>(max_players);
    // In the packet the bots come before the environment and visibility bytes, although the
    // parameter follows visibility in the list.
    answer += static_cast<char>(bots);
    answer += QByteArray("\x64\x77", 2);
    answer += static_cast<char>(visibility);
    // With the default the answer stops at the visibility byte, the shortest form that the parser
    // accepts.
    return answer + after_visibility;
}
}  // namespace

class TestA2sInfo final : public QObject {
    Q_OBJECT

private slots:
    // 25 is four FF bytes, the 20 characters from T to y, and the closing 00, which belongs to the
    // request.
    void request_is_the_twenty_five_bytes()
    {
        const QByteArray request = a2s_info_request();
        QCOMPARE(request.size(), 25);
        QCOMPARE(request, bytes("\xFF\xFF\xFF\xFFTSource Engine Query\0", 25));
    }

    // The challenge holds a 00 and bytes above 7F, so it has to be appended as raw bytes and not
    // as text.
    void request_with_challenge_appends_the_four_bytes()
    {
        const QByteArray request = a2s_info_request(bytes("\x01\x00\xFE\x7F", 4));
        QCOMPARE(request.size(), 29);
        QCOMPARE(request.left(25), a2s_info_request());
        QCOMPARE(request.mid(25), bytes("\x01\x00\xFE\x7F", 4));
    }

    // Rows up to the long version are accepted answers, those after it refused ones. Where valid
    // is false the other columns are mere fillers, since parse() returns before fetching them. For
    // the version, a null QString means that none was found, while an empty one means that it was
    // there without text.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("map");
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("max_players");
        QTest::addColumn<bool>("password");
        QTest::addColumn<int>("bots");
        QTest::addColumn<QString>("version");  // null: no version

        QTest::newRow("captured answer") << CAPTURED << true << QStringLiteral("[EU] Racing Club | Practice 24/7")
                                         << QStringLiteral("Interlagos_GP") << 12 << 24 << false << 0
                                         << QStringLiteral("1.5.6.4");
        QTest::newRow("ends right after visibility")
            << captured_through_visibility() << true << QStringLiteral("[EU] Racing Club | Practice 24/7")
            << QStringLiteral("Interlagos_GP") << 12 << 24 << false << 0 << QString();
        QTest::newRow("password set") << answer_with("Private", "Spa", 1, 2, 1) << true << QStringLiteral("Private")
                                      << QStringLiteral("Spa") << 1 << 2 << true << 0 << QString();
        QTest::newRow("any visibility other than 0 is protected")
            << answer_with("P", "M", 0, 0, 0x80) << true << QStringLiteral("P") << QStringLiteral("M") << 0 << 0 << true
            << 0 << QString();
        // Both counts are FF in the packet, so a parser reading them as signed characters would
        // give -1.
        QTest::newRow("255 of 255") << answer_with("Full", "Monza", 255, 255, 0) << true << QStringLiteral("Full")
                                    << QStringLiteral("Monza") << 255 << 255 << false << 0 << QString();
        QTest::newRow("empty texts") << answer_with("", "", 0, 16, 0) << true << QString() << QString() << 0 << 16
                                     << false << 0 << QString();
        // The first four bytes are replaced while the type byte stays. parse_a2s_info leaves the
        // header alone, whereas parse_a2s_challenge refuses a wrong one.
        QTest::newRow("header not examined")
            << QByteArray("\x00\x01\x02\x03", 4) + answer_with("N", "M", 3, 4, 0).mid(4) << true << QStringLiteral("N")
            << QStringLiteral("M") << 3 << 4 << false << 0 << QString();
        QTest::newRow("UTF-8 name") << answer_with("Café Rennstrecke 🏁", "Nürburgring", 5, 20, 0) << true
                                    << QStringLiteral("Café Rennstrecke 🏁") << QStringLiteral("Nürburgring") << 5 << 20
                                    << false << 0 << QString();
        // FF is not valid anywhere in UTF-8, and C3 lacks its second byte because the text ends
        // there. Each is dropped without a replacement character, and the fields after them are
        // still read from the right place.
        QTest::newRow("invalid UTF-8 byte is dropped")
            << answer_with("Bad\xFFName", "Map\xC3", 1, 2, 0) << true << QStringLiteral("BadName")
            << QStringLiteral("Map") << 1 << 2 << false << 0 << QString();
        QTest::newRow("bots and version") << answer_with("B", "M", 10, 20, 0, 4,
                                                         QByteArray("\x01"
                                                                    "1.6.0.2\0",
                                                                    9))
                                          << true << QStringLiteral("B") << QStringLiteral("M") << 10 << 20 << false
                                          << 4 << QStringLiteral("1.6.0.2");
        QTest::newRow("255 bots") << answer_with("B", "M", 0, 0, 0, 255) << true << QStringLiteral("B")
                                  << QStringLiteral("M") << 0 << 0 << false << 255 << QString();
        // The VAC byte is there but no version follows, so the answer is valid and its version is
        // null.
        QTest::newRow("VAC byte, then the end")
            << answer_with("B", "M", 1, 2, 0, 1, QByteArray("\x00", 1)) << true << QStringLiteral("B")
            << QStringLiteral("M") << 1 << 2 << false << 1 << QString();
        // Without its 00 the text may have been cut short, so "1.6" is not reported. The fields
        // before it still count, and the answer stays valid.
        QTest::newRow("version without its 00")
            << answer_with("B", "M", 1, 2, 0, 0,
                           QByteArray("\x00"
                                      "1.6",
                                      4))
            << true << QStringLiteral("B") << QStringLiteral("M") << 1 << 2 << false << 0 << QString();
        // The first 00 is the VAC byte, the second ends a version of no characters.
        // QStringLiteral("") is empty but not null, so parse() expects a version here.
        QTest::newRow("empty version") << answer_with("B", "M", 1, 2, 0, 0, QByteArray("\x00\x00", 2)) << true
                                       << QStringLiteral("B") << QStringLiteral("M") << 1 << 2 << false << 0
                                       << QStringLiteral("");
        // The literal is split after C0 because the 6 is a hex digit and would be taken into the
        // escape. The six bytes are VAC, "1", ".", C0, "6" and 00.
        QTest::newRow("invalid UTF-8 in the version is dropped")
            << answer_with("B", "M", 1, 2, 0, 0,
                           QByteArray("\x00"
                                      "1.\xC0"
                                      "6\0",
                                      6))
            << true << QStringLiteral("B") << QStringLiteral("M") << 1 << 2 << false << 0 << QStringLiteral("1.6");
        // The single 00 in front is the VAC byte. 255 letters and the flag make 256 characters but
        // 257 UTF-16 units, so a cut that counted units would split the flag's surrogate pair.
        QTest::newRow("long version cut at 256 characters, emoji kept whole")
            << answer_with("B", "M", 1, 2, 0, 0,
                           QByteArray(1, '\0') + QByteArray(255, 'v') + "\xF0\x9F\x8F\x81tail" + '\0')
            << true << QStringLiteral("B") << QStringLiteral("M") << 1 << 2 << false << 0
            << QString(255, u'v') + QStringLiteral("🏁");

        QTest::newRow("empty") << QByteArray() << false << QString() << QString() << 0 << 0 << false << 0 << QString();
        // Ends with the type byte, one short of the protocol byte.
        QTest::newRow("5 bytes") << bytes("\xFF\xFF\xFF\xFF\x49", 5) << false << QString() << QString() << 0 << 0
                                 << false << 0 << QString();
        QTest::newRow("type 41 (challenge)") << bytes("\xFF\xFF\xFF\xFF\x41\x01\x02\x03\x04", 9) << false << QString()
                                             << QString() << 0 << 0 << false << 0 << QString();
        // Everything after the type byte is a valid info body, so the type alone decides the
        // refusal.
        QTest::newRow("type 41 with a full body") << QByteArray("\xFF\xFF\xFF\xFF\x41", 5) + CAPTURED.mid(5) << false
                                                  << QString() << QString() << 0 << 0 << false << 0 << QString();
        QTest::newRow("type 6D (old GoldSrc answer)")
            << QByteArray("\xFF\xFF\xFF\xFF\x6D", 5) + CAPTURED.mid(5) << false << QString() << QString() << 0 << 0
            << false << 0 << QString();
        // One byte shorter than the accepted row "ends right after visibility", which makes the
        // visibility byte the last required one.
        QTest::newRow("cut after environment byte") << captured_through_visibility().chopped(1) << false << QString()
                                                    << QString() << 0 << 0 << false << 0 << QString();
        // The length, 6 + 21 = 27, leaves out the literal's own 00, so the search for the end of
        // the name runs to the end of the packet.
        QTest::newRow("no terminators") << bytes("\xFF\xFF\xFF\xFF\x49\x11no terminators at all", 27) << false
                                        << QString() << QString() << 0 << 0 << false << 0 << QString();
        QTest::newRow("name only") << bytes("\xFF\xFF\xFF\xFF\x49\x11name\0", 11) << false << QString() << QString()
                                   << 0 << 0 << false << 0 << QString();
        // All four texts are complete, but the two-byte app ID that follows has just one byte
        // left.
        QTest::newRow("one app ID byte") << bytes("\xFF\xFF\xFF\xFF\x49\x11n\0m\0f\0g\0\x01", 15) << false << QString()
                                         << QString() << 0 << 0 << false << 0 << QString();
    }

    // The result is compared with valid first, so the fields below are read only from an answer
    // that was parsed.
    void parse()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, valid);
        const auto info = parse_a2s_info(answer);
        QCOMPARE(info.has_value(), valid);
        if (!valid) {
            return;
        }
        QFETCH(QString, name);
        QFETCH(QString, map);
        QFETCH(int, players);
        QFETCH(int, max_players);
        QFETCH(bool, password);
        QCOMPARE(info->server_name, name);
        QCOMPARE(info->map_name, map);
        QCOMPARE(info->player_count, players);
        QCOMPARE(info->max_players, max_players);
        QCOMPARE(info->password_protected, password);
        // The parser sees only bytes and no times, so it leaves the ping at 0.
        QCOMPARE(info->ping, 0);
        QFETCH(int, bots);
        QFETCH(QString, version);
        QCOMPARE(info->bots, bots);
        // Presence is compared apart from the text because QString treats null and empty as equal;
        // comparing the text alone would not tell a missing version from an empty one.
        QCOMPARE(info->version.has_value(), !version.isNull());
        if (info->version) {
            QCOMPARE(*info->version, version);
        }
    }

    // Every cut of a valid answer short of its visibility byte fails; none crashes.
    void parse_every_cut_off_fails()
    {
        // The answer is 82 bytes long, so sizes 0 to 81 are tried. They include cuts inside each
        // text, between the texts and within the app ID.
        const QByteArray full = captured_through_visibility();
        for (qsizetype size = 0; size < full.size(); ++size) {
            QVERIFY2(!parse_a2s_info(full.left(size)), qPrintable(QStringLiteral("cut at %1").arg(size)));
        }
        // Shows that the limit is exact: the cuts above fail for want of bytes and not because the
        // packet is wrong in itself.
        QVERIFY(parse_a2s_info(full));
    }

    // An empty expected value stands for "no challenge". Only exactly 9 bytes will do, so 8 and 10
    // are refused, and the header must be four FF bytes. The accepted row carries 00 and FF to
    // show that they come through unchanged.
    void challenge_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("challenge");
        QTest::newRow("challenge") << bytes("\xFF\xFF\xFF\xFF\x41\x12\x00\x56\xFF", 9) << bytes("\x12\x00\x56\xFF", 4);
        QTest::newRow("too short") << bytes("\xFF\xFF\xFF\xFF\x41\x12\x34\x56", 8) << QByteArray();
        QTest::newRow("too long") << bytes("\xFF\xFF\xFF\xFF\x41\x12\x34\x56\x78\x00", 10) << QByteArray();
        QTest::newRow("split-packet header") << bytes("\xFE\xFF\xFF\xFF\x41\x12\x34\x56\x78", 9) << QByteArray();
        QTest::newRow("info answer") << CAPTURED << QByteArray();
    }

    void challenge()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, challenge);
        const auto found = parse_a2s_challenge(answer);
        // Empty can stand for "none" because a challenge that was found has four bytes.
        QCOMPARE(found.has_value(), !challenge.isEmpty());
        if (found) {
            QCOMPARE(*found, challenge);
        }
    }

    // Name, track and version are cut where they come in, after 256 characters (a flag, two
    // UTF-16 units, counting as one and never split), so that no list row or window shows more.
    void long_texts_are_cut()
    {
        const QByteArray flag("\xF0\x9F\x8F\x81");  // U+1F3C1
        // The flag is character 256 and is kept whole; "cut off" starts at character 257 and goes.
        // The result has 257 UTF-16 units.
        const QByteArray name = QByteArray(255, 'n') + flag + "cut off";
        const QByteArray map = QByteArray(300, 'm');
        // One character over the limit, so a limit that was off by one would show here.
        const QByteArray version = QByteArray(257, 'v');
        const auto info = parse_a2s_info(answer_with(name, map, 1, 2, 0, 0, QByteArray(1, '\0') + version + '\0'));
        QVERIFY(info);
        QCOMPARE(info->server_name, QString(255, u'n') + QStringLiteral("🏁"));
        QCOMPARE(info->map_name, QString(256, u'm'));
        QCOMPARE(info->version, QString(256, u'v'));
    }

    // Bytes that do not form valid UTF-8 are dropped without a trace, while the valid text around
    // them stays.
    void utf8_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii") << QByteArray("plain") << QStringLiteral("plain");
        QTest::newRow("two, three and four bytes")
            << QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x81") << QStringLiteral("é€🏁");
        QTest::newRow("stray continuation") << QByteArray("a\x80"
                                                          "b")
                                            << QStringLiteral("ab");
        QTest::newRow("lead byte at the end") << QByteArray("ab\xE2\x82") << QStringLiteral("ab");
        // Only C3 goes. The "(" after it is not a continuation byte, so it must be read again as a
        // character of its own and not swallowed with the broken sequence.
        QTest::newRow("lead byte then ascii") << QByteArray("\xC3(x") << QStringLiteral("(x");
        // C0 AF would decode to 2F, a slash written in two bytes where one is enough. The slash in
        // the result is the plain one after it; the next row does the same with three bytes.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF/") << QStringLiteral("/");
        QTest::newRow("overlong three-byte") << QByteArray("\xE0\x80\xAF!") << QStringLiteral("!");
        // ED A0 80 would decode to U+D800, half of a surrogate pair, which UTF-8 does not allow.
        QTest::newRow("surrogate") << QByteArray("x\xED\xA0\x80y") << QStringLiteral("xy");
        // F4 90 80 80 would be U+110000, the first value past the end of Unicode.
        QTest::newRow("beyond U+10FFFF") << QByteArray("x\xF4\x90\x80\x80y") << QStringLiteral("xy");
        QTest::newRow("F5 and FF") << QByteArray("\xF5\xFFok") << QStringLiteral("ok");
        // EF BF BD is valid UTF-8 for U+FFFD. A decoder that put U+FFFD in place of bad bytes and
        // then removed them all would lose this one too.
        QTest::newRow("replacement character itself is kept") << QByteArray("\xEF\xBF\xBD") << QString(QChar(0xFFFD));
        // Decoded, then kept as every network text is: on one line.
        QTest::newRow("00 and line break as spaces") << QByteArray("a\0b\nc", 5) << QStringLiteral("a b c");
    }

    void utf8()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        // The size is passed along with the pointer, so the row with a 00 inside is read to its
        // end.
        QCOMPARE(network_text_from_utf8(input.constData(), static_cast<std::size_t>(input.size())), expected);
    }
};

// The tests need no window, so they run under a QCoreApplication.
QTEST_GUILESS_MAIN(TestA2sInfo)
#include "test_a2s_info.moc"
