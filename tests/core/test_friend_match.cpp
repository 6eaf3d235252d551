// Where the friends drive as the rosters say: the one matcher the list's marks, the watch and
// the find window's friends read.
#include "core/friend_match.h"

#include "core/driver_name.h"

#include <QtTest>

using namespace lapwire::core;

namespace {

// A server the rosters name; its name is what the tables below write.
std::shared_ptr<ServerRecord> server_named(const QString& name, int port)
{
    auto record = std::make_shared<ServerRecord>();
    record->name = name;
    record->ip = QStringLiteral("203.0.113.7");
    record->port = port;
    return record;
}

// "friend@server:driver,server:driver" for each friend, in the list's order.
QStringList whereabouts(const FriendsOnServers& found)
{
    QStringList lines;
    for (const FriendsOnServers::Whereabouts& one : found.friends) {
        QStringList seats;
        for (const FriendsOnServers::Seat& seat : one.seats) {
            seats.push_back(seat.server->name + u':' + seat.driver);
        }
        lines.push_back(one.name + u'@' + seats.join(u','));
    }
    return lines;
}

// "server=friend,friend" for each server with friends on it, sorted by server.
QStringList by_server(const FriendsOnServers& found, const RosterList& rosters)
{
    QStringList lines;
    for (const ServerRoster& roster : rosters) {
        const auto names = found.by_server.constFind(roster.server->address_key());
        if (names != found.by_server.constEnd()) {
            lines.push_back(roster.server->name + u'=' + names->join(u','));
        }
    }
    lines.removeDuplicates();
    return lines;
}

// The sightings written as whereabouts(): "friend@server:driver,..." for each friend in the list's
// order, from the sightings alone (which must be in roster order).
QStringList sightings(const FriendsOnServers& found, const RosterList& rosters)
{
    QList<QStringList> seats(static_cast<qsizetype>(found.friends.size()));
    std::size_t last_roster = 0;
    for (const FriendsOnServers::Sighting& sighting : found.sightings) {
        if (sighting.roster < last_roster) {
            return {QStringLiteral("out of roster order")};
        }
        last_roster = sighting.roster;
        const ServerRoster& roster = rosters.at(sighting.roster);
        const QString& key = found.friends.at(sighting.friend_index).key;
        for (const QString& driver : roster.drivers) {
            if (driver_name_key(driver) == key) {
                seats[static_cast<qsizetype>(sighting.friend_index)].append(roster.server->name + u':' + driver);
                break;
            }
        }
    }
    QStringList lines;
    for (std::size_t i = 0; i < found.friends.size(); ++i) {
        lines.push_back(found.friends[i].name + u'@' + seats[static_cast<qsizetype>(i)].join(u','));
    }
    return lines;
}

}  // namespace

class TestFriendMatch final : public QObject {
    Q_OBJECT

private slots:
    // Every way a name can be found or not, as one table: case and accents, two drivers sharing a
    // name, a silent server's old names, and the rest.
    void where_friends_drive_data()
    {
        QTest::addColumn<QStringList>("friends");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("servers");
        QTest::newRow("one name on two servers")
            << QStringList({"max"}) << QStringList({"max@A:Max,B:MAX"}) << QStringList({"A=max", "B=max"});
        QTest::newRow("decomposed ö, other case")
            << QStringList({QStringLiteral("JO\u0308RG")}) << QStringList({QStringLiteral("JO\u0308RG@A:Jörg")})
            << QStringList({QStringLiteral("A=JO\u0308RG")});
        QTest::newRow("roster not answered yet, or silent")
            << QStringList({"Ana", "Zoe"}) << QStringList({"Ana@", "Zoe@"}) << QStringList();
        QTest::newRow("a name twice on one server is one seat")
            << QStringList({"Lena"}) << QStringList({"Lena@B:Lena,E:lena"}) << QStringList({"B=Lena", "E=Lena"});
        QTest::newRow("several friends on one server, in the list's order")
            << QStringList({"Lena", "Zed", "Max"}) << QStringList({"Lena@B:Lena,E:lena", "Zed@", "Max@A:Max,B:MAX"})
            << QStringList({"A=Max", "B=Lena,Max", "E=Lena"});
        QTest::newRow("a silent server's old names say nothing")
            << QStringList({"Zoe"}) << QStringList({"Zoe@"}) << QStringList();
        QTest::newRow("one key listed twice: the first one listed is found")
            << QStringList({"Max", "MAX"}) << QStringList({"Max@A:Max,B:MAX", "MAX@"})
            << QStringList({"A=Max", "B=Max"});
        QTest::newRow("part of a name is not the name") << QStringList({"Ma"}) << QStringList({"Ma@"}) << QStringList();
        QTest::newRow("no friends") << QStringList() << QStringList() << QStringList();
    }

    void where_friends_drive()
    {
        QFETCH(QStringList, friends);
        const auto roster = [](const char* name, int port, ServerRoster::State state, const QStringList& drivers) {
            return ServerRoster{server_named(QString::fromUtf8(name), port), state, drivers};
        };
        const RosterList rosters = {
            roster("A", 1, ServerRoster::State::answered, {QStringLiteral("Jörg"), QStringLiteral("Max")}),
            roster("B", 2, ServerRoster::State::answered, {QStringLiteral("MAX"), QStringLiteral("Lena")}),
            roster("C", 3, ServerRoster::State::asking, {QStringLiteral("Ana")}),
            roster("D", 4, ServerRoster::State::silent, {QStringLiteral("Zoe")}),
            roster("E", 5, ServerRoster::State::answered, {QStringLiteral("lena"), QStringLiteral(" LENA ")}),
        };
        const FriendsOnServers found = find_friends(rosters, friends);
        QTEST(whereabouts(found), "found");
        QTEST(by_server(found, rosters), "servers");
        QTEST(sightings(found, rosters), "found");
    }

    // As the rosters come in one by one, each passed on with the whole list: only a roster that
    // changed is matched (its names folded) again, and the result is the one a fresh match of the
    // same rosters gives. New friends match every roster again.
    void the_matcher_matches_only_what_changed()
    {
        const auto roster = [](const char* name, int port, ServerRoster::State state, const QStringList& drivers) {
            return ServerRoster{server_named(QString::fromUtf8(name), port), state, drivers};
        };
        RosterList rosters = {
            roster("A", 1, ServerRoster::State::answered, {QStringLiteral("Jörg"), QStringLiteral("Max")}),
            roster("B", 2, ServerRoster::State::asking, {}),
            roster("C", 3, ServerRoster::State::answered, {QStringLiteral("Lena"), QStringLiteral("Ana")}),
        };
        const QStringList friends{QStringLiteral("Max"), QStringLiteral("Lena"), QStringLiteral("Zoe")};
        const auto same_as_fresh = [&](const FriendMatcher& matcher) {
            const FriendsOnServers fresh = find_friends(rosters, friends);
            return whereabouts(matcher.result()) == whereabouts(fresh) &&
                by_server(matcher.result(), rosters) == by_server(fresh, rosters) &&
                sightings(matcher.result(), rosters) == sightings(fresh, rosters);
        };
        FriendMatcher matcher;
        matcher.set_friends(friends);
        QCOMPARE(matcher.update(rosters), (std::vector<std::size_t>{0, 1, 2}));
        QCOMPARE(matcher.names_folded(), std::size_t{4});
        QVERIFY(same_as_fresh(matcher));

        // Nothing new: nothing folded.
        QVERIFY(matcher.update(rosters).empty());
        QCOMPARE(matcher.names_folded(), std::size_t{4});

        // B's roster arrives, with Zoe on it.
        rosters[1].state = ServerRoster::State::answered;
        rosters[1].drivers = {QStringLiteral("ZOE"), QStringLiteral("Kai"), QStringLiteral("max")};
        QCOMPARE(matcher.update(rosters), std::vector<std::size_t>{1});
        QCOMPARE(matcher.names_folded(), std::size_t{7});
        QVERIFY(same_as_fresh(matcher));
        QCOMPARE(whereabouts(matcher.result()),
                 (QStringList{QStringLiteral("Max@A:Max,B:max"), QStringLiteral("Lena@C:Lena"),
                              QStringLiteral("Zoe@B:ZOE")}));

        // A roster goes silent and the last one leaves the list.
        rosters[0].state = ServerRoster::State::silent;
        rosters.pop_back();
        QCOMPARE(matcher.update(rosters), (std::vector<std::size_t>{0, 2}));
        QCOMPARE(matcher.names_folded(), std::size_t{7});
        QVERIFY(same_as_fresh(matcher));

        // Other friends: every roster again.
        matcher.set_friends({QStringLiteral("Kai")});
        QCOMPARE(matcher.update(rosters), (std::vector<std::size_t>{0, 1}));
        QCOMPARE(whereabouts(matcher.result()), QStringList{QStringLiteral("Kai@B:Kai")});
    }
};

QTEST_GUILESS_MAIN(TestFriendMatch)
#include "test_friend_match.moc"
