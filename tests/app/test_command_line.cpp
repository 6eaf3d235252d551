// What `lapwire` does with its command line: the parse as a table, and the real program started
// with --help, --version, Qt's own options and unknown ones, with and without a display.
#include "app/command_line.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace lapwire::app;

// Checks command-line handling at two levels: in-process, by comparing the result of
// parse_command_line field by field with a table, and from outside, by starting the built program
// and looking at its exit code and output. Each test with a table is paired with a _data slot,
// which Qt Test runs first and whose rows it then feeds to the test one at a time. The rows that
// start the program all end at the command line, with exit code 0 for help and version or 2 for a
// refusal.
class TestCommandLine final : public QObject {
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The action travels as an int, cast on both sides, so the scoped enum needs no metatype
        // declaration to be a column.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("background");
        using A = CommandLine::Action;
        QTest::newRow("nothing") << QStringList{} << int(A::run) << QString() << false;
        QTest::newRow("--background") << QStringList{"--background"} << int(A::run) << QString() << true;
        QTest::newRow("--background twice")
            << QStringList{"--background", "--background"} << int(A::run) << QString() << true;
        // A refusal drops what was read before it: background is expected false although
        // --background came first.
        QTest::newRow("--background and an unknown option")
            << QStringList{"--background", "--bogus"} << int(A::refused)
            << QStringLiteral("lapwire: unknown option '--bogus'; 'lapwire --help' lists what it accepts.") << false;
        QTest::newRow("help wins over --background")
            << QStringList{"--background", "--help"} << int(A::help) << QString() << false;
        QTest::newRow("--help") << QStringList{"--help"} << int(A::help) << QString() << false;
        QTest::newRow("-h") << QStringList{"-h"} << int(A::help) << QString() << false;
        QTest::newRow("--version") << QStringList{"--version"} << int(A::version) << QString() << false;
        QTest::newRow("-v") << QStringList{"-v"} << int(A::version) << QString() << false;
        // The winner stands second here and in the next row, so a parser that stops at the first
        // option it can act on would fail both.
        QTest::newRow("help wins over version")
            << QStringList{"--version", "--help"} << int(A::help) << QString() << false;
        QTest::newRow("help wins over an unknown option")
            << QStringList{"--bogus", "--help"} << int(A::help) << QString() << false;
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << int(A::refused)
            << QStringLiteral("lapwire: unknown option '--bogus'; 'lapwire --help' lists what it accepts.") << false;
        QTest::newRow("a file name")
            << QStringList{"servers.txt"} << int(A::refused)
            << QStringLiteral("lapwire: unexpected argument 'servers.txt'; 'lapwire --help' lists what it accepts.")
            << false;
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, error);
        QFETCH(bool, background);
        // The parser expects the program name first, as in argv, so the table rows leave it out
        // and it is added here.
        const CommandLine command = parse_command_line(QStringList{QStringLiteral("lapwire")} + arguments);
        QCOMPARE(int(command.action), action);
        QCOMPARE(command.error, error);
        QCOMPARE(command.background, background);
    }

    void help_names_background()
    {
        // The leading line break and two spaces pin the option to the start of its own line, so a
        // mention inside a sentence would not pass.
        QVERIFY(usage_text().contains(QStringLiteral("\n  --background    Start in the tray")));
    }

    // The program itself: nothing here may open a window, so the runs that get past the command
    // line are not made.
    void program_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("out");  // what standard output starts with
        QTest::addColumn<QString>("err");  // what standard error starts with
        const QString usage = QStringLiteral("Usage: lapwire [options]\n");
        const QString version = QStringLiteral("Lapwire " LAPWIRE_VERSION "\n");
        QTest::newRow("--help without a display") << QStringList{"--help"} << false << 0 << usage << QString();
        QTest::newRow("--version without a display") << QStringList{"--version"} << false << 0 << version << QString();
        QTest::newRow("--version after a Qt option")
            << QStringList{"-platform", "offscreen", "--version"} << true << 0 << version << QString();
        // The message must name --bogus and not -platform, which shows that Qt's option and its
        // value were taken out before the parse.
        QTest::newRow("unknown option after a Qt option")
            << QStringList{"-platform", "offscreen", "--bogus"} << true << 2 << QString()
            << QStringLiteral("lapwire: unknown option '--bogus'");
        // -style takes a value and -reverse does not. If fusion were left behind, the message
        // would name it instead of extra.
        QTest::newRow("Qt's -reverse and -style are Qt's")
            << QStringList{"-platform", "offscreen", "-reverse", "-style", "fusion", "extra"} << true << 2 << QString()
            << QStringLiteral("lapwire: unexpected argument 'extra'");
    }

    void program()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, display);
        QFETCH(int, exit_code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed for every row, so the desktop running the tests cannot lend the program a
        // display or a platform.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        // The flag sets no display variable: rows with true bring their own -platform offscreen.
        if (display) {
            // A settings folder of its own, in case the program got as far as reading one.
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temp_.path());
            environment.insert(QStringLiteral("XDG_DATA_HOME"), temp_.path());
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), temp_.path());
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(LAPWIRE_PROGRAM), arguments);
        // Also false when the program could not be started, or still runs after 20 seconds.
        QVERIFY(process.waitForFinished(20000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exit_code);
        const QString stdout_text = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString stderr_text = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(stdout_text.startsWith(out), qPrintable(stdout_text));
        QVERIFY2(stderr_text.startsWith(err), qPrintable(stderr_text));
        // A prefix check alone would accept any output for these rows, so standard output must be
        // exactly empty. Standard error gets no such check.
        if (out.isEmpty()) {
            QCOMPARE(stdout_text, QString());
        }
    }

private:
    // One folder shared by all rows, deleted with the test object.
    QTemporaryDir temp_;
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
