// The players cell's tool tip: what a server usually has at this hour, from whatever the
// application gives the model, without a display.
#include "server_list/server_table_model.h"

#include <QtTest>

#include <optional>

using namespace lapwire::core;
using namespace lapwire::list;

// Checks how a server's usual player count gets from a provider callback, through the model's
// wording, into the tool tip of the players cell. The first test runs once per data row, each time
// with a fresh model, and the second adds and removes the provider on one model. The cells are
// read straight through the model's data roles, so no view is involved.
class TestUsualPlayers final : public QObject {
    Q_OBJECT

private slots:
    void tip_says_the_usual_count_data();
    void tip_says_the_usual_count();
    void no_provider_no_tip();
};

void TestUsualPlayers::tip_says_the_usual_count_data()
{
    QTest::addColumn<QVariant>("usual");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    const QString english = QStringLiteral("usually %1 at this time");
    QTest::newRow("rounded down") << QVariant(12.4) << english << "usually 12 at this time";
    // 11.5 sits on the halfway mark and must become 12, so cutting off the fraction would fail
    // here while the 12.4 row still passed.
    QTest::newRow("rounded up") << QVariant(11.5) << english << "usually 12 at this time";
    QTest::newRow("nobody") << QVariant(0.2) << english << "usually 0 at this time";
    // An invalid QVariant makes the provider return nullopt, unlike 0.2, which is an answer and
    // still gives a tip.
    QTest::newRow("unknown") << QVariant() << english << "";
    QTest::newRow("the language's words")
        << QVariant(3.0) << QStringLiteral("meist %1 um diese Zeit") << "meist 3 um diese Zeit";
}

void TestUsualPlayers::tip_says_the_usual_count()
{
    QFETCH(QVariant, usual);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    ServerTableModel model;
    auto record = std::make_shared<ServerRecord>();
    record->ip = QStringLiteral("10.0.0.1");
    record->port = 27015;
    model.append(record);
    QStringList asked;
    model.set_usual_players([&](const QString& address_key) -> std::optional<double> {
        asked.append(address_key);
        return usual.isValid() ? std::optional<double>(usual.toDouble()) : std::nullopt;
    });
    model.set_usual_text(text);
    const QModelIndex players = model.index(0, ServerTableModel::PlayersColumn);
    QCOMPARE(players.data(Qt::ToolTipRole).toString(), tip);
    QCOMPARE(players.data(Qt::AccessibleDescriptionRole).toString(), tip);
    // An invalid QVariant also converts to an empty string, so only this check tells no tip from
    // an empty one.
    QCOMPARE(players.data(Qt::ToolTipRole).isValid(), !tip.isEmpty());
    // value(0) yields an empty string if the provider was never asked, so the comparison fails
    // instead of reading past the end.
    QCOMPARE(asked.value(0), record->address_key());
    // The other cells keep what they had: none but the name's friends.
    QVERIFY(!model.index(0, ServerTableModel::PingColumn).data(Qt::ToolTipRole).isValid());
    QVERIFY(!model.index(0, ServerTableModel::NameColumn).data(Qt::ToolTipRole).isValid());
}

void TestUsualPlayers::no_provider_no_tip()
{
    ServerTableModel model;
    model.append(std::make_shared<ServerRecord>());
    QVERIFY(!model.index(0, ServerTableModel::PlayersColumn).data(Qt::ToolTipRole).isValid());
    model.set_usual_players([](const QString&) { return std::optional<double>(4); });
    // No wording was set here, so this is the model's own default.
    QCOMPARE(model.index(0, ServerTableModel::PlayersColumn).data(Qt::ToolTipRole).toString(),
             QStringLiteral("usually 4 at this time"));
    model.set_usual_players({});
    QVERIFY(!model.index(0, ServerTableModel::PlayersColumn).data(Qt::ToolTipRole).isValid());
}

QTEST_GUILESS_MAIN(TestUsualPlayers)
#include "test_usual_players.moc"
