// Finding drivers across the listed servers' rosters: what matches, in which order, and the
// results model's cells over the records as they are now.
#include "server_list/driver_search.h"

#include "core/driver_name.h"
#include "core/friend_match.h"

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

// The league's night and a club race whose server lists a name twice, in two spellings.
RosterList friends_night()
{
    RosterList rosters = league_night();
    rosters.push_back(roster(server(QStringLiteral("Club race"), QStringLiteral("2/16"), 22),
                             {QStringLiteral("Ayrton"), QStringLiteral("AYRTON")}));
    return rosters;
}

// The rows as "driver @ server", "@ -" for a friend seen on no server.
QStringList rows(const DriverResultsModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row) {
        const auto record = model.server(row);
        result.append(model.driver(row) + QStringLiteral(" @ ") + (record ? record->name : QStringLiteral("-")));
    }
    return result;
}

// Rosters as the find window is given them: with the friends found on them.
void show(DriverResultsModel& model, const RosterList& rosters, const QStringList& friends)
{
    model.set_rosters(rosters, find_friends(rosters, friends));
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

    void find_name_sent_with_combining_accent()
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
    void directory_folds_each_roster_once()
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

    void model_cells_come_from_the_records_as_they_are_now()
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

    void friends_only_rows_data()
    {
        QTest::addColumn<QStringList>("friends");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("driving");
        QTest::addColumn<int>("matching");  // the friends the search leaves
        QTest::newRow("driving on one server") << QStringList{QStringLiteral("Lena Ortiz")} << QString()
                                               << QStringList{QStringLiteral("Lena Ortiz @ GT3 Sprint")} << 1 << 1;
        // One row per server; the club race lists the name twice and still has one row.
        QTest::newRow("driving on two servers")
            << QStringList{QStringLiteral("Ayrton")} << QString()
            << QStringList{QStringLiteral("Ayrton @ Endurance League"), QStringLiteral("Ayrton @ Club race")} << 1 << 1;
        // A name is what a server reports, not who drives: both drivers of that name show, each
        // as their server spells it.
        QTest::newRow("two drivers sharing a friend's name")
            << QStringList{QStringLiteral("MAX VERSTAPPEN")} << QString()
            << QStringList{QStringLiteral("Max Verstappen @ GT3 Sprint"),
                           QStringLiteral("max verstappen @ Endurance League")}
            << 1 << 1;
        QTest::newRow("accents and case fold") << QStringList{QStringLiteral("JÖRG BRÜCKNER")} << QString()
                                               << QStringList{QStringLiteral("Jörg Brückner @ GT3 Sprint")} << 1 << 1;
        QTest::newRow("a friend seen nowhere") << QStringList{QStringLiteral("Niki Lauda")} << QString()
                                               << QStringList{QStringLiteral("Niki Lauda @ -")} << 0 << 1;
        // A silent server's old names say nothing about who drives now.
        QTest::newRow("names of a silent server do not count")
            << QStringList{QStringLiteral("Ghost")} << QString() << QStringList{QStringLiteral("Ghost @ -")} << 0 << 1;
        QTest::newRow("driving first, then seen nowhere, each by name")
            << QStringList{QStringLiteral("Zoe"), QStringLiteral("Lena Ortiz"), QStringLiteral("bob"),
                           QStringLiteral("Ayrton")}
            << QString()
            << QStringList{QStringLiteral("Ayrton @ Endurance League"), QStringLiteral("Ayrton @ Club race"),
                           QStringLiteral("Lena Ortiz @ GT3 Sprint"), QStringLiteral("bob @ -"),
                           QStringLiteral("Zoe @ -")}
            << 2 << 4;
        // The search narrows both parts, and the count is of the friends it leaves.
        QTest::newRow("search narrows by name")
            << QStringList{QStringLiteral("Ayrton"), QStringLiteral("Lena Ortiz"), QStringLiteral("Lenny"),
                           QStringLiteral("Arthur")}
            << QStringLiteral(" LEN")
            << QStringList{QStringLiteral("Lena Ortiz @ GT3 Sprint"), QStringLiteral("Lenny @ -")} << 1 << 2;
        QTest::newRow("search finds no friend") << QStringList{QStringLiteral("Ayrton"), QStringLiteral("Lenny")}
                                                << QStringLiteral("schumacher") << QStringList{} << 0 << 0;
        QTest::newRow("the same friend twice is one")
            << QStringList{QStringLiteral("Lenny"), QStringLiteral(" lenny")} << QString()
            << QStringList{QStringLiteral("Lenny @ -")} << 0 << 1;
        QTest::newRow("no friends") << QStringList{} << QString() << QStringList{} << 0 << 0;
    }

    void friends_only_rows()
    {
        QFETCH(QStringList, friends);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        QFETCH(int, driving);
        QFETCH(int, matching);
        DriverResultsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const RosterList rosters = friends_night();
        model.set_rosters(rosters);
        model.set_search(search);
        model.set_friends_on(find_friends(rosters, friends));
        model.set_friends_only();
        QCOMPARE(rows(model), expected);
        QCOMPARE(model.friends_driving(), std::size_t(driving));
        QCOMPARE(model.friends_matching(), std::size_t(matching));
        // Whichever comes first, the search or the friends.
        DriverResultsModel other;
        other.set_friends_on(find_friends({}, friends));
        other.set_friends_only();
        show(other, rosters, friends);
        other.set_search(search);
        QCOMPARE(rows(other), expected);
    }

    // A friend seen on no server has a row without a server record: the name, what the server cell
    // is told to say, and no lock, players or ping.
    void friends_only_rows_follow_the_friends_and_the_rosters()
    {
        DriverResultsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.set_not_seen_text(QStringLiteral("not seen"));
        RosterList rosters = friends_night();
        const QStringList friends{QStringLiteral("Niki Lauda"), QStringLiteral("Lena Ortiz")};
        show(model, rosters, friends);
        model.set_friends_only();
        QCOMPARE(rows(model),
                 (QStringList{QStringLiteral("Lena Ortiz @ GT3 Sprint"), QStringLiteral("Niki Lauda @ -")}));
        QCOMPARE(model.friends_driving(), std::size_t{1});
        QCOMPARE(model.friends_count(), std::size_t{2});
        QVERIFY(!model.not_seen(0));
        QVERIFY(model.not_seen(1));
        QVERIFY(!model.not_seen(2));
        QCOMPARE(model.server(1), nullptr);
        QCOMPARE(model.driver(1), QStringLiteral("Niki Lauda"));
        QStringList cells;
        for (int column = 0; column < DriverResultsModel::ColumnCount; ++column) {
            cells.append(model.index(1, column).data().toString());
        }
        QCOMPARE(
            cells,
            (QStringList{QString(), QStringLiteral("Niki Lauda"), QStringLiteral("not seen"), QString(), QString()}));
        QCOMPARE(model.index(1, 0).data(DriverResultsModel::ProtectedRole).toBool(), false);
        QCOMPARE(model.index(1, 0).data(Qt::AccessibleTextRole).toString(), QString());
        // The numbers of the driving rows still come from the records; the friend's row has none.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        rosters[0].server->ping = 99;
        model.refresh_values();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.index(0, DriverResultsModel::PingColumn).data().toString(), QStringLiteral("99"));

        // The friend starts driving: the next rosters move the row up, with its server.
        rosters[1].drivers = QStringList{QStringLiteral("NIKI LAUDA")};
        show(model, rosters, friends);
        QCOMPARE(rows(model),
                 (QStringList{QStringLiteral("Lena Ortiz @ GT3 Sprint"), QStringLiteral("NIKI LAUDA @ Empty lobby")}));
        QCOMPARE(model.friends_driving(), std::size_t{2});

        // A friend removed goes, one added comes.
        model.set_friends_on(
            find_friends(rosters, {QStringLiteral("Niki Lauda"), QStringLiteral("Ayrton"), QStringLiteral("Clay")}));
        QCOMPARE(rows(model),
                 (QStringList{QStringLiteral("Ayrton @ Endurance League"), QStringLiteral("Ayrton @ Club race"),
                              QStringLiteral("NIKI LAUDA @ Empty lobby"), QStringLiteral("Clay @ -")}));

        // Every driver again, with the search as it was.
        model.set_search(QStringLiteral("ortiz"));
        QCOMPARE(model.rowCount(), 0);
        model.set_all_drivers();
        QVERIFY(!model.friends_only());
        QCOMPARE(rows(model), QStringList{QStringLiteral("Lena Ortiz @ GT3 Sprint")});
        QCOMPARE(model.friends_driving(), std::size_t{0});
    }

    // The friends' rows are where the friends were found, as given: the model matches no name
    // itself. A friend the result finds nowhere is seen nowhere, whatever the rosters list, and a
    // seat on a roster the model holds with another server (an older list) is left out.
    void friends_rows_come_from_the_friends_found()
    {
        DriverResultsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const RosterList rosters = friends_night();
        FriendsOnServers found;
        const auto listed = [](const QString& name, std::vector<FriendsOnServers::Seat> seats) {
            FriendsOnServers::Whereabouts one;
            one.name = name;
            one.key = driver_name_key(name);
            one.seats = std::move(seats);
            return one;
        };
        found.friends = {
            listed(QStringLiteral("Lena Ortiz"),
                   {{rosters[0].server, QStringLiteral("Lena Ortiz"), 0},
                    {server(QStringLiteral("Elsewhere"), QStringLiteral("1/8"), 5), QStringLiteral("Lena Ortiz"), 2}}),
            listed(QStringLiteral("Ayrton"), {}),
        };
        model.set_rosters(rosters, found);
        model.set_friends_only();
        QCOMPARE(rows(model), (QStringList{QStringLiteral("Lena Ortiz @ GT3 Sprint"), QStringLiteral("Ayrton @ -")}));
        QCOMPARE(model.friends_driving(), std::size_t{1});
        QCOMPARE(model.friends_matching(), std::size_t{2});
        // The same rosters with what a matcher finds on them.
        model.set_friends_on(find_friends(rosters, {QStringLiteral("Lena Ortiz"), QStringLiteral("Ayrton")}));
        QCOMPARE(rows(model),
                 (QStringList{QStringLiteral("Ayrton @ Endurance League"), QStringLiteral("Ayrton @ Club race"),
                              QStringLiteral("Lena Ortiz @ GT3 Sprint")}));
    }

    void model_lock_symbol_only_without_picture()
    {
        DriverResultsModel model;
        model.set_lock_symbol_shown(false);
        model.set_rosters(league_night());
        model.set_search(QStringLiteral("ayrton"));
        QCOMPARE(model.index(0, DriverResultsModel::LockColumn).data().toString(), QString());
        QCOMPARE(model.index(0, DriverResultsModel::LockColumn).data(DriverResultsModel::ProtectedRole).toBool(), true);
    }

    // A friend's driver cell carries the mark the server list's delegate draws, and says so as its
    // tool tip and to a screen reader; other drivers' cells say only the name.
    void model_marks_friends()
    {
        DriverResultsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const RosterList rosters = league_night();
        model.set_friend_text(QStringLiteral("Friend"));
        show(model, rosters, {QStringLiteral("MAX VERSTAPPEN")});
        int marked = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex cell = model.index(row, DriverResultsModel::DriverColumn);
            const bool max = model.driver(row).compare(QStringLiteral("max verstappen"), Qt::CaseInsensitive) == 0;
            QCOMPARE(model.is_friend(row), max);
            QCOMPARE(cell.data(DriverResultsModel::FriendsRole).toStringList(),
                     max ? QStringList{model.driver(row)} : QStringList{});
            QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(),
                     max ? model.driver(row) + QStringLiteral(". Friend") : model.driver(row));
            QCOMPARE(cell.data(Qt::ToolTipRole).toString(), max ? QStringLiteral("Friend") : QString());
            // Only the driver's cell.
            QVERIFY(model.index(row, DriverResultsModel::ServerColumn).data(DriverResultsModel::FriendsRole).isNull());
            marked += max ? 1 : 0;
        }
        QCOMPARE(marked, 2);
        // A friend seen nowhere is marked too.
        model.set_friends_on(find_friends(rosters, {QStringLiteral("Niki Lauda")}));
        model.set_friends_only();
        QCOMPARE(rows(model), QStringList{QStringLiteral("Niki Lauda @ -")});
        QCOMPARE(model.index(0, DriverResultsModel::DriverColumn).data(DriverResultsModel::FriendsRole).toStringList(),
                 QStringList{QStringLiteral("Niki Lauda")});
    }

    void model_sorts_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("friends");
        QTest::addColumn<QStringList>("expected");
        const QString ayrton = QStringLiteral("Ayrton @ Endurance League");
        const QString joerg = QStringLiteral("Jörg Brückner @ GT3 Sprint");
        const QString lena = QStringLiteral("Lena Ortiz @ GT3 Sprint");
        const QString max = QStringLiteral("Max Verstappen @ GT3 Sprint");
        const QString max_lower = QStringLiteral("max verstappen @ Endurance League");
        const int driver = DriverResultsModel::DriverColumn;
        QTest::newRow("by name, case only breaks a tie")
            << driver << false << QStringList{} << QStringList{ayrton, joerg, lena, max, max_lower};
        QTest::newRow("friends first, then by name")
            << driver << false << QStringList{QStringLiteral("Lena Ortiz"), QStringLiteral("Max Verstappen")}
            << QStringList{lena, max, max_lower, ayrton, joerg};
        QTest::newRow("by name Z to A, friends still first")
            << driver << true << QStringList{QStringLiteral("Lena Ortiz")}
            << QStringList{lena, max_lower, max, joerg, ayrton};
        QTest::newRow("by server, then friends first, then by name")
            << int(DriverResultsModel::ServerColumn) << false << QStringList{QStringLiteral("Max Verstappen")}
            << QStringList{max_lower, ayrton, max, joerg, lena};
        QTest::newRow("by server Z to A") << int(DriverResultsModel::ServerColumn) << true << QStringList{}
                                          << QStringList{joerg, lena, max, ayrton, max_lower};
        QTest::newRow("fewest players first") << int(DriverResultsModel::PlayersColumn) << false << QStringList{}
                                              << QStringList{ayrton, max_lower, joerg, lena, max};
        QTest::newRow("no ping sorts as the slowest") << int(DriverResultsModel::PingColumn) << false << QStringList{}
                                                      << QStringList{joerg, lena, max, ayrton, max_lower};
        QTest::newRow("slowest first") << int(DriverResultsModel::PingColumn) << true
                                       << QStringList{QStringLiteral("Max Verstappen")}
                                       << QStringList{max_lower, ayrton, max, joerg, lena};
    }

    void model_sorts()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QStringList, friends);
        QFETCH(QStringList, expected);
        DriverResultsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        show(model, league_night(), friends);
        const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
        model.sort(column, order);
        QCOMPARE(model.sort_column(), column);
        QCOMPARE(model.sort_order(), order);
        QCOMPARE(rows(model), expected);
        // The order holds through a new search and new rosters.
        model.set_search(QStringLiteral("zz"));
        model.set_search(QString());
        show(model, league_night(), friends);
        QCOMPARE(rows(model), expected);
    }

    // A sort moves the rows, and what points at a row (the view's selection) moves with it.
    void model_sort_keeps_persistent_indexes()
    {
        DriverResultsModel model;
        model.set_rosters(league_night());
        const QPersistentModelIndex lena = model.index(2, DriverResultsModel::ServerColumn);
        QCOMPARE(model.driver(lena.row()), QStringLiteral("Lena Ortiz"));
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        model.sort(DriverResultsModel::PingColumn, Qt::DescendingOrder);
        QCOMPARE(layout.size(), 1);
        QCOMPARE(model.driver(lena.row()), QStringLiteral("Lena Ortiz"));
        QCOMPARE(lena.column(), int(DriverResultsModel::ServerColumn));
        QVERIFY(lena.row() != 2);
    }

    // Rosters that come, change and go keep the order: the same rows as a model that only ever
    // saw the last rosters.
    void model_sort_follows_changed_rosters()
    {
        DriverResultsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList ayrton{QStringLiteral("Ayrton")};
        model.set_friends_on(find_friends({}, ayrton));
        model.sort(DriverResultsModel::DriverColumn, Qt::AscendingOrder);
        RosterList rosters = friends_night();
        show(model, rosters, ayrton);
        rosters[0].drivers = QStringList{QStringLiteral("Zed"), QStringLiteral("Aaron"), QStringLiteral("Lena Ortiz")};
        rosters[1].drivers = QStringList{QStringLiteral("ayrton")};
        show(model, rosters, ayrton);
        rosters.pop_back();
        show(model, rosters, ayrton);
        model.set_search(QStringLiteral("a"));
        model.set_search(QString());

        DriverResultsModel fresh;
        show(fresh, rosters, ayrton);
        fresh.sort(DriverResultsModel::DriverColumn, Qt::AscendingOrder);
        QCOMPARE(rows(model), rows(fresh));
        QCOMPARE(
            rows(model),
            (QStringList{QStringLiteral("Ayrton @ Endurance League"), QStringLiteral("ayrton @ Empty lobby"),
                         QStringLiteral("Aaron @ GT3 Sprint"), QStringLiteral("Lena Ortiz @ GT3 Sprint"),
                         QStringLiteral("max verstappen @ Endurance League"), QStringLiteral("Zed @ GT3 Sprint")}));
    }

    // With friends only on, the friends seen nowhere stay after the drivers in every order.
    void model_sort_keeps_the_friends_seen_nowhere_last()
    {
        DriverResultsModel model;
        show(model, friends_night(),
             {QStringLiteral("Zoe"), QStringLiteral("Lena Ortiz"), QStringLiteral("bob"), QStringLiteral("Ayrton")});
        model.set_friends_only();
        model.sort(DriverResultsModel::DriverColumn, Qt::DescendingOrder);
        QCOMPARE(
            rows(model),
            (QStringList{QStringLiteral("Lena Ortiz @ GT3 Sprint"), QStringLiteral("Ayrton @ Endurance League"),
                         QStringLiteral("Ayrton @ Club race"), QStringLiteral("Zoe @ -"), QStringLiteral("bob @ -")}));
        model.sort(DriverResultsModel::ServerColumn, Qt::AscendingOrder);
        QCOMPARE(rows(model),
                 (QStringList{QStringLiteral("Ayrton @ Club race"), QStringLiteral("Ayrton @ Endurance League"),
                              QStringLiteral("Lena Ortiz @ GT3 Sprint"), QStringLiteral("bob @ -"),
                              QStringLiteral("Zoe @ -")}));
    }
};

QTEST_GUILESS_MAIN(TestDriverSearch)
#include "test_driver_search.moc"
