// favorites.json: format, round trips, passwords at rest and files that cannot be read.
#include "core/json_file.h"
#include "favorites/favorites_store.h"
#include "favorites/password_protection.h"
#include "support/favorites_folder.h"
#include "support/file_bytes.h"
#include "support/read_only_folder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace lapwire::core;
using namespace lapwire::favorites;

// A call returning a failure, or nothing on success.
#define QVERIFY_NO_ERROR(expr)                                                                                         \
    do {                                                                                                               \
        const auto failure_ = (expr);                                                                                  \
        QVERIFY2(!failure_, failure_ ? qPrintable(failure_->detail) : "");                                             \
    } while (false)

namespace {

}  // namespace

// Drives the favorites reader and writer against real files and checks both the returned values
// and the bytes left on disk. Most tests write a file or build a list of `Favorite`, pass it
// through `read_favorites_file` or `write_favorites_file`, then read the result back as raw bytes,
// as parsed JSON or through the reader. The folder, file path and password protector come from the
// `FavoritesFolder` base, and `init` asks for a fresh folder before each test. `QObject` has to
// stay the first base because moc requires it. A method ending in `_data` supplies the rows for
// the test of the same name.
class FavoritesStoreTest final : public QObject, private FavoritesFolder {
    Q_OBJECT

private slots:
    void initTestCase() { use_key_file(); }
    // Qt Test calls this before each data row too, not just once per test. Tests such as the
    // missing-file one rely on nothing being at `path_` when they start.
    void init() { QVERIFY(fresh_folder()); }

    // A missing file counts as an empty list, while an existing file of zero bytes is an error
    // (see the "empty file" row further down). The last check makes sure that reading does not
    // create the file.
    void missing_file_is_empty_without_error()
    {
        const auto result = read_favorites_file(path_, protector_.get());
        QVERIFY(result.has_value());
        QVERIFY(result->empty());
        QVERIFY(!QFile::exists(path_));
    }

    void save_then_load_round_trip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("password");
        QTest::newRow("ascii") << "Sunday League"
                               << "192.168.1.20"
                               << "hunter2";
        QTest::newRow("umlauts and emoji") << "Größter Rennspaß 🏁"
                                           << "rennen.münchen.example"
                                           << "pässwörd€";
        QTest::newRow("cyrillic and cjk") << "Гонка 東京"
                                          << "сервер.example"
                                          << "пароль密码";
        QTest::newRow("no password") << "Open Server"
                                     << "10.0.0.1"
                                     << "";
        // Quotes and backslashes must be escaped in the file, so this row shows that the escaping
        // is undone exactly on the way back.
        QTest::newRow("json characters") << "quote \" back\\slash"
                                         << "1.2.3.4"
                                         << "a\"b\\c/d {}";
    }

    void save_then_load_round_trip()
    {
        QFETCH(QString, name);
        QFETCH(QString, ip);
        QFETCH(QString, password);
        std::vector<Favorite> favorites(1);
        favorites[0].game = QStringLiteral("Automobilista 2");
        favorites[0].name = name;
        favorites[0].ip = ip;
        favorites[0].port = FavoritePort(27016);
        favorites[0].query_port = FavoritePort(27017);
        favorites[0].password = password;
        // Snapshot taken before the save. It is compared twice: with the same object after
        // writing, to show that sealing the password does not leak into memory, and with the entry
        // read back from disk.
        const nlohmann::ordered_json in_memory = favorites[0].to_json_as_held();
        QVERIFY_NO_ERROR(write_favorites_file(path_, favorites, protector_.get()));
        // Writing does not change what the program holds.
        QVERIFY(favorites[0].to_json_as_held() == in_memory);

        const QByteArray bytes = read_bytes(path_);
        // UTF-8 as it is, two-space indentation, members in their order.
        QVERIFY(bytes.contains(name.toUtf8().replace("\\", "\\\\").replace("\"", "\\\"")));
        // Pins the exact start of the file: each line break, the indentation and `game` ahead of
        // `name`. A change of layout fails here even if the JSON means the same.
        QVERIFY(bytes.startsWith("[\n  {\n    \"game\": \"Automobilista 2\",\n    \"name\": "));
        const nlohmann::ordered_json stored = parse_json_bytes(bytes);
        // The keys are collected in file order, which `ordered_json` keeps. The plain
        // `nlohmann::json` type would sort them, giving game, ip, name, password, port,
        // query_port, and the order could not be checked.
        std::vector<std::string> order;
        for (const auto& item : stored[0].items()) {
            order.push_back(item.key());
        }
        QCOMPARE(order, (std::vector<std::string>{"game", "name", "ip", "port", "query_port", "password"}));
        QVERIFY(stored[0]["port"].is_number_integer());
        const QString stored_password = QString::fromStdString(stored[0]["password"].get<std::string>());
        // An empty password is stored as an empty text and not sealed, so "no password" stays
        // visible as such in the file.
        if (password.isEmpty()) {
            QCOMPARE(stored_password, QString());
        } else {
            QVERIFY(PasswordProtector::is_protected_form(stored_password));
            QVERIFY(!bytes.contains(password.toUtf8()));
        }

        const auto read = read_favorites_file(path_, protector_.get());
        QVERIFY(read.has_value());
        QCOMPARE(read->size(), std::size_t{1});
        // The stored password is sealed, yet the held form equals the snapshot taken before the
        // save. So loading has to open the seal and must not leave the sealed text in the held
        // JSON.
        QVERIFY(read->at(0).to_json_as_held() == in_memory);
        QCOMPARE(read->at(0).name, std::optional<QString>(name));
        QCOMPARE(read->at(0).join_password(), password);
    }

    // Entries may be written by hand or carry members the program does not know. Loading and
    // saving must not drop `note` or `zzz`, add missing members such as `game`, reorder anything,
    // or turn the quoted port "27015" into a number.
    void unknown_and_missing_members_kept_as_read()
    {
        write_bytes(path_, R"([
  {
    "name": "Hand written",
    "note": {"owner": "Jörg", "tags": [1, 2]},
    "ip": "5.6.7.8",
    "port": "27015"
  },
  {
    "zzz": true
  }
])");
        auto read = read_favorites_file(path_, protector_.get());
        QVERIFY(read.has_value());
        QCOMPARE(read->size(), std::size_t{2});
        QVERIFY_NO_ERROR(write_favorites_file(path_, *read, protector_.get()));
        const nlohmann::ordered_json stored = parse_json_bytes(read_bytes(path_));
        // `dump()` without arguments gives compact JSON without spaces or line breaks, so this
        // compares members, order and value types but not the indentation.
        QCOMPARE(QByteArray::fromStdString(stored.dump()),
                 QByteArray(R"([{"name":"Hand written","note":{"owner":"Jörg","tags":[1,2]},"ip":"5.6.7.8",)"
                            R"("port":"27015"},{"zzz":true}])"));
    }

    void port_text_reads_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("expected");  // "<none>" when there is no port
        QTest::newRow("number") << QByteArray(R"({"port": 27015})") << "27015";
        QTest::newRow("string") << QByteArray(R"({"port": "27015"})") << "27015";
        QTest::newRow("string with spaces") << QByteArray(R"({"port": " 27016 "})") << "27016";
        QTest::newRow("whole float") << QByteArray(R"({"port": 27015.0})") << "27015";
        QTest::newRow("missing") << QByteArray(R"({})") << "<none>";
        QTest::newRow("boolean") << QByteArray(R"({"port": true})") << "<none>";
        // Text that is no number comes back as it is instead of counting as missing, unlike the
        // boolean above, which gives no port at all.
        QTest::newRow("not a number") << QByteArray(R"({"port": "abc"})") << "abc";
        // Floats outside the integer range stay as written (no port), never cast.
        QTest::newRow("1e300") << QByteArray(R"({"port": 1e300})") << "1e+300";
        QTest::newRow("-1e300") << QByteArray(R"({"port": -1e300})") << "-1e+300";
        // 9223372036854775808 is one more than the largest signed 64-bit integer, so a float of
        // this size has no valid signed conversion. The expected text is the shortest form of the
        // same double.
        QTest::newRow("2^63 as a float") << QByteArray(R"({"port": 9223372036854775808.0})") << "9.223372036854776e+18";
        QTest::newRow("fraction") << QByteArray(R"({"port": 27015.5})") << "27015.5";
        // Minus zero is a whole number, so it takes the same path as 27015.0 and comes out as an
        // integer, without sign or fraction.
        QTest::newRow("negative zero") << QByteArray(R"({"port": -0.0})") << "0";
        // This is 2^64 - 1, which fits only an unsigned 64-bit integer. Read as a signed one it
        // would turn into -1.
        QTest::newRow("largest unsigned") << QByteArray(R"({"port": 18446744073709551615})") << "18446744073709551615";
        // `port_text` reports what the entry says and does not check the port range, so a negative
        // number comes through unchanged.
        QTest::newRow("negative") << QByteArray(R"({"port": -27015})") << "-27015";
    }

    void port_text_reads()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, expected);
        // Goes through `from_json` directly, with neither a file nor a protector, so a failure
        // here points to the port handling alone.
        const Favorite favorite = Favorite::from_json(parse_json_bytes(entry));
        QCOMPARE(port_text(favorite.port).value_or(QStringLiteral("<none>")), expected);
    }

    void unreadable_file_starts_empty_with_error_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("stray comma") << QByteArray(R"([{"name": "A", "ip": "1.2.3.4",}])");
        QTest::newRow("empty file") << QByteArray();
        // What follows the three mark bytes is a valid empty list, yet the file is refused. The
        // last escape ends at `[` because that is not a hex digit.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[]");
        QTest::newRow("object, not array") << QByteArray(R"({"name": "A"})");
        QTest::newRow("array of numbers") << QByteArray("[1, 2]");
        // One bad entry fails the whole file. Returning only the good entry "A" would lose the
        // other one at the next save.
        QTest::newRow("one entry not an object") << QByteArray(R"([{"name": "A"}, "B"])");
        // Valid JSON, but not a list: `null` must not be taken for an empty list of favorites.
        QTest::newRow("null") << QByteArray("null");
        // An unknown member two hundred thousand levels deep once took the stack while the entry
        // was copied; it is refused at the depth limit like any other broken file.
        QTest::newRow("unknown member 200,000 levels deep")
            << QByteArray(R"([{"name": "A", "ip": "1.2.3.4", "port": 27015, "x": )") + QByteArray(200'000, '[');
        // With its brackets closed this is well-formed JSON, so only the depth can be the reason
        // to refuse it. The row above is also cut off and would fail for that alone.
        QTest::newRow("unknown member 200,000 levels deep, closed")
            << QByteArray(R"([{"name": "A", "x": )") + QByteArray(200'000, '[') + QByteArray(200'000, ']') + "}]";
    }

    void unreadable_file_starts_empty_with_error()
    {
        QFETCH(QByteArray, bytes);
        write_bytes(path_, bytes);
        const auto read = read_favorites_file(path_, protector_.get());
        QVERIFY(!read.has_value());
        QVERIFY(!read.error().detail.isEmpty());
        QCOMPARE(read_bytes(path_), bytes);  // reading never touches the file
    }

    // The error text must give a position without quoting the file, since the broken spot may be
    // right beside a plain password. Columns count from 1. In the first row the password fills
    // columns 29 to 41 with its quotes, the comma is 42 and the brace 43.
    void unreadable_file_error_names_the_place_not_the_text_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain password before a stray comma")
            << QByteArray("[\n  {\"name\": \"A\", \"password\": \"Zugang-9371\",}\n]")
            << "line 2, column 43: '}' where a member name in double quotes was expected";
        QTest::newRow("plain password without quotes")
            << QByteArray("[{\"name\": \"A\", \"password\": Zugang-9371}]")
            << "line 1, column 28: a word that is not true, false or null (texts need double quotes)";
        // The opening quote is at column 15 and the last character at 26. The error names column
        // 27, the place just past the end where the closing quote is missing.
        QTest::newRow("plain password cut off") << QByteArray("[{\"password\": \"Zugang-9371")
                                                << "line 1, column 27: a text in quotes that is never closed";
    }

    void unreadable_file_error_names_the_place_not_the_text()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        write_bytes(path_, bytes);
        const auto read = read_favorites_file(path_, protector_.get());
        QVERIFY(!read.has_value());
        QCOMPARE(read.error().kind, FavoritesFailure::Kind::unreadable);
        QCOMPARE(read.error().detail, error);
        // Holds for any row added later, even if its expected text were to quote the password by
        // mistake.
        QVERIFY(!read.error().detail.contains(QStringLiteral("Zugang")));
    }

    // The umask is set to 022 so that a file created with default modes would come out as 0644. A
    // stricter umask in the environment could otherwise yield 0600 by itself and hide a writer
    // that sets no mode.
    void files_are_for_the_owner_only()
    {
#ifndef Q_OS_UNIX
        QSKIP("owner-only file modes are a Unix matter");
#else
        // Addresses and sealed passwords, and a kept-aside copy that may hold plain passwords.
        const mode_t previous = ::umask(022);
        std::vector<Favorite> favorites(1);
        favorites[0] = Favorite::from_json({{"name", "A"}, {"ip", "1.2.3.4"}, {"password", "secret"}});
        // The result is kept and checked only after the umask is restored. A failing check returns
        // from the test at once, and the umask belongs to the whole process, so later tests would
        // inherit it.
        const std::optional<FavoritesFailure> error = write_favorites_file(path_, favorites, protector_.get());
        write_bytes(dir_->filePath(QStringLiteral("broken.json")), R"([{"password": "plain",}])");
        // Makes the source readable by everyone, so the copy passes only if it gets its own mode
        // rather than taking over that of the original.
        QVERIFY(::chmod(QFile::encodeName(dir_->filePath(QStringLiteral("broken.json"))).constData(), 0644) == 0);
        const std::optional<JsonFileFailure> kept =
            keep_unreadable_file_aside(dir_->filePath(QStringLiteral("broken.json")));
        ::umask(previous);
        QVERIFY_NO_ERROR(error);
        QVERIFY_NO_ERROR(kept);
        const QStringList copies =
            QDir(dir_->path()).entryList({QStringLiteral("broken.json.unreadable-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        for (const QString& name : {QStringLiteral("favorites.json"), copies.first()}) {
            struct stat info {};
            QVERIFY(::stat(QFile::encodeName(dir_->filePath(name)).constData(), &info) == 0);
            // `st_mode` also holds the file type. The mask leaves the nine permission bits:
            // 0100600 for a regular file becomes 0600.
            QCOMPARE(info.st_mode & 0777, mode_t{0600});
        }
#endif
    }

    // Two calls in quick succession must give two files, so a name already in use may not be
    // overwritten. The original stays in place with the same bytes, which makes this a copy and
    // not a move.
    void keep_aside_copies_under_new_names()
    {
        const QByteArray bytes = R"([{"name": "A",}])";
        write_bytes(path_, bytes);
        QVERIFY_NO_ERROR(keep_unreadable_file_aside(path_));
        QVERIFY_NO_ERROR(keep_unreadable_file_aside(path_));
        const QStringList kept =
            QDir(dir_->path()).entryList({QStringLiteral("favorites.json.unreadable-*")}, QDir::Files);
        QCOMPARE(kept.size(), 2);
        for (const QString& name : kept) {
            QCOMPARE(read_bytes(dir_->filePath(name)), bytes);
        }
        QCOMPARE(read_bytes(path_), bytes);
    }

    // A password typed in by hand works for joining straight away, and loading leaves the file
    // alone. Only the next save replaces it with the sealed form, which must then open to the same
    // text.
    void plain_password_file_joins_and_is_protected_at_next_save()
    {
        write_bytes(path_,
                    R"([{"game": "Automobilista 2", "name": "Old", "ip": "1.2.3.4", "port": 27015,)"
                    R"( "query_port": 27015, "password": "geheim/123"}])");
        auto read = read_favorites_file(path_, protector_.get());
        QVERIFY(read.has_value());
        QCOMPARE(read->at(0).join_password(), QStringLiteral("geheim/123"));
        QVERIFY_NO_ERROR(write_favorites_file(path_, *read, protector_.get()));
        const QByteArray bytes = read_bytes(path_);
        QVERIFY(!bytes.contains("geheim"));
#ifdef Q_OS_WIN
        QVERIFY(bytes.contains("lapwire-protected:1:dpapi:"));
#else
        QVERIFY(bytes.contains("lapwire-protected:1:sodium:"));
#endif
        QCOMPARE(read_favorites_file(path_, protector_.get()).value().at(0).join_password(),
                 QStringLiteral("geheim/123"));
    }

    // Saving reuses the sealed text of a password nobody changed, so load and save give the same
    // bytes. After `set_password` on the second entry only that one is sealed anew; the first
    // keeps its text from the first save.
    void untouched_password_keeps_its_stored_form()
    {
        std::vector<Favorite> favorites(2);
        favorites[0] = Favorite::from_json({{"name", "A"}, {"password", "one"}});
        favorites[1] = Favorite::from_json({{"name", "B"}, {"password", "two"}});
        QVERIFY_NO_ERROR(write_favorites_file(path_, favorites, protector_.get()));
        const QByteArray first = read_bytes(path_);
        auto read = read_favorites_file(path_, protector_.get());
        QVERIFY(read.has_value());
        QVERIFY_NO_ERROR(write_favorites_file(path_, *read, protector_.get()));
        QCOMPARE(read_bytes(path_), first);

        read->at(1).set_password(QStringLiteral("three"));
        QVERIFY_NO_ERROR(write_favorites_file(path_, *read, protector_.get()));
        const nlohmann::ordered_json before = parse_json_bytes(first);
        const nlohmann::ordered_json after = parse_json_bytes(read_bytes(path_));
        QVERIFY(after[0]["password"] == before[0]["password"]);
        QVERIFY(after[1]["password"] != before[1]["password"]);
        QCOMPARE(read_favorites_file(path_, protector_.get()).value().at(1).join_password(), QStringLiteral("three"));
    }

    void unopenable_password_kept_verbatim_and_joins_without()
    {
        // One sealed under another user's key, one of the other system, one damaged.
#ifdef Q_OS_WIN
        // DPAPI opens what the same account sealed, so the other user's is a Linux one here.
        const QString foreign =
            QStringLiteral("lapwire-protected:1:sodium:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
        const QString windows = QStringLiteral("lapwire-protected:1:dpapi:AQAAANCMnd8BFdERjHoAwE/Cl+s=");
        const QString damaged = QStringLiteral("lapwire-protected:1:dpapi:%%%");
#else
        // Built on a path of its own, so it seals with a key that `protector_` does not have. The
        // result is well formed but cannot be opened here.
        auto other_user = make_platform_password_protector(dir_->filePath(QStringLiteral("other-user")));
        const QString foreign = other_user->protect(QStringLiteral("not yours")).value();
        const QString windows = QStringLiteral("lapwire-protected:1:dpapi:AQAAANCMnd8BFdERjHoAwE/Cl+s=");
        const QString damaged = QStringLiteral("lapwire-protected:1:sodium:%%%");
#endif
        nlohmann::ordered_json file = nlohmann::ordered_json::array();
        for (const QString& stored : {foreign, windows, damaged}) {
            // A brace list made up of two-item lists that each start with a text becomes a JSON
            // object, so this appends one whole entry.
            file.push_back({{"name", "X"}, {"ip", "1.2.3.4"}, {"port", 27015}, {"password", stored.toStdString()}});
        }
        // Written with the general JSON writer, not the favorites writer, so that the sealed texts
        // reach the file exactly as given. It returns a failure or nothing, hence the negated
        // check.
        QVERIFY(!write_json_file(path_, file).has_value());

        auto read = read_favorites_file(path_, protector_.get());
        QVERIFY(read.has_value());
        QCOMPARE(read->size(), std::size_t{3});
        for (const Favorite& favorite : *read) {
            // A password that cannot be opened does not fail the load. The entry is flagged and
            // joins with an empty password, so the sealed text is never handed out as if it were
            // the password.
            QVERIFY(favorite.password_unopened);
            QCOMPARE(favorite.join_password(), QString());
        }
        QVERIFY_NO_ERROR(write_favorites_file(path_, *read, protector_.get()));
        // Saving puts all three sealed texts back unchanged, so a file brought over from another
        // account or system can still be opened there.
        QVERIFY(parse_json_bytes(read_bytes(path_)) == file);

        // A new password replaces the unopened one.
        read->at(0).set_password(QStringLiteral("mine"));
        QVERIFY_NO_ERROR(write_favorites_file(path_, *read, protector_.get()));
        QCOMPARE(read_favorites_file(path_, protector_.get()).value().at(0).join_password(), QStringLiteral("mine"));
    }

    // Without a protector, a list holding a password is refused as a whole. The file must keep its
    // old content, neither storing the password in plain form nor saving the entry without it.
    void no_protection_writes_nothing()
    {
        const QByteArray before = R"([{"name": "Kept"}])";
        write_bytes(path_, before);
        std::vector<Favorite> favorites(1);
        favorites[0] = Favorite::from_json({{"name", "A"}, {"password", "secret"}});
        const std::optional<FavoritesFailure> error = write_favorites_file(path_, favorites, nullptr);
        QVERIFY(error);
        QCOMPARE(error->kind, FavoritesFailure::Kind::unprotected);
        QCOMPARE(read_bytes(path_), before);
    }

    void failing_disk_keeps_old_file_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("read-only folder") << "read-only";
        QTest::newRow("folder is a file") << "not-a-folder";
        QTest::newRow("file name taken by a folder") << "folder-in-the-way";
    }

    void failing_disk_keeps_old_file()
    {
        QFETCH(QString, how);
        QString path = path_;
        const QString sub = dir_->filePath(QStringLiteral("sub"));
        // Declared outside the branch so that the folder stays read-only until the save further
        // down has been tried.
        std::unique_ptr<ReadOnlyFolder> read_only;
        if (how == QLatin1String("read-only")) {
            QVERIFY(QDir().mkpath(sub));
            path = sub + QStringLiteral("/favorites.json");
            // The old file has to be there before the folder becomes read-only.
            write_bytes(path, "[]");
            read_only = std::make_unique<ReadOnlyFolder>(sub);
            // Some accounts, such as root on Unix, can write regardless of folder permissions. The
            // save would then succeed and the row would prove nothing.
            if (!read_only->active()) {
                QSKIP("This machine offers no way to make a folder read-only");
            }
        } else if (how == QLatin1String("not-a-folder")) {
            write_bytes(sub, "a file");
            // The parent of this path is a regular file, so nothing can be created below it.
            path = sub + QStringLiteral("/favorites.json");
        } else {
            // Creates a folder under the very name of the favorites file, so the file cannot be
            // put in its place.
            QVERIFY(QDir().mkpath(path_));
        }
        std::vector<Favorite> favorites(1);
        favorites[0] = Favorite::from_json({{"name", "A"}, {"password", "secret"}});
        const std::optional<FavoritesFailure> error = write_favorites_file(path, favorites, protector_.get());
        // Ends the read-only state before the results are checked. For the other two rows the
        // pointer is empty and this does nothing.
        read_only.reset();
        QVERIFY(error);
        // `not_written` rather than `unprotected` shows that sealing the password was not the
        // problem; the disk was.
        QCOMPARE(error->kind, FavoritesFailure::Kind::not_written);
        QVERIFY(!error->detail.isEmpty());
        // Only this row starts with an old file whose content could be lost.
        if (how == QLatin1String("read-only")) {
            QCOMPARE(read_bytes(path), QByteArray("[]"));
        }
        // A failed save leaves the password in memory usable, so the user can still join and the
        // save can be tried again.
        QCOMPARE(favorites[0].join_password(), QStringLiteral("secret"));
    }
};

QTEST_GUILESS_MAIN(FavoritesStoreTest)
#include "test_favorites_store.moc"
