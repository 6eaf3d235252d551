// Which desktop notifications are due from pass to pass: friends starting to drive, favorites
// getting drivers, what a server that did not answer must not set off, and how many a pass gives
// whatever the rosters say.
#include "watch/notification_watch.h"

#include "core/driver_name.h"
#include "core/network_text.h"

#include <QTest>

#include <algorithm>

using namespace lapwire::watch;
using namespace lapwire::core;

namespace {

Translate in(const QString& language)
{
    // The language is captured by copy: the returned function is called after this one has
    // returned, when the reference parameter may no longer be valid.
    return [language](const QString& key) { return translate(language, key); };
}

using Clock = NotificationWatch::Clock;

// A pass `minutes` into the run.
Clock::time_point at(std::chrono::minutes minutes)
{
    // Pass times are counted from a fixed point one hour after the clock's epoch, so a run does
    // not depend on the real time and at({}) differs from a default time_point.
    return Clock::time_point() + std::chrono::hours(1) + minutes;
}

// Server "A" listens at 192.0.2.65:27015, "B" at 192.0.2.66:27015 and so on.
QString ip_of(QChar letter)
{
    // The letter's character code is the last number of the address: A is 65, F is 70, Z is 90.
    return QStringLiteral("192.0.2.%1").arg(letter.unicode());
}

// The key that written compares with to get back from a notification to its letter. pass_of gives
// its records an ip but no port, so the two agree only while a new ServerRecord starts with port
// 27015.
QString key_of(QChar letter)
{
    return ServerRecord::make_address_key(ip_of(letter), QStringLiteral("27015"));
}

// One pass written as "A=Max,Lena; B=?; F=~; C=":
//   X=names  the server answered, these drivers on it (as many players as names);
//   X=?      the server's values are fresh but its roster did not answer;
//   X=~      the roster answered nobody, but the record has no values this pass: the server did not
//            answer the live pass and keeps old numbers ("5/20") with no ping;
// a server not written is not listed at all.
WatchPass pass_of(const QString& text)
{
    WatchPass pass;
    // F and G are favorites of the pass even when the text does not list them, so "A=" is a pass
    // with two unlisted favorites. G has no name, which makes the watch fall back to the server's.
    // The kinds are left at their defaults, and the rows count on both being on.
    pass.favorites = {{key_of(u'F'), QStringLiteral("Friday League")}, {key_of(u'G'), QString()}};
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        // Trimmed because "A=Max; B=" leaves a blank before the B, and the first character of this
        // text becomes the address.
        const QString server = part.section(u'=', 0, 0).trimmed();
        // Nothing after the "=" gives an empty state, which falls through to the last branch
        // below: the server answered and nobody is on it.
        const QString state = part.section(u'=', 1).trimmed();
        auto record = std::make_shared<ServerRecord>();
        record->name = QStringLiteral("Server ") + server;
        record->map = QStringLiteral("Interlagos");
        record->ip = ip_of(server.at(0));
        // The roster is given the shared record, not a copy, so values set on the record from here
        // on are seen through both the roster and pass.records.
        ServerRoster roster{record, ServerRoster::State::answered, {}};
        if (state == u'?') {
            // Only the roster is missing here. The ping below marks the numbers as fresh, so the
            // watch learns that five drive there but not who they are.
            roster.state = ServerRoster::State::silent;
            record->set_players_text(QStringLiteral("5/20"));
            record->ping = 40;
        } else if (state == u'~') {
            // No ping is set, and that alone tells these old numbers from fresh ones. The roster
            // stays "answered" with no drivers, so a watch that trusted it by itself would take
            // the friends as gone.
            record->set_players_text(QStringLiteral("5/20"));
        } else {
            // SkipEmptyParts turns an empty state into no drivers at all; without it there would
            // be one driver with an empty name and a count of 1. Names are not trimmed one by one,
            // so write them with no blank after the comma.
            roster.drivers = state.split(u',', Qt::SkipEmptyParts);
            record->set_players(QString::number(roster.drivers.size()), QStringLiteral("20"));
            record->ping = 40;
        }
        pass.records.push_back(record);
        pass.rosters.push_back(roster);
    }
    // Has to come after the loop, since it looks the names up in the finished rosters. The order
    // of the names given here does not decide the order of telling: "A=Max,Lena,Jörg" is told in
    // just that order, though Jörg comes before Lena here.
    pass.friends = find_friends(pass.rosters, {QStringLiteral("Max"), QStringLiteral("Jörg"), QStringLiteral("Lena")});
    return pass;
}

// The notifications written as "Max@A fav@F more:2/3": who (a friend's name, "fav" for the favorite
// F), then the server's letter as its address key gives it; the summary as the friends and servers
// it counts.
QString written(const std::vector<Notification>& due)
{
    QStringList words;
    for (const Notification& notification : due) {
        if (notification.kind == Notification::Kind::friends_summary) {
            // The counts are read out of the title by position, the first word and the last but
            // one: "2 more friends started driving on 2 servers" gives more:2/2. This holds only
            // for a wording that keeps them there, as the English one does.
            const QStringList numbers = notification.title.split(u' ');
            words << QStringLiteral("more:%1/%2").arg(numbers.value(0), numbers.value(numbers.size() - 2));
            continue;
        }
        // Favorite F is "Friday League"; a favorite without a name is told with its server's.
        const bool friday = notification.kind == Notification::Kind::favorite_busy &&
            notification.who == QStringLiteral("Friday League");
        const QString who = friday ? QStringLiteral("fav") : notification.who;
        // Stays "?" when no letter has the notification's key, as with the servers of the flapping
        // roster test, whose addresses lie outside those of ip_of.
        QString server = QStringLiteral("?");
        for (QChar letter = u'A'; letter <= u'Z'; letter = QChar(letter.unicode() + 1)) {
            if (key_of(letter) == notification.address_key) {
                server = letter;
            }
        }
        words << who + u'@' + server;
    }
    // With nothing due this is an empty text, which is what a quiet pass has in the expected
    // lists.
    return words.join(u' ');
}

}  // namespace

// Qt Test runs the private slots in the order declared here and feeds a slot from the one of the
// same name ending in _data. No watch is shared between slots or rows: what a NotificationWatch
// remembers from pass to pass is what is tested, so a test that needs a blank memory makes a new
// one.
class TestNotificationWatch final : public QObject {
    Q_OBJECT

private slots:
    void pass_to_pass_data();
    void pass_to_pass();
    void a_flapping_hostile_roster_tells_little();
    void summary_says_how_many_data();
    void summary_says_how_many();
    void kinds_switched_off();
    void texts_name_the_server_in_the_language();
    void seat_wait_data();
    void seat_wait();
};

void TestNotificationWatch::pass_to_pass_data()
{
    QTest::addColumn<QStringList>("passes");
    // Needs as many entries as "passes", with an empty text for a pass that tells nothing.
    QTest::addColumn<QStringList>("expected");  // what each pass gives, in order

    // Friends.
    QTest::newRow("friend already driving at the first pass") << QStringList{"A=Max"} << QStringList{"Max@A"};
    // A friend found at the very first pass is told, unlike a favorite that is already busy then.
    QTest::newRow("friend staying never repeats, one joining is told")
        << QStringList{"A=Max", "A=Max,Lena", "A=Max,Lena", "A=Max"} << QStringList{"Max@A", "Lena@A", "", ""};
    QTest::newRow("friend missing from one pass is not new when back")
        << QStringList{"A=Max", "A=", "A=Max"} << QStringList{"Max@A", "", ""};
    QTest::newRow("friend flapping every other pass is told once")
        << QStringList{"A=Max,Lena", "A=", "A=Max,Lena", "A=", "A=Max,Lena", "A="}
        << QStringList{"Max@A Lena@A", "", "", "", "", ""};
    // The passes fall at minutes 0, 15 and 16: a pass takes one minute and "+14m" adds its 14 to
    // that. Max was last seen 16 minutes before he is back, which is past the cool-down.
    QTest::newRow("friend gone for the cool-down is told again")
        << QStringList{"A=Max", "+14m: A=", "A=Max"} << QStringList{"Max@A", "", "Max@A"};
    // Minutes 0, 13 and 14: two minutes less than in the row above, and still within the
    // cool-down.
    QTest::newRow("friend back just within the cool-down is not")
        << QStringList{"A=Max", "+12m: A=", "A=Max"} << QStringList{"Max@A", "", ""};
    // Minutes 0, 10, 20 and 21. It is 21 minutes since Max was told but only 11 since he was last
    // seen, so counting from the telling would wrongly give him again.
    QTest::newRow("the cool-down runs from when the friend was last seen")
        << QStringList{"A=Max", "+9m: A=Max", "+9m: A=", "A=Max"} << QStringList{"Max@A", "", "", ""};
    QTest::newRow("friend moving from A to B is told for B")
        << QStringList{"A=Max; B=", "A=; B=Max"} << QStringList{"Max@A", "Max@B"};
    QTest::newRow("friend moving back within the cool-down is not told again")
        << QStringList{"A=Max; B=", "A=; B=Max", "A=Max; B="} << QStringList{"Max@A", "Max@B", ""};
    QTest::newRow("silent roster is not the friend leaving")
        << QStringList{"A=Max", "A=?", "A=Max"} << QStringList{"Max@A", "", ""};
    // The roster is silent at minutes 1 and 22, and Max is back at 23. Time spent on a silent
    // server does not count as absence, or the cool-down would have run out.
    QTest::newRow("silent server keeps its friends past the cool-down")
        << QStringList{"A=Max", "A=?", "+20m: A=?", "A=Max"} << QStringList{"Max@A", "", "", ""};
    QTest::newRow("record without values is not the friend leaving")
        << QStringList{"A=Max", "A=~", "A=Max"} << QStringList{"Max@A", "", ""};
    QTest::newRow("server missing from a new load, back within the cool-down, tells nothing")
        << QStringList{"A=Max", "B=", "A=Max; B="} << QStringList{"Max@A", "", ""};
    // Minutes 0, 1 and 17. Unlike a silent server, one that is not listed does not hold on to its
    // friends, so the cool-down runs while it is away.
    QTest::newRow("server that left the list is forgotten: after the cool-down its friend is news")
        << QStringList{"A=Max", "B=", "+15m: A=Max; B="} << QStringList{"Max@A", "", "Max@A"};
    // A silent A keeps Max, yet that must not hold back the news that he is on B.
    QTest::newRow("friend moving while the old server is silent is told for the new one")
        << QStringList{"A=Max; B=", "A=?; B=Max", "A=; B=Max"} << QStringList{"Max@A", "Max@B", ""};
    // The roster has o and a combining mark where the friends' list has a single ö. The
    // notification carries the spelling of the list, so MAX is told as Max.
    QTest::newRow("names match ignoring case and decomposed accents")
        << QStringList{"A=MAX; B=Jo\u0308rg"} << QStringList{"Max@A Jörg@B"};
    QTest::newRow("the same friend on two servers is told for each")
        << QStringList{"A=Max; B=max"} << QStringList{"Max@A Max@B"};
    QTest::newRow("a name twice on one server is told once") << QStringList{"A=Max,MAX"} << QStringList{"Max@A"};
    QTest::newRow("a name that only contains a friend's is nobody")
        << QStringList{"A=Maxine,Ayrton"} << QStringList{""};
    // The same drivers in another order are no change.
    QTest::newRow("nothing new in a reload tells nothing")
        << QStringList{"A=Max,Lena; B=Jörg", "A=Lena,Max; B=Jörg"} << QStringList{"Max@A Lena@A Jörg@B", ""};

    // Favorites.
    QTest::newRow("favorite busy at the first pass stays quiet")
        << QStringList{"F=Zed", "F=Zed,Kai"} << QStringList{"", ""};
    QTest::newRow("favorite going from empty to busy is told once")
        << QStringList{"F=", "F=Zed", "F=Zed,Kai", "F=Kai"} << QStringList{"", "fav@F", "", ""};
    QTest::newRow("favorite flapping between empty and busy is told once within the cool-down")
        << QStringList{"F=", "F=Zed", "F=", "F=Zed"} << QStringList{"", "fav@F", "", ""};
    // Busy at minute 1, empty at 2, busy again at 18. Both are needed to be told again: having
    // been seen empty and the cool-down being over.
    QTest::newRow("favorite empty again, then busy after the cool-down, is told again")
        << QStringList{"F=", "F=Zed", "F=", "+15m: F=Zed"} << QStringList{"", "fav@F", "", "fav@F"};
    // The record still says 5/20, but without a ping those numbers do not count, so the favorite
    // is not taken as busy already and Zed's arrival is news.
    QTest::newRow("favorite not answering at the first pass counts as empty")
        << QStringList{"F=~", "F=Zed"} << QStringList{"", "fav@F"};
    QTest::newRow("favorite not listed at the first pass counts as empty")
        << QStringList{"A=", "F=Zed"} << QStringList{"", "fav@F"};
    // The unanswered pass must not count as empty, nor the last one as coming alive.
    QTest::newRow("busy favorite not answering keeps its state")
        << QStringList{"F=", "F=Zed", "F=~", "F=Zed"} << QStringList{"", "fav@F", "", ""};
    // The old 5/20 must neither tell the favorite nor mark it as busy, or the real arrival in the
    // last pass would be lost.
    QTest::newRow("empty favorite with stale numbers is not busy")
        << QStringList{"F=", "F=~", "F=Zed"} << QStringList{"", "", "fav@F"};
    QTest::newRow("favorite without a name is told with the server's")
        << QStringList{"G=", "G=Zed"} << QStringList{"", "Server G@G"};
    QTest::newRow("friend on a favorite gives both, friend first")
        << QStringList{"F=", "F=Max"} << QStringList{"", "Max@F fav@F"};

    // How many one pass gives.
    QTest::newRow("three are told one by one") << QStringList{"A=Max,Lena,Jörg"} << QStringList{"Max@A Lena@A Jörg@A"};
    // Four are due and three may be told. The summary takes one of the three places, so Max and
    // Lena on A are told, leaving Jörg on A and Max on B: two friends, two servers.
    QTest::newRow("beyond three, two and a summary of the other friends")
        << QStringList{"A=Max,Lena,Jörg; B=Max"} << QStringList{"Max@A Lena@A more:2/2"};
    // Six are due. After Max on A and on B there remain Max and Lena on C, Lena and Jörg on D:
    // four sightings, but three friends on two servers.
    QTest::newRow("the summary counts each friend and server once")
        << QStringList{"A=Max; B=Max; C=Max,Lena; D=Lena,Jörg"} << QStringList{"Max@A Max@B more:3/2"};
    // Three friends fill the three places exactly, so no summary is needed. F and G came alive
    // too, but favorites are neither summed up nor allowed to push a friend out.
    QTest::newRow("one friend left over is told as such, a favorite left over is not")
        << QStringList{"F=; G=", "A=Max,Lena; F=Jörg; G=Zed"} << QStringList{"", "Max@A Lena@A Jörg@F"};
    // Two friends leave one place: F takes it, and G is dropped without a summary.
    QTest::newRow("favorites fill the places friends leave")
        << QStringList{"F=; G=", "A=Max,Lena; F=Zed; G=Kai"} << QStringList{"", "Max@A Lena@A fav@F"};
    // Jörg on A and Max on B were only counted in the summary, but that is enough for them to be
    // taken as told.
    QTest::newRow("those summed up are not told again")
        << QStringList{"A=Max,Lena,Jörg; B=Max", "A=Max,Lena,Jörg; B=Max"} << QStringList{"Max@A Lena@A more:2/2", ""};
}

void TestNotificationWatch::pass_to_pass()
{
    QFETCH(QStringList, passes);
    QFETCH(QStringList, expected);
    // Ends the row here when the lists differ in length; expected.at(i) below would otherwise run
    // past the end.
    QCOMPARE(passes.size(), expected.size());
    NotificationWatch watch;
    // A pass a minute after the one before, "+14m: " 14 minutes more.
    std::chrono::minutes minutes{0};
    for (qsizetype i = 0; i < passes.size(); ++i) {
        QString text = passes.at(i);
        if (text.startsWith(u'+')) {
            // From "+14m: A=" the part before the first "m" is "+14", and mid(1) drops the sign.
            // The minutes come on top of the one already added after the last pass.
            minutes += std::chrono::minutes(text.section(u'm', 0, 0).mid(1).toInt());
            // Leaves a blank in front of the server's letter, which pass_of trims.
            text = text.section(u':', 1);
        }
        const QString told = written(watch.take_pass(pass_of(text), in(QStringLiteral("en")), at(minutes)));
        minutes += std::chrono::minutes(1);
        QVERIFY2(
            told == expected.at(i),
            qPrintable(
                QStringLiteral("pass %1 (%2): %3, expected %4").arg(i + 1).arg(passes.at(i), told, expected.at(i))));
    }
}

// Forty servers list the same three friends every other pass for an hour, a pass a minute: the
// first pass tells two of them and sums up the rest, and nothing more comes of it until the names
// have been gone for the cool-down.
void TestNotificationWatch::a_flapping_hostile_roster_tells_little()
{
    constexpr int servers = 40;
    const auto flood = [](bool listing) {
        WatchPass pass;
        for (int i = 1; i <= servers; ++i) {
            auto record = std::make_shared<ServerRecord>();
            record->name = QStringLiteral("Hostile %1").arg(i);
            record->ip = QStringLiteral("198.51.100.%1").arg(i);
            record->ping = 30;
            // When not listing, the roster is still "answered" with nobody on it and the record
            // has a ping, so the friends really count as gone and not as unknown.
            ServerRoster roster{record, ServerRoster::State::answered, {}};
            if (listing) {
                roster.drivers = QStringList{QStringLiteral("Max"), QStringLiteral("Lena"), QStringLiteral("Jörg")};
            }
            record->set_players(QString::number(roster.drivers.size()), QStringLiteral("24"));
            pass.records.push_back(record);
            pass.rosters.push_back(roster);
        }
        pass.friends =
            find_friends(pass.rosters, {QStringLiteral("Max"), QStringLiteral("Lena"), QStringLiteral("Jörg")});
        return pass;
    };
    NotificationWatch watch;
    const Translate t = in(QStringLiteral("en"));
    std::vector<Notification> told;
    std::size_t most_in_a_pass = 0;
    int minute = 0;
    const auto run = [&](bool listing) {
        // The minute moves on with each call, so the 60 passes of the first loop run from minute 0
        // to 59, with the names listed in the even ones.
        const std::vector<Notification> due = watch.take_pass(flood(listing), t, at(std::chrono::minutes(minute++)));
        most_in_a_pass = std::max(most_in_a_pass, due.size());
        told.insert(told.end(), due.begin(), due.end());
    };
    for (int pass = 0; pass < 60; ++pass) {
        run(pass % 2 == 0);
    }
    // The first pass has 120 sightings, three friends on 40 servers. Max and Lena on the first
    // server are told; the other 118 still cover all three friends and all 40 servers. As told
    // gathers the whole hour, this also shows that the other 59 passes gave nothing.
    QCOMPARE(written(told), QStringLiteral("Max@? Lena@? more:3/40"));
    QCOMPARE(told.back().title, QStringLiteral("3 more friends started driving on 40 servers"));
    // Equality checks both sides: no pass gave more, and the first one used all its places.
    QCOMPARE(most_in_a_pass, NotificationWatch::MAX_PER_PASS);

    // Gone for fifteen minutes, then back: news again, as little of it.
    told.clear();
    // The names were last listed at minute 58. These passes run from 60 to 74, and the names
    // return at 75, 17 minutes after they were last seen.
    for (int pass = 0; pass < 15; ++pass) {
        run(false);
    }
    QVERIFY(told.empty());
    run(true);
    QCOMPARE(written(told), QStringLiteral("Max@? Lena@? more:3/40"));
}

void TestNotificationWatch::summary_says_how_many_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");  // the friends summed up

    QTest::newRow("en: two friends, two servers") << "en"
                                                  << "A=Max,Lena,Jörg; B=Max"
                                                  << "2 more friends started driving on 2 servers"
                                                  << "Jörg, Max";
    // Max on A and B is told one by one, leaving him on C and D: one friend, two servers, and his
    // name only once in the body.
    QTest::newRow("de: one friend, two servers") << "de"
                                                 << "A=Max; B=Max; C=Max; D=Max"
                                                 << "1 weiterer Freund fährt jetzt auf 2 Servern"
                                                 << "Max";
    // Max on A and on B take the two places, so Lena and Jörg are left, both on B: the form for
    // several friends and a single server.
    QTest::newRow("fr: two friends, one server") << "fr"
                                                 << "A=Max; B=Max,Lena,Jörg"
                                                 << "2 autres amis ont commencé à rouler sur 1 serveur"
                                                 << "Lena, Jörg";
    QTest::newRow("es: one friend, two servers") << "es"
                                                 << "A=Max; B=Max; C=Max; D=Max"
                                                 << "1 amigo más empezó a correr en 2 servidores"
                                                 << "Max";
    QTest::newRow("it: two friends, two servers") << "it"
                                                  << "A=Max,Lena,Jörg; B=Max"
                                                  << "2 altri amici hanno iniziato a correre su 2 server"
                                                  << "Jörg, Max";
}

void TestNotificationWatch::summary_says_how_many()
{
    QFETCH(QString, language);
    QFETCH(QString, pass);
    NotificationWatch watch;
    const std::vector<Notification> due = watch.take_pass(pass_of(pass), in(language), at({}));
    // Checked before back() is used: only a full pass of more than three sightings ends with the
    // summary.
    QCOMPARE(due.size(), NotificationWatch::MAX_PER_PASS);
    const Notification& summary = due.back();
    QCOMPARE(summary.kind, Notification::Kind::friends_summary);
    QTEST(summary.title, "title");
    QTEST(summary.body, "body");
    // A summary covers several sightings, so it names no one server to open; its button leads to
    // the friends instead of a server's details.
    QVERIFY(summary.address_key.isEmpty());
    QVERIFY(!summary.replace_key.isEmpty());
    QCOMPARE(summary.open_label, translate(language, QStringLiteral("friends_racing")));
    // Each friend's own notification keeps its place on the desktop for that friend.
    QCOMPARE(due.front().replace_key, QStringLiteral("friend:") + driver_name_key(QStringLiteral("Max")));

    // Every form of the text, in every language, names both counts.
    for (const char* form : {"friend_server", "friend_servers", "friends_server", "friends_servers"}) {
        const QString text = translate(language, QStringLiteral("notify_summary_") + QLatin1String(form));
        QVERIFY2(text.contains(QStringLiteral("%1")) && text.contains(QStringLiteral("%2")), qPrintable(text));
    }
}

void TestNotificationWatch::kinds_switched_off()
{
    // What happens while a kind is off is still followed: switching it on tells only what changes
    // after that, not everything already going on.
    NotificationWatch watch;
    const Translate t = in(QStringLiteral("en"));
    int minute = 0;
    // Both watches below share this counter, so the second starts at minute 5. Only the time
    // between the passes of one watch matters.
    const auto next = [&minute] { return at(std::chrono::minutes(++minute)); };
    WatchPass off = pass_of(QStringLiteral("A=; F="));
    off.kinds = NotificationKinds{false, false};
    QCOMPARE(written(watch.take_pass(off, t, next())), QString());
    // Max starts driving and F goes from empty to busy while both kinds are off. The watch has to
    // note both without telling them.
    off = pass_of(QStringLiteral("A=Max; F=Zed"));
    off.kinds = NotificationKinds{false, false};
    QCOMPARE(written(watch.take_pass(off, t, next())), QString());
    // pass_of gives a pass with both kinds on again. Max and F are unchanged since the last pass,
    // so switching on is no news by itself.
    QCOMPARE(written(watch.take_pass(pass_of(QStringLiteral("A=Max; F=Zed")), t, next())), QString());
    QCOMPARE(written(watch.take_pass(pass_of(QStringLiteral("A=Max,Lena; B=Jörg; F=Zed")), t, next())),
             QStringLiteral("Lena@A Jörg@B"));

    // Friends only.
    WatchPass friends_only = pass_of(QStringLiteral("A=; F="));
    NotificationWatch other;
    friends_only.kinds.favorites = false;
    QCOMPARE(written(other.take_pass(friends_only, t, next())), QString());
    friends_only = pass_of(QStringLiteral("A=; F=Max"));
    // The kinds belong to the pass, not to the watch, and pass_of has just made a new pass with
    // both on, so the choice has to be set again.
    friends_only.kinds.favorites = false;
    // With both kinds on, this same change gives "Max@F fav@F", as a row of pass_to_pass shows.
    QCOMPARE(written(other.take_pass(friends_only, t, next())), QStringLiteral("Max@F"));
}

void TestNotificationWatch::texts_name_the_server_in_the_language()
{
    NotificationWatch watch;
    WatchPass pass = pass_of(QStringLiteral("A=Jörg"));
    // A name longer than any bubble shows, holding a place marker that must stay as it is.
    pass.records.front()->name = QStringLiteral("%2 ") + QString(300, u'x');
    pass.records.front()->map = QStringLiteral("Spa Francorchamps");
    const std::vector<Notification> due = watch.take_pass(pass, in(QStringLiteral("de")), at({}));
    QCOMPARE(due.size(), std::size_t(1));
    const Notification& told = due.front();
    QCOMPARE(told.kind, Notification::Kind::friend_driving);
    QCOMPARE(told.who, QStringLiteral("Jörg"));
    QCOMPARE(told.title, QStringLiteral("Jörg fährt gerade"));
    QCOMPARE(told.server_name, quoted_name(pass.records.front()->name));
    QCOMPARE(told.server_name.size(), MAX_QUOTED_NAME);
    // If the name were put into the text before the other values, its "%2" would be taken for a
    // place to fill and replaced.
    QVERIFY(told.server_name.startsWith(QStringLiteral("%2 xxx")));
    QCOMPARE(told.body, told.server_name + QStringLiteral("\nStrecke: Spa Francorchamps · Spieler: 1/20"));
    QCOMPARE(told.address_key, key_of(u'A'));
    QCOMPARE(told.open_label, QStringLiteral("Details"));
    for (const QString& language : interface_languages()) {
        // A new watch for each language: one that had already told Lena on A would stay quiet for
        // the next.
        NotificationWatch fresh;
        const std::vector<Notification> each = fresh.take_pass(pass_of(QStringLiteral("A=Lena")), in(language), at({}));
        QCOMPARE(each.size(), std::size_t(1));
        QVERIFY2(each.front().title.contains(QStringLiteral("Lena")), qPrintable(language));
        QVERIFY2(each.front().body.startsWith(QStringLiteral("Server A\n")), qPrintable(language));
        QVERIFY2(each.front().body.contains(QStringLiteral("Interlagos")), qPrintable(language));
        QVERIFY2(each.front().body.contains(QStringLiteral("1/20")), qPrintable(language));
    }
}

void TestNotificationWatch::seat_wait_data()
{
    QTest::addColumn<SeatWaitEnd>("end");
    QTest::addColumn<QString>("language");
    QTest::addColumn<Notification::Kind>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("joined") << SeatWaitEnd::joined << "en" << Notification::Kind::seat_free
                            << "A seat is free: joining";
    QTest::newRow("gave up") << SeatWaitEnd::gave_up << "it" << Notification::Kind::seat_gave_up
                             << "Attesa di un posto terminata";
    QTest::newRow("password needed") << SeatWaitEnd::password_needed << "de" << Notification::Kind::seat_password_needed
                                     << "Warten beendet: Der Server verlangt jetzt ein Passwort";
}

void TestNotificationWatch::seat_wait()
{
    QFETCH(SeatWaitEnd, end);
    QFETCH(QString, language);
    ServerRecord server;
    server.name = QStringLiteral("Sunday Sprint");
    server.map = QStringLiteral("Imola");
    server.set_players_text(QStringLiteral("24/24"));
    server.ip = QStringLiteral("198.51.100.4");
    server.port = 27016;
    // Made without a NotificationWatch, so no earlier pass, cool-down or limit per pass plays a
    // part.
    const Notification told = seat_wait_notification(end, server, in(language));
    QTEST(told.kind, "kind");
    QTEST(told.title, "title");
    QVERIFY(told.who.isEmpty());
    // The port here is not the 27015 of the other servers, so a key with a fixed port would fail.
    QCOMPARE(told.address_key, server.address_key());
    // The three texts are filled in by a single arg call, in the order name, track, players. The
    // expected body comes from the translation itself, so rewording it does not break this test,
    // while the titles above are fixed word for word.
    QCOMPARE(told.body, translate(language, QStringLiteral("notify_body")).arg("Sunday Sprint", "Imola", "24/24"));
}

// Starts the tests with a QCoreApplication, so they need no display; code that needs a GUI
// application cannot be tested here.
QTEST_GUILESS_MAIN(TestNotificationWatch)
#include "test_notification_watch.moc"
