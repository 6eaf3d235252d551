// recent.json, the recent servers' list and model, and how long ago a server was joined.
#include "core/diagnostics.h"
#include "core/texts.h"
#include "favorites/recent_model.h"
#include "favorites/recent_servers.h"
#include "support/favorites_folder.h"
#include "support/file_bytes.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace lapwire::core;
using namespace lapwire::favorites;

namespace {

// A fixed clock for the whole suite. Tests place joins before or after it with addSecs, so
// expected texts and file bytes don't depend on when they run.
const QDateTime NOW = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// Binds a language to the lookup, giving the one-argument translator that joined_ago_text and
// RecentModel take. The language is captured by value, so the returned function stays usable after
// a temporary argument is gone.
Translate in(const QString& language)
{
    return [language](const QString& key) { return translate(language, key); };
}

// Flattens the list to "address:port" in list order, so a single comparison checks which entries
// are there, their order and that none is doubled. Names and times are not part of it.
QStringList addresses(const RecentServers& recent)
{
    QStringList list;
    for (const RecentServer& server : recent.servers()) {
        list.push_back(server.ip + u':' + QString::number(server.port));
    }
    return list;
}

QString shown(const RecentModel& model, int row, int column)
{
    return model.index(row, column).data().toString();
}

// The status travels through the model as an int and is cast back here. A missing value would also
// read as 0, since QVariant::toInt gives 0 when there is nothing to convert.
LiveStatus status(const RecentModel& model, int row)
{
    return static_cast<LiveStatus>(model.index(row, RecentModel::StatusColumn).data(RecentModel::StatusRole).toInt());
}

// Wraps raw entry text in a well-formed version 1 file. The text is pasted in unchanged, so
// callers supply the commas between entries and may pass things that are not valid entries.
QByteArray file_with(const QByteArray& entries)
{
    return R"({"version": 1, "servers": [)" + entries + "]}";
}

}  // namespace

// Fixture for the tests of the list, its file and its model. Qt Test runs init and cleanup around
// each test function and around each data row, so every run starts with a new folder, no
// recent.json and no collected messages. A slot whose name ends in _data supplies the rows for the
// slot named without that ending.
class TestRecentServers final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Assigning a new folder destroys the one from the previous run, and QTemporaryDir removes
        // its contents with it. No test can see files left by another.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        path_ = dir_->filePath(QStringLiteral("recent.json"));
        // The fixture object is shared by all runs, so messages of an earlier test would otherwise
        // be counted in this one.
        printed_.clear();
        // Diagnostics printed while a test runs land in the same list as the messages returned by
        // load(). A check on printed_ therefore covers both.
        set_print_sink([this](const QString& line) { printed_.push_back(line); });
    }
    // The sink holds a pointer to this fixture, so it is taken out again after each run, including
    // a failed one.
    void cleanup() { set_print_sink({}); }

    // Pins the exact bytes of the file: member order, indentation, UTF-8 names and no newline at
    // the end. A change to the writer that alters any of these fails here even if the file still
    // loads.
    void saved_file_has_fixed_members_newest_first()
    {
        RecentServers recent(path_);
        // Loading when there is no file yet is an ordinary start: the list is empty, no file is
        // created, and the check on printed_ further down shows that no message is given either.
        printed_ += recent.load();
        QVERIFY(!QFileInfo::exists(path_));
        QCOMPARE(recent.size(), std::size_t{0});
        // The last argument is the query port. The second join leaves it out, which the list holds
        // as 0 and the file shows by having no query_port member.
        QVERIFY(recent.record_join(QStringLiteral("Orvanti GT3"), QStringLiteral("203.0.113.7"), 27015, NOW, 27016));
        QVERIFY(recent.record_join(QStringLiteral("Nürburgring «Nordschleife»"), QStringLiteral("race.example.org"),
                                   8766, NOW.addSecs(90)));
        // save() returns an optional failure, so an empty result means success and the negation is
        // the passing case.
        QVERIFY(!recent.save());
        // The join recorded last comes first. Its time is 12:00:00 plus 90 seconds, hence
        // 12:01:30Z, and whole seconds are written without a fraction.
        const QByteArray expected = "{\n"
                                    "  \"version\": 1,\n"
                                    "  \"servers\": [\n"
                                    "    {\n"
                                    "      \"name\": \"Nürburgring «Nordschleife»\",\n"
                                    "      \"address\": \"race.example.org\",\n"
                                    "      \"port\": 8766,\n"
                                    "      \"joined\": \"2026-12-16T12:01:30Z\"\n"
                                    "    },\n"
                                    "    {\n"
                                    "      \"name\": \"Orvanti GT3\",\n"
                                    "      \"address\": \"203.0.113.7\",\n"
                                    "      \"port\": 27015,\n"
                                    "      \"query_port\": 27016,\n"
                                    "      \"joined\": \"2026-12-16T12:00:00Z\"\n"
                                    "    }\n"
                                    "  ]\n"
                                    "}";
        QCOMPARE(read_bytes(path_), expected);

        RecentServers again(path_);
        printed_ += again.load();
        QVERIFY(printed_.isEmpty());
        QCOMPARE(addresses(again), QStringList({"race.example.org:8766", "203.0.113.7:27015"}));
        QCOMPARE(again.at(0).joined, NOW.addSecs(90));
        // The query port is written only where the list knew it.
        QCOMPARE(again.at(0).query_port, 0);
        QCOMPARE(again.at(1).query_port, 27016);
        // Saving a list that was only loaded has to reproduce the file byte for byte, so load and
        // save lose nothing and add nothing.
        QVERIFY(!again.save());
        QCOMPARE(read_bytes(path_), expected);
    }

    // An entry is identified by address and port together. After three joins the order is C, B, A;
    // joining A's address and port again lifts that entry to the top with its new name and time,
    // giving A, C, B. C shares A's address but has port 27016, so it stays a separate entry.
    void a_join_again_moves_the_server_to_the_top()
    {
        RecentServers recent(path_);
        recent.record_join(QStringLiteral("A"), QStringLiteral("10.0.0.1"), 27015, NOW);
        recent.record_join(QStringLiteral("B"), QStringLiteral("10.0.0.2"), 27015, NOW.addSecs(1));
        recent.record_join(QStringLiteral("C"), QStringLiteral("10.0.0.1"), 27016, NOW.addSecs(2));
        QVERIFY(recent.record_join(QStringLiteral("A renamed"), QStringLiteral("10.0.0.1"), 27015, NOW.addSecs(3)));
        QCOMPARE(addresses(recent), QStringList({"10.0.0.1:27015", "10.0.0.1:27016", "10.0.0.2:27015"}));
        QCOMPARE(recent.at(0).name, QStringLiteral("A renamed"));
        QCOMPARE(recent.at(0).joined, NOW.addSecs(3));
        // What could never be joined is not recorded.
        QVERIFY(!recent.record_join(QStringLiteral("bad"), QStringLiteral("10.0.0.1 -x"), 27015, NOW));
        QVERIFY(!recent.record_join(QStringLiteral("bad"), QStringLiteral("10.0.0.9"), 0, NOW));
        QVERIFY(!recent.record_join(QStringLiteral("bad"), QStringLiteral("10.0.0.9"), 65536, NOW));
        QCOMPARE(recent.size(), std::size_t{3});
        recent.clear();
        QCOMPARE(recent.size(), std::size_t{0});
        // Saving a cleared list writes a file with an empty servers array; it does not delete the
        // file or leave the old entries in it.
        QVERIFY(!recent.save());
        QCOMPARE(read_bytes(path_), QByteArray("{\n  \"version\": 1,\n  \"servers\": []\n}"));
    }

    // Covers the size limit on both ways into the list: joins recorded one by one, and a file that
    // already holds too many entries.
    void list_keeps_the_newest_fifty()
    {
        RecentServers recent(path_);
        // 51 joins, each a second later than the last, are one more than fits. S1 is the oldest
        // and drops out, so index 0 is S51 and index 49 is S2.
        for (int i = 1; i <= 51; ++i) {
            recent.record_join(QStringLiteral("S%1").arg(i), QStringLiteral("10.0.0.%1").arg(i), 27015, NOW.addSecs(i));
        }
        QCOMPARE(recent.size(), MAX_RECENT_SERVERS);
        QCOMPARE(recent.at(0).name, QStringLiteral("S51"));
        QCOMPARE(recent.at(49).name, QStringLiteral("S2"));
        QVERIFY(!recent.save());

        // A longer hand-written list keeps its newest fifty, and is kept aside before a save.
        QByteArray entries;
        // Entry i gets minute i of the same hour, padded to two digits so that the time is valid
        // ISO text: S7 has 12:07:00Z. The entries run oldest first, so the loader has to order
        // them before cutting; keeping the first fifty as written would keep the wrong ones.
        for (int i = 1; i <= 52; ++i) {
            entries += (i > 1 ? ", " : "") +
                QStringLiteral("{\"name\": \"S%1\", \"address\": \"10.0.0.%1\", \"port\": 27015, \"joined\": "
                               "\"2026-12-16T12:%2:00Z\"}")
                    .arg(i)
                    .arg(i, 2, 10, QChar(u'0'))
                    .toUtf8();
        }
        write_bytes(path_, file_with(entries));
        RecentServers read(path_);
        printed_ += read.load();
        QCOMPARE(read.size(), MAX_RECENT_SERVERS);
        QCOMPARE(read.at(0).name, QStringLiteral("S52"));
        QCOMPARE(read.at(49).name, QStringLiteral("S3"));
        // S1 and S2 are both cut, yet the cut is reported in one message, not one per entry.
        QCOMPARE(printed_.size(), 1);
        // The two dropped entries exist only in the file, so the next save must put the old file
        // aside before overwriting it.
        QVERIFY(read.file_kept_aside_at_save());
    }

    void no_password_is_ever_written()
    {
        // Hand-written members, a join password among them, are not carried over.
        write_bytes(path_,
                    file_with(R"({"name": "Locked", "address": "10.0.0.1", "port": 27015, )"
                              R"("joined": "2026-12-16T12:00:00Z", "password": "Zugang-9371"})"));
        RecentServers recent(path_);
        printed_ += recent.load();
        // An unknown member does not make the entry unusable; the entry is kept and only the extra
        // member is lost.
        QCOMPARE(recent.size(), std::size_t{1});
        recent.record_join(QStringLiteral("Other"), QStringLiteral("10.0.0.2"), 27015, NOW);
        QVERIFY(!recent.save());
        const QByteArray bytes = read_bytes(path_);
        QVERIFY(!bytes.contains("Zugang"));
        QVERIFY(!bytes.contains("password"));
        // The entry itself must still be there, otherwise the missing password would prove
        // nothing.
        QVERIFY(bytes.contains("Locked"));
    }

    void file_is_for_the_owner_only()
    {
#ifndef Q_OS_UNIX
        QSKIP("owner-only file modes are a Unix matter");
#else
        // With a mask of 022 a file created with ordinary modes would end up as 0644. Finding 0600
        // below therefore shows that save() restricts the file itself and does not lean on the
        // user's mask.
        const mode_t previous = ::umask(022);
        RecentServers recent(path_);
        recent.record_join(QStringLiteral("A"), QStringLiteral("10.0.0.1"), 27015, NOW);
        // The result is stored, not checked at once: QVERIFY returns from the function on failure,
        // and the mask, which applies to the whole process, has to be restored first.
        const std::optional<RecentFailure> failure = recent.save();
        ::umask(previous);
        QVERIFY(!failure);
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(path_).constData(), &info) == 0);
        // The mask 0777 strips the file type bits from st_mode, leaving the permissions.
        QCOMPARE(info.st_mode & 0777, mode_t{0600});
#endif
    }

    // Each row gives the entries of a file, the addresses that must survive in list order, and how
    // many entries are dropped. That last number is also the number of messages expected, one per
    // dropped entry.
    void entries_that_cannot_be_used_are_left_out_data()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<int>("left_out");
        // A usable entry joined at 11:00 UTC. Rows that test order or duplicates set a second
        // entry against this time.
        const QByteArray good =
            R"({"name": "G", "address": "10.0.0.1", "port": 27015, "joined": "2026-12-16T11:00:00Z"})";
        // Starts an object with a valid name, so a row spells out only the members it is about and
        // is rejected for those alone.
        const auto with = [](const char* members) -> QByteArray {
            return QByteArray(R"({"name": "X", )") + members + "}";
        };
        QTest::newRow("usable") << good << QStringList({"10.0.0.1:27015"}) << 0;
        // Neither the string nor the number is an object, so two entries are left out while the
        // good one before them is kept.
        QTest::newRow("not an object") << QByteArray(good + R"(, "10.0.0.2", 3)") << QStringList({"10.0.0.1:27015"})
                                       << 2;
        QTest::newRow("name not a text")
            << QByteArray(R"({"name": 1, "address": "10.0.0.2", "port": 1, "joined": "2026-12-16T11:00:00Z"})")
            << QStringList() << 1;
        QTest::newRow("address with a space")
            << with(R"("address": "10.0.0.2 -x", "port": 1, "joined": "2026-12-16T11:00:00Z")") << QStringList() << 1;
        QTest::newRow("no address") << with(R"("port": 1, "joined": "2026-12-16T11:00:00Z")") << QStringList() << 1;
        QTest::newRow("port 0") << with(R"("address": "10.0.0.2", "port": 0, "joined": "2026-12-16T11:00:00Z")")
                                << QStringList() << 1;
        QTest::newRow("port 65536") << with(R"("address": "10.0.0.2", "port": 65536, "joined": "2026-12-16T11:00:00Z")")
                                    << QStringList() << 1;
        QTest::newRow("port as text")
            << with(R"("address": "10.0.0.2", "port": "27015", "joined": "2026-12-16T11:00:00Z")") << QStringList()
            << 1;
        QTest::newRow("port with a fraction")
            << with(R"("address": "10.0.0.2", "port": 27015.5, "joined": "2026-12-16T11:00:00Z")") << QStringList()
            << 1;
        // Only the details ask on the query port, and they fall back on the game port.
        QTest::newRow("query port 0: kept without it")
            << with(R"("address": "10.0.0.2", "port": 1, "query_port": 0, "joined": "2026-12-16T11:00:00Z")")
            << QStringList({"10.0.0.2:1"}) << 0;
        QTest::newRow("query port as text: kept without it")
            << with(R"("address": "10.0.0.2", "port": 1, "query_port": "2", "joined": "2026-12-16T11:00:00Z")")
            << QStringList({"10.0.0.2:1"}) << 0;
        QTest::newRow("no time") << with(R"("address": "10.0.0.2", "port": 1)") << QStringList() << 1;
        // Without a zone or offset the text does not name one definite moment, so it could not be
        // ordered against the others.
        QTest::newRow("time without its zone")
            << with(R"("address": "10.0.0.2", "port": 1, "joined": "2026-12-16T11:00:00")") << QStringList() << 1;
        // Half past midnight at +01:00 is 23:30 UTC on the day before, which falls before year 1.
        // The range is judged after conversion to UTC, not on the year in the text.
        QTest::newRow("time before the first year in UTC")
            << with(R"("address": "10.0.0.2", "port": 1, "joined": "0001-01-01T00:30:00+01:00")") << QStringList() << 1;
        // The same at the other end: 23:30 at -01:00 is 00:30 UTC on 1 January 10000, a year that
        // no longer fits in four digits.
        QTest::newRow("time after the last year in UTC")
            << with(R"("address": "10.0.0.2", "port": 1, "joined": "9999-12-31T23:30:00-01:00")") << QStringList() << 1;
        // 12:30 at +01:00 is 11:30 UTC, half an hour after the good entry, so it comes first.
        QTest::newRow("time with an offset, newer")
            << QByteArray(good + "," +
                          with(R"("address": "10.0.0.2", "port": 1, "joined": "2026-12-16T12:30:00+01:00")"))
            << QStringList({"10.0.0.2:1", "10.0.0.1:27015"}) << 0;
        QTest::newRow("out of order: newest first")
            << QByteArray(good + "," + with(R"("address": "10.0.0.2", "port": 1, "joined": "2026-12-16T11:30:00Z")"))
            << QStringList({"10.0.0.2:1", "10.0.0.1:27015"}) << 0;
        // Both entries have the same address and port, so they are one server. The duplicate
        // counts as left out and is reported.
        QTest::newRow("listed twice: the newer stays")
            << QByteArray(good + "," +
                          with(R"("address": "10.0.0.1", "port": 27015, "joined": "2026-12-16T11:30:00Z")"))
            << QStringList({"10.0.0.1:27015"}) << 1;
    }

    void entries_that_cannot_be_used_are_left_out()
    {
        QFETCH(QByteArray, entries);
        QFETCH(int, left_out);
        write_bytes(path_, file_with(entries));
        RecentServers recent(path_);
        printed_ += recent.load();
        // QTEST fetches the "kept" column itself, which is why only the other two are fetched
        // above.
        QTEST(addresses(recent), "kept");
        QCOMPARE(printed_.size(), left_out);
        // Messages may say that an entry was dropped but must not repeat its address, since they
        // can end up in printed output.
        for (const QString& line : std::as_const(printed_)) {
            QVERIFY2(!line.contains(QStringLiteral("10.0.0")), qPrintable(line));
        }
        // The file is put aside at the next save only if an entry was lost. Dropping just a bad
        // query port counts as no loss.
        QCOMPARE(recent.file_kept_aside_at_save(), left_out > 0);
        // Loading must leave the file untouched, even when parts of it were rejected.
        QCOMPARE(read_bytes(path_), file_with(entries));
    }

    // A time goes back into the file as it was read, to the millisecond, and so does the query port.
    void times_are_written_back_as_read_data()
    {
        QTest::addColumn<QByteArray>("joined");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("to the second") << QByteArray("2026-12-16T15:08:00Z") << QByteArray("2026-12-16T15:08:00Z");
        // A fraction is always given three digits when written, so .5 comes back as .500.
        QTest::newRow("half a second") << QByteArray("2026-12-16T15:08:00.5Z") << QByteArray("2026-12-16T15:08:00.500Z");
        // Offsets are not preserved: the time is converted to UTC, 16:08 at +01:00 becoming
        // 15:08Z, with the milliseconds intact.
        QTest::newRow("milliseconds, with an offset")
            << QByteArray("2026-12-16T16:08:00.123+01:00") << QByteArray("2026-12-16T15:08:00.123Z");
        QTest::newRow("the first year") << QByteArray("0001-01-01T00:30:00Z") << QByteArray("0001-01-01T00:30:00Z");
        // Just inside the limit: the conversion moves it back to 22:30Z, still in year 9999.
        QTest::newRow("the last year") << QByteArray("9999-12-31T23:30:00+01:00") << QByteArray("9999-12-31T22:30:00Z");
    }

    // Exercises the file functions directly, without RecentServers. The result goes to a second
    // file, so what is checked comes from the writer and not from the input left in place.
    void times_are_written_back_as_read()
    {
        QFETCH(QByteArray, joined);
        QFETCH(QByteArray, written);
        write_bytes(path_, file_with("{\"name\": \"G\", \"address\": \"10.0.0.1\", \"port\": 27015, \"query_port\": 27016, "
                                     "\"joined\": \"" + joined + "\"}"));
        const auto read = read_recent_file(path_);
        QVERIFY(read);
        QCOMPARE(read->servers.size(), std::size_t{1});
        QVERIFY(read->skipped.isEmpty());

        const QString saved = dir_->filePath(QStringLiteral("saved.json"));
        QVERIFY(!write_recent_file(saved, read->servers));
        const QByteArray bytes = read_bytes(saved);
        QVERIFY2(bytes.contains(QByteArray("\"joined\": \"" + written + '"')), bytes.constData());
        const auto again = read_recent_file(saved);
        QVERIFY(again);
        QCOMPARE(again->servers.size(), std::size_t{1});
        // Compares the moments themselves, so a time that changed on its way through the file is
        // caught even where the texts look alike.
        QCOMPARE(again->servers.front().joined, read->servers.front().joined);
        QCOMPARE(again->servers.front().query_port, 27016);
    }

    // Four kinds of trouble: text that is not valid JSON, a top level that is not an object,
    // servers of the wrong type, and a sound file with one unusable entry. All must be treated
    // with the same care.
    void file_that_cannot_be_used_is_kept_until_a_change_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("stray comma") << QByteArray(R"({"version": 1, "servers": [],})");
        QTest::newRow("a bare list") << QByteArray("[]");
        QTest::newRow("servers not a list") << QByteArray(R"({"servers": {}})");
        QTest::newRow("one entry left out") << file_with(R"({"name": "A"})");
    }

    // Follows a damaged file through its life. Loading reports it and changes nothing on disk; the
    // first save after a join moves the old bytes into a file named recent.json.unreadable-* and
    // writes the new list; later saves add no further copy.
    void file_that_cannot_be_used_is_kept_until_a_change()
    {
        QFETCH(QByteArray, bytes);
        write_bytes(path_, bytes);
        RecentServers recent(path_);
        printed_ += recent.load();
        QVERIFY(!printed_.isEmpty());
        QCOMPARE(read_bytes(path_), bytes);
        const QStringList pattern = {QStringLiteral("recent.json.unreadable-*")};
        // No copy may appear just from loading, otherwise every start with a damaged file would
        // add one.
        QCOMPARE(QDir(dir_->path()).entryList(pattern, QDir::Files).size(), 0);
        recent.record_join(QStringLiteral("A"), QStringLiteral("10.0.0.1"), 27015, NOW);
        QVERIFY(!recent.save());
        const QStringList copies = QDir(dir_->path()).entryList(pattern, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(read_bytes(dir_->filePath(copies.first())), bytes);
        QVERIFY(read_bytes(path_).contains("10.0.0.1"));
        // The file on disk is now one this list wrote itself, so there is nothing left to preserve
        // and the count stays at 1.
        QVERIFY(!recent.save());
        QCOMPARE(QDir(dir_->path()).entryList(pattern, QDir::Files).size(), 1);
    }

    // The rows sit on both sides of each change of unit. Units are rounded down, so 359 seconds is
    // 5 minutes and one second short of a day is 23 hours. From 30 days on a date is shown in the
    // form of the language: 45 days before 16 December is 1 November, written 01.11.2026 in German
    // and 01/11/2026 in Spanish.
    void joined_ago_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("seconds_before");  // negative: a time ahead of now
        QTest::addColumn<QString>("expected");
        constexpr qint64 HOUR = 3600;
        constexpr qint64 DAY = 24 * HOUR;
        QTest::newRow("now") << "en" << qint64{0} << "just now";
        QTest::newRow("59 s") << "en" << qint64{59} << "just now";
        QTest::newRow("60 s") << "en" << qint64{60} << "1 min ago";
        QTest::newRow("5 min 59 s") << "en" << qint64{359} << "5 min ago";
        QTest::newRow("59 min 59 s") << "en" << HOUR - 1 << "59 min ago";
        QTest::newRow("1 h") << "en" << HOUR << "1 h ago";
        QTest::newRow("23 h 59 min") << "en" << DAY - 1 << "23 h ago";
        QTest::newRow("1 day") << "en" << DAY << "1 day ago";
        QTest::newRow("1 day 23 h") << "en" << 2 * DAY - 1 << "1 day ago";
        QTest::newRow("2 days") << "en" << 2 * DAY << "2 days ago";
        QTest::newRow("29 days 23 h") << "en" << 30 * DAY - 1 << "29 days ago";
        QTest::newRow("30 days: the date") << "en" << 30 * DAY << "2026-11-16";
        QTest::newRow("a year: the date") << "en" << 365 * DAY << "2025-12-16";
        // A join that seems to lie in the future, as after a clock correction, must not produce a
        // negative age.
        QTest::newRow("clock set back 5 s") << "en" << qint64{-5} << "just now";
        QTest::newRow("clock set back 3 h") << "en" << -3 * HOUR << "just now";
        QTest::newRow("de minutes") << "de" << qint64{300} << "vor 5 Min.";
        QTest::newRow("de days") << "de" << 3 * DAY << "vor 3 Tagen";
        QTest::newRow("de date") << "de" << 45 * DAY << "01.11.2026";
        QTest::newRow("fr hours") << "fr" << 2 * HOUR << "il y a 2 h";
        QTest::newRow("fr just now") << "fr" << qint64{1} << "à l'instant";
        QTest::newRow("es one day") << "es" << DAY + 5 << "hace 1 día";
        QTest::newRow("es date") << "es" << 45 * DAY << "01/11/2026";
        QTest::newRow("it days") << "it" << 7 * DAY << "7 giorni fa";
        QTest::newRow("it minutes") << "it" << qint64{120} << "2 min fa";
    }

    void joined_ago()
    {
        QFETCH(QString, language);
        QFETCH(qint64, seconds_before);
        // Noon UTC: the date is the same in every time zone the tests run in.
        QTEST(joined_ago_text(NOW.addSecs(-seconds_before), NOW, in(language)), "expected");
    }

    // An invalid QDateTime stands for no known time; it gives an empty text instead of an age or a
    // date.
    void joined_ago_of_no_time_is_empty()
    {
        QCOMPARE(joined_ago_text(QDateTime(), NOW, in(QStringLiteral("en"))), QString());
    }

    // Takes the model through a session: first display, live status arriving, a new join, and the
    // status being forgotten. The steps build on each other, as the signal counts and the moved
    // clock carry over.
    void model_shows_status_players_and_time()
    {
        RecentServers recent(path_);
        recent.record_join(QStringLiteral("Alpha"), QStringLiteral("1.1.1.1"), 27015, NOW.addSecs(-2 * 3600));
        recent.record_join(QString(), QStringLiteral("2.2.2.2"), 27020, NOW.addSecs(-300));
        QDateTime now = NOW;
        // The clock is captured by reference, so assigning to now moves time for the model. The
        // variable and the list are declared before the model and so outlive it.
        RecentModel model(recent, in(QStringLiteral("en")), [&now] { return now; });
        // Watches the model for the rest of the test and fails it if its signals, indexes or row
        // counts contradict each other.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), int{RecentModel::ColumnCount});
        // Newest first; a server that sent no name is shown by its address.
        QCOMPARE(shown(model, 0, RecentModel::NameColumn), QStringLiteral("2.2.2.2:27020"));
        QCOMPARE(shown(model, 0, RecentModel::JoinedColumn), QStringLiteral("5 min ago"));
        QCOMPARE(shown(model, 1, RecentModel::NameColumn), QStringLiteral("Alpha"));
        QCOMPARE(shown(model, 1, RecentModel::JoinedColumn), QStringLiteral("2 h ago"));
        QCOMPARE(model.index(1, 0).data(RecentModel::JoinedRole).toDateTime(), NOW.addSecs(-2 * 3600));
        QCOMPARE(status(model, 0), LiveStatus::unknown);

        // A finished load that listed Alpha by address and game port.
        const ServerIndex index{{ServerRecord::make_address_key(QStringLiteral("1.1.1.1"), QStringLiteral("27015")),
                                 listed_server(QStringLiteral("1.1.1.1"), 27015, QStringLiteral("7/24"))}};
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // An hour passes before the status arrives, so the same update must also refresh the ages:
        // Alpha goes from 2 h to 3 h.
        now = NOW.addSecs(3600);
        model.set_live_status(index, true);
        // One dataChanged signal covers the whole update and there is no reset. A reset would make
        // attached views drop their selection.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(status(model, 1), LiveStatus::online);
        QCOMPARE(shown(model, 1, RecentModel::PlayersColumn), QStringLiteral("7/24"));
        QCOMPARE(shown(model, 1, RecentModel::JoinedColumn), QStringLiteral("3 h ago"));
        // This server is missing from the index of a finished load, which makes it offline, no
        // longer unknown, and it has no player count.
        QCOMPARE(status(model, 0), LiveStatus::offline);
        QCOMPARE(shown(model, 0, RecentModel::PlayersColumn), QString());

        // Joining Alpha again puts it on top.
        recent.record_join(QStringLiteral("Alpha"), QStringLiteral("1.1.1.1"), 27015, now);
        // The list does not notify the model, so a join shows up only after refresh(). The order
        // of the rows changes, and this is announced as a reset.
        model.refresh();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(shown(model, 0, RecentModel::NameColumn), QStringLiteral("Alpha"));
        QCOMPARE(shown(model, 0, RecentModel::JoinedColumn), QStringLiteral("just now"));
        // Alpha moved from row 1 to row 0 and is still online: the status follows the server, not
        // the row.
        QCOMPARE(status(model, 0), LiveStatus::online);

        // A new load greys the dots at the next refresh.
        model.forget_live_status();
        model.refresh();
        QCOMPARE(status(model, 0), LiveStatus::unknown);
        QCOMPARE(shown(model, 0, RecentModel::PlayersColumn), QString());
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    // Path of recent.json inside dir_, set anew by init. The file does not exist until a test
    // writes or saves it.
    QString path_;
    // Messages returned by load() together with the lines caught by the print sink.
    QStringList printed_;
};

// Runs with a QCoreApplication, so no display is needed; the model is tested without a view.
QTEST_GUILESS_MAIN(TestRecentServers)
#include "test_recent_servers.moc"
