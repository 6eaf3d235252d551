// Whom the rosters ask, as one rule for a load's rosters and a live pass's, and which names a
// roster answer gives.
#include "discovery/a2s_details.h"
#include "discovery/roster_collector.h"

#include <QTest>

using namespace lapwire::core;
using namespace lapwire::discovery;

class TestRosterRule final : public QObject {
    Q_OBJECT

private slots:
    void whom_to_ask_data()
    {
        QTest::addColumn<QString>("players");
        QTest::addColumn<bool>("asked");
        QTest::newRow("drivers on it") << QStringLiteral("3/24") << true;
        QTest::newRow("full") << QStringLiteral("24/24") << true;
        QTest::newRow("empty: nobody to name") << QStringLiteral("0/24") << false;
        QTest::newRow("count unreadable") << QStringLiteral("?") << true;
        QTest::newRow("no count at all") << QString() << true;
    }
    void whom_to_ask()
    {
        QFETCH(QString, players);
        ServerRecord values;
        values.set_players_text(players);
        QTEST(roster_worth_asking(values), "asked");
    }

    void players_still_connecting_have_no_name()
    {
        const std::vector<PlayerEntry> players{
            {QStringLiteral("Max"), 3, 60.0}, {QString(), 0, 1.0}, {QStringLiteral("Lena"), 0, 5.0}};
        QCOMPARE(named_drivers(players), QStringList({QStringLiteral("Max"), QStringLiteral("Lena")}));
    }
};

QTEST_GUILESS_MAIN(TestRosterRule)
#include "test_roster_rule.moc"
