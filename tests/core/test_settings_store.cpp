/*
 * Checks how load_settings_file turns a JSON file into a SettingsValues and how save_settings_file
 * writes one back. Most tests write bytes with write_file, load them into a prepared
 * SettingsValues and compare both the values and the lines reported. Two kinds of bad input are
 * kept apart: some members quietly take a default, while a broken file or an unreadable vr_mode
 * gives one error line and sets the language to English. The folder and the list of lines are
 * shared by all tests, so init must clear them before each one.
 */
#include "core/diagnostics.h"
#include "core/settings_store.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace lapwire::core;

// Qt Test calls init and cleanup around each test function and, for a test with a _data slot,
// around each of its rows. A row therefore starts without a settings.json and with an empty
// printed_.
class TestSettingsStore final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void load_data();
    void load();
    void load_missing_file_keeps_defaults_and_writes_nothing();
    void load_failure_after_language_still_falls_back_to_english();
    void load_unreadable_file_prints_and_falls_back_to_english();
    void load_failure_names_the_place_not_the_text_data();
    void load_failure_names_the_place_not_the_text();
    void load_live_updates_data();
    void load_live_updates();

    void load_notification_choices_data();
    void load_notification_choices();
    void tray_choices_read_as_written_missing_off_data();
    void tray_choices_read_as_written_missing_off();
    void save_then_load_round_trip();
    void save_writes_members_in_order_with_two_spaces_and_utf8_as_is();
    void save_unwritable_folder_fails_and_keeps_values();
    void save_replaces_whole_file();
    void save_is_for_the_owner_only();

private:
    QString write_file(const QByteArray& bytes);

    // One folder for the whole run, made with the test object. Files under names other than
    // settings.json stay there from one test to the next.
    QTemporaryDir dir_;
    // Collects both the lines load_settings_file returns and the lines sent to the print sink, so
    // a message delivered both ways would be counted twice and fail the size checks.
    QStringList printed_;
};

void TestSettingsStore::init()
{
    QVERIFY(dir_.isValid());
    // The result is ignored because the file is often not there, as before the first test.
    QFile::remove(dir_.filePath(QStringLiteral("settings.json")));
    printed_.clear();
    set_print_sink([this](const QString& line) { printed_.append(line); });
}

void TestSettingsStore::cleanup()
{
    // The sink set in init captures this, so it is replaced by an empty one after each test and
    // cannot outlive the test object.
    set_print_sink({});
}

QString TestSettingsStore::write_file(const QByteArray& bytes)
{
    const QString path = dir_.filePath(QStringLiteral("settings.json"));
    QFile file(path);
    // QVERIFY cannot be used here: on failure it executes a plain return, which does not compile
    // in a function that returns a QString. qFatal ends the run instead, so no test goes on with a
    // half-written file. The local QFile is closed on return, before the caller loads the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write the test file");
    }
    return path;
}

// The rows separate three outcomes. A wrong language or vr_type falls back by itself without a
// line; an unknown member is ignored; an unreadable vr_mode or a file that is not a JSON object
// fails the whole load. Rows that fail expect "en", false and "openvr" even if the file names
// something else.
void TestSettingsStore::load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("vr_mode");
    QTest::addColumn<QString>("vr_type");
    QTest::addColumn<bool>("fails");

    const QString en = QStringLiteral("en");
    const QString openvr = QStringLiteral("openvr");
    QTest::newRow("all three") << QByteArray(R"({"language": "fr", "vr_mode": true, "vr_type": "oculus"})")
                               << QStringLiteral("fr") << true << QStringLiteral("oculus") << false;
    QTest::newRow("language only") << QByteArray(R"({"language": "de"})") << QStringLiteral("de") << false << openvr
                                   << false;
    QTest::newRow("empty object") << QByteArray("{}") << en << false << openvr << false;
    QTest::newRow("unknown members ignored") << QByteArray(R"({"language": "it", "theme": "light", "vr_mode": false})")
                                             << QStringLiteral("it") << false << openvr << false;
    // The loader takes over a language it cannot check: "xx" is stored as it stands and no line is
    // printed.
    QTest::newRow("language without a table kept")
        << QByteArray(R"({"language": "xx"})") << QStringLiteral("xx") << false << openvr << false;
    // The fallback concerns this member alone, and "oculus" after it is still read.
    QTest::newRow("language not text is English")
        << QByteArray(R"({"language": 5, "vr_type": "oculus"})") << en << false << QStringLiteral("oculus") << false;
    // The runtime goes onto Steam's command line as "-<value>": only the two known ones pass.
    QTest::newRow("vr_type oculus") << QByteArray(R"({"vr_type": "oculus"})") << en << false << QStringLiteral("oculus")
                                    << false;
    QTest::newRow("vr_type openvr") << QByteArray(R"({"vr_mode": true, "vr_type": "openvr"})") << en << true << openvr
                                    << false;
    QTest::newRow("unknown vr_type is openvr")
        << QByteArray(R"({"vr_type": "varjo"})") << en << false << openvr << false;
    // The comparison is exact, unlike the words for vr_mode, where "OFF" and "True" are accepted
    // in capitals too.
    QTest::newRow("vr_type in capitals is openvr")
        << QByteArray(R"({"vr_type": "Oculus"})") << en << false << openvr << false;
    // The value begins with a known name, so this row fails if the loader ever compares only the
    // start of the text. The extra words would otherwise travel along to the command line.
    QTest::newRow("vr_type with a command is openvr")
        << QByteArray(R"({"vr_type": "oculus +exec evil.cfg"})") << en << false << openvr << false;
    QTest::newRow("empty vr_type is openvr") << QByteArray(R"({"vr_type": ""})") << en << false << openvr << false;
    QTest::newRow("vr_type not text is openvr")
        << QByteArray(R"({"vr_type": ["oculus"]})") << en << false << openvr << false;
    QTest::newRow("vr_mode yes") << QByteArray(R"({"language": "de", "vr_mode": "yes"})") << QStringLiteral("de")
                                 << true << openvr << false;
    QTest::newRow("vr_mode OFF") << QByteArray(R"({"language": "de", "vr_mode": "OFF"})") << QStringLiteral("de")
                                 << false << openvr << false;
    QTest::newRow("vr_mode 1") << QByteArray(R"({"vr_mode": 1})") << en << true << openvr << false;
    QTest::newRow("vr_mode 0") << QByteArray(R"({"vr_mode": 0})") << en << false << openvr << false;
    QTest::newRow("vr_mode text 1") << QByteArray(R"({"vr_mode": "1"})") << en << true << openvr << false;
    QTest::newRow("vr_mode True") << QByteArray(R"({"vr_mode": "True"})") << en << true << openvr << false;
    // The language "de" and the runtime "oculus" are both valid here, yet neither is expected in
    // the result: one unreadable vr_mode decides the outcome for the file.
    QTest::newRow("vr_mode maybe") << QByteArray(R"({"language": "de", "vr_mode": "maybe", "vr_type": "oculus"})") << en
                                   << false << openvr << true;
    // A null is not treated like a missing member: without vr_mode the load succeeds with false,
    // with null it fails.
    QTest::newRow("vr_mode null") << QByteArray(R"({"vr_mode": null})") << en << false << openvr << true;
    // Being a number is not enough: 1 and 0 are read as truth values, 1.5 is refused.
    QTest::newRow("vr_mode 1.5") << QByteArray(R"({"vr_mode": 1.5})") << en << false << openvr << true;
    QTest::newRow("not JSON") << QByteArray("language = de") << en << false << openvr << true;
    QTest::newRow("empty file") << QByteArray() << en << false << openvr << true;
    // The object after the mark is valid and names "de", so the expected "en" shows that the mark
    // alone stops the load.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"language\": \"de\"}") << en << false << openvr
                                     << true;
    // This row and the next hold valid JSON, but the outermost value is not an object, so there
    // are no members to read.
    QTest::newRow("JSON array") << QByteArray(R"(["de"])") << en << false << openvr << true;
    QTest::newRow("JSON text") << QByteArray(R"("de")") << en << false << openvr << true;
}

void TestSettingsStore::load()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, language);
    QFETCH(bool, vr_mode);
    QFETCH(QString, vr_type);
    QFETCH(bool, fails);

    SettingsValues values;
    // The file is written first, since write_file supplies the path. The returned lines join those
    // the sink may have caught, so the checks below see everything that was reported.
    printed_ += load_settings_file(write_file(content), values);
    QCOMPARE(values.current_language, language);
    QCOMPARE(values.vr_mode, vr_mode);
    QCOMPARE(values.vr_type, vr_type);
    if (fails) {
        QCOMPARE(printed_.size(), 1);
        QVERIFY2(printed_.first().startsWith(QStringLiteral("Error loading settings: ")), qPrintable(printed_.first()));
        // The prefix alone does not satisfy the test; some description has to follow it.
        QVERIFY(printed_.first().size() > QStringLiteral("Error loading settings: ").size());
    } else {
        QVERIFY2(printed_.isEmpty(), qPrintable(printed_.join(u'\n')));
    }
}

void TestSettingsStore::load_missing_file_keeps_defaults_and_writes_nothing()
{
    const QString path = dir_.filePath(QStringLiteral("settings.json"));
    SettingsValues values;
    printed_ += load_settings_file(path, values);
    QCOMPARE(values.current_language, QStringLiteral("en"));
    QCOMPARE(values.vr_mode, false);
    QCOMPARE(values.vr_type, QStringLiteral("openvr"));
    // An absent file is the normal first start and is not reported, unlike a file that exists but
    // cannot be read.
    QVERIFY(printed_.isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestSettingsStore::load_failure_after_language_still_falls_back_to_english()
{
    // The language is read before vr_mode fails; the failure still switches to English, and
    // vr_type, read after the failure, keeps what it held.
    SettingsValues values{QStringLiteral("en"), false, QStringLiteral("openvr")};
    printed_ += load_settings_file(write_file(R"({"language": "es", "vr_mode": [], "vr_type": "oculus"})"), values);
    // The file said "es", so this value shows that a language already read is given up again.
    QCOMPARE(values.current_language, QStringLiteral("en"));
    // The file's "oculus" must not appear: reading stops at vr_mode.
    QCOMPARE(values.vr_type, QStringLiteral("openvr"));
    QCOMPARE(printed_.size(), 1);
}

void TestSettingsStore::load_unreadable_file_prints_and_falls_back_to_english()
{
    // A folder where the file should be cannot be read as a file, even by root.
    const QString path = dir_.filePath(QStringLiteral("folder/settings.json"));
    // mkpath creates every part of the path, so settings.json itself becomes a folder.
    QVERIFY(QDir().mkpath(path));
    // The language starts as "de" because a default of "en" would pass even if the failure left it
    // untouched.
    SettingsValues values{QStringLiteral("de"), true, QStringLiteral("oculus")};
    printed_ += load_settings_file(path, values);
    QCOMPARE(values.current_language, QStringLiteral("en"));
    QCOMPARE(printed_.size(), 1);
    QVERIFY2(printed_.first().startsWith(QStringLiteral("Error loading settings: ")), qPrintable(printed_.first()));
}

void TestSettingsStore::load_failure_names_the_place_not_the_text_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("line");
    QTest::newRow("stray comma") << QByteArray("{\n  \"language\": \"Privat-4711\",\n}")
                                 << "Error loading settings: line 3, column 1: '}' where a member name in double "
                                    "quotes was expected";
    QTest::newRow("word without quotes") << QByteArray(R"({"language": Privat-4711})")
                                         << "Error loading settings: line 1, column 14: a word that is not true, "
                                            "false or null (texts need double quotes)";
    // This file is valid JSON, so there is no line or column to give; the message names the member
    // and the accepted forms, and leaves the value out.
    QTest::newRow("vr_mode not a truth value")
        << QByteArray(R"({"vr_mode": "Privat-4711"})")
        << "Error loading settings: vr_mode is not a truth value (true or false, yes or no, 1 or 0)";
    // The outer object is level 1 and the first bracket, at column 7, is level 2. Level 33 is then
    // reached at column 7 + 31 = 38, the first one past the limit of 32.
    QTest::newRow("too deep") << QByteArray(R"({"x": )") + QByteArray(100'000, '[')
                              << "Error loading settings: line 1, column 38: arrays or objects nested deeper than "
                                 "32 levels";
}

void TestSettingsStore::load_failure_names_the_place_not_the_text()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, line);
    SettingsValues values;
    printed_ += load_settings_file(write_file(content), values);
    // Comparing the complete list pins the exact wording, rules out a second line, and so also
    // rules out that the private text appears anywhere.
    QCOMPARE(printed_, QStringList{line});
    QCOMPARE(values.current_language, QStringLiteral("en"));
}

void TestSettingsStore::load_live_updates_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("live_updates");
    QTest::addColumn<QString>("language");
    // Files written before the choice existed have no such member: off, as before.
    QTest::newRow("missing") << QByteArray(R"({"language": "de", "vr_mode": false, "vr_type": "openvr"})") << false
                             << QStringLiteral("de");
    QTest::newRow("true") << QByteArray(R"({"language": "de", "live_updates": true})") << true << QStringLiteral("de");
    QTest::newRow("false") << QByteArray(R"({"live_updates": false})") << false << QStringLiteral("en");
    QTest::newRow("on") << QByteArray(R"({"live_updates": "on"})") << true << QStringLiteral("en");
    QTest::newRow("1") << QByteArray(R"({"live_updates": 1})") << true << QStringLiteral("en");
    // An unreadable value switches the updates off and costs nothing else.
    QTest::newRow("unreadable") << QByteArray(R"({"language": "it", "live_updates": "sometimes"})") << false
                                << QStringLiteral("it");
    // Here null only means off, whereas the same value for vr_mode fails the load. The language
    // "it" is kept in this row to show the difference.
    QTest::newRow("null") << QByteArray(R"({"language": "it", "live_updates": null})") << false << QStringLiteral("it");
}

void TestSettingsStore::load_live_updates()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, live_updates);
    QFETCH(QString, language);
    SettingsValues values;
    // Starting from the opposite value proves that the loader sets the member in every row. With
    // "missing" it starts as true and must come out false, so an absent member resets the choice
    // rather than leaving it alone.
    values.live_updates = !live_updates;
    printed_ += load_settings_file(write_file(content), values);
    QCOMPARE(values.live_updates, live_updates);
    QCOMPARE(values.current_language, language);
    QVERIFY2(printed_.isEmpty(), qPrintable(printed_.join(u'\n')));
}

void TestSettingsStore::load_notification_choices_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("friends");
    QTest::addColumn<bool>("favorites");
    QTest::addColumn<bool>("seat_wait");
    // Files written before the choices existed: friends and the seat wait on, favorites off.
    QTest::newRow("missing") << QByteArray(R"({"language": "de", "live_updates": true})") << true << false << true;
    QTest::newRow("all said") << QByteArray(
                                     R"({"notifications": {"friends": false, "favorites": true, "seat_wait": false}})")
                              << false << true << false;
    // Choices are filled in one by one: only favorites is given, and the other two take their
    // defaults, which are on.
    QTest::newRow("one said") << QByteArray(R"({"notifications": {"favorites": "yes"}})") << true << true << true;
    // Each unreadable choice keeps its default and costs nothing else.
    QTest::newRow("unreadable choice")
        << QByteArray(R"({"notifications": {"friends": "sometimes", "favorites": [1], "seat_wait": 0}})") << true
        << false << false;
    // A value of the wrong type is treated as if the member were missing, so false does not switch
    // all notifications off.
    QTest::newRow("not an object") << QByteArray(R"({"notifications": false})") << true << false << true;
    QTest::newRow("unknown member") << QByteArray(R"({"notifications": {"lap_records": true}})") << true << false
                                    << true;
}

void TestSettingsStore::load_notification_choices()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, friends);
    QFETCH(bool, favorites);
    QFETCH(bool, seat_wait);
    SettingsValues values;
    // All three choices start reversed, so a choice the loader skipped would keep the wrong value
    // and be noticed, even where a default is expected.
    values.notifications = NotificationChoices{!friends, !favorites, !seat_wait};
    printed_ += load_settings_file(write_file(content), values);
    // The extra parentheses are needed because the preprocessor would otherwise split the braced
    // list at its commas into further macro arguments.
    QCOMPARE(values.notifications, (NotificationChoices{friends, favorites, seat_wait}));
    QVERIFY2(printed_.isEmpty(), qPrintable(printed_.join(u'\n')));
}

void TestSettingsStore::tray_choices_read_as_written_missing_off_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("keep_in_tray");
    QTest::addColumn<bool>("start_with_computer");
    // Files written before the choices existed: both off.
    QTest::newRow("missing") << QByteArray(R"({"language": "de", "live_updates": true})") << false << false;
    QTest::newRow("both on") << QByteArray(R"({"keep_in_tray": true, "start_with_computer": true})") << true << true;
    QTest::newRow("one on") << QByteArray(R"({"keep_in_tray": "yes"})") << true << false;
    QTest::newRow("other on") << QByteArray(R"({"start_with_computer": 1, "keep_in_tray": false})") << false << true;
    // An array holding true is not unwrapped; it counts as unreadable and gives off, without an
    // error line.
    QTest::newRow("unreadable") << QByteArray(R"({"keep_in_tray": "maybe", "start_with_computer": [true]})") << false
                                << false;
}

void TestSettingsStore::tray_choices_read_as_written_missing_off()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, keep_in_tray);
    QFETCH(bool, start_with_computer);
    SettingsValues values;
    values.keep_in_tray = !keep_in_tray;
    values.start_with_computer = !start_with_computer;
    printed_ += load_settings_file(write_file(content), values);
    QCOMPARE(values.keep_in_tray, keep_in_tray);
    QCOMPARE(values.start_with_computer, start_with_computer);
    QVERIFY2(printed_.isEmpty(), qPrintable(printed_.join(u'\n')));

    // Written back, they read the same.
    const QString path = dir_.filePath(QStringLiteral("again.json"));
    // A separate file name makes sure the second load reads what was saved and not the row's
    // original content. The rows with a choice switched on matter most here, since a member lost
    // in saving would come back as off.
    QVERIFY(!save_settings_file(path, values));
    SettingsValues again;
    printed_ += load_settings_file(path, again);
    QCOMPARE(again.keep_in_tray, keep_in_tray);
    QCOMPARE(again.start_with_computer, start_with_computer);
}

void TestSettingsStore::save_then_load_round_trip()
{
    const QString path = dir_.filePath(QStringLiteral("settings.json"));
    // Each value given differs from its default, for example "de" against "en" and favorites on
    // against off, so a member that is not written or not read back cannot pass unnoticed. The two
    // tray choices are left out and have their own round trip above.
    QVERIFY(!save_settings_file(path,
                                SettingsValues{QStringLiteral("de"), true, QStringLiteral("oculus"), true,
                                               NotificationChoices{false, true, false}}));
    SettingsValues values;
    printed_ += load_settings_file(path, values);
    QCOMPARE(values.current_language, QStringLiteral("de"));
    QCOMPARE(values.vr_mode, true);
    QCOMPARE(values.vr_type, QStringLiteral("oculus"));
    QCOMPARE(values.live_updates, true);
    QCOMPARE(values.notifications, (NotificationChoices{false, true, false}));
    QVERIFY(printed_.isEmpty());
}

void TestSettingsStore::save_writes_members_in_order_with_two_spaces_and_utf8_as_is()
{
    const QString path = dir_.filePath(QStringLiteral("settings.json"));
    // Saving does not filter vr_type: the accented text is written as given, although loading
    // would turn it into "openvr". The members not named in the braces show their defaults in the
    // expected text.
    QVERIFY(!save_settings_file(path, SettingsValues{QStringLiteral("fr"), false, QStringLiteral("réalité")}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("{\n  \"language\": \"fr\",\n  \"vr_mode\": false,\n  \"vr_type\": \"réalité\",\n"
                            "  \"live_updates\": false,\n  \"notifications\": {\n    \"friends\": true,\n"
                            "    \"favorites\": false,\n    \"seat_wait\": true\n  },\n"
                            "  \"keep_in_tray\": false,\n  \"start_with_computer\": false\n}"));
}

void TestSettingsStore::save_unwritable_folder_fails_and_keeps_values()
{
    // A folder that cannot be created: its would-be parent is a plain file. (Permission bits
    // would not stop a test run as root.)
    const QString blocker = write_file("{}");
    const QString path = blocker + QStringLiteral("/settings.json");
    const SettingsValues values{QStringLiteral("it"), true, QStringLiteral("oculus")};
    // The path runs through settings.json as if it were a folder, so neither the folder nor the
    // file in it can be created.
    const std::optional<SettingsFailure> failure = save_settings_file(path, values);
    QVERIFY(failure.has_value());
    QCOMPARE(failure->kind, SettingsFailure::Kind::not_saved);
    QVERIFY(!failure->detail.isEmpty());
    // What to tell is the caller's choice.
    QVERIFY2(printed_.isEmpty(), qPrintable(printed_.join(u'\n')));
    QCOMPARE(values.current_language, QStringLiteral("it"));
}

void TestSettingsStore::save_replaces_whole_file()
{
    // A longer old file must not leave a tail behind the new content.
    const QString path = write_file(QByteArray(4096, ' ') + "{}");
    QVERIFY(!save_settings_file(path, SettingsValues{}));
    // The values start away from the defaults, so the results below have to come from the saved
    // file.
    SettingsValues values{QStringLiteral("de"), true, QStringLiteral("x")};
    printed_ += load_settings_file(path, values);
    // Had the old bytes stayed behind the new object, the second "{}" at their end would make the
    // file invalid and the load would report it.
    QVERIFY(printed_.isEmpty());
    QCOMPARE(values.current_language, QStringLiteral("en"));
    QCOMPARE(values.vr_mode, false);
    QCOMPARE(values.vr_type, QStringLiteral("openvr"));
}

void TestSettingsStore::save_is_for_the_owner_only()
{
#ifndef Q_OS_UNIX
    QSKIP("owner-only file modes are a Unix matter");
#else
    const QString path = dir_.filePath(QStringLiteral("settings.json"));
    // Under 022 an ordinary new file would be readable by everyone, so 0600 has to come from the
    // saving code. The umask applies to the whole process, which is why the outcome is stored and
    // the old value restored before any check can leave the test.
    const mode_t previous = ::umask(022);
    const bool saved = !save_settings_file(path, SettingsValues{});
    ::umask(previous);
    QVERIFY(saved);
    struct stat info {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
    // The mask drops the file type bits that st_mode carries beside the permissions.
    QCOMPARE(info.st_mode & 0777, mode_t{0600});
#endif
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
