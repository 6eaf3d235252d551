// The history of player counts against a file in a temporary folder: what a pass keeps, how old
// samples fold into the week and go, local hours across a daylight-saving change, and a file that
// is damaged, newer, full, read-only or locked.
#include "history/history.h"
#include "history/history_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <sqlite3.h>

#include <functional>

#include "support/read_only_folder.h"

using namespace lapwire;
using namespace lapwire::history;

namespace {

// Wednesday 2026-06-03 12:00 UTC.
std::int64_t june()
{
    // Built in UTC, so the hour of the week the tests expect does not depend on the zone of the
    // machine. The moment is on the full hour: passes up to 3599 s later still count in the same
    // hour.
    return QDateTime(QDate(2026, 6, 3), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

constexpr std::int64_t DAY = 86400;

// The number goes into the address alone, then come the unit separator U+001F and the port. Tests
// go up to key(1499), which gives 10.0.0.1499: no valid address, but here the key only has to be
// distinct text.
QString key(int n)
{
    return QStringLiteral("10.0.0.%1").arg(n) + QChar(u'\x1f') + QStringLiteral("27015");
}

// The name follows from the number, so repeated passes for one server never change its name by
// accident.
std::vector<PassCount> one(int n, long long players)
{
    return {PassCount{key(n), QStringLiteral("Server %1").arg(n), players}};
}

// Runs SQL on the file with a connection of its own.
bool run_sql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    // Held in a variable of its own because sqlite3_open gets a bare pointer into it.
    const QByteArray name = QFile::encodeName(path);
    bool ok = sqlite3_open(name.constData(), &db) == SQLITE_OK &&
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Runs on failure too: sqlite3_open usually hands out a connection even when it reports an
    // error, and closing a null one does nothing.
    sqlite3_close(db);
    return ok;
}

// A file that is missing or cannot be opened gives an empty array, the same as an empty file.
QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

using Spoil = std::function<bool(const QString&)>;
// Lets a function travel through a QVariant, which is how Qt Test hands a table column to QFETCH.
Q_DECLARE_METATYPE(Spoil)

class TestHistoryStore final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and again before each row of a data table, so no row
    // sees the file of another.
    void init();
    // Qt Test pairs slots by name: the one ending in _data fills the table, then the one without
    // the ending runs once per row.
    void a_count_is_clamped_data();
    void a_count_is_clamped();
    void one_sample_per_server_per_pass();
    void servers_per_pass_are_bounded();
    void an_unchanged_count_is_kept_sparsely();
    void old_samples_fold_into_the_week();
    void a_year_old_history_is_dropped();
    void the_game_s_week_sums_the_servers_means();
    void busiest_servers_come_first();
    void local_hours_follow_the_zone_across_a_daylight_saving_change();
    void a_clock_moved_back_is_no_clash();
    void an_unreadable_file_is_kept_aside_data();
    void an_unreadable_file_is_kept_aside();
    void a_newer_file_is_never_written();
    void a_full_disk_pauses_and_keeps_what_was_there();
    void a_read_only_place_pauses();
    void a_locked_file_pauses();
    void clear_forgets_everything();
    void the_writer_thread_records_and_says_a_pause_once();

private:
    // Assigning a new folder in init() deletes the previous one with its contents. A store or
    // connection local to a test is closed by then.
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

void TestHistoryStore::init()
{
    // QSignalSpy keeps the argument of History::paused as a QVariant and needs the type known for
    // that. Registering it again before each test does no harm.
    qRegisterMetaType<HistoryPause>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    path_ = dir_->filePath(QStringLiteral("history.sqlite"));
}

void TestHistoryStore::a_count_is_clamped_data()
{
    QTest::addColumn<long long>("sent");
    QTest::addColumn<int>("kept");
    QTest::newRow("ordinary") << 17LL << 17;
    QTest::newRow("none") << 0LL << 0;
    QTest::newRow("negative") << -5LL << 0;
    // Must saturate, not wrap: cut to eight bits, 300 would come out as 44.
    QTest::newRow("too many") << 300LL << 255;
    // The low 32 bits of 2^40 are all zero, so a count narrowed to int before the clamp would be
    // kept as 0 instead of 255.
    QTest::newRow("huge") << (1LL << 40) << 255;
}

void TestHistoryStore::a_count_is_clamped()
{
    QFETCH(long long, sent);
    QFETCH(int, kept);
    HistoryStore store;
    // Opening and recording return an optional HistoryPause: empty means it worked, so success
    // reads as a negation throughout these tests.
    QVERIFY(!store.open(path_));
    QVERIFY(!store.record(june(), one(1, sent)));
    const auto samples = store.counts_between(key(1), june() - 10, june() + 10);
    QCOMPARE(samples, (std::vector<core::PlayerCountSample>{{june(), kept}}));
}

void TestHistoryStore::one_sample_per_server_per_pass()
{
    HistoryStore store;
    QVERIFY(!store.open(path_));
    std::vector<PassCount> pass = one(1, 5);
    // Same key, other name and count. The first entry of a pass wins: 5 is kept and 9 is dropped.
    pass.push_back(PassCount{key(1), QStringLiteral("Again"), 9});
    QVERIFY(!store.record(june(), pass));
    QCOMPARE(store.sample_rows(), std::int64_t(1));
    QCOMPARE(store.counts_between(key(1), 0, june() * 2).front().players, 5);
    const core::WeekActivity week = store.week_of_server(key(1), QTimeZone::utc(), june());
    // The week's tally must skip the duplicate as well; counting entries instead of servers would
    // give 2 here.
    QCOMPARE(week.samples[HistoryStore::utc_hour_of_week(june())], 1u);
}

void TestHistoryStore::servers_per_pass_are_bounded()
{
    HistoryStore store;
    QVERIFY(!store.open(path_));
    std::vector<PassCount> pass;
    for (int i = 0; i < 1500; ++i) {
        // Counts from 255 up all clamp to 255, so many servers tie for busiest below. Which of
        // them comes first does not matter, since their names are alike.
        pass.push_back(PassCount{key(i), QString(5000, u'x'), i});
    }
    QVERIFY(!store.record(june(), pass));
    QCOMPARE(store.server_rows(), static_cast<std::int64_t>(HistoryStore::MAX_SERVERS_PER_PASS));
    const auto busy = store.busiest_at(HistoryStore::utc_hour_of_week(june()), 1, QTimeZone::utc(), june());
    // Checked before front() is used: a failed QCOMPARE leaves the test, so an empty result is
    // never dereferenced.
    QCOMPARE(busy.size(), 1u);
    QCOMPARE(busy.front().name.size(), HistoryStore::MAX_NAME_LENGTH);
}

void TestHistoryStore::an_unchanged_count_is_kept_sparsely()
{
    HistoryStore store;
    QVERIFY(!store.open(path_));
    // Twenty passes 30 s apart with the same count: one row, and the line ends where it was last seen.
    for (int i = 0; i < 20; ++i) {
        // The last of these passes is at 19 * 30 = 570 s, just short of the ten minutes after
        // which an unchanged count gets a row again.
        QVERIFY(!store.record(june() + i * 30, one(1, 7)));
    }
    QCOMPARE(store.sample_rows(), std::int64_t(1));
    // Two points from one row: the second, at 570 s, has no row behind it and comes from when the
    // count was last seen.
    QCOMPARE(store.counts_between(key(1), june() - 1, june() + 3600),
             (std::vector<core::PlayerCountSample>{{june(), 7}, {june() + 19 * 30, 7}}));
    // A change is a row at once, and a count that stays is repeated every ten minutes.
    QVERIFY(!store.record(june() + 20 * 30, one(1, 8)));
    // Exactly on the limit, which already counts as due. The rows are now 7 at 0 s, 8 at 600 s and
    // 8 at 1200 s.
    QVERIFY(!store.record(june() + 20 * 30 + HistoryStore::SAMPLE_REPEAT_SECONDS, one(1, 8)));
    QCOMPARE(store.sample_rows(), std::int64_t(3));
    // The usual week counts every pass.
    const core::WeekActivity week = store.week_of_server(key(1), QTimeZone::utc(), june());
    // 20 passes with 7 players and 2 with 8, the last 1200 s after noon, so all in one hour. Rows
    // left out as unchanged must still be counted here, or the average would lean towards counts
    // that change often.
    QCOMPARE(week.samples[HistoryStore::utc_hour_of_week(june())], 22u);
}

void TestHistoryStore::old_samples_fold_into_the_week()
{
    HistoryStore store;
    QVERIFY(!store.open(path_));
    const std::int64_t now = june();
    QVERIFY(!store.record(now - 20 * DAY, one(1, 12)));
    // One minute inside the fourteen days, so this sample must survive the prune as it is.
    QVERIFY(!store.record(now - 14 * DAY + 60, one(1, 4)));
    QVERIFY(!store.record(now, one(1, 6)));
    QVERIFY(!store.prune(now));
    // Fourteen days in full; the older sample is gone but its hour is still known.
    const auto samples = store.counts_between(key(1), 0, now);
    QCOMPARE(samples, (std::vector<core::PlayerCountSample>{{now - 14 * DAY + 60, 4}, {now, 6}}));
    const core::WeekActivity week = store.week_of_server(key(1), QTimeZone::utc(), now);
    // Twenty days before a Wednesday is a Thursday, while the two kept samples are both on
    // Wednesdays. The hour therefore holds the folded sample alone, and its average is exactly 12.
    const int how = HistoryStore::utc_hour_of_week(now - 20 * DAY);
    QCOMPARE(week.samples[how], 1u);
    QCOMPARE(week.average[how], 12.0);
}

void TestHistoryStore::a_year_old_history_is_dropped()
{
    HistoryStore store;
    QVERIFY(!store.open(path_));
    const std::int64_t now = june();
    QVERIFY(!store.record(now - 500 * DAY, one(1, 12)));
    QVERIFY(!store.record(now - 500 * DAY, one(2, 3)));
    // This later sighting is what keeps server 2 listed; server 1 has none.
    QVERIFY(!store.record(now - 200 * DAY, one(2, 9)));
    QVERIFY(!store.prune(now));
    // Server 1 was last seen more than a year ago: gone. Server 2's old block went, its newer stays.
    QCOMPARE(store.server_rows(), std::int64_t(1));
    QVERIFY(!store.week_of_server(key(1), QTimeZone::utc(), now).known());
    const core::WeekActivity week = store.week_of_server(key(2), QTimeZone::utc(), now);
    QCOMPARE(week.samples[HistoryStore::utc_hour_of_week(now - 200 * DAY)], 1u);
    // 500 days back is a Sunday and 200 days back a Saturday, so the two blocks of server 2 fall
    // in different hours. Summing the whole week shows that the Sunday one is really gone, not
    // just absent from the hour checked above.
    std::uint32_t all = 0;
    for (const std::uint32_t n : week.samples) {
        all += n;
    }
    QCOMPARE(all, 1u);
}

void TestHistoryStore::the_game_s_week_sums_the_servers_means()
{
    HistoryStore store;
    QVERIFY(!store.open(path_));
    // Server 1 has 10 and 20 (mean 15), server 2 has 4 and 4 twice (mean 4), in the same hour.
    QVERIFY(!store.record(june(), {PassCount{key(1), {}, 10}, PassCount{key(2), {}, 4}}));
    QVERIFY(!store.record(june() + 30, {PassCount{key(1), {}, 20}, PassCount{key(2), {}, 4}}));
    QVERIFY(!store.record(june() + 60, {PassCount{key(2), {}, 4}}));
    const core::WeekActivity week = store.week_of_game(QTimeZone::utc(), june());
    const int how = HistoryStore::utc_hour_of_week(june());
    // 15 + 4 = 19. Averaging the five samples together would give 42 / 5 = 8.4, the usual size of
    // one server instead of the players of the whole game.
    QCOMPARE(week.average[how], 19.0);
    QCOMPARE(week.samples[how], 5u);
    QCOMPARE(store.usual_at(key(1), how, QTimeZone::utc(), june()), std::optional<double>(15.0));
    // An hour without samples has no usual count, which differs from a usual count of 0. The
    // remainder wraps the last hour of the week round to the first.
    QCOMPARE(store.usual_at(key(1), (how + 1) % core::HOURS_PER_WEEK, QTimeZone::utc(), june()), std::nullopt);
}

void TestHistoryStore::busiest_servers_come_first()
{
    HistoryStore store;
    QVERIFY(!store.open(path_));
    // Recorded with the quietest first, so returning servers in the order they came in would fail.
    QVERIFY(!store.record(june(), {PassCount{key(1), QStringLiteral("Quiet"), 2},
                                   PassCount{key(2), QStringLiteral("Busy"), 20},
                                   PassCount{key(3), QStringLiteral("Middle"), 8}}));
    const auto busy = store.busiest_at(HistoryStore::utc_hour_of_week(june()), 2, QTimeZone::utc(), june());
    QCOMPARE(busy.size(), 2u);
    QCOMPARE(busy[0].name, QStringLiteral("Busy"));
    QCOMPARE(busy[0].address_key, key(2));
    QCOMPARE(busy[1].name, QStringLiteral("Middle"));
    QCOMPARE(busy[1].average, 8.0);
}

void TestHistoryStore::local_hours_follow_the_zone_across_a_daylight_saving_change()
{
    const QTimeZone berlin("Europe/Berlin");
    // Fails here when the system has no data for the zone, before the hours below could mislead.
    QVERIFY(berlin.isValid());
    HistoryStore store;
    QVERIFY(!store.open(path_));
    // A pass every 30 s through the night of 2026-03-29, when Berlin's clocks go from 02:00 to 03:00.
    const std::int64_t from = QDateTime(QDate(2026, 3, 28), QTime(22, 0), QTimeZone::utc()).toSecsSinceEpoch();
    // The clocks change at 01:00 UTC, so the six hours are three before the change and three after
    // it.
    const std::int64_t to = from + 6 * 3600;
    for (std::int64_t t = from; t < to; t += 30) {
        // The count moves on every 600 s, which is 20 passes, and starts again at 0 after 29. Both
        // rules for writing a row, a change and the ten minutes, thus keep the samples close
        // together.
        QVERIFY(!store.record(t, one(1, static_cast<int>((t - from) / 600) % 30)));
    }
    const auto samples = store.counts_between(key(1), from, to);
    QVERIFY(!samples.empty());
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // Times are compared in UTC, where the skipped local hour leaves no gap and no step back.
        QVERIFY(samples[i].utc_seconds > samples[i - 1].utc_seconds);
        QVERIFY(samples[i].utc_seconds - samples[i - 1].utc_seconds <= HistoryStore::SAMPLE_REPEAT_SECONDS);
    }
    // 2026-03-28 22:00 UTC is Saturday 23:00 in Berlin's winter and would be Sunday 00:00 in its
    // summer: read before the change and after it, the same hour lands in the local hour of then.
    const int utc_how = HistoryStore::utc_hour_of_week(from);
    // Days count from Monday as 0, so Saturday is 5.
    QCOMPARE(utc_how, core::hour_of_week(5, 22));
    // The time passed as now picks one offset for the whole week: here 21:00 UTC on Saturday, one
    // hour ahead in Berlin. The other reading is at 05:00 UTC on Sunday, two hours ahead.
    const std::int64_t winter = from - 3600;
    const std::int64_t summer = to + 3600;
    // A pass every 30 s makes 3600 / 30 = 120 samples per hour. The stored hour is 22 UTC: plus
    // one is Saturday 23, plus two is Sunday 0.
    QCOMPARE(store.week_of_server(key(1), berlin, winter).samples[core::hour_of_week(5, 23)], 120u);
    QCOMPARE(store.week_of_server(key(1), berlin, summer).samples[core::hour_of_week(6, 0)], 120u);
    // Every hour recorded is an hour read: no gap and no two hours on one.
    for (const std::int64_t now : {winter, summer}) {
        const core::WeekActivity week = store.week_of_server(key(1), berlin, now);
        int hours = 0;
        for (const std::uint32_t n : week.samples) {
            hours += n > 0 ? 1 : 0;
            // A shift by whole hours moves an hour's samples together, so a partly filled hour
            // would mean that some were split off or merged.
            QVERIFY(n == 0 || n == 120);
        }
        QCOMPARE(hours, 6);
    }
    // usual_at takes the hour the caller's moment falls in, in that moment's offset.
    const QDateTime saturday_night = QDateTime::fromSecsSinceEpoch(from + 60, berlin);
    QCOMPARE(saturday_night.time().hour(), 23);
    // The same moment supplies both the hour and the offset. Asking for hour 23 with a time after
    // the change would look at 21 UTC, where nothing was recorded.
    QVERIFY(store.usual_at(key(1), core::hour_of_week(saturday_night), berlin, from + 60).has_value());
}

void TestHistoryStore::a_clock_moved_back_is_no_clash()
{
    HistoryStore store;
    QVERIFY(!store.open(path_));
    QVERIFY(!store.record(june(), one(1, 3)));
    QVERIFY(!store.record(june() - 3600, one(1, 3)));
    // The same second as the pass before, with another count. Recording must still succeed, and
    // the three passes come back as two samples.
    QVERIFY(!store.record(june() - 3600, one(1, 4)));
    // Here now is earlier than the newest sample, and a sample from the future must not be taken
    // for an old one.
    QVERIFY(!store.prune(june() - 3600));
    const auto samples = store.counts_between(key(1), june() - 7200, june() + 10);
    QCOMPARE(samples.size(), 2u);
    QCOMPARE(samples.front().utc_seconds, june() - 3600);
}

void TestHistoryStore::an_unreadable_file_is_kept_aside_data()
{
    // The functions get the path as an argument because the table is filled before init() has made
    // the folder for a row. They return false when the damage could not be done, which stops the
    // test before it checks anything.
    QTest::addColumn<Spoil>("spoil");
    QTest::newRow("no database at all") << Spoil([](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray(9000, 'g')) == 9000;
    });
    QTest::newRow("garbage over a database") << Spoil([](const QString& path) {
        {
            // The inner scope closes the store before its file is overwritten, so no open
            // connection can write over the damage.
            HistoryStore store;
            if (store.open(path)) {
                return false;
            }
            std::vector<PassCount> pass;
            for (int i = 0; i < 300; ++i) {
                pass.push_back(PassCount{key(i), QStringLiteral("Server %1").arg(i), i % 30});
            }
            for (int p = 0; p < 20; ++p) {
                // Passes 700 s apart exceed the ten minutes, so each server gets a row each time
                // although its count stays: 300 * 20 = 6000 rows, enough to make the file long.
                if (store.record(june() + p * 700, pass)) {
                    return false;
                }
            }
        }
        // Past the header page: the file still opens, its check fails.
        QFile file(path);
        // The damage covers bytes 8192 to 16383. Asking for at least 20480 keeps it inside the
        // file, so the length stays as it was.
        if (!file.open(QIODevice::ReadWrite) || file.size() < 5 * 4096) {
            return false;
        }
        file.seek(2 * 4096);
        return file.write(QByteArray(2 * 4096, '\xa5')) == 2 * 4096;
    });
    QTest::newRow("an empty header") << Spoil([](const QString& path) {
        QFile file(path);
        // The right 16-byte signature, then nonsense where the header fields belong. The zero byte
        // is added separately because a QByteArray made from a C string ends before it.
        return file.open(QIODevice::WriteOnly) &&
            file.write(QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(200, '\xff')) > 0;
    });
}

void TestHistoryStore::an_unreadable_file_is_kept_aside()
{
    QFETCH(Spoil, spoil);
    QVERIFY(spoil(path_));
    const QByteArray spoiled = bytes_of(path_);
    HistoryStore store;
    // Damage is no pause: the store moves the file away and opens a new one in its place.
    QCOMPARE(store.open(path_).has_value(), false);
    QVERIFY(!store.kept_aside().isEmpty());
    QVERIFY(store.kept_aside().startsWith(path_ + QStringLiteral(".unreadable-")));
    // Kept byte for byte, so whatever can still be rescued from the old file is there.
    QCOMPARE(bytes_of(store.kept_aside()), spoiled);
    // A new file that works.
    QVERIFY(!store.record(june(), one(1, 5)));
    QCOMPARE(store.counts_between(key(1), 0, june() + 1).size(), 1u);
    store.close();
    HistoryStore again;
    QVERIFY(!again.open(path_));
    // Opening the replacement must not count as damage again, or each start would throw away the
    // history of the last.
    QVERIFY(again.kept_aside().isEmpty());
    QCOMPARE(again.server_rows(), std::int64_t(1));
}

void TestHistoryStore::a_newer_file_is_never_written()
{
    QVERIFY(run_sql(path_, "CREATE TABLE later(x); PRAGMA user_version=7;"));
    // Taken before the store touches the file, to show below that neither open nor record changed
    // a byte.
    const QByteArray before = bytes_of(path_);
    HistoryStore store;
    const std::optional<HistoryPause> pause = store.open(path_);
    QVERIFY(pause);
    QCOMPARE(pause->kind, HistoryPause::Kind::newer_version);
    QVERIFY(!store.is_open());
    // Recording into a store that did not open reports a pause again instead of dropping the pass
    // silently.
    QVERIFY(store.record(june(), one(1, 5)));
    QCOMPARE(bytes_of(path_), before);
    // A connection that had switched to write-ahead logging or written that way would have left
    // this file beside the database.
    QVERIFY(!QFile::exists(path_ + QStringLiteral("-wal")));
    // Nor read.
    HistoryStore reader;
    QVERIFY(reader.open(path_, HistoryStore::Mode::read));

    // Nor checked and kept aside, whatever its pages hold that this version cannot read.
    QFile::remove(path_);
    QVERIFY(run_sql(path_, "CREATE TABLE later(x); INSERT INTO later VALUES(randomblob(20000));"
                           "PRAGMA user_version=7;"));
    {
        QFile file(path_);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The blob of 20000 bytes is there to fill several pages. The second and third are then
        // overwritten, while the first, whose header holds user_version, stays readable.
        QVERIFY(file.size() >= 3 * 4096);
        file.seek(4096);
        file.write(QByteArray(2 * 4096, '\x5a'));
    }
    const QByteArray spoiled = bytes_of(path_);
    HistoryStore again;
    const std::optional<HistoryPause> newer = again.open(path_);
    QVERIFY(newer);
    QCOMPARE(newer->kind, HistoryPause::Kind::newer_version);
    // The version has to be looked at before the integrity check; the other way round, this file
    // would be moved aside as damaged.
    QVERIFY(again.kept_aside().isEmpty());
    QCOMPARE(bytes_of(path_), spoiled);
    QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files), QStringList());
}

void TestHistoryStore::a_full_disk_pauses_and_keeps_what_was_there()
{
    HistoryStore store;
    QVERIFY(!store.open(path_));
    QVERIFY(!store.record(june(), one(1, 5)));
    // Set after the first pass, so its sample is in the file before space runs out. The page limit
    // stands in for a full disk.
    store.set_max_pages(12);
    std::optional<HistoryPause> pause;
    // Stops at the first pause. The bound of 200 turns a pause that never comes into a failed
    // check instead of an endless loop.
    for (int p = 1; p < 200 && !pause; ++p) {
        std::vector<PassCount> pass;
        for (int i = 0; i < 200; ++i) {
            // Keys start at 2 and leave server 1 alone, and the count changes with each pass, so
            // every pass needs new rows and the file keeps growing.
            pass.push_back(PassCount{key(i + 2), QString(90, u'n'), (p + i) % 40});
        }
        pause = store.record(june() + p * 30, pass);
    }
    QVERIFY(pause);
    QCOMPARE(pause->kind, HistoryPause::Kind::disk_full);
    // The failed pass left nothing half-written, and what was there stays readable.
    QCOMPARE(store.counts_between(key(1), 0, june() + 1), (std::vector<core::PlayerCountSample>{{june(), 5}}));
}

void TestHistoryStore::a_read_only_place_pauses()
{
    {
        HistoryStore store;
        QVERIFY(!store.open(path_));
        QVERIFY(!store.record(june(), one(1, 5)));
    }
    // Closing the store has to fold the log back into the database; a log left behind would make
    // the read-only case below a different one.
    QVERIFY(!QFile::exists(path_ + QStringLiteral("-wal")));
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Applied after the history has been written, and to the folder as well, since SQLite creates
    // its journal files beside the database.
    ReadOnlyFolder folder(dir_->path());
    if (!folder.active()) {
        QSKIP("this machine cannot make a folder read-only");
    }
    HistoryStore store;
    const std::optional<HistoryPause> pause = store.open(path_);
    QVERIFY(pause);
    QCOMPARE(pause->kind, HistoryPause::Kind::read_only);
    QVERIFY(!store.is_open());
    // Made writable again so the temporary folder can be removed; Windows does not delete a
    // read-only file.
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestHistoryStore::a_locked_file_pauses()
{
    HistoryStore store;
    QVERIFY(!store.open(path_));
    sqlite3* other = nullptr;
    const QByteArray name = QFile::encodeName(path_);
    QCOMPARE(sqlite3_open(name.constData(), &other), SQLITE_OK);
    // Holds the write lock until the rollback below, so the store's own write cannot get in.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::optional<HistoryPause> pause = store.record(june(), one(1, 5));
    QVERIFY(pause);
    QCOMPARE(pause->kind, HistoryPause::Kind::locked);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Free again: written as before.
    QVERIFY(!store.record(june() + 30, one(1, 6)));
    // One row, from the second pass: the one refused while the file was locked is lost, not kept
    // back and written later.
    QCOMPARE(store.sample_rows(), std::int64_t(1));
}

void TestHistoryStore::clear_forgets_everything()
{
    HistoryStore store;
    QVERIFY(!store.open(path_));
    QVERIFY(!store.record(june(), one(1, 5)));
    QVERIFY(!store.record(june() + 30, one(2, 6)));
    QVERIFY(!store.clear());
    QCOMPARE(store.sample_rows(), std::int64_t(0));
    QCOMPARE(store.server_rows(), std::int64_t(0));
    QVERIFY(!store.week_of_game(QTimeZone::utc(), june()).known());
    // Server 1 again: its entry went with the clear, so it has to be created anew.
    QVERIFY(!store.record(june() + 60, one(1, 7)));
    QCOMPARE(store.counts_between(key(1), 0, june() + 100), (std::vector<core::PlayerCountSample>{{june() + 60, 7}}));
}

void TestHistoryStore::the_writer_thread_records_and_says_a_pause_once()
{
    std::int64_t now = june();
    {
        // The clock reads now by reference, so the test moves time by changing the variable. It is
        // declared outside the block because both History objects use it.
        History history(path_, nullptr, [&now] { return now; }, QTimeZone::utc());
        QSignalSpy paused(&history, &History::paused);
        history.record(one(1, 5));
        // The samples expected below are 30 s apart, so each pass must be dated when record() is
        // called; dated later by the writer thread, both could get the second time.
        now += 30;
        history.record(one(1, 6));
        // Waits for the writer thread, so the reader sees both passes.
        history.flush();
        // Signals from another thread arrive through the event loop. Without this the spy would be
        // empty even if a pause had been sent.
        QCoreApplication::processEvents();
        QVERIFY(paused.isEmpty());
        QCOMPARE(history.reader().counts_between(key(1), 0, now), (std::vector<core::PlayerCountSample>{{june(), 5}, {june() + 30, 6}}));
        QVERIFY(history.reader().week_of_server(key(1)).known());
        QVERIFY(!history.clear());
        QVERIFY(history.reader().counts_between(key(1), 0, now).empty());
    }
    // A newer program's file: one pause, however many passes follow, and nothing read.
    QFile::remove(path_);
    QVERIFY(run_sql(path_, "PRAGMA user_version=9;"));
    History history(path_, nullptr, [&now] { return now; }, QTimeZone::utc());
    QSignalSpy paused(&history, &History::paused);
    for (int i = 0; i < 3; ++i) {
        history.record(one(1, i));
    }
    history.flush();
    // Runs the event loop until the signal arrives, since it is delivered some time after flush()
    // returns.
    QTRY_COMPARE(paused.size(), 1);
    // Gives a second or third pause the time to arrive; the check before is already satisfied by
    // the first.
    QTest::qWait(50);
    QCOMPARE(paused.size(), 1);
    QCOMPARE(paused.front().front().value<HistoryPause>().kind, HistoryPause::Kind::newer_version);
    QVERIFY(history.reader().counts_between(key(1), 0, now).empty());
}

// Provides a QCoreApplication, whose event loop the queued signals need, and asks for no display.
QTEST_GUILESS_MAIN(TestHistoryStore)
#include "test_history_store.moc"
