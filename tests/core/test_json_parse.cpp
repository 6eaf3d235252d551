// The depth-limited JSON parse shared by the Web API answer and the user's files: the same values
// as the JSON library's own parse, the exact depth limit, the place and words of a failure, and
// the cancel flag.
#include "core/json_parse.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace lapwire::core;

using nlohmann::json;
using nlohmann::ordered_json;

// Holds parse_json_limited to the JSON library's own parse on good input, and to an exact kind,
// place and wording on input it refuses. Table rows supply the texts; the slot of the same name
// without _data runs once for each. A failure carries a byte offset, which describe_json_error
// combines with the text to name line and column. The remaining tests cover the optional
// arguments, a cancel flag and a memory budget, and the size of input the parse can get through.
// The same template is run for json, which sorts members, and ordered_json, which keeps their
// order.
class TestJsonParse final : public QObject {
    Q_OBJECT

private slots:
    void same_values_as_the_library_data();
    void same_values_as_the_library();
    void depth_limit_data();
    void depth_limit();
    void failures_name_place_and_fault_data();
    void failures_name_place_and_fault();
    void set_cancel_flag_stops_at_once();
    void many_members_and_siblings_parse();
    void memory_estimate_covers_the_heap_data();
    void memory_estimate_covers_the_heap();
};

void TestJsonParse::same_values_as_the_library_data()
{
    QTest::addColumn<QByteArray>("text");
    // The two long integers are the largest unsigned and the smallest signed 64-bit values; read
    // through a double, the first would lose its last digits.
    QTest::newRow("scalars") << QByteArray(
        R"([null, true, false, 0, -1, 18446744073709551615, -9223372036854775808, 1.5e3, -0.0])");
    QTest::newRow("texts and escapes") << QByteArray(R"(["", "a\"b\\c\/d\n", "\u00e4\ud83c\udfc1", "Süd 🏁"])");
    QTest::newRow("member order kept") << QByteArray(R"({"zeta": 1, "alpha": {"y": [], "x": {}}, "mid": [[], {}]})");
    // With order kept, a stays before b though its value comes from the last mention:
    // {"a":[3],"b":2}.
    QTest::newRow("duplicate member, last wins") << QByteArray(R"({"a": 1, "b": 2, "a": [3]})");
    QTest::newRow("white space around") << QByteArray(" \r\n\t{ \"a\" : [ 1 , 2 ] } \n");
    QTest::newRow("a lone value") << QByteArray("\"just text\"");
    QTest::newRow("favorites file") << QByteArray(R"([
  {
    "game": "Automobilista 2",
    "name": "Hand written",
    "ip": "5.6.7.8",
    "port": "27015",
    "note": {"tags": [1, 2, {"deep": [true]}]}
  }
])");
}

void TestJsonParse::same_values_as_the_library()
{
    QFETCH(QByteArray, text);
    const auto ours = parse_json_limited<ordered_json>(text);
    QVERIFY(ours.has_value());
    const ordered_json library = ordered_json::parse(text.constBegin(), text.constEnd());
    // The dumps show a difference in readable form and tell apart what == does not, such as 1 and
    // 1.0 or 0.0 and -0.0.
    QCOMPARE(QByteArray::fromStdString(ours->dump()), QByteArray::fromStdString(library.dump()));
    QVERIFY(*ours == library);
    const auto unordered = parse_json_limited<json>(text);
    QVERIFY(unordered.has_value());
    QVERIFY(*unordered == json::parse(text.constBegin(), text.constEnd()));
}

void TestJsonParse::depth_limit_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("refused_at");  // byte offset of the refused bracket; -1 when accepted
    QTest::newRow("32 lists") << QByteArray(32, '[') + QByteArray(32, ']') << -1;
    // The first bracket is at offset 0, so the 33rd, one past the limit, is at offset 32.
    QTest::newRow("33 lists") << QByteArray(33, '[') + QByteArray(33, ']') << 32;
    QTest::newRow("33 objects") << QByteArray("{\"a\":").repeated(33) + "1" + QByteArray(33, '}') << 32 * 5;
    QTest::newRow("32 mixed levels") << QByteArray("[{\"a\":").repeated(16) + "1" + QByteArray("}]").repeated(16) << -1;
    // The thousand short lists close again and must give their level back. The deep part starts at
    // offset 4001 inside one open list, so 31 of its brackets fit and the 32nd, at 4032, is
    // refused.
    QTest::newRow("deep only in the last of many")
        << QByteArray("[") + QByteArray("[1],").repeated(1000) + QByteArray(32, '[') + QByteArray(32, ']') + "]"
        << 1 + 4 * 1000 + 31;
    // The escaped quote does not end the text, so the hundred braces after it are still characters
    // and not levels.
    QTest::newRow("brackets in texts do not count")
        << QByteArray("[\"") + QByteArray(100, '[') + "\\\"" + QByteArray(100, '{') + "\"]" << -1;
    // Nine bytes come first and one list is open, so the 32nd bracket of the run, at offset 40,
    // opens level 33. The depth count has to resume correctly after the escaped quote.
    QTest::newRow("deep after a text with brackets")
        << QByteArray("[\"[[[\\\"\",") + QByteArray(32, '[') + QByteArray(33, ']') << 9 + 31;
    // A favorites file holding an unknown member two hundred thousand levels deep.
    QTest::newRow("200,000 levels in a member") << QByteArray("[{\"x\":") + QByteArray(200'000, '[') << 6 + 30;
}

void TestJsonParse::depth_limit()
{
    QFETCH(QByteArray, text);
    QFETCH(int, refused_at);
    const auto value = parse_json_limited<ordered_json>(text);
    // The parse chooses the branch, not the row: a text accepted against the row fails here on its
    // offset, one refused against it fails on -1 below.
    if (value) {
        QCOMPARE(refused_at, -1);
    } else {
        QCOMPARE(value.error().kind, JsonParseFailure::Kind::too_deep);
        QCOMPARE(static_cast<int>(value.error().offset), refused_at);
        QCOMPARE(QString::fromStdString(value.error().detail),
                 QStringLiteral("arrays or objects nested deeper than 32 levels"));
    }
}

void TestJsonParse::failures_name_place_and_fault_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("stray comma") << QByteArray(R"({"a": 1,})")
                                 << "line 1, column 9: '}' where a member name in double quotes was expected";
    QTest::newRow("empty") << QByteArray() << "line 1, column 1: the file holds no JSON value";
    QTest::newRow("only white space") << QByteArray(" \n  ") << "line 2, column 3: the file holds no JSON value";
    QTest::newRow("cut off") << QByteArray("[{\"name\": \"x\"")
                             << "line 1, column 14: the JSON ends before it is complete";
    QTest::newRow("unquoted password")
        << QByteArray("[\n  {\n    \"name\": \"Club\",\n    \"password\": geheim\n  }\n]")
        << "line 4, column 17: a word that is not true, false or null (texts need double quotes)";
    QTest::newRow("line break in a text") << QByteArray("[{\"password\": \"gehe\nim\"}]")
                                          << "line 1, column 20: a control character (a line break, a tab) inside a "
                                             "text in quotes";
    QTest::newRow("text never closed") << QByteArray("[\"geheim")
                                       << "line 1, column 9: a text in quotes that is never closed";
    QTest::newRow("second value") << QByteArray("{\"a\": 1}\n{\"b\": 2}")
                                  << "line 2, column 1: more text after the JSON value has ended";
    QTest::newRow("missing comma") << QByteArray("[1 2]") << "line 1, column 4: a number where ',' or ']' was expected";
    QTest::newRow("missing colon") << QByteArray("{\"a\" 1}") << "line 1, column 6: a number where ':' was expected";
    QTest::newRow("missing value") << QByteArray("{\"a\":}") << "line 1, column 6: '}' where a value was expected";
    // 1e999 is beyond a double, whose largest value is about 1.8e308. The place is the start of
    // the number, not its end.
    QTest::newRow("number too large") << QByteArray("[1e999]") << "line 1, column 2: a number too large to read";
    QTest::newRow("word in the wrong place")
        << QByteArray("{\"a\": 1 false}") << "line 1, column 9: false where ',' or '}' was expected";
    QTest::newRow("text in the wrong place")
        << QByteArray("[1\n \"geheim\"]") << "line 2, column 2: a text in quotes where ',' or ']' was expected";
    QTest::newRow("bad escape") << QByteArray("[\"\\q\"]")
                                << "line 1, column 4: a backslash that starts no known escape";
    // d800 is the first half of a pair. The fault is put at column 9, the quote found where the
    // second half had to begin.
    QTest::newRow("lone surrogate") << QByteArray("[\"\\ud800\"]")
                                    << "line 1, column 9: a \\u escape that is no valid character";
    QTest::newRow("not UTF-8") << QByteArray("[\"\xff\"]") << "line 1, column 3: bytes that are not UTF-8";
    QTest::newRow("broken number") << QByteArray("[-]") << "line 1, column 3: a number that is not written correctly";
    // Counted in bytes, x would be at column 17, because ä and ö take two bytes each in UTF-8.
    QTest::newRow("columns count characters")
        << QByteArray("{\"ä\": 1,\n  \"pässwörd\": x}")
        << "line 2, column 15: a word that is not true, false or null (texts need double quotes)";
    QTest::newRow("too deep") << QByteArray("[\n") + QByteArray(40, '[')
                              << "line 2, column 32: arrays or objects nested deeper than 32 levels";
}

void TestJsonParse::failures_name_place_and_fault()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    const auto value = parse_json_limited<ordered_json>(text);
    QVERIFY(!value.has_value());
    const QString described = describe_json_error(text, value.error());
    QCOMPARE(described, message);
    // Nothing of what was written is repeated.
    for (const char* secret : {"geheim", "pässwörd", "gehe"}) {
        // Matching gehe also catches the part of the broken password that stands before the line
        // break.
        QVERIFY2(!described.contains(QString::fromUtf8(secret)), qPrintable(described));
    }
}

void TestJsonParse::set_cancel_flag_stops_at_once()
{
    std::atomic_bool cancel{true};
    // The text is only six bytes, so the flag has to be looked at early and not first after some
    // amount of input.
    const auto stopped = parse_json_limited<json>("[1, 2]", MAX_JSON_DEPTH, &cancel);
    QVERIFY(!stopped.has_value());
    QCOMPARE(stopped.error().kind, JsonParseFailure::Kind::cancelled);
    cancel = false;
    const auto parsed = parse_json_limited<json>("[1, 2]", MAX_JSON_DEPTH, &cancel);
    QVERIFY(parsed.has_value());
    QCOMPARE(parsed->size(), std::size_t{2});
}

void TestJsonParse::many_members_and_siblings_parse()
{
    // Linear in the size: a list of two hundred thousand lists and an object of as many members,
    // also where members keep their order (the library's own ordered parse looks every name up
    // from the first member on).
    QElapsedTimer clock;
    clock.start();
    QByteArray list = "[";
    QByteArray object = "{";
    for (int i = 0; i < 200'000; ++i) {
        list += i ? ",[]" : "[]";
        object += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":{}";
    }
    list += "]";
    object += "}";
    QCOMPARE(parse_json_limited<json>(list).value().size(), std::size_t{200'000});
    QCOMPARE(parse_json_limited<json>(object).value().size(), std::size_t{200'000});
    const ordered_json ordered = parse_json_limited<ordered_json>(object).value();
    QCOMPARE(ordered.size(), std::size_t{200'000});
    QCOMPARE(ordered.begin().key(), std::string("0"));
    // json would sort the names as text and end with 99999; here the last member written has to be
    // the last.
    QCOMPARE((--ordered.end()).key(), std::string("199999"));
    // Only a guard against a parse that does not end.
    QVERIFY2(clock.elapsed() < 20'000, qPrintable(QString::number(clock.elapsed())));
}

void TestJsonParse::memory_estimate_covers_the_heap_data()
{
    // Shapes that cost many times their text; the repeated item gets a number where '#' stands.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("ordered");
    QTest::newRow("empty objects") << QByteArray("[") << QByteArray("{}") << QByteArray("]") << false;
    QTest::newRow("empty lists") << QByteArray("[") << QByteArray("[]") << QByteArray("]") << false;
    // libstdc++ keeps up to 15 characters inside the string object, so 16 force a heap block of
    // its own for each text.
    QTest::newRow("texts of 16 characters")
        << QByteArray("[") << QByteArray(R"("aaaaaaaaaaaaaaaa")") << QByteArray("]") << false;
    QTest::newRow("numbers") << QByteArray("[") << QByteArray("12#") << QByteArray("]") << false;
    QTest::newRow("members of 16-character names")
        << QByteArray("{") << QByteArray(R"("k#":{})") << QByteArray("}") << false;
    QTest::newRow("members in order") << QByteArray("{") << QByteArray(R"("k#":"")") << QByteArray("}") << true;
    QTest::newRow("objects of members in order")
        << QByteArray("[") << QByteArray(R"({"a":0,"bbbbbbbbbbbbbbbb#":[]})") << QByteArray("]") << true;
}

// What the parse counts against its budget must not be less than what the value really holds:
// with a budget one byte below the heap the parsed value takes, the parse is refused.
void TestJsonParse::memory_estimate_covers_the_heap()
{
#ifndef __GLIBC__
    QSKIP("the heap in use is read from glibc's allocator");
#else
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, item);
    QFETCH(QByteArray, tail);
    QFETCH(bool, ordered);
    QByteArray text = head;
    for (int i = 0; i < 100'000; ++i) {
        if (i > 0) {
            text += ',';
        }
        // replace changes the array it is called on, so it works on a copy and item keeps its #
        // for the next round.
        QByteArray piece = item;
        // Zero padding gives the numbers one width, 7 becoming 000000000000007, and a different
        // number in each name keeps members from falling together as duplicates.
        text += piece.replace("#", QByteArray::number(i).rightJustified(15, '0'));
    }
    text += tail;
    const auto heap_in_use = [] {
        // glibc counts blocks it maps separately, as it does for large ones, in hblkhd and not in
        // uordblks, so the sum is needed to see a big array.
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    // The entries parsed within the budget, or the failure's kind.
    const auto parse = [&](std::size_t budget) -> Result<std::size_t, JsonParseFailure::Kind> {
        if (ordered) {
            const auto value = parse_json_limited<ordered_json>(text, MAX_JSON_DEPTH, nullptr, budget);
            return value ? Result<std::size_t, JsonParseFailure::Kind>(value->size()) : value.error().kind;
        }
        const auto value = parse_json_limited<json>(text, MAX_JSON_DEPTH, nullptr, budget);
        return value ? Result<std::size_t, JsonParseFailure::Kind>(value->size()) : value.error().kind;
    };
    std::size_t held = 0;
    std::size_t size = 0;
    if (ordered) {
        const std::size_t before = heap_in_use();
        const ordered_json value = parse_json_limited<ordered_json>(text).value();
        // value has to be alive at this second reading, and text was built before the first, so
        // the difference is what the parsed value holds.
        held = heap_in_use() - before;
        size = value.size();
    } else {
        const std::size_t before = heap_in_use();
        const json value = parse_json_limited<json>(text).value();
        held = heap_in_use() - before;
        size = value.size();
    }
    QCOMPARE(size, std::size_t{100'000});
    const auto within_less = parse(held - 1);
    QVERIFY2(!within_less.has_value(),
             qPrintable(QStringLiteral("a value holding %1 bytes parsed within a budget of one byte less").arg(held)));
    QCOMPARE(within_less.error(), JsonParseFailure::Kind::too_large);
    // Nor far more: four times what the value holds is plenty.
    const auto within_more = parse(4 * held);
    QVERIFY(within_more.has_value());
    QCOMPARE(*within_more, std::size_t{100'000});
#endif
}

QTEST_GUILESS_MAIN(TestJsonParse)
#include "test_json_parse.moc"
