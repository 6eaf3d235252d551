// When a favorite is told it has drivers, by its own choice (off, 1, 4, 8 or full) or, without
// one, by the Settings box: crossing its number upwards is told, once per cool-down, and only
// after the count was seen below it again. No window and no bus.
#include "watch/notification_watch.h"

#include <QTest>

using namespace lapwire::watch;
using namespace lapwire::core;

namespace {

using Clock = NotificationWatch::Clock;

const QString FAVORITE = ServerRecord::make_address_key(QStringLiteral("192.0.2.70"), QStringLiteral("27015"));

Translate english()
{
    return [](const QString& key) { return translate(QStringLiteral("en"), key); };
}

// One pass of the favorite written as "players/max": the server answered with these numbers; "?":
// it did not answer this pass and keeps its old numbers with no ping; "-": it is not listed.
WatchPass pass_of(const QString& state, std::optional<FavoriteAlert> alert, bool favorites_box)
{
    WatchPass pass;
    pass.kinds = NotificationKinds{true, favorites_box};
    pass.favorites.push_back(WatchedFavorite{FAVORITE, QStringLiteral("Friday League"), alert});
    if (state == u'-') {
        return pass;
    }
    auto record = std::make_shared<ServerRecord>();
    record->name = QStringLiteral("Friday League Server");
    record->map = QStringLiteral("Interlagos");
    record->ip = QStringLiteral("192.0.2.70");
    record->port = 27015;
    if (state == u'?') {
        record->set_players(QStringLiteral("30"), QStringLiteral("30"));
    } else {
        record->set_players(state.section(u'/', 0, 0), state.section(u'/', 1, 1));
        record->ping = 40;
    }
    pass.records.push_back(record);
    return pass;
}

}  // namespace

Q_DECLARE_METATYPE(std::optional<FavoriteAlert>)

class TestFavoriteAlertRule final : public QObject {
    Q_OBJECT

private slots:
    void crossing_the_number_data();
    void crossing_the_number();
    void a_changed_number_takes_the_favorite_as_found();
    void told_with_a_join();
};

void TestFavoriteAlertRule::crossing_the_number_data()
{
    QTest::addColumn<std::optional<FavoriteAlert>>("alert");  // the favorite's own choice
    QTest::addColumn<bool>("favorites_box");                   // the Settings box for favorites
    // A pass every minute unless one says "+Nm:" (that many minutes after the one before).
    QTest::addColumn<QStringList>("passes");
    QTest::addColumn<QString>("told");  // "x" for each pass that tells the favorite, "." for one that does not

    const std::optional<FavoriteAlert> follows;
    const auto own = [](FavoriteAlert alert) { return std::optional<FavoriteAlert>(alert); };
    const QStringList climbing{"0/20", "1/20", "3/20", "4/20", "7/20", "8/20", "12/20", "20/20"};

    // Without a choice of its own, the favorite follows the Settings box: coming alive when ticked.
    QTest::newRow("box ticked: comes alive") << follows << true << climbing << "x......";
    QTest::newRow("box not ticked: never") << follows << false << climbing << ".......";
    // A choice of its own wins over the box, either way.
    QTest::newRow("off, box ticked") << own(FavoriteAlert::off) << true << climbing << ".......";
    QTest::newRow("1, box not ticked") << own(FavoriteAlert::alive) << false << climbing << "x......";
    QTest::newRow("4") << own(FavoriteAlert::four) << false << climbing << "..x....";
    QTest::newRow("8") << own(FavoriteAlert::eight) << true << climbing << "....x..";
    QTest::newRow("full") << own(FavoriteAlert::full) << true << climbing << "......x";
    QTest::newRow("4, jumping over it from 2 to 9") << own(FavoriteAlert::four) << true
                                                   << QStringList{"2/20", "9/20"} << "x";

    // The first pass takes the favorite as found: already past its number is no news.
    QTest::newRow("4, already past it at the first pass")
        << own(FavoriteAlert::four) << true << QStringList{"6/20", "9/20", "12/20"} << "..";
    QTest::newRow("full, already full at the first pass")
        << own(FavoriteAlert::full) << true << QStringList{"24/24", "24/24"} << ".";

    // Down and up again: told again only after the cool-down, and only once below the number.
    QTest::newRow("8, falling below and back within the cool-down")
        << own(FavoriteAlert::eight) << true << QStringList{"5/20", "8/20", "+5m: 7/20", "+5m: 9/20"} << "x..";
    QTest::newRow("8, falling below and back after the cool-down")
        << own(FavoriteAlert::eight) << true << QStringList{"5/20", "8/20", "+10m: 7/20", "+6m: 9/20"} << "x.x";
    QTest::newRow("8, staying above for long is told once")
        << own(FavoriteAlert::eight) << true << QStringList{"5/20", "8/20", "+20m: 9/20", "+20m: 11/20"} << "x..";
    QTest::newRow("full, a seat freeing and taken again within the cool-down")
        << own(FavoriteAlert::full) << true << QStringList{"20/24", "24/24", "23/24", "24/24"} << "x..";
    QTest::newRow("full, a seat freeing and taken again after the cool-down")
        << own(FavoriteAlert::full) << true << QStringList{"20/24", "24/24", "+15m: 23/24", "24/24"} << "x.x";
    QTest::newRow("4, hovering around it is told once per cool-down")
        << own(FavoriteAlert::four) << true << QStringList{"3/20", "4/20", "3/20", "4/20", "3/20", "4/20"} << "x....";

    // A pass the server did not answer says nothing about its drivers.
    QTest::newRow("4, an unanswered pass keeps what was seen")
        << own(FavoriteAlert::four) << true << QStringList{"3/20", "?", "5/20"} << ".x";
    QTest::newRow("4, above before an unanswered pass is not news after it")
        << own(FavoriteAlert::four) << true << QStringList{"3/20", "5/20", "?", "6/20"} << "x..";
    QTest::newRow("4, not answering at the first pass counts as below")
        << own(FavoriteAlert::four) << true << QStringList{"?", "6/20"} << "x";
    QTest::newRow("full, a server that gives no maximum is never full")
        << own(FavoriteAlert::full) << true << QStringList{"0/0", "5/0", "30/0"} << "..";
}

void TestFavoriteAlertRule::crossing_the_number()
{
    QFETCH(std::optional<FavoriteAlert>, alert);
    QFETCH(bool, favorites_box);
    QFETCH(QStringList, passes);
    QFETCH(QString, told);
    NotificationWatch watch;
    Clock::time_point now = Clock::time_point() + std::chrono::hours(1);
    QString written;
    for (qsizetype i = 0; i < passes.size(); ++i) {
        QString state = passes.at(i);
        std::chrono::minutes step{1};
        if (state.startsWith(u'+')) {
            step = std::chrono::minutes(state.section(u'm', 0, 0).mid(1).toInt());
            state = state.section(u':', 1).trimmed();
        }
        now += step;
        const std::vector<Notification> due = watch.take_pass(pass_of(state, alert, favorites_box), english(), now);
        QVERIFY(due.size() <= 1);
        if (i > 0) {
            written += due.empty() ? u'.' : u'x';
        } else {
            QVERIFY2(due.empty(), "the first pass takes the favorite as found");
        }
    }
    QCOMPARE(written, told);
}

// A favorite whose number the user changes is taken as it is then: raising 1 to 8 on a server of
// five drivers, or lowering 8 to 1, is no news; reaching the new number later is. Ticking the box
// after a favorite came alive unseen tells nothing either.
void TestFavoriteAlertRule::a_changed_number_takes_the_favorite_as_found()
{
    NotificationWatch watch;
    Clock::time_point now = Clock::time_point() + std::chrono::hours(1);
    const auto take = [&](const QString& state, std::optional<FavoriteAlert> alert, bool box = true) {
        now += std::chrono::minutes(1);
        return watch.take_pass(pass_of(state, alert, box), english(), now).size();
    };
    QCOMPARE(take(QStringLiteral("0/20"), FavoriteAlert::alive), std::size_t(0));
    QCOMPARE(take(QStringLiteral("5/20"), FavoriteAlert::eight), std::size_t(0));
    QCOMPARE(take(QStringLiteral("5/20"), FavoriteAlert::alive), std::size_t(0));
    QCOMPARE(take(QStringLiteral("4/20"), FavoriteAlert::four), std::size_t(0));
    now += NotificationWatch::COOL_DOWN;
    QCOMPARE(take(QStringLiteral("3/20"), FavoriteAlert::four), std::size_t(0));
    QCOMPARE(take(QStringLiteral("6/20"), FavoriteAlert::four), std::size_t(1));

    NotificationWatch other;
    const auto take_other = [&](const QString& state, std::optional<FavoriteAlert> alert, bool box) {
        now += std::chrono::minutes(1);
        return other.take_pass(pass_of(state, alert, box), english(), now).size();
    };
    QCOMPARE(take_other(QStringLiteral("0/20"), std::nullopt, false), std::size_t(0));
    QCOMPARE(take_other(QStringLiteral("2/20"), std::nullopt, false), std::size_t(0));
    QCOMPARE(take_other(QStringLiteral("2/20"), std::nullopt, true), std::size_t(0));
    // An explicit off is followed the same way: switched to 1 later, it is no news.
    QCOMPARE(take_other(QStringLiteral("0/20"), FavoriteAlert::off, true), std::size_t(0));
    QCOMPARE(take_other(QStringLiteral("1/20"), FavoriteAlert::off, true), std::size_t(0));
    QCOMPARE(take_other(QStringLiteral("1/20"), FavoriteAlert::alive, true), std::size_t(0));
}

// Friends' and favorites' notifications offer to join; a seat wait's and the summary's do not.
void TestFavoriteAlertRule::told_with_a_join()
{
    NotificationWatch watch;
    const Clock::time_point start = Clock::time_point() + std::chrono::hours(1);
    QVERIFY(watch.take_pass(pass_of(QStringLiteral("3/20"), FavoriteAlert::four, true), english(), start).empty());
    const std::vector<Notification> due = watch.take_pass(pass_of(QStringLiteral("4/20"), FavoriteAlert::four, true),
                                                          english(), start + std::chrono::minutes(1));
    QCOMPARE(due.size(), std::size_t(1));
    QCOMPARE(due.front().kind, Notification::Kind::favorite_busy);
    QCOMPARE(due.front().title, QStringLiteral("Friday League has drivers now"));
    QCOMPARE(due.front().address_key, FAVORITE);
    QCOMPARE(due.front().join_label, QStringLiteral("Join"));
    QCOMPARE(due.front().open_label, QStringLiteral("Details"));

    ServerRecord server;
    server.name = QStringLiteral("Friday League Server");
    server.ip = QStringLiteral("192.0.2.70");
    server.port = 27015;
    for (const SeatWaitEnd end : {SeatWaitEnd::joined, SeatWaitEnd::gave_up}) {
        QVERIFY(seat_wait_notification(end, server, english()).join_label.isEmpty());
    }
    for (const QString& language : interface_languages()) {
        QVERIFY(!translate(language, QStringLiteral("notify_join")).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestFavoriteAlertRule)
#include "test_favorite_alert_rule.moc"
