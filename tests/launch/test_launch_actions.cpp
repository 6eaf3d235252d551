// Joining a server from the window: the Steam link reaches xdg-open as one argument, VR mode
// starts the Steam executable with one argument per item, and bad input starts nothing.
#include "core/diagnostics.h"
#include "support/app_under_test.h"
#include "favorites/favorites_book.h"
#include "favorites/favorites_panel.h"
#include "favorites/recent_panel.h"
#include "favorites/recent_servers.h"
#include "launch/steam_join.h"
#include "launch/steam_launch.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"
#include "support/captured_output.h"
#include "support/recording_dialogs.h"
#include "support/stand_in_programs.h"
#include "support/test_app.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <optional>

using namespace lapwire::core;
using namespace lapwire::launch;
using namespace lapwire::list;

namespace {

// Expected in two places: as the whole detail of a JoinFailure from join_server(), and as the
// second line of the window's box after "Error connecting to Srv:\n". Both tests compare for
// equality, so nothing extra, such as the link, can slip into the text.
const QString LINK_FAILURE = QStringLiteral("The Steam link could not be opened. Is Steam installed?");

// The start-up load is kept away: these tests put the list's records in place themselves.
struct Window : TestApp {
    Window() : TestApp(Options{{}, {}, {}, true, {}}) {}

    // Changes the settings as the Settings window's Apply does.
    void set_vr(bool vr_mode, const QString& vr_type)
    {
        // apply_settings() takes the full set of values at once, so the language is read back from
        // the app and handed in again. Leaving it out would change the language together with the
        // VR settings.
        app->apply_settings(SettingsValues{app->current_language(), vr_mode, vr_type});
    }
    void set_language(const QString& language)
    {
        // The mirror image of set_vr(): the VR mode and type in force are passed back unchanged.
        app->apply_settings(SettingsValues{language, app->vr_mode(), app->vr_type()});
    }

    // Adds a row for `record`; players and ping are shown when `with_values`.
    void add_row(const ServerRecord& record, bool with_values)
    {
        // The app gets its own copy of the record, so a test may go on changing or reusing its
        // local one after this call.
        app->add_loaded_record(std::make_shared<ServerRecord>(record));
        if (with_values) {
            // This is switched on and never off again: passing false leaves the model as an
            // earlier call left it.
            app->server_list()->model()->set_values_shown(true);
        }
    }

    // Adds row `row` of the list to the selection.
    void select_row(int row)
    {
        QTreeView* view = app->server_list()->view();
        // Select without Clear adds to what is already selected, so two calls leave two rows
        // selected. The index is taken from the view's own model, so `row` counts in the order
        // shown, not in the order the records were added.
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QPushButton* connect_button() const { return app->server_list()->connect_button(); }
};

// A stand-in `steam` put before the PATH in place (the one holding the stand-in xdg-open, so no
// real Steam is found either), and a private HOME, so no real per-user script is found.
struct FakeSteam {
    QTemporaryDir bin;
    QTemporaryDir home;
    QString log_path;
    // The two old values are read by member initialisers, which run before the constructor's body
    // changes the environment. Read any later, they would hold the changed values and the
    // destructor would restore nothing.
    QByteArray old_path = qgetenv("PATH");
    QByteArray old_home = qgetenv("HOME");

    // With `installed` false the two variables are still redirected but no program is written, so
    // a search finds no `steam` and starts() has no log to read. An `interpreter` that does not
    // exist gives a `steam` that is found but cannot be run, which is a different failure.
    explicit FakeSteam(bool installed = true, const QByteArray& interpreter = "/bin/sh")
    {
        log_path = bin.filePath(QStringLiteral("args.log"));
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + old_path);
        qputenv("HOME", QFile::encodeName(home.path()));
        if (!installed) {
            return;
        }
        write_stand_in(bin.filePath(QStringLiteral("steam")), log_path, interpreter);
    }
    ~FakeSteam()
    {
        // The destructor's body runs before the members are destroyed, so PATH and HOME stop
        // naming the temporary directories before QTemporaryDir deletes them.
        qputenv("PATH", old_path);
        qputenv("HOME", old_home);
    }

    // One list of arguments per start.
    QList<QStringList> starts() const { return starts_in(log_path); }
};

QStringList vr_arguments(const QString& runtime, const QString& address, const QStringList& password = {})
{
    return QStringList{QStringLiteral("-applaunch"), QStringLiteral("1066890"), QStringLiteral("-") + runtime,
                       QStringLiteral("+connect"), address} +
        password;
}

}  // namespace

class TestLaunchActions final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void link_data();
    void link();
    void link_xdg_open_echoing_its_arguments_writes_nothing_to_the_terminal_data();
    void link_xdg_open_echoing_its_arguments_writes_nothing_to_the_terminal();
    void invalid_server_shows_error_and_starts_nothing_data();
    void invalid_server_shows_error_and_starts_nothing();
    void vr_mode_starts_steam_with_separate_arguments();
    void vr_mode_steam_echoing_its_arguments_keeps_the_password_off_the_terminal();
    void vr_mode_no_steam_says_not_found();
    void vr_mode_steam_cannot_start_shows_connection_error();
    void link_not_opened_shows_connection_error_data();
    void link_not_opened_shows_connection_error();

    void connect_button_without_selection_warns();
    void connect_button_joins_topmost_selected_row();
    void connect_button_vr_mode_uses_settings();
    void connect_button_row_without_address_says_data_not_found();

    // join_server() on its own: what the window's error boxes are made from.
    void join_paths_through_the_gate_data();
    void join_paths_through_the_gate();
    void join_server_link_reaches_xdg_open();
    void join_server_invalid_server_fails_and_starts_nothing_data();
    void join_server_invalid_server_fails_and_starts_nothing();
    void join_server_password_that_would_not_stay_one_starts_nothing_data();
    void join_server_password_that_would_not_stay_one_starts_nothing();
    void join_server_vr_mode_no_steam_says_steam_missing();
    void join_server_failure_is_worded_in_the_language_shown_data();
    void join_server_failure_is_worded_in_the_language_shown();
    void join_server_vr_mode_starts_steam();
    void join_server_xdg_open_cannot_start_fails_without_the_password_data();
    void join_server_xdg_open_cannot_start_fails_without_the_password();

private:
    // This opens a link of its own and expects it to be alone in the log, so it may be called once
    // per test, after the last join, and not in a test that opened a link on purpose.
    void verify_no_link_opened();
    static void add_xdg_open_failures();

    // Optional so that init() can make a new one for each row, a test can replace it with one in
    // another state, and cleanup() can end it at a fixed point.
    std::optional<FakeXdgOpen> xdg_open_;
    // Filled by the print sink that init() sets, and searched by cleanup() once the test is over.
    QStringList printed_;
};

void TestLaunchActions::init()
{
    // One object serves all the test functions, so lines from the test before would still be here.
    printed_.clear();
    // The sink holds a pointer to this object, which is why cleanup() takes it out again.
    set_print_sink([this](const QString& line) { printed_.append(line); });
    xdg_open_.emplace();
}

void TestLaunchActions::cleanup()
{
    xdg_open_.reset();
    set_print_sink({});
    // Nothing of a password ever reaches the printed lines.
    for (const QString& line : std::as_const(printed_)) {
        // The search is for the literal text "secret", so a test has this check working for it
        // when its password contains that word. Passwords such as "hunter2-link" or "s3cret/ü"
        // need checks in the test itself.
        QVERIFY2(!line.contains(QStringLiteral("secret")), qPrintable(line));
    }
}

// xdg-open runs on its own, so a link opened by mistake may not be in the log yet when a test
// looks. A known link opened afterwards and found alone in the log shows no other came before it.
void TestLaunchActions::verify_no_link_opened()
{
    const QString later = QStringLiteral("steam://run/1066890//%2Bconnect%209.9.9.9%3A9/");
    // join_server() returns an empty optional when the join was started, so `!` here means
    // success.
    QVERIFY(!join_server(JoinRequest{QStringLiteral("9.9.9.9"), QStringLiteral("9"), QString()}, false,
                         QStringLiteral("openvr")));
    // The wait ends at the first entry, whichever link it came from. The comparison after it then
    // takes the whole list, so a stray link shows up either in place of the expected one or beside
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(!xdg_open_->starts().isEmpty(), 10000);
    QCOMPARE(xdg_open_->starts(), QList<QStringList>{{later}});
}

// Shared by the window's test and the one for join_server(), which both fetch the column "state".
// The three rows differ in where the start breaks down: no program found, a file without the right
// to run, and a script whose interpreter is not there.
void TestLaunchActions::add_xdg_open_failures()
{
    QTest::addColumn<FakeXdgOpen::State>("state");
    QTest::newRow("not on PATH") << FakeXdgOpen::State::missing;
    QTest::newRow("not executable") << FakeXdgOpen::State::not_executable;
    QTest::newRow("interpreter missing") << FakeXdgOpen::State::interpreter_missing;
}

void TestLaunchActions::link_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("link");
    QTest::newRow("no password") << QStringLiteral("27015") << QString()
                                 << QStringLiteral("steam://run/1066890//%2Bconnect%201.2.3.4%3A27015/");
    // What the encoding does to se'cret/ü: the quote becomes %27, the slash stays as it is, and ü
    // becomes its two UTF-8 bytes, %C3%BC. The plus signs of the two commands are written %2B and
    // the spaces between the items %20.
    QTest::newRow("password with slash, quote and umlaut")
        << QStringLiteral("27016") << QStringLiteral("se'cret/ü")
        << QStringLiteral("steam://run/1066890//%2Bconnect%201.2.3.4%3A27016%20%2Bpassword%20se%27cret/%C3%BC/");
}

void TestLaunchActions::link()
{
    QFETCH(QString, port);
    QFETCH(QString, password);
    QFETCH(QString, link);
    Window w;
    w.app->connect_to_server(QStringLiteral("1.2.3.4"), port, QStringLiteral("Srv"), password, false);
    // No box may appear: a failed start is reported before connect_to_server() returns, as the
    // tests with a broken opener show, so this needs no wait.
    QCOMPARE(w.log->entries.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(xdg_open_->starts().size(), 1, 10000);
    // xdg-open gets the link byte for byte as built, as its only argument: nothing re-encoded or
    // decoded on the way.
    QCOMPARE(xdg_open_->starts().first(), QStringList{link});
}

void TestLaunchActions::link_xdg_open_echoing_its_arguments_writes_nothing_to_the_terminal_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("with password") << QStringLiteral("hunter2-link");
    QTest::newRow("without password") << QString();
}

void TestLaunchActions::link_xdg_open_echoing_its_arguments_writes_nothing_to_the_terminal()
{
    QFETCH(QString, password);
    // Like the real opener, the stand-in prints its command line to both streams — before it
    // logs, so once its line is in the log anything it printed has been written.
    xdg_open_.emplace(FakeXdgOpen::State::installed, "echo \"$@\"; echo \"$@\" >&2\n");
    Window w;

    // The check itself: started with this process's streams, the stand-in's lines are captured.
    {
        CapturedOutput terminal;
        const bool started = QProcess::startDetached(QStringLiteral("xdg-open"), {QStringLiteral("steam://probe")});
        const bool logged = QTest::qWaitFor([this] { return xdg_open_->starts().size() == 1; }, 10000);
        // The capture is finished before the checks, so that a failure message reaches the real
        // output and is not swallowed.
        const QByteArray seen = terminal.finish();
        QVERIFY(started);
        QVERIFY(logged);
        // One line comes from standard output and one from standard error, so the capture is shown
        // to cover both streams.
        QCOMPARE(seen, QByteArray("steam://probe\nsteam://probe\n"));
    }

    CapturedOutput terminal;
    w.app->connect_to_server(QStringLiteral("1.2.3.4"), QStringLiteral("27015"), QStringLiteral("Srv"), password,
                             false);
    // Waited for without QTRY_: a failure message printed while captured would be lost.
    const bool logged = QTest::qWaitFor([this] { return xdg_open_->starts().size() == 2; }, 10000);
    const QByteArray seen = terminal.finish();
    QVERIFY(logged);
    QCOMPARE(w.log->entries.size(), 0);
    QCOMPARE(xdg_open_->starts().size(), 2);
    // Shows that the second start was the join's link and not some other call. value(0) yields an
    // empty string if the entry has no arguments, so the check fails cleanly instead of reading
    // past the end.
    QVERIFY2(xdg_open_->starts().last().value(0).startsWith(QStringLiteral("steam://run/")),
             qPrintable(xdg_open_->starts().last().join(u' ')));
    // Searching for the scheme makes the row without a password count too, since the link itself
    // must not be printed either.
    QVERIFY2(!seen.contains("steam://"), seen.constData());
    // contains() is true for an empty needle, so the row without a password would fail this check
    // wrongly.
    if (!password.isEmpty()) {
        QVERIFY(!seen.contains(password.toUtf8()));
    }
}

void TestLaunchActions::invalid_server_shows_error_and_starts_nothing_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("vr");
    // Both forms of the join get the same ten cases, twenty rows in all. The form is part of the
    // row's name so that the names stay distinct.
    for (const bool vr : {false, true}) {
        const char* mode = vr ? "VR" : "link";
        QTest::addRow("%s: smuggled command in address", mode)
            << QStringLiteral("1.2.3.4 +quit") << QStringLiteral("27015") << vr;
        QTest::addRow("%s: switch as address", mode) << QStringLiteral("-x") << QStringLiteral("27015") << vr;
        QTest::addRow("%s: empty address", mode) << QString() << QStringLiteral("27015") << vr;
        // 0 and 65536 lie just outside the valid ports 1 to 65535, one at each end.
        QTest::addRow("%s: port 0", mode) << QStringLiteral("1.2.3.4") << QStringLiteral("0") << vr;
        QTest::addRow("%s: port 65536", mode) << QStringLiteral("1.2.3.4") << QStringLiteral("65536") << vr;
        QTest::addRow("%s: port 27015x", mode) << QStringLiteral("1.2.3.4") << QStringLiteral("27015x") << vr;
        QTest::addRow("%s: command in port", mode) << QStringLiteral("1.2.3.4") << QStringLiteral("1 +quit") << vr;
        // U+202E turns the display direction of the text after it around. Together with the line
        // break it could make the error box show something other than what was entered, which the
        // checks for '\n' and U+202E rule out.
        QTest::addRow("%s: line break and override in address", mode)
            << QStringLiteral("1.2.3.4\n\u202Elive") << QStringLiteral("27015") << vr;
        QTest::addRow("%s: octet above 255", mode) << QStringLiteral("256.1.2.3") << QStringLiteral("27015") << vr;
        QTest::addRow("%s: leading zero", mode) << QStringLiteral("010.0.0.1") << QStringLiteral("27015") << vr;
    }
}

void TestLaunchActions::invalid_server_shows_error_and_starts_nothing()
{
    QFETCH(QString, ip);
    QFETCH(QString, port);
    QFETCH(bool, vr);
    FakeSteam steam;
    Window w;
    // The markup in the name has to come out in the box exactly as given, which the comparison of
    // the box's first line checks.
    w.app->connect_to_server(ip, port, QStringLiteral("Bad <b>Server</b>"), QStringLiteral("secret"), vr);
    QCOMPARE(w.log->entries.size(), 1);
    const DialogLog::Entry& box = w.log->entries.first();
    QCOMPARE(box.kind, QStringLiteral("error"));
    QCOMPARE(box.title, QStringLiteral("Error"));
    QVERIFY2(box.text.startsWith(QStringLiteral("Error connecting to Bad <b>Server</b>:\n")), qPrintable(box.text));
    QVERIFY(!box.text.contains(QStringLiteral("secret")));
    // What the address or port holds is quoted on one line, the right way round.
    QCOMPARE(box.text.count(u'\n'), 1);
    QVERIFY(!box.text.contains(QChar(0x202E)));
    // Had the stand-in been started, a valid start after it would find its record first.
    w.set_vr(w.app->vr_mode(), QStringLiteral("openvr"));
    w.app->connect_to_server(QStringLiteral("5.6.7.8"), QStringLiteral("1"), QStringLiteral("ok"), QString(), true);
    QTRY_COMPARE_WITH_TIMEOUT(steam.starts().size(), 1, 10000);
    QCOMPARE(steam.starts().first(), vr_arguments(QStringLiteral("openvr"), QStringLiteral("5.6.7.8:1")));
    verify_no_link_opened();
}

void TestLaunchActions::vr_mode_starts_steam_with_separate_arguments()
{
    FakeSteam steam;
    Window w;
    // The type comes from the settings, while the mode comes from the call's last argument, so the
    // stored mode is handed back as it was.
    w.set_vr(w.app->vr_mode(), QStringLiteral("oculus"));
    w.app->connect_to_server(QStringLiteral("1.2.3.4"), QStringLiteral("27015"), QStringLiteral("Srv"),
                             QStringLiteral("my$(x)'q'\"`id`"), true);
    QCOMPARE(w.log->entries.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(steam.starts().size(), 1, 10000);
    // $(x), the backquotes and both kinds of quotes would be expanded or removed if a shell read
    // the command line. Getting them back unchanged shows that the password travelled as a plain
    // argument.
    QCOMPARE(steam.starts().first(),
             vr_arguments(QStringLiteral("oculus"), QStringLiteral("1.2.3.4:27015"),
                          {QStringLiteral("+password"), QStringLiteral("my$(x)'q'\"`id`")}));
    verify_no_link_opened();
}

void TestLaunchActions::vr_mode_steam_echoing_its_arguments_keeps_the_password_off_the_terminal()
{
    FakeSteam steam;
    // The real client prints its command line; so does this one, to both streams.
    QFile script(steam.bin.filePath(QStringLiteral("steam")));
    // Appending keeps what write_stand_in() wrote, so the echo runs after the start has been
    // logged.
    QVERIFY(script.open(QIODevice::Append));
    script.write("echo \"$@\"; echo \"$@\" >&2\n");
    // Closing writes out the buffered lines, and Linux refuses to run a file that is still open
    // for writing.
    script.close();
    Window w;
    CapturedOutput terminal;
    w.app->connect_to_server(QStringLiteral("1.2.3.4"), QStringLiteral("27015"), QStringLiteral("Srv"),
                             QStringLiteral("hunter2-vr"), true);
    QTRY_COMPARE_WITH_TIMEOUT(steam.starts().size(), 1, 10000);
    // The log entry comes before the echo in this script, so the entry alone does not mean that
    // the output is complete. The pause gives the echo time to arrive before the capture ends.
    QTest::qWait(200);
    QVERIFY(!terminal.finish().contains("hunter2-vr"));
}

void TestLaunchActions::vr_mode_no_steam_says_not_found()
{
    FakeSteam steam(false);
    Window w;
    w.set_language(QStringLiteral("de"));
    // Makes sure the language really changed; otherwise the English text checked below would say
    // nothing about other languages.
    QCOMPARE(w.app->current_language(), QStringLiteral("de"));
    w.app->connect_to_server(QStringLiteral("1.2.3.4"), QStringLiteral("27015"), QStringLiteral("Srv"), QString(),
                             true);
    QCOMPARE(w.log->entries.size(), 1);
    QCOMPARE(w.log->entries.first().kind, QStringLiteral("error"));
    // The title is translated while the text is not, so the title is looked up in the language set
    // and the text is compared with a fixed string.
    QCOMPARE(w.log->entries.first().title, w.app->t(QStringLiteral("error")));
    // English in every language.
    QCOMPARE(w.log->entries.first().text, QStringLiteral("Steam installation not found!"));
    verify_no_link_opened();
}

void TestLaunchActions::vr_mode_steam_cannot_start_shows_connection_error()
{
    // Steam is found on PATH here but cannot be started, so the box must carry the general
    // connection error and not the text for a missing Steam.
    FakeSteam steam(true, "/nonexistent/interpreter");
    Window w;
    w.app->connect_to_server(QStringLiteral("1.2.3.4"), QStringLiteral("27015"), QStringLiteral("Srv"),
                             QStringLiteral("secret"), true);
    // Checked without a wait: the failed start has to be known by the time connect_to_server()
    // returns.
    QCOMPARE(w.log->entries.size(), 1);
    QCOMPARE(w.log->entries.first().kind, QStringLiteral("error"));
    QVERIFY2(w.log->entries.first().text.startsWith(QStringLiteral("Error connecting to Srv:\n")),
             qPrintable(w.log->entries.first().text));
    QVERIFY(!w.log->entries.first().text.contains(QStringLiteral("secret")));
}

void TestLaunchActions::link_not_opened_shows_connection_error_data()
{
    add_xdg_open_failures();
}

void TestLaunchActions::link_not_opened_shows_connection_error()
{
    QFETCH(FakeXdgOpen::State, state);
    // As a desktop without xdg-open: the join fails at once, and says so.
    xdg_open_.emplace(state);
    // No warning may carry the link, and with it the password, to the terminal.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("secret")));
    // The opener was replaced above before the window and the capture exist, so the join meets the
    // broken one from the start. emplace() first destroys the opener that init() made.
    Window w;
    CapturedOutput terminal;
    w.app->connect_to_server(QStringLiteral("1.2.3.4"), QStringLiteral("27015"), QStringLiteral("Srv"),
                             QStringLiteral("secret"), false);
    const QByteArray seen = terminal.finish();
    QVERIFY2(!seen.contains("secret"), seen.constData());
    QCOMPARE(w.log->entries.size(), 1);
    QCOMPARE(w.log->entries.first().kind, QStringLiteral("error"));
    QCOMPARE(w.log->entries.first().title, QStringLiteral("Error"));
    QCOMPARE(w.log->entries.first().text, QStringLiteral("Error connecting to Srv:\n") + LINK_FAILURE);
    QVERIFY(!QFile::exists(xdg_open_->log_path));
}

void TestLaunchActions::connect_button_without_selection_warns()
{
    FakeSteam steam;
    Window w;
    w.set_vr(true, w.app->vr_type());
    ServerRecord record;
    record.name = QStringLiteral("Alpha");
    record.ip = QStringLiteral("1.2.3.4");
    w.add_row(record, true);
    // One row is on show, so the warning below is due to the missing selection and not to an empty
    // list.
    QCOMPARE(w.app->server_list()->shown_count(), 1);
    QTest::mouseClick(w.connect_button(), Qt::LeftButton);
    QCOMPARE(w.log->entries.size(), 1);
    QCOMPARE(w.log->entries.first().kind, QStringLiteral("warning"));
    QCOMPARE(w.log->entries.first().title, QStringLiteral("No selection"));
    QCOMPARE(w.log->entries.first().text, QStringLiteral("Please select a server!"));
    verify_no_link_opened();
    QVERIFY(!QFile::exists(steam.log_path));
}

void TestLaunchActions::connect_button_joins_topmost_selected_row()
{
    Window w;
    ServerRecord first;
    first.name = QStringLiteral("First");
    first.ip = QStringLiteral("10.0.0.1");
    first.port = 2001;
    first.query_port = 2002;
    first.password_protected = true;
    // Copies the ports and the protection from the first record, so the two differ in name and
    // address alone and the address in the link tells which one was joined.
    ServerRecord second = first;
    second.name = QStringLiteral("Second");
    second.ip = QStringLiteral("10.0.0.2");
    w.add_row(first, true);
    w.add_row(second, true);
    QCOMPARE(w.app->server_list()->record_shown_at(0)->name, QStringLiteral("First"));
    // Selected bottom-up: the topmost in list order wins, whatever was clicked first.
    w.select_row(1);
    w.select_row(0);
    QTest::mouseClick(w.connect_button(), Qt::LeftButton);
    QCOMPARE(w.log->entries.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(xdg_open_->starts().size(), 1, 10000);
    // The game port, not the query port; no password even for a protected server.
    QCOMPARE(xdg_open_->starts().first(),
             QStringList{QStringLiteral("steam://run/1066890//%2Bconnect%2010.0.0.1%3A2001/")});
}

void TestLaunchActions::connect_button_vr_mode_uses_settings()
{
    FakeSteam steam;
    Window w;
    // The click passes neither a mode nor a type, so both "start Steam directly" and -oculus must
    // come from these settings.
    w.set_vr(true, QStringLiteral("oculus"));
    ServerRecord record;
    record.name = QStringLiteral("VR");
    record.ip = QStringLiteral("1.2.3.4");
    record.port = 27015;
    w.add_row(record, false);
    w.select_row(0);
    QTest::mouseClick(w.connect_button(), Qt::LeftButton);
    QCOMPARE(w.log->entries.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(steam.starts().size(), 1, 10000);
    QCOMPARE(steam.starts().first(), vr_arguments(QStringLiteral("oculus"), QStringLiteral("1.2.3.4:27015")));
    verify_no_link_opened();
}

void TestLaunchActions::connect_button_row_without_address_says_data_not_found()
{
    Window w;
    ServerRecord record;
    // Nothing but the name is set. The row can be selected, so this gives an error about the data,
    // unlike the warning shown when there is no selection.
    record.name = QStringLiteral("Nowhere");
    w.add_row(record, true);
    w.select_row(0);
    QTest::mouseClick(w.connect_button(), Qt::LeftButton);
    QCOMPARE(w.log->entries.size(), 1);
    QCOMPARE(w.log->entries.first().kind, QStringLiteral("error"));
    QCOMPARE(w.log->entries.first().title, QStringLiteral("Error"));
    QCOMPARE(w.log->entries.first().text, QStringLiteral("Server data not found!"));
    verify_no_link_opened();
}

// Every place that joins, over every kind of favorite password, an open and a protected server,
// in both forms of the join: what is asked, and the link or command line that Steam gets.
void TestLaunchActions::join_paths_through_the_gate_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("favorite");  // the password the favorite at the address holds
    QTest::addColumn<bool>("protected_server");
    QTest::addColumn<bool>("vr");
    QTest::addColumn<int>("warnings");  // boxes before the prompt, and after a refused answer
    QTest::addColumn<bool>("asked");
    // Three cases are told apart: text that was typed, an empty string for a prompt confirmed with
    // nothing in it, and an empty optional for a prompt that was cancelled.
    QTest::addColumn<std::optional<QString>>("answer");
    // An empty string means that a join starts without a password, which is why "nothing starts"
    // needs the separate mark "-".
    QTest::addColumn<QString>("joins_with");  // "-": nothing starts
    // Also given in rows where no prompt is expected. If one came up after all, the typed text
    // would turn up in the join and the count of prompts would be wrong.
    const std::optional<QString> typed(QStringLiteral("typed/pw"));
    for (const bool vr : {false, true}) {
        const char* mode = vr ? "VR" : "link";
        // In a link a space starts the game's own commands; on the VR command line the password
        // is one argument, but a leading "+" makes it a command.
        const std::optional<QString> hostile(vr ? QStringLiteral("+exec evil") : QStringLiteral("typed +exec evil"));
        // The server list's CONNECT joins as listed, without a password, favorite or not: the
        // game asks.
        for (const bool prot : {false, true}) {
            for (const char* favorite :
                 {"not a favorite", "no password", "stored", "unopenable", "hostile stored", "spaced stored"}) {
                QTest::addRow("server list, %s, %s, %s", prot ? "protected" : "open", favorite, mode)
                    << QStringLiteral("server list") << QString::fromLatin1(favorite) << prot << vr << 0 << false
                    << typed << QString();
            }
        }
        for (const char* path : {"favorite", "recent", "notification"}) {
            for (const bool prot : {false, true}) {
                const char* server = prot ? "protected" : "open";
                // Fills the first four columns and returns the open row, so each call below goes
                // on with warnings, asked, answer and joins_with, in the order the columns were
                // added.
                const auto row = [&](const char* favorite, const char* answer_kind) -> QTestData& {
                    return QTest::addRow("%s, %s, %s, %s%s", path, server, favorite, mode, answer_kind)
                        << QString::fromLatin1(path) << QString::fromLatin1(favorite) << prot << vr;
                };
                // The favorites panel can only join what is in it, so this case has no meaning
                // there.
                if (QString::fromLatin1(path) != u"favorite") {
                    // The game asks for a protected server's password itself.
                    row("not a favorite", "") << 0 << false << typed << QString();
                }
                row("no password", "") << 0 << false << typed << QString();
                row("stored", "") << 0 << false << typed << QStringLiteral("s3cret/ü");
                // A stored password that cannot be opened matters when the server wants one: then
                // the user is asked. An open server is joined without a password and without a
                // prompt.
                if (prot) {
                    row("unopenable", "") << 0 << true << typed << *typed;
                    row("unopenable", ", hostile answer") << 1 << true << hostile << QStringLiteral("-");
                    row("unopenable", ", empty answer")
                        << 1 << true << std::optional<QString>(QString()) << QStringLiteral("-");
                } else {
                    row("unopenable", "") << 0 << false << typed << QString();
                }
                // Asked for on open servers too, because the favorite does hold a password but it
                // cannot be used.
                row("hostile stored", "") << 1 << true << typed << *typed;
                // Two warnings: one for the stored password before the prompt, one for the refused
                // answer after it. Cancelling gives no second warning, so the next row expects
                // one.
                row("hostile stored", ", hostile answer") << 2 << true << hostile << QStringLiteral("-");
                row("hostile stored", ", cancelled") << 1 << true << std::optional<QString>() << QStringLiteral("-");
                // "pit lane 7" stays a single argument on the VR command line and is used as
                // stored. In a link its spaces would split it, so there the user is warned and
                // asked.
                if (vr) {
                    row("spaced stored", "") << 0 << false << typed << QStringLiteral("pit lane 7");
                } else {
                    row("spaced stored", "") << 1 << true << typed << *typed;
                }
            }
        }
    }
}

void TestLaunchActions::join_paths_through_the_gate()
{
    QFETCH(QString, path);
    QFETCH(QString, favorite);
    QFETCH(bool, protected_server);
    QFETCH(bool, vr);
    QFETCH(int, warnings);
    QFETCH(bool, asked);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, joins_with);
    FakeSteam steam;
    Window w;
    w.set_vr(vr, QStringLiteral("openvr"));
    auto record = std::make_shared<ServerRecord>();
    record->name = QStringLiteral("Club Race");
    record->ip = QStringLiteral("10.0.0.7");
    record->port = 27015;
    record->query_port = 27016;
    record->password_protected = protected_server;
    w.app->show_listed({record});
    if (favorite != u"not a favorite") {
        lapwire::favorites::Favorite added = lapwire::favorites::FavoritesBook::make(
            record->name, record->ip, record->port, record->query_port,
            favorite == u"stored"               ? QStringLiteral("s3cret/ü")
                : favorite == u"spaced stored"  ? QStringLiteral("pit lane 7")
                : favorite == u"hostile stored" ? (vr ? QStringLiteral("+exec evil")
                                                      : QStringLiteral("pw +connect 6.6.6.6:27015 +exec evil"))
                                                : QString());
        if (favorite == u"unopenable") {
            // The favorite was made with an empty password. These three fields turn it into one
            // that has stored data but no readable password, which tells it apart from "no
            // password".
            added.password.reset();
            added.stored_password = "sealed on another account";
            added.password_unopened = true;
        }
        w.app->favorites().add(added);
        // The favorite went straight into the book, so the panel has to be refreshed before its
        // first row can be selected. The recent list below needs the same.
        w.app->favorites_panel()->refresh_favorites_list();
    }
    w.log->text_answers = {answer};
    const auto select_first = [](QTreeView* view) {
        view->selectionModel()->select(view->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    if (path == u"server list") {
        select_first(w.app->server_list()->view());
        QTest::mouseClick(w.connect_button(), Qt::LeftButton);
    } else if (path == u"favorite") {
        select_first(w.app->favorites_panel()->view());
        QTest::mouseClick(w.app->favorites_panel()->connect_button(), Qt::LeftButton);
    } else if (path == u"recent") {
        w.app->core().recent_list().record_join(record->name, record->ip, record->port, QDateTime::currentDateTimeUtc(),
                                                record->query_port);
        w.app->recent_panel()->refresh();
        select_first(w.app->recent_panel()->view());
        QTest::mouseClick(w.app->recent_panel()->connect_button(), Qt::LeftButton);
    } else {
        // As a notification's or the tray's join would ask for it.
        w.app->join_server(JoinRequest{record->ip, QStringLiteral("27015"), QString(), record->name});
    }
    QCOMPARE(w.log->count(QStringLiteral("ask_text")), asked ? 1 : 0);
    QCOMPARE(w.log->count(QStringLiteral("warning")), warnings);
    QCOMPARE(w.log->count(QStringLiteral("error")), 0);
    // The stored password's warning comes before the prompt, so it is the first entry even when a
    // refused answer adds another. In the "unopenable" rows the warning is about the answer, so
    // this text is not expected.
    if (warnings > 0 && (favorite == u"hostile stored" || favorite == u"spaced stored")) {
        QCOMPARE(w.log->entries.at(0).text, w.app->t(QStringLiteral("stored_password_unusable")));
    }
    if (joins_with == u"-") {
        // A process started by mistake would need a moment to write its log; checking at once
        // could miss it.
        QTest::qWait(200);
        QVERIFY(steam.starts().isEmpty());
        verify_no_link_opened();
        return;
    }
    const QStringList password =
        joins_with.isEmpty() ? QStringList() : QStringList{QStringLiteral("+password"), joins_with};
    if (vr) {
        QTRY_COMPARE_WITH_TIMEOUT(steam.starts().size(), 1, 10000);
        QCOMPARE(steam.starts().first(),
                 vr_arguments(QStringLiteral("openvr"), QStringLiteral("10.0.0.7:27015"), password));
        verify_no_link_opened();
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(xdg_open_->starts().size(), 1, 10000);
        // The expected link is built by steam_run_link() itself, so this checks which password is
        // passed on. The exact encoding is pinned by the links written out in link() and
        // join_server_link_reaches_xdg_open().
        QCOMPARE(xdg_open_->starts().first(), QStringList{steam_run_link(record->ip, record->port, joins_with)});
        QVERIFY(steam.starts().isEmpty());
    }
}

void TestLaunchActions::join_server_link_reaches_xdg_open()
{
    const std::optional<JoinFailure> failure =
        join_server(JoinRequest{QStringLiteral("1.2.3.4"), QStringLiteral("27016"), QStringLiteral("se'cret/ü")}, false,
                    QStringLiteral("openvr"));
    QVERIFY(!failure);
    QTRY_COMPARE_WITH_TIMEOUT(xdg_open_->starts().size(), 1, 10000);
    QCOMPARE(xdg_open_->starts().first(),
             QStringList{QStringLiteral(
                 "steam://run/1066890//%2Bconnect%201.2.3.4%3A27016%20%2Bpassword%20se%27cret/%C3%BC/")});
}

void TestLaunchActions::join_server_invalid_server_fails_and_starts_nothing_data()
{
    // Uses the same rows as the window's test, so a case added there is checked on both levels.
    invalid_server_shows_error_and_starts_nothing_data();
}

void TestLaunchActions::join_server_invalid_server_fails_and_starts_nothing()
{
    QFETCH(QString, ip);
    QFETCH(QString, port);
    QFETCH(bool, vr);
    FakeSteam steam;
    const std::optional<JoinFailure> failure =
        join_server(JoinRequest{ip, port, QStringLiteral("secret")}, vr, QStringLiteral("openvr"));
    QVERIFY(failure);
    QCOMPARE(failure->kind, JoinFailure::Kind::invalid_request);
    // The reason has to be given, but without the password that was part of the request.
    QVERIFY(!failure->detail.isEmpty());
    QVERIFY(!failure->detail.contains(QStringLiteral("secret")));
    // Had the stand-in been started, a valid start after it would find its record first.
    QVERIFY(!join_server(JoinRequest{QStringLiteral("5.6.7.8"), QStringLiteral("1"), QString()}, true,
                         QStringLiteral("openvr")));
    QTRY_COMPARE_WITH_TIMEOUT(steam.starts().size(), 1, 10000);
    QCOMPARE(steam.starts().first(), vr_arguments(QStringLiteral("openvr"), QStringLiteral("5.6.7.8:1")));
    verify_no_link_opened();
}

void TestLaunchActions::join_server_password_that_would_not_stay_one_starts_nothing_data()
{
    QTest::addColumn<bool>("vr");
    QTest::addColumn<QString>("password");
    QTest::newRow("link, line break") << false << QStringLiteral("pw\n+quit");
    QTest::newRow("link, tab") << false << QStringLiteral("a\tb");
    QTest::newRow("vr, line break") << true << QStringLiteral("pw\r\n");
    QTest::newRow("vr, escape") << true << QStringLiteral("\x1b[2J");
    // White space splits the link's text into the game's own commands; the VR command line keeps
    // it inside the one argument (join_server_vr_mode_starts_steam).
    QTest::newRow("link, smuggled commands") << false << QStringLiteral("pw +connect 6.6.6.6:27015 +exec evil");
    // U+00A0 looks like a space and counts as white space, so it is refused in a link just as an
    // ordinary space is.
    QTest::newRow("link, no-break space") << false << QStringLiteral("pw\u00A0x");
    // A leading switch reads as a command or a switch of its own in either form.
    for (const bool vr : {false, true}) {
        const char* mode = vr ? "vr" : "link";
        QTest::addRow("%s, leading plus", mode) << vr << QStringLiteral("+exec");
        QTest::addRow("%s, leading minus", mode) << vr << QStringLiteral("-novid");
    }
}

void TestLaunchActions::join_server_password_that_would_not_stay_one_starts_nothing()
{
    QFETCH(bool, vr);
    QFETCH(QString, password);
    const FakeXdgOpen opener;
    FakeSteam steam;
    const std::optional<JoinFailure> failure = join_server(
        JoinRequest{QStringLiteral("1.2.3.4"), QStringLiteral("27015"), password}, vr, QStringLiteral("openvr"));
    QVERIFY(failure);
    QCOMPARE(failure->kind, JoinFailure::Kind::invalid_request);
    QVERIFY(!failure->detail.contains(password));
    // No valid start follows here to prove the point, so the test waits briefly and then expects
    // both logs to be empty.
    QTest::qWait(200);
    QVERIFY(opener.starts().isEmpty());
    QVERIFY(steam.starts().isEmpty());
}

void TestLaunchActions::join_server_vr_mode_no_steam_says_steam_missing()
{
    FakeSteam steam(false);
    const std::optional<JoinFailure> failure = join_server(
        JoinRequest{QStringLiteral("1.2.3.4"), QStringLiteral("27015"), QString()}, true, QStringLiteral("openvr"));
    QVERIFY(failure);
    QCOMPARE(failure->kind, JoinFailure::Kind::steam_missing);
    QCOMPARE(failure->detail, QStringLiteral("Steam installation not found!"));
    verify_no_link_opened();
}

// Why a join did not start reads in the language it is shown in; a missing Steam stays English.
void TestLaunchActions::join_server_failure_is_worded_in_the_language_shown_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("vr");
    QTest::addColumn<QString>("words");
    QTest::newRow("de, white space") << "de" << QStringLiteral("pw x") << false
                                     << QStringLiteral("Das Passwort enthält Leerraum, der es auf der Befehlszeile "
                                                       "von Steam teilen würde.");
    QTest::newRow("fr, control character") << "fr" << QStringLiteral("pw\n") << true
                                           << QStringLiteral("Le mot de passe contient un caractère de contrôle.");
    QTest::newRow("es, leading switch") << "es" << QStringLiteral("-novid") << true
                                        << QStringLiteral("La contraseña empieza por + o -, que la línea de comandos "
                                                          "de Steam lee como una opción.");
    // An empty password is accepted, so the join gets as far as looking for Steam and fails there.
    QTest::newRow("it, no Steam") << "it" << QString() << true << QStringLiteral("Steam installation not found!");
    QTest::newRow("en, no Steam") << "en" << QString() << true << QStringLiteral("Steam installation not found!");
}

void TestLaunchActions::join_server_failure_is_worded_in_the_language_shown()
{
    QFETCH(QString, language);
    QFETCH(QString, password);
    QFETCH(bool, vr);
    QFETCH(QString, words);
    // Steam is missing in all the rows, yet the French and Spanish ones, also in VR mode, expect
    // the message about the password: the request is checked before Steam is looked for.
    FakeSteam steam(false);
    const std::optional<JoinFailure> failure = join_server(
        JoinRequest{QStringLiteral("1.2.3.4"), QStringLiteral("27015"), password}, vr, QStringLiteral("openvr"));
    QVERIFY(failure);
    // The failure carries words that are put into a language on demand through the lookup passed
    // in, so one failure can be shown in any language after the join has failed.
    QCOMPARE(failure->words.in([&language](const QString& key) { return translate(language, key); }), words);
    // Holds in the translated rows too: `detail` stays English whatever language is shown.
    QCOMPARE(failure->words.in_english(), failure->detail);
    verify_no_link_opened();
}

void TestLaunchActions::join_server_vr_mode_starts_steam()
{
    FakeSteam steam;
    // The password stays one argument, spaces included, and nothing in it is read by a shell.
    QVERIFY(!join_server(
        JoinRequest{QStringLiteral("1.2.3.4"), QStringLiteral("27015"), QStringLiteral("my secret $(x) 'q'\"`id`")},
        true, QStringLiteral("oculus")));
    QTRY_COMPARE_WITH_TIMEOUT(steam.starts().size(), 1, 10000);
    QCOMPARE(steam.starts().first(),
             vr_arguments(QStringLiteral("oculus"), QStringLiteral("1.2.3.4:27015"),
                          {QStringLiteral("+password"), QStringLiteral("my secret $(x) 'q'\"`id`")}));
    verify_no_link_opened();
}

void TestLaunchActions::join_server_xdg_open_cannot_start_fails_without_the_password_data()
{
    add_xdg_open_failures();
}

void TestLaunchActions::join_server_xdg_open_cannot_start_fails_without_the_password()
{
    QFETCH(FakeXdgOpen::State, state);
    xdg_open_.emplace(state);
    const std::optional<JoinFailure> failure =
        join_server(JoinRequest{QStringLiteral("1.2.3.4"), QStringLiteral("27015"), QStringLiteral("secret")}, false,
                    QStringLiteral("openvr"));
    QVERIFY(failure);
    QCOMPARE(failure->kind, JoinFailure::Kind::not_started);
    // Equality with the fixed text leaves no room for the link or the password in the reason.
    QCOMPARE(failure->detail, LINK_FAILURE);
    QVERIFY(!QFile::exists(xdg_open_->log_path));
}

// Creates the application object that the widgets need and runs the private slots. The moc file is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestLaunchActions)
#include "test_launch_actions.moc"
