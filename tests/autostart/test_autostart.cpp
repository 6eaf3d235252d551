// Starting Lapwire with the login: the Exec argument quoted as desktop entries want it, the Run
// value, and the entry made, read back and taken away where the platform keeps it.
#include "autostart/autostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace lapwire::autostart;

// The text functions are tested on every platform, the stored entry only where its kind exists.
// set_start_with_computer() returns a failure or nothing, so QVERIFY(!...) around it means that it
// succeeded, while around starts_with_computer() it means that no entry is there.
class TestAutostart final : public QObject {
    Q_OBJECT

private slots:
    void exec_argument_is_quoted_data();
    void exec_argument_is_quoted();
    void run_value_quotes_the_path_data();
    void run_value_quotes_the_path();
#ifdef Q_OS_WIN
    void run_value_is_written_and_removed();
#else
    void entry_file_follows_xdg_config_home_data();
    void entry_file_follows_xdg_config_home();
    void desktop_entry_is_written_and_removed_data();
    void desktop_entry_is_written_and_removed();
    void unwritable_folder_is_a_failure();
#endif
};

void TestAutostart::exec_argument_is_quoted_data()
{
    QTest::addColumn<QString>("argument");
    // An empty string stands for an argument that has to be refused. No accepted one can look like
    // it, since even the shortest has its two quotes.
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/lapwire") << QStringLiteral("\"/usr/bin/lapwire\"");
    QTest::newRow("spaces") << QStringLiteral("/home/jo/My Games/lapwire")
                            << QStringLiteral("\"/home/jo/My Games/lapwire\"");
    // ", ` and $ get one backslash; a backslash gets one for the quoting and each is doubled again
    // for the key's string value.
    QTest::newRow("quote") << QStringLiteral("/opt/a\"b/lapwire") << QStringLiteral("\"/opt/a\\\"b/lapwire\"");
    QTest::newRow("backtick and dollar") << QStringLiteral("/opt/`x`$HOME/lapwire")
                                         << QStringLiteral("\"/opt/\\`x\\`\\$HOME/lapwire\"");
    // One backslash in the path becomes two by the quoting and four by the string value. The
    // literal shows eight, because C++ needs two for each.
    QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/lapwire") << QStringLiteral("\"/opt/a\\\\\\\\b/lapwire\"");
    // A lone % would be a field code.
    QTest::newRow("percent") << QStringLiteral("/opt/100%f/lapwire") << QStringLiteral("\"/opt/100%%f/lapwire\"");
    QTest::newRow("non-ASCII") << QStringLiteral("/home/jörg/lapwire") << QStringLiteral("\"/home/jörg/lapwire\"");
    // Line breaks and tabs are refused, not escaped.
    QTest::newRow("line break") << QStringLiteral("/opt/a\nb/lapwire") << QString();
    QTest::newRow("tab") << QStringLiteral("/opt/a\tb/lapwire") << QString();
}

void TestAutostart::exec_argument_is_quoted()
{
    QFETCH(QString, argument);
    QFETCH(QString, written);
    const std::optional<QString> quoted = desktop_exec_argument(argument);
    QCOMPARE(quoted.value_or(QString()), written);
    // The whole entry has to be refused for just the arguments that cannot be quoted, so that no
    // entry is made with a broken Exec line.
    QCOMPARE(desktop_entry_text(argument).has_value(), !written.isEmpty());
}

void TestAutostart::run_value_quotes_the_path_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("value");
#ifdef Q_OS_WIN
    // Forward slashes become backslashes only on Windows, so this row exists only there. The next
    // one has native separators already and holds on each platform.
    QTest::newRow("spaces")
        << QStringLiteral("C:/Users/Jo Doe/AppData/Local/Programs/Lapwire/lapwire.exe")
        << QStringLiteral("\"C:\\Users\\Jo Doe\\AppData\\Local\\Programs\\Lapwire\\lapwire.exe\" --background");
#endif
    QTest::newRow("native") << QStringLiteral("C:\\Lapwire\\lapwire.exe")
                            << QStringLiteral("\"C:\\Lapwire\\lapwire.exe\" --background");
}

void TestAutostart::run_value_quotes_the_path()
{
    QFETCH(QString, program);
    QFETCH(QString, value);
    // Only the text is built here; the registry is not touched, which lets this run on other
    // platforms too.
    QCOMPARE(run_value(program), value);
}

#ifdef Q_OS_WIN

void TestAutostart::run_value_is_written_and_removed()
{
    const QString program = QStringLiteral("C:/Program Files/Lapwire Test/lapwire.exe");
    // This works on the real Run key of the user who runs the tests. Removing the value first
    // gives a known start, whatever was there, and the test ends with it removed again.
    QVERIFY(!set_start_with_computer(false, program));
    QVERIFY(!starts_with_computer());
    QVERIFY(!set_start_with_computer(true, program));
    QVERIFY(starts_with_computer());
    wchar_t buffer[1024] = {};
    // The size is in bytes, not characters, which is what RegGetValueW expects. The flag in the
    // call accepts only a plain string value, and the function makes sure that the text ends in a
    // null, so it can be converted without a length.
    DWORD size = sizeof buffer;
    QCOMPARE(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"Lapwire",
                          RRF_RT_REG_SZ, nullptr, buffer, &size),
             LSTATUS(ERROR_SUCCESS));
    QCOMPARE(QString::fromWCharArray(buffer),
             QStringLiteral("\"C:\\Program Files\\Lapwire Test\\lapwire.exe\" --background"));
    QVERIFY(!set_start_with_computer(false, program));
    QVERIFY(!starts_with_computer());
    // Taking away what is not there succeeds.
    QVERIFY(!set_start_with_computer(false, program));
}

#else

void TestAutostart::entry_file_follows_xdg_config_home_data()
{
    QTest::addColumn<QString>("config_home");
    QTest::addColumn<QString>("file");
    const QString home = QDir::homePath();
    QTest::newRow("set") << QStringLiteral("/tmp/cfg") << QStringLiteral("/tmp/cfg/autostart/lapwire.desktop");
    QTest::newRow("unset") << QString() << home + QStringLiteral("/.config/autostart/lapwire.desktop");
    // A relative XDG_CONFIG_HOME counts as unset.
    QTest::newRow("relative") << QStringLiteral("cfg") << home + QStringLiteral("/.config/autostart/lapwire.desktop");
}

void TestAutostart::entry_file_follows_xdg_config_home()
{
    QFETCH(QString, config_home);
    QFETCH(QString, file);
    // A null array means the variable was not set, an empty one that it was set to nothing. The
    // restore below tells the two apart with isNull().
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    if (config_home.isEmpty()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", config_home.toUtf8());
    }
    // Only the result is taken here and compared after the restore: a failing QCOMPARE returns at
    // once and would leave the changed variable to the tests that follow.
    const QString found = desktop_entry_file();
    if (before.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", before);
    }
    QCOMPARE(found, file);
}

void TestAutostart::desktop_entry_is_written_and_removed_data()
{
    QTest::addColumn<QString>("program");
    // The whole line as it stands in the file. --background comes after the closing quote, so it
    // is an argument of its own and not part of the path.
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/lapwire")
                           << QStringLiteral("Exec=\"/usr/bin/lapwire\" --background");
    QTest::newRow("spaces") << QStringLiteral("/home/jo/My Apps/Lapwire 1.1/lapwire")
                            << QStringLiteral("Exec=\"/home/jo/My Apps/Lapwire 1.1/lapwire\" --background");
    QTest::newRow("dollar") << QStringLiteral("/opt/$x/lapwire")
                            << QStringLiteral("Exec=\"/opt/\\$x/lapwire\" --background");
}

void TestAutostart::desktop_entry_is_written_and_removed()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    // The entry goes to a temporary folder, so the user's own autostart folder is left alone.
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Many checks below can return early, so the variable is put back by a guard on every way out.
    // It is declared after the folder and so runs before the folder is deleted.
    const auto restore = qScopeGuard([&] {
        if (before.isNull()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", before);
        }
    });
    const QString file = config.filePath(QStringLiteral("autostart/lapwire.desktop"));
    QCOMPARE(entry_place(), file);
    QVERIFY(!starts_with_computer());

    // The folder is made when missing.
    QVERIFY(!set_start_with_computer(true, program));
    QVERIFY(starts_with_computer());
    QFile entry(file);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
    entry.close();
    // The group header has to be the first line; the keys after it are looked for in any order.
    QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
    QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    QVERIFY(lines.contains(QStringLiteral("Name=Lapwire")));
    // Compared with a list of one, so a second line containing "Exec=" fails the test as well as a
    // wrong one.
    QCOMPARE(lines.filter(QStringLiteral("Exec=")), QStringList{exec});

    // Written again, the same; taken away, gone; taken away again, still fine.
    QVERIFY(!set_start_with_computer(true, program));
    QVERIFY(!set_start_with_computer(false, program));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!starts_with_computer());
    QVERIFY(!set_start_with_computer(false, program));
}

void TestAutostart::unwritable_folder_is_a_failure()
{
    QTemporaryDir config;
    // The autostart folder cannot be made: a plain file has its name. (Permission bits would not
    // stop a test run as root.)
    QFile blocker(config.filePath(QStringLiteral("autostart")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Two ways to fail: a folder that cannot be made, and a program path with a line break, which
    // no Exec line can hold. Both results are kept until the variable is restored and only then
    // checked.
    const std::optional<Failure> failure = set_start_with_computer(true, QStringLiteral("/usr/bin/lapwire"));
    const std::optional<Failure> bad_path = set_start_with_computer(true, QStringLiteral("/usr/bin/lap\nwire"));
    if (before.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", before);
    }
    QVERIFY(failure);
    // The caller gets the same kind for both. For the folder there also has to be a detail that
    // says more.
    QCOMPARE(failure->kind, Failure::Kind::not_set);
    QVERIFY(!failure->detail.isEmpty());
    QVERIFY(bad_path);
    QCOMPARE(bad_path->kind, Failure::Kind::not_set);
}

#endif

// Nothing here needs a window, so a main function without a GUI is enough and the tests run
// without a display.
QTEST_GUILESS_MAIN(TestAutostart)
#include "test_autostart.moc"
