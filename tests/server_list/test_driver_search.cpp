// Finding drivers across the listed servers' rosters: what matches, in which order, and the
// results model's cells over the records as they are now.
#include "server_list/driver_search.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace lapwire::core;
using namespace lapwire::list;

namespace {

std::shared_ptr<ServerRecord> server(const QString& name, const QString& players, std::optional<int> ping,
                                     bool password = false)
{
    auto record = std::make_shared<ServerRecord>();
    record->name = name;
    record->set_players_text(players);
    record->ping = ping;
    record->password_protected = password;
    record->ip = QStringLiteral("203.0.113.7");
    return record;
}

ServerRoster roster(std::shared_ptr<ServerRecord> record, QStringList drivers,
                    ServerRoster::State state = ServerRoster::State::answered)
{
    return ServerRoster{std::move(record), state, std::move(drivers)};
}

// Three servers: two share a driver's name, one is empty, one did not answer.
RosterList league_night()
{
    return {
        roster(server(QStringLiteral("GT3 Sprint"), QStringLiteral("3/24"), 35),
               {QStringLiteral("Max Verstappen"), QStringLiteral("Jörg Brückner"), QStringLiteral("Lena Ortiz")}),
        roster(server(QStringLiteral("Empty lobby"), QStringLiteral("0/20"), 12), {}),
        roster(server(QStringLiteral("Endurance League"), QStringLiteral("2/30"), std::nullopt, true),
               {QStringLiteral("max verstappen"), QStringLiteral("Ayrton")}),
        roster(server(QStringLiteral("Silent"), QStringLiteral("5/10"), 80), {QStringLiteral("Ghost")},
               ServerRoster::State::silent),
        roster(server(QStringLiteral("Asking"), QStringLiteral("5/10"), 80), {}, ServerRoster::State::asking),
    };
}

QStringList found(const DriverDirectory& directory, const RosterList& rosters, const QString& search)
{
    QStringList result;
    for (const DriverDirectory::Entry* entry : directory.find(search)) {
        result.append(entry->driver + QStringLiteral(" @ ") + rosters[entry->roster].server->name);
    }
    return result;
}

}  // namespace

class TestDriverSearch final : public QObject {
    Q_OBJECT

private slots:
    void find_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        const QStringList both_max = {QStringLiteral("Max Verstappen @ GT3 Sprint"),
                                      QStringLiteral("max verstappen @ Endurance League")};
        QTest::newRow("same name on two servers") << "verstappen" << both_max;
        QTest::newRow("case does not matter") << "MAX VERS" << both_max;
        QTest::newRow("white space around is dropped") << "  max  " << both_max;
        QTest::newRow("inside a name") << "rtiz" << QStringList{QStringLiteral("Lena Ortiz @ GT3 Sprint")};
        // Typed with the single "Ö", found in the name as the server sent it.
        QTest::newRow("upper-case umlaut")
            << QStringLiteral("JÖRG") << QStringList{QStringLiteral("Jörg Brückner @ GT3 Sprint")};
        // "o" followed by a combining diaeresis is the same letter as "ö".
        QTest::newRow("combining diaeresis typed")
            << QStringLiteral("jo\u0308rg") << QStringList{QStringLiteral("Jörg Brückner @ GT3 Sprint")};
        QTest::newRow("no such driver") << "schumacher" << QStringList{};
        // Silent servers and servers still asked have no drivers to find.
        QTest::newRow("silent server's old names are not searched") << "ghost" << QStringList{};
        QTest::newRow("empty search lists every driver")
            << ""
            << QStringList{QStringLiteral("Max Verstappen @ GT3 Sprint"), QStringLiteral("Jörg Brückner @ GT3 Sprint"),
                           QStringLiteral("Lena Ortiz @ GT3 Sprint"),
                           QStringLiteral("max verstappen @ Endurance League"),
                           QStringLiteral("Ayrton @ Endurance League")};
    }

    void find()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        const RosterList rosters = league_night();
        QCOMPARE(found(DriverDirectory(rosters), rosters, search), expected);
    }

    void find_nameSentWithCombiningAccent()
    {
        // A server that sends "José" as "Jose" + combining acute is found by a typed "josé".
        const RosterList rosters = {roster(server(QStringLiteral("Lisboa"), QStringLiteral("1/10"), 20),
                                           {QStringLiteral("Jose\u0301 Mendes")})};
        const DriverDirectory directory(rosters);
        QCOMPARE(found(directory, rosters, QStringLiteral("JOSÉ")),
                 QStringList{QStringLiteral("Jose\u0301 Mendes @ Lisboa")});
        QCOMPARE(found(directory, rosters, QStringLiteral("jose")).size(), 0);
    }

    // The rosters come in one by one and the whole list is passed on each time: a roster folds its
    // names when it is answered, and again only when its server, state or names change.
    void directory_foldsEachRosterOnce()
    {
        RosterList rosters = league_night();
        DriverDirectory directory;
        directory.update(rosters);
        QCOMPARE(directory.names_folded(), std::size_t{5});  // the silent and the asking ones fold nothing
        directory.update(RosterList(rosters));
        QCOMPARE(directory.names_folded(), std::size_t{5});

        rosters[4].state = ServerRoster::State::answered;
        rosters[4].drivers = QStringList{QStringLiteral("Ana Max"), QStringLiteral("Bo")};
        directory.update(rosters);
        QCOMPARE(directory.names_folded(), std::size_t{7});
        QCOMPARE(
            found(directory, rosters, QStringLiteral("MAX")),
            (QStringList{QStringLiteral("Max Verstappen @ GT3 Sprint"),
                         QStringLiteral("max verstappen @ Endurance League"), QStringLiteral("Ana Max @ Asking")}));

        // Equal names in a list built afresh are not folded again; other names, another server
        // at the same place or a roster gone silent are.
        rosters[0].drivers = QStringList{QStringLiteral("Max Verstappen"), QStringLiteral("Jörg Brückner"),
                                         QStringLiteral("Lena Ortiz")};
        directory.update(rosters);
        QCOMPARE(directory.names_folded(), std::size_t{7});
        rosters[0].drivers.append(QStringLiteral("Giulia"));
        directory.update(rosters);
        QCOMPARE(directory.names_folded(), std::size_t{11});
        rosters[2].server = server(QStringLiteral("Endurance League II"), QStringLiteral("2/30"), 50);
        rosters[4].state = ServerRoster::State::silent;
        directory.update(rosters);
        QCOMPARE(directory.names_folded(), std::size_t{13});
        QCOMPARE(found(directory, rosters, QStringLiteral("MAX")),
                 (QStringList{QStringLiteral("Max Verstappen @ GT3 Sprint"),
                              QStringLiteral("max verstappen @ Endurance League II")}));

        // A shorter list (a new load) leaves nothing of the longer one behind.
        rosters.resize(1);
        directory.update(rosters);
        QCOMPARE(found(directory, rosters, QString()).size(), 4);
    }

    void model_cellsComeFromTheRecordsAsTheyAreNow()
    {
        DriverResultsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_headings({QStringLiteral("Password"), QStringLiteral("Driver"), QStringLiteral("Server"),
                            QStringLiteral("Players"), QStringLiteral("Ping")});
        RosterList rosters = league_night();
        const std::shared_ptr<ServerRecord> endurance = rosters[2].server;
        model.set_rosters(rosters);
        model.set_search(QStringLiteral("verstappen"));
        QCOMPARE(model.rowCount(), 2);
        const auto cells = [&model](int row) {
            QStringList result;
            for (int column = 0; column < DriverResultsModel::ColumnCount; ++column) {
                result.append(model.index(row, column).data().toString());
            }
            return result;
        };
        QCOMPARE(cells(0),
                 (QStringList{QString(), QStringLiteral("Max Verstappen"), QStringLiteral("GT3 Sprint"),
                              QStringLiteral("3/24"), QStringLiteral("35")}));
        QCOMPARE(cells(1),
                 (QStringList{QStringLiteral("🔴"), QStringLiteral("max verstappen"), QStringLiteral("Endurance League"),
                              QStringLiteral("2/30"), QStringLiteral("-")}));
        QCOMPARE(model.index(1, 0).data(DriverResultsModel::ProtectedRole).toBool(), true);
        QCOMPARE(model.server(1), endurance);
        QCOMPARE(model.driver(1), QStringLiteral("max verstappen"));
        QCOMPARE(model.server(2), nullptr);

        // A live pass writes into the same records; the model repaints them.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        endurance->set_players_text(QStringLiteral("3/30"));
        endurance->ping = 41;
        model.refresh_values();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(cells(1).mid(3), (QStringList{QStringLiteral("3/30"), QStringLiteral("41")}));

        // The search stays when new rosters come in.
        rosters.erase(rosters.begin());
        model.set_rosters(rosters);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.driver(0), QStringLiteral("max verstappen"));
        model.set_search(QString());
        QCOMPARE(model.rowCount(), 2);
        model.set_rosters({});
        QCOMPARE(model.rowCount(), 0);
    }

    void model_lockSymbolOnlyWithoutPicture()
    {
        DriverResultsModel model;
        model.set_lock_symbol_shown(false);
        model.set_rosters(league_night());
        model.set_search(QStringLiteral("ayrton"));
        QCOMPARE(model.index(0, DriverResultsModel::LockColumn).data().toString(), QString());
        QCOMPARE(model.index(0, DriverResultsModel::LockColumn).data(DriverResultsModel::ProtectedRole).toBool(), true);
    }
};

QTEST_GUILESS_MAIN(TestDriverSearch)
#include "test_driver_search.moc"
