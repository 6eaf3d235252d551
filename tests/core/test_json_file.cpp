// The user's JSON files: format as stored, refusal of broken files, atomic replacement.
#include "core/json_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include "support/read_only_folder.h"

using namespace lapwire::core;

// Qt Test runs the private slots one after another, and a slot whose name ends in _data supplies
// the rows for the slot without that ending. Each test that touches the disk makes its own
// QTemporaryDir, so the tests share no files and can run in any order.
class TestJsonFile final : public QObject {
    Q_OBJECT

private slots:
    void written_with_two_spaces_in_member_order_and_utf8_as_is();
    void read_failures_data();
    void read_failures();
    void byte_order_mark_is_named_in_the_error();
    void missing_file_is_not_an_error();
    void folder_in_the_file_s_place_is_unreadable();
    void failed_write_keeps_the_old_file();
    void written_for_the_owner_only_data();
    void written_for_the_owner_only();
    void an_unusable_file_is_kept_aside_data();
    void an_unusable_file_is_kept_aside();
    void a_kept_copy_is_found_by_its_bytes();
};

void TestJsonFile::written_with_two_spaces_in_member_order_and_utf8_as_is()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.json"));
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    // The names are added against alphabetical order on purpose: ordered_json keeps the order of
    // insertion, while a sorting object type would put "alpha" first and fail both comparisons
    // below.
    value["zeta"] = "Süd";
    value["alpha"] = true;
    // write_json_file hands back a failure only when there is one, so an empty optional means the
    // file was written.
    QVERIFY(!write_json_file(path, value).has_value());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("{\n  \"zeta\": \"Süd\",\n  \"alpha\": true\n}"));
    const auto back = read_json_file(path);
    QVERIFY(back.has_value());
    QCOMPARE(back->begin().key(), std::string("zeta"));
}

void TestJsonFile::read_failures_data()
{
    // The description goes into a printed line about the user's file: it names the place and the
    // fault in our words and never repeats what the file holds (a plain password may sit right
    // beside the fault).
    QTest::addColumn<QByteArray>("content");
    // The text is compared in full. Lines and columns count from 1: in the first row the bytes
    // {"a": 1, fill columns 1 to 8, so the stray brace stands at column 9.
    QTest::addColumn<QString>("error");
    QTest::newRow("not JSON") << QByteArray("{\"a\": 1,}")
                              << "line 1, column 9: '}' where a member name in double quotes was expected";
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}") << "the file begins with a UTF-8 byte-order mark";
    QTest::newRow("empty") << QByteArray() << "line 1, column 1: the file holds no JSON value";
    // The content is 13 bytes long, and the place named is the one just past its end, column 14.
    QTest::newRow("truncated") << QByteArray("[{\"name\": \"x\"")
                               << "line 1, column 14: the JSON ends before it is complete";
    QTest::newRow("password without quotes")
        << QByteArray("[\n  {\n    \"name\": \"Club\",\n    \"password\": Sup3rGeheim\n  }\n]")
        << "line 4, column 17: a word that is not true, false or null (texts need double quotes)";
    // The place is where the next text begins, not where the comma should have stood: the
    // password's closing quote is at column 27, a space at 28, and the quote opening "port" at 29.
    QTest::newRow("password before a missing comma")
        << QByteArray("[{\"password\": \"Sup3rGeheim\" \"port\": 27015}]")
        << "line 1, column 29: a text in quotes where ',' or '}' was expected";
    QTest::newRow("password with a line break") << QByteArray("[{\"password\": \"Sup3r\nGeheim\"}]")
                                                << "line 1, column 21: a control character (a line break, a tab) "
                                                   "inside a text in quotes";
    // An unknown member two hundred thousand levels deep: refused at the limit, not copied into
    // a stack overflow.
    QTest::newRow("200,000 levels") << QByteArray("[{\"name\": \"A\", \"x\": ") + QByteArray(200'000, '[')
                                    << "line 1, column 51: arrays or objects nested deeper than 32 levels";
}

void TestJsonFile::read_failures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // QFile buffers what is written, so the file must be closed before read_json_file opens the
    // same path, or it could find fewer bytes.
    file.close();
    const auto result = read_json_file(path);
    QVERIFY(!result.has_value());
    QCOMPARE(result.error().kind, JsonFileFailure::Kind::not_json);
    QCOMPARE(result.error().detail, error);
    // "Sup3r" is the part shared by all password rows, including the one where a line break cuts
    // the password after those five characters.
    QVERIFY(!result.error().detail.contains(QStringLiteral("Sup3r")));
}

void TestJsonFile::byte_order_mark_is_named_in_the_error()
{
    // The description ends up in a printed line, so it must tell the user what is wrong here.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // What follows the mark is a valid empty object, so the mark alone causes the refusal.
    file.write("\xEF\xBB\xBF{}");
    file.close();
    const auto result = read_json_file(path);
    QVERIFY(!result.has_value());
    QCOMPARE(result.error().kind, JsonFileFailure::Kind::not_json);
    QCOMPARE(result.error().detail, QStringLiteral("the file begins with a UTF-8 byte-order mark"));
}

void TestJsonFile::missing_file_is_not_an_error()
{
    QTemporaryDir dir;
    const auto result = read_json_file(dir.filePath(QStringLiteral("none.json")));
    QVERIFY(!result.has_value());
    // An absent file has its own kind, which lets a caller tell "nothing stored yet" from a file
    // that is there but broken or unreadable.
    QCOMPARE(result.error().kind, JsonFileFailure::Kind::missing);
}

void TestJsonFile::folder_in_the_file_s_place_is_unreadable()
{
    // Not a file that holds something other than JSON, but one that cannot be read at all.
    QTemporaryDir dir;
    const auto result = read_json_file(dir.path());
    QVERIFY(!result.has_value());
    QCOMPARE(result.error().kind, JsonFileFailure::Kind::unreadable);
    QVERIFY(!result.error().detail.isEmpty());
}

void TestJsonFile::failed_write_keeps_the_old_file()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.json"));
    // The doubled braces make an object with one member, {"keep": 1}, which the lookup by name at
    // the end of the test relies on.
    QVERIFY(!write_json_file(path, nlohmann::ordered_json{{"keep", 1}}).has_value());
    std::optional<JsonFileFailure> error;
    {
        // The guard lives only in this block, so the folder is writable again before the checks,
        // and before QTemporaryDir removes it.
        ReadOnlyFolder read_only(dir.path());
        if (!read_only.active()) {
            QSKIP("this machine cannot make a folder read-only");
        }
        error = write_json_file(path, nlohmann::ordered_json{{"lost", 2}});
    }
    QVERIFY(error.has_value());
    QCOMPARE(error->kind, JsonFileFailure::Kind::not_written);
    QVERIFY(!error->detail.isEmpty());
    // A file without "keep" would give the fallback 0, so 1 proves that the first content survived
    // the refused write.
    QCOMPARE(read_json_file(path)->value("keep", 0), 1);
}

void TestJsonFile::written_for_the_owner_only_data()
{
    // The modes are octal. A file created with the usual 0666 would end up as 0644 under umask 022
    // and stay 0666 under umask 0, so neither umask yields the expected 0600 by itself.
    QTest::addColumn<int>("umask_bits");
    QTest::addColumn<int>("existing_mode");  // -1: no file before
    QTest::newRow("new file, usual umask") << 022 << -1;
    QTest::newRow("new file, no umask") << 0 << -1;
    QTest::newRow("older file readable by all") << 022 << 0644;
    QTest::newRow("older file writable by all") << 0 << 0666;
    QTest::newRow("older file already private") << 022 << 0600;
}

void TestJsonFile::written_for_the_owner_only()
{
#ifndef Q_OS_UNIX
    QSKIP("owner-only file modes are a Unix matter");
#else
    QFETCH(int, umask_bits);
    QFETCH(int, existing_mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("favorites.json"));
    if (existing_mode >= 0) {
        QVERIFY(!write_json_file(path, nlohmann::ordered_json::array()).has_value());
        // The mode is set with chmod because, unlike the mode given at creation, it is not
        // narrowed by the umask.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(existing_mode)) == 0);
    }
    // The umask belongs to the whole process. The result is therefore stored and the old umask put
    // back before the first check, since a failing QVERIFY leaves the function at once and would
    // pass the changed umask on to later tests.
    const mode_t previous = ::umask(static_cast<mode_t>(umask_bits));
    const std::optional<JsonFileFailure> error = write_json_file(path, nlohmann::ordered_json{{"password", "sealed"}});
    ::umask(previous);
    QVERIFY2(!error, error ? qPrintable(error->detail) : "");
    struct stat info {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
    // st_mode also carries the file type, so only the nine permission bits are compared.
    QCOMPARE(info.st_mode & 0777, mode_t{0600});
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("favorites.json")});
#endif
}

// One copy beside the file for each time it is kept, with the same bytes; a gone file needs none;
// a folder that refuses the copy says so, and the file stays as it was.
void TestJsonFile::an_unusable_file_is_kept_aside_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("disk_fails");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("failed");
    QTest::newRow("kept") << true << false << 1 << false;
    // Nothing to keep counts as success: no failure, no copy, and an empty name as the result.
    QTest::newRow("gone") << false << false << 0 << false;
    QTest::newRow("the disk refusing") << true << true << 0 << true;
}

// A copy kept earlier is found by what it holds: the same bytes name it, changed bytes name none.
void TestJsonFile::a_kept_copy_is_found_by_its_bytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("favorites.json"));
    // The QFile is local to the lambda, so its destructor closes the file and the bytes are on
    // disk before the next call reads the path.
    const auto write = [&path](const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    write(R"([{"name": "A",}])");
    QCOMPARE(kept_copy_of(path), QString());
    const auto first = copy_unreadable_file_aside(path);
    QVERIFY(first.has_value());
    QCOMPARE(kept_copy_of(path), *first);
    // The new content has the same length as the old and differs in one letter, so a match by name
    // or size alone would wrongly return the first copy, which still lies in the folder.
    write(R"([{"name": "B",}])");
    QCOMPARE(kept_copy_of(path), QString());
    QCOMPARE(kept_copy_of(dir.filePath(QStringLiteral("missing.json"))), QString());
}

void TestJsonFile::an_unusable_file_is_kept_aside()
{
    QFETCH(bool, present);
    QFETCH(bool, disk_fails);
    QFETCH(int, copies);
    QFETCH(bool, failed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("friends.json"));
    const QByteArray broken = R"({"friends": [{"name": "A",}]})";
    if (present) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    // A pointer rather than a plain local, because only one row needs the read-only folder and it
    // has to end in the middle of the test.
    std::unique_ptr<ReadOnlyFolder> read_only;
    if (disk_fails) {
        read_only = std::make_unique<ReadOnlyFolder>(dir.path());
        if (!read_only->active()) {
            QSKIP("This machine offers no way to make a folder read-only");
        }
    }
    const auto copied = copy_unreadable_file_aside(path);
    // The folder is made writable again before any check can leave the test, and because the last
    // step expects a copy to succeed.
    read_only.reset();
    QCOMPARE(!copied.has_value(), failed);
    if (failed) {
        QCOMPARE(copied.error().kind, JsonFileFailure::Kind::not_kept_aside);
        QVERIFY(copied.error().detail.startsWith(QStringLiteral("could not keep the unreadable file as ")));
    }
    // Only the fixed start of the copy's name is tested; what follows the hyphen is left open.
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("friends.json.unreadable-*")}, QDir::Files);
    QCOMPARE(kept.size(), copies);
    if (copies > 0) {
        QCOMPARE(*copied, dir.filePath(kept.first()));
        QFile copy(*copied);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), broken);
    } else if (!failed) {
        QCOMPARE(*copied, QString());
    }
    // The original must still be there with its bytes unchanged, whether or not the copy
    // succeeded: the file is copied, not moved.
    if (present) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), broken);
    }
    // Once the folder takes files again, the copy is made.
    QVERIFY(!keep_unreadable_file_aside(path));
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestJsonFile)
#include "test_json_file.moc"
