// The pure parts of the details window: times on the server, the players' order, and what the two
// tables show, without a display.
#include "app/details_tables.h"

#include <QAbstractItemModelTester>
#include <QTextDocument>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace lapwire::app;
using namespace lapwire::core;
using namespace lapwire::discovery;

// Lets a whole vector of players be a test column and be fetched again with QFETCH.
Q_DECLARE_METATYPE(std::vector<PlayerEntry>)

namespace {

// Ties the lookup to English, so the expected headings do not depend on the language of the
// machine.
Translate english()
{
    return [](const QString& key) { return translate(QStringLiteral("en"), key); };
}

// The time may be left out by the tests that only look at the order.
PlayerEntry player(const QString& name, int score, double seconds = 0)
{
    return PlayerEntry{name, score, seconds};
}

// Reads the display text row by row as a view would, so one comparison covers the order, the
// number of rows and the text.
QStringList column(const QAbstractItemModel& model, int col)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row) {
        result.append(model.index(row, col).data().toString());
    }
    return result;
}

}  // namespace

// Both table models are driven directly, without a view. Where a QAbstractItemModelTester is
// attached, it follows the model's signals and fails the test when rows and indexes stop agreeing.
class TestDetailsTables final : public QObject {
    Q_OBJECT

private slots:
    void time_on_server_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << 0.0 << QStringLiteral("0:00:00");
        QTest::newRow("under a second") << 0.99 << QStringLiteral("0:00:00");
        // Fractions are cut, not rounded: rounding would give 0:01:00 here.
        QTest::newRow("rounded down") << 59.999 << QStringLiteral("0:00:59");
        QTest::newRow("a minute") << 60.0 << QStringLiteral("0:01:00");
        QTest::newRow("an hour less a second") << 3599.5 << QStringLiteral("0:59:59");
        // 7200 + 420 + 5 = 7625 seconds; minutes and seconds are padded to two digits, hours are
        // not.
        QTest::newRow("hours and minutes") << 2.0 * 3600 + 7 * 60 + 5 << QStringLiteral("2:07:05");
        // Hours go on counting past 24 instead of turning into days.
        QTest::newRow("beyond a day") << 27.0 * 3600 << QStringLiteral("27:00:00");
        QTest::newRow("negative") << -12.0 << QStringLiteral("0:00:00");
        // NaN compares false with everything, so a check for `seconds < 0` alone lets it through,
        // and converting NaN or infinity to an integer is undefined in C++. Both have to be caught
        // before the conversion.
        QTest::newRow("not a number") << std::nan("") << QStringLiteral("0:00:00");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QStringLiteral("0:00:00");
    }
    void time_on_server()
    {
        QFETCH(double, seconds);
        QFETCH(QString, shown);
        QCOMPARE(format_time_on_server(seconds), shown);
    }

    void players_by_score_data()
    {
        QTest::addColumn<std::vector<PlayerEntry>>("players");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("nobody") << std::vector<PlayerEntry>{} << QStringList{};
        // The scores 3, 12, -4, 7 come out as 12, 7, 3, -4; a negative score sorts below the rest
        // like any other number.
        QTest::newRow("highest first") << std::vector<PlayerEntry>{player("a", 3), player("b", 12), player("c", -4),
                                                                   player("d", 7)}
                                       << QStringList{"b", "d", "a", "c"};
        // Needs a stable sort: the three players with 5 points must keep the order they came in,
        // which std::sort does not promise.
        QTest::newRow("ties keep the server's order")
            << std::vector<PlayerEntry>{player("first", 5), player("top", 9), player("second", 5), player("third", 5)}
            << QStringList{"top", "first", "second", "third"};
    }
    void players_by_score()
    {
        QFETCH(std::vector<PlayerEntry>, players);
        QFETCH(QStringList, order);
        QStringList names;
        // The leading `::` is needed because this slot has the same name and would hide the free
        // function inside the class; the using directives make the function visible from the
        // global scope.
        for (const PlayerEntry& entry : ::players_by_score(players)) {
            names.append(entry.name);
        }
        QCOMPARE(names, order);
    }

    void player_table_shows_the_players()
    {
        PlayerTableModel model(english());
        // Attached before the first set_players(), so the change from empty to filled is checked
        // as well. Declared after the model, it is destroyed before it.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Given in the order 4, 0, 20, so the table has to sort by itself. The nameless player
        // must show a placeholder, and 3725.9 seconds is 3600 + 120 + 5 with the fraction cut:
        // 1:02:05.
        model.set_players({player(QStringLiteral("Łukasz 🏎"), 4, 75), player(QString(), 0, 3),
                           player(QStringLiteral("<b>Max</b>"), 20, 3725.9)});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(column(model, PlayerTableModel::NameColumn),
                 (QStringList{"<b>Max</b>", QStringLiteral("Łukasz 🏎"), "(connecting)"}));
        QCOMPARE(column(model, PlayerTableModel::ScoreColumn), (QStringList{"20", "4", "0"}));
        QCOMPARE(column(model, PlayerTableModel::TimeColumn), (QStringList{"1:02:05", "0:01:15", "0:00:03"}));
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Player"));
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Score"));
        QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Time"));
        // Numbers line up on the right, names on the left.
        QVERIFY(model.index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
        // The role may hold a vertical flag beside the horizontal one, so single bits are tested
        // rather than the whole value.
        QVERIFY(model.index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);

        model.set_players({});
        QCOMPARE(model.rowCount(), 0);
    }

    void tables_follow_the_language()
    {
        QString language = QStringLiteral("en");
        // Captures `language` by reference: assigning to it later changes what both models are
        // told at their next lookup. The variable is declared first and so outlives the models.
        const Translate t = [&language](const QString& key) { return translate(language, key); };
        PlayerTableModel players(t);
        RuleTableModel rules(t);
        // A player without a name, because the placeholder is the one cell text here that depends
        // on the language.
        players.set_players({player(QString(), 1)});
        QSignalSpy headings(&players, &QAbstractItemModel::headerDataChanged);
        language = QStringLiteral("de");
        players.retranslate();
        rules.retranslate();
        // One signal has to cover all three columns; one signal per column would give 3.
        QCOMPARE(headings.count(), 1);
        QCOMPARE(players.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Spieler"));
        // Changed without a new set_players(), so the placeholder must not be kept from the time
        // the row was set.
        QCOMPARE(players.index(0, 0).data().toString(), QStringLiteral("(verbindet sich)"));
        QCOMPARE(rules.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Einstellung"));
        QCOMPARE(rules.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Wert"));
    }

    void rule_table_keeps_the_servers_order()
    {
        RuleTableModel model(english());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // AllowAI would come first if the rules were sorted by name. Its empty value must stay an
        // empty cell, without a placeholder like the one for nameless players.
        model.set_rules({{QStringLiteral("RaceLength"), QStringLiteral("20")},
                         {QStringLiteral("Damage"), QStringLiteral("<i>Full</i>")},
                         {QStringLiteral("AllowAI"), QString()}});
        QCOMPARE(column(model, RuleTableModel::NameColumn), (QStringList{"RaceLength", "Damage", "AllowAI"}));
        QCOMPARE(column(model, RuleTableModel::ValueColumn), (QStringList{"20", "<i>Full</i>", ""}));
        // Three rules fill rows 0 to 2, so row 3 is the first that must not exist.
        QVERIFY(!model.index(3, 0).isValid());
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Setting"));
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Value"));
    }

    // A tool tip is shown as rich text when it looks like markup; what the reader sees of a
    // server's text must be that text, character for character, in both tables.
    void tool_tips_show_server_text_as_it_is_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("image") << QStringLiteral("<img src=\"file:///etc/hostname\">");
        QTest::newRow("bold") << QStringLiteral("<b>Max</b>");
        QTest::newRow("style") << QStringLiteral("<span style='font-size:90pt'>BIG</span>");
        QTest::newRow("link") << QStringLiteral("<a href=\"https://example.net\">join</a>");
        // There is no tag here, yet Qt::mightBeRichText also reacts to `&lt;`; read as HTML, the
        // text would turn into "Tom & Jerry <3".
        QTest::newRow("entity") << QStringLiteral("Tom &amp; Jerry &lt;3");
        QTest::newRow("table") << QStringLiteral("<table><tr><td>x</td></tr></table>");
        // Nothing to escape here: whichever form the model gives such a tip, it must read the
        // same.
        QTest::newRow("plain") << QStringLiteral("Łukasz 🏎");
    }
    void tool_tips_show_server_text_as_it_is()
    {
        QFETCH(QString, text);
        // What a tool tip label makes of the text it is given.
        auto shown = [](const QVariant& tip) {
            const QString value = tip.toString();
            // The test Qt itself uses to choose between plain and rich text, so a tip can pass in
            // either form.
            if (!Qt::mightBeRichText(value)) {
                return value;
            }
            QTextDocument document;
            // Parsing and reading back drops tags and decodes entities: an unescaped `<b>Max</b>`
            // comes back as "Max" and fails, an escaped one comes back whole.
            document.setHtml(value);
            return document.toPlainText();
        };
        PlayerTableModel players(english());
        players.set_players({player(text, 1, 5)});
        QCOMPARE(shown(players.index(0, PlayerTableModel::NameColumn).data(Qt::ToolTipRole)), text);
        // The display text must be the raw one: escaping meant for the tool tip would show up in
        // the cell as `&lt;`.
        QCOMPARE(players.index(0, PlayerTableModel::NameColumn).data(Qt::DisplayRole).toString(), text);
        RuleTableModel rules(english());
        rules.set_rules({{text, text}});
        QCOMPARE(shown(rules.index(0, RuleTableModel::NameColumn).data(Qt::ToolTipRole)), text);
        QCOMPARE(shown(rules.index(0, RuleTableModel::ValueColumn).data(Qt::ToolTipRole)), text);
        QCOMPARE(rules.index(0, RuleTableModel::ValueColumn).data(Qt::DisplayRole).toString(), text);
    }
};

QTEST_GUILESS_MAIN(TestDetailsTables)
#include "test_details_tables.moc"
