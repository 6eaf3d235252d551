// friends.json and the friends book: the file's bytes, what is left out and kept aside, and matching
// names by their key.
#include "core/diagnostics.h"
#include "favorites/friends_book.h"
#include "favorites/friends_store.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace lapwire::core;
using namespace lapwire::favorites;

namespace {

// Exercises a friends list kept in a JSON file, mostly through FriendsBook and, for times, through
// the read and write functions directly. A typical test writes bytes to a file in a fresh
// temporary directory, loads them into a book, changes and saves it, then compares the bytes on
// disk. Messages that load() returns and lines sent to the print sink are gathered in one list, so
// a test can count the complaints. Loading must leave the file untouched; only a save may replace
// it, after copying aside a file whose content would otherwise be lost.
const QDateTime ADDED = QDateTime(QDate(2026, 12, 16), QTime(15, 8), Qt::UTC);

// An entry of "friends" with this name. (Written without raw strings: moc loses its way in one
// that ends in a quote.)
QByteArray entry_named(const QByteArray& name)
{
    // The name goes in unescaped, so it must not hold a bare quote or backslash, or the JSON
    // around it breaks.
    return "{\"name\": \"" + name + "\"}";
}

// Returns an empty string both when there is no copy and when there are several, so a non-empty
// result means exactly one.
QString kept_copy_name(const QString& dir)
{
    const QStringList copies = QDir(dir).entryList({QStringLiteral("friends.json.unreadable-*")}, QDir::Files);
    return copies.size() == 1 ? copies.first() : QString();
}

}  // namespace

// QtTest runs the private slots as tests, feeding each one that has a "_data" twin row by row.
// init() and cleanup() surround every row, so no row sees another's file or messages.
class TestFriends final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Assigning a new directory destroys the previous one, which deletes its files, so
        // friends.json does not exist when a test starts.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        path_ = dir_->filePath(QStringLiteral("friends.json"));
        printed_.clear();
        // The sink captures this object, which is why cleanup() replaces it with an empty one
        // after each test, failed ones included.
        set_print_sink([this](const QString& line) { printed_.push_back(line); });
    }
    void cleanup() { set_print_sink({}); }

    void saved_file_has_fixed_members_and_keeps_names_as_they_are()
    {
        FriendsBook book(path_);
        printed_ += book.load();
        QVERIFY(!QFileInfo::exists(path_));  // a missing file is an empty list, and stays missing
        QCOMPARE(book.size(), std::size_t{0});
        QCOMPARE(book.add(QStringLiteral("  Jörg Müller "), ADDED), FriendsBook::Added::added);
        // 61 seconds carry into the minutes: 15:08:00 becomes 15:09:01 in the expected bytes
        // below.
        QCOMPARE(book.add(QStringLiteral("李小龍"), ADDED.addSecs(61)), FriendsBook::Added::added);
        // save() returns a failure if there was one, so an empty result means the file was
        // written.
        QVERIFY(!book.save());
        const QByteArray expected = "{\n"
                                    "  \"version\": 1,\n"
                                    "  \"friends\": [\n"
                                    "    {\n"
                                    "      \"name\": \"Jörg Müller\",\n"
                                    "      \"added\": \"2026-12-16T15:08:00Z\"\n"
                                    "    },\n"
                                    "    {\n"
                                    "      \"name\": \"李小龍\",\n"
                                    "      \"added\": \"2026-12-16T15:09:01Z\"\n"
                                    "    }\n"
                                    "  ]\n"
                                    "}";
        QCOMPARE(read_bytes(path_), expected);

        // A second book reads what the first one wrote; saving it again must give the same bytes,
        // so a load and save without changes alters nothing.
        FriendsBook again(path_);
        printed_ += again.load();
        QCOMPARE(again.names(), QStringList({QStringLiteral("Jörg Müller"), QStringLiteral("李小龍")}));
        QCOMPARE(again.friends().at(1).added, ADDED.addSecs(61));
        QVERIFY(!again.file_kept_aside_at_save());
        QVERIFY(printed_.isEmpty());
        QVERIFY(!again.save());
        QCOMPARE(read_bytes(path_), expected);
    }

    void file_is_for_the_owner_only()
    {
#ifndef Q_OS_UNIX
        QSKIP("owner-only file modes are a Unix matter");
#else
        // A mask of 022 leaves group and others their read permission, so the 0600 expected below
        // can't come from the mask and must be set by the save itself.
        const mode_t previous = ::umask(022);
        FriendsBook book(path_);
        book.add(QStringLiteral("Ana"), ADDED);
        // The result is held and checked only after the mask is restored: a failing QVERIFY
        // returns at once and would leave the changed mask to later tests.
        const std::optional<FriendsFailure> failure = book.save();
        ::umask(previous);
        QVERIFY(!failure);
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(path_).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, mode_t{0600});
#endif
    }

    void entries_that_cannot_be_used_are_left_out_data()
    {
        QTest::addColumn<QByteArray>("entries");  // the members of "friends"
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("left_out");
        // One more than the longest name taken; the row with 64 characters shows the other side of
        // the limit.
        const QByteArray long_name = QByteArray(65, 'x');
        // An unreadable time costs only the time: Max stays in the list and no message is printed.
        QTest::newRow("all usable") << QByteArray(R"({"name": "Ana"}, {"name": "Max", "added": "bad"})")
                                    << QStringList({"Ana", "Max"}) << 0;
        QTest::newRow("name not a text") << QByteArray(R"({"name": 7}, {"name": "Max"})") << QStringList({"Max"}) << 1;
        QTest::newRow("not an object") << QByteArray(R"("Ana", null, {"name": "Max"})") << QStringList({"Max"}) << 2;
        QTest::newRow("no name") << QByteArray(R"({"added": "2026-12-16T15:08:00Z"})") << QStringList() << 1;
        // The raw string passes the escapes on to the JSON parser, so the name holds a real tab
        // and a line separator, and trimming leaves nothing.
        QTest::newRow("empty after trimming")
            << QByteArray(R"({"name": " \t\u2028 "}, {"name": ""})") << QStringList() << 2;
        QTest::newRow("65 characters") << entry_named(long_name) << QStringList() << 1;
        QTest::newRow("64 characters") << entry_named(QByteArray(64, 'x')) << QStringList({QString(64, u'x')}) << 0;
        // Cleaned as network texts are: a character beyond the first plane counts once.
        QTest::newRow("64 flags") << entry_named(QByteArray("\xF0\x9F\x8F\x81").repeated(64))
                                  << QStringList({QStringLiteral("\U0001F3C1").repeated(64)}) << 0;
        // The tab turns into the space inside the name, while the direction override at the end
        // leaves no trace after trimming.
        QTest::newRow("control characters become spaces")
            << QByteArray(R"({"name": "Ana\tLi\u202E"})") << QStringList({"Ana Li"}) << 0;
        QTest::newRow("same name in other case")
            << QByteArray(R"({"name": "Jörg"}, {"name": "JÖRG"})") << QStringList({"Jörg"}) << 1;
        // An o followed by a combining diaeresis matches the composed letter, in any case; the
        // first spelling is the one kept.
        QTest::newRow("same name decomposed")
            << QByteArray(R"({"name": "Jörg"}, {"name": "jo\u0308rg"})") << QStringList({"Jörg"}) << 1;
    }

    void entries_that_cannot_be_used_are_left_out()
    {
        QFETCH(QByteArray, entries);
        QFETCH(QStringList, names);
        QFETCH(int, left_out);
        const QByteArray bytes = R"({"version": 1, "friends": [)" + entries + "]}";
        write_bytes(path_, bytes);
        FriendsBook book(path_);
        printed_ += book.load();
        QCOMPARE(book.names(), names);
        // Exactly one line for each entry left out, whether returned by load() or sent to the
        // sink; a message given both ways would count twice and fail.
        QCOMPARE(printed_.size(), left_out);
        for (const QString& line : std::as_const(printed_)) {
            // Where and why, in English, never the entry's text.
            QVERIFY2(line.startsWith(QStringLiteral("Friend ")), qPrintable(line));
            // These are pieces of the texts left out in the rows above: the 65 x's and the second
            // spelling of Jörg.
            QVERIFY2(!line.contains(QStringLiteral("xxx")) && !line.contains(QStringLiteral("JÖRG")), qPrintable(line));
        }
        // What was left out is not lost: the file is kept aside before a save drops it.
        QCOMPARE(book.file_kept_aside_at_save(), left_out > 0);
        QCOMPARE(read_bytes(path_), bytes);
    }

    // A time goes back into the file as it was read, to the millisecond; one that could not be
    // written back readable (its year in UTC leaves 1 to 9999) is not taken on reading.
    void times_are_written_back_as_read_data()
    {
        QTest::addColumn<QByteArray>("added");
        QTest::addColumn<QByteArray>("written");  // empty: the friend is kept without a time
        QTest::newRow("to the second") << QByteArray("2026-12-16T15:08:00Z") << QByteArray("2026-12-16T15:08:00Z");
        // A fraction is written with three digits, but a whole second gets none, as the row above
        // shows.
        QTest::newRow("half a second") << QByteArray("2026-12-16T15:08:00.5Z") << QByteArray("2026-12-16T15:08:00.500Z");
        QTest::newRow("milliseconds, with an offset")
            << QByteArray("2026-12-16T16:08:00.123+01:00") << QByteArray("2026-12-16T15:08:00.123Z");
        QTest::newRow("the first year") << QByteArray("0001-01-01T00:30:00Z") << QByteArray("0001-01-01T00:30:00Z");
        // 00:30 at one hour ahead of UTC is 23:30 on the day before, which falls before year 1.
        QTest::newRow("before the first year in UTC") << QByteArray("0001-01-01T00:30:00+01:00") << QByteArray();
        // 23:30 at one hour behind UTC is 00:30 on the first day of year 10000, one digit too many
        // for the format.
        QTest::newRow("after the last year in UTC") << QByteArray("9999-12-31T23:30:00-01:00") << QByteArray();
        QTest::newRow("the last year") << QByteArray("9999-12-31T23:30:00+01:00") << QByteArray("9999-12-31T22:30:00Z");
    }

    void times_are_written_back_as_read()
    {
        QFETCH(QByteArray, added);
        QFETCH(QByteArray, written);
        write_bytes(path_, "{\"version\": 1, \"friends\": [{\"name\": \"Ana\", \"added\": \"" + added + "\"}]}");
        const auto read = read_friends_file(path_);
        QVERIFY(read);
        QCOMPARE(read->friends.size(), std::size_t{1});
        QVERIFY(read->skipped.isEmpty());
        // The entry itself is read without complaint in every row; an empty "written" only means
        // that its time is invalid.
        QCOMPARE(read->friends.front().added.isValid(), !written.isEmpty());

        // Written to a second file, so that reading it back can't pick up the input by mistake.
        const QString saved = dir_->filePath(QStringLiteral("saved.json"));
        QVERIFY(!write_friends_file(saved, read->friends));
        const QByteArray bytes = read_bytes(saved);
        QCOMPARE(bytes.contains("\"added\""), !written.isEmpty());
        QVERIFY2(written.isEmpty() || bytes.contains(QByteArray("\"added\": \"" + written + '"')), bytes.constData());
        const auto again = read_friends_file(saved);
        QVERIFY(again);
        QCOMPARE(again->friends.size(), std::size_t{1});
        QCOMPARE(again->friends.front().added, read->friends.front().added);
    }

    void list_is_bounded()
    {
        QByteArray entries;
        // Names run from "driver 0" to "driver 500", one more than the list holds, so the last one
        // is dropped with a single message.
        for (int i = 0; i < 501; ++i) {
            entries += (i ? ", " : "") + entry_named("driver " + QByteArray::number(i));
        }
        write_bytes(path_, R"({"version": 1, "friends": [)" + entries + "]}");
        FriendsBook book(path_);
        printed_ += book.load();
        QCOMPARE(book.size(), MAX_FRIENDS);
        QCOMPARE(book.names().last(), QStringLiteral("driver 499"));
        QCOMPARE(printed_.size(), 1);
        QCOMPARE(book.add(QStringLiteral("one more"), ADDED), FriendsBook::Added::list_full);
        // A full list still recognises a name it holds: the answer is already_listed, not
        // list_full.
        QCOMPARE(book.add(QStringLiteral("DRIVER 3"), ADDED), FriendsBook::Added::already_listed);
        // Removing one friend frees one place, and the name refused above now fits.
        QVERIFY(book.remove(QStringLiteral("driver 0")));
        QCOMPARE(book.add(QStringLiteral("one more"), ADDED), FriendsBook::Added::added);
        QCOMPARE(book.size(), MAX_FRIENDS);
    }

    void file_that_cannot_be_used_is_kept_until_a_change_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("stray comma") << QByteArray(R"({"version": 1, "friends": [{"name": "Ana"},]})");
        QTest::newRow("a bare list") << QByteArray(R"([{"name": "Ana"}])");
        QTest::newRow("friends not a list") << QByteArray(R"({"version": 1, "friends": "Ana"})");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"friends\": []}");
        // This file can be read, but a save would drop its second entry, so it needs the same copy
        // as the broken ones.
        QTest::newRow("one entry left out") << QByteArray(R"({"friends": [{"name": "Ana"}, {"name": 3}]})");
    }

    void file_that_cannot_be_used_is_kept_until_a_change()
    {
        QFETCH(QByteArray, bytes);
        write_bytes(path_, bytes);
        FriendsBook book(path_);
        printed_ += book.load();
        QVERIFY(!printed_.isEmpty());
        QVERIFY(book.file_kept_aside_at_save());
        // Loading alone neither copies nor replaces the file.
        QCOMPARE(read_bytes(path_), bytes);
        QCOMPARE(kept_copy_name(dir_->path()), QString());

        QCOMPARE(book.add(QStringLiteral("Max"), ADDED), FriendsBook::Added::added);
        QVERIFY(!book.save());
        const QString copy = kept_copy_name(dir_->path());
        QVERIFY(!copy.isEmpty());
        // The copy must hold the original byte for byte, including whatever made it unusable.
        QCOMPARE(read_bytes(dir_->filePath(copy)), bytes);
        QVERIFY(read_bytes(path_).contains("\"Max\""));
        // Kept once: the next save only writes.
        QVERIFY(!book.file_kept_aside_at_save());
        QVERIFY(!book.save());
        QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("friends.json.unreadable-*")}, QDir::Files).size(), 1);
    }

    void names_match_by_their_key_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("contained");
        QTest::newRow("as added") << QStringLiteral("Jörg Müller") << true;
        QTest::newRow("upper case") << QStringLiteral("JÖRG MÜLLER") << true;
        QTest::newRow("decomposed") << QStringLiteral("jo\u0308rg mu\u0308ller") << true;
        QTest::newRow("spaces around") << QStringLiteral("  jörg müller\t") << true;
        QTest::newRow("no accents") << QStringLiteral("Jorg Muller") << false;
        QTest::newRow("part of the name") << QStringLiteral("Jörg") << false;
    }

    void names_match_by_their_key()
    {
        QFETCH(QString, asked);
        QFETCH(bool, contained);
        FriendsBook book(path_);
        QCOMPARE(book.add(QStringLiteral("Jörg Müller"), ADDED), FriendsBook::Added::added);
        QCOMPARE(book.add(QStringLiteral("Ana"), ADDED), FriendsBook::Added::added);
        QCOMPARE(book.contains(asked), contained);
        // Asked with a time one day later, so that overwriting the first entry's time would show
        // below.
        QCOMPARE(book.add(asked, ADDED.addDays(1)),
                 contained ? FriendsBook::Added::already_listed : FriendsBook::Added::added);
        // The first spelling stays, with its time; a new name goes to the end.
        QCOMPARE(book.friends().front().name, QStringLiteral("Jörg Müller"));
        QCOMPARE(book.friends().front().added, ADDED);
        QCOMPARE(book.size(), contained ? std::size_t{2} : std::size_t{3});
        // True in every row: the name was either listed from the start or has just been added by
        // the call above.
        QCOMPARE(book.remove(asked), true);
        QCOMPARE(book.contains(asked), false);
        QCOMPARE(book.remove(asked), false);
        // Removing one name leaves the other friend in place.
        QCOMPARE(book.names().contains(QStringLiteral("Ana")), true);
    }

    void names_that_are_not_names_are_refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("  \t ");
        // Adding by hand keeps the same limit of 64 characters as reading the file.
        QTest::newRow("65 characters") << QString(65, u'x');
    }

    void names_that_are_not_names_are_refused()
    {
        QFETCH(QString, name);
        FriendsBook book(path_);
        QCOMPARE(book.add(name, ADDED), FriendsBook::Added::not_a_name);
        QCOMPARE(book.size(), std::size_t{0});
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
    // Tests append what load() returns, and the sink adds lines printed meanwhile.
    QStringList printed_;
};

// Runs without a GUI application, since nothing here opens a window.
QTEST_GUILESS_MAIN(TestFriends)
#include "test_friends.moc"
