// A program started to join a server must not reach the terminal with the join password.
#include "launch/quiet_child_output.h"
#include "support/captured_output.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestQuietChildOutput final : public QObject {
    Q_OBJECT

private slots:
    void started_program_writes_nowhere_data();
    void started_program_writes_nowhere();
    void own_output_returns_afterwards();
};

void TestQuietChildOutput::started_program_writes_nowhere_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("quiet: nothing reaches the terminal") << true;
    // The control row. If the capture itself recorded nothing, the quiet row would pass for the
    // wrong reason, and this one would fail.
    QTest::newRow("not quiet: the capture sees the program") << false;
}

void TestQuietChildOutput::started_program_writes_nowhere()
{
    QFETCH(bool, quiet);
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("done"));
    CapturedOutput capture;
    {
        // The guard covers only the start. The detached shell may still be running when it is
        // gone, so later echoes must stay silent too.
        const QuietChildOutput silence(quiet);
        QVERIFY(QProcess::startDetached(QStringLiteral("/bin/sh"),
                                        {QStringLiteral("-c"),
                                         QStringLiteral("echo out-hunter2; echo err-hunter2 >&2; : > '%1'").arg(marker)}));
    }
    // Nobody waits for a detached program, so its marker file does. The shell creates it after
    // both echoes, so once it exists both have run.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    QTest::qWait(50);
    const QByteArray seen = capture.finish();
    QCOMPARE(seen.contains("out-hunter2"), !quiet);
    QCOMPARE(seen.contains("err-hunter2"), !quiet);
}

void TestQuietChildOutput::own_output_returns_afterwards()
{
    CapturedOutput capture;
    {
        const QuietChildOutput silence;
        // stdout may keep this text in its buffer, so the check below also fails if it is flushed
        // into the capture after the guard ends.
        std::fputs("while quiet\n", stdout);
    }
    std::fputs("after quiet\n", stdout);
    const QByteArray seen = capture.finish();
    QVERIFY(!seen.contains("while quiet"));
    QVERIFY(seen.contains("after quiet"));
}

QTEST_GUILESS_MAIN(TestQuietChildOutput)
#include "test_quiet_child_output.moc"
