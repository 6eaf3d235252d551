// One running Lapwire per settings folder, tested with real processes: each start is
// single_instance_helper, started through QProcess, claiming the guard of a scratch folder.
#include "core/single_instance.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace lapwire::core;

namespace {

// One start of the helper. A first start stays running until enough later starts reached it.
class Start final {
public:
    // `left_lock`: the lock file a crashed start would have left, which the start writes before
    // claiming (see single_instance_helper.cpp).
    Start(const QString& folder, const QString& server, int shows_before_ending = 1, const QString& left_lock = {},
          const QString& program = QStringLiteral(LAPWIRE_SINGLE_INSTANCE_HELPER))
    {
        process_.setProgram(program);
        QStringList arguments{folder, server, QString::number(shows_before_ending)};
        if (!left_lock.isEmpty()) {
            arguments.append(left_lock);
        }
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
    }
    ~Start()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;

    // The next line the start printed, waiting up to a few seconds (a guard against a hang).
    QByteArray line()
    {
        while (!process_.canReadLine() && process_.waitForReadyRead(10'000)) {}
        return process_.readLine().trimmed();
    }
    bool ended() { return process_.state() == QProcess::NotRunning || process_.waitForFinished(10'000); }
    int exit_code() const { return process_.exitCode(); }
    qint64 pid() const { return process_.processId(); }
    void kill()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
};

}  // namespace

// A lock file left by a start that crashed: what it names decides whether the next start runs.
enum class LeftBy {
    this_start,          // its process id came back to the next start (Wine, containers)
    ended_process,       // an id under which nothing runs now
    other_program,       // an id another program runs under now
    unnamed_long_ago,    // no id: the start ended while writing it
    start_of_elsewhere,  // a running start, of another folder (it does not hold this lock)
    unnamed_just_now,    // no id yet: a start may be writing it right now
    running_start,       // the start that holds it runs
};
Q_DECLARE_METATYPE(LeftBy)

class TestSingleInstance final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Replacing the pointer deletes the previous folder, so no lock or socket carries over to
        // the next test or row.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        folder_ = dir_->filePath(QStringLiteral("config/lapwire"));  // created by the first start
        server_ = SingleInstance::server_name_for(folder_);
    }

    void later_starts_show_the_first_and_end_data()
    {
        QTest::addColumn<int>("later_starts");
        QTest::newRow("one later start") << 1;
        QTest::newRow("three later starts") << 3;
    }

    void later_starts_show_the_first_and_end()
    {
        QFETCH(int, later_starts);
        Start first(folder_, server_, later_starts);
        QCOMPARE(first.line(), QByteArray("first"));
        for (int i = 0; i < later_starts; ++i) {
            Start later(folder_, server_);
            QCOMPARE(later.line(), QByteArray("second"));
            QVERIFY(later.ended());
            QCOMPARE(later.exit_code(), 0);
            QCOMPARE(first.line(), QByteArray("shown"));
        }
        QVERIFY(first.ended());
        QCOMPARE(first.exit_code(), 0);
    }

    void starts_at_once_exactly_one_runs()
    {
        constexpr int STARTS = 4;
        std::vector<std::unique_ptr<Start>> starts;
        for (int i = 0; i < STARTS; ++i) {
            starts.push_back(std::make_unique<Start>(folder_, server_, STARTS - 1));
        }
        int firsts = 0;
        int seconds = 0;
        Start* running = nullptr;
        for (auto& start : starts) {
            const QByteArray said = start->line();
            if (said == "first") {
                ++firsts;
                running = start.get();
            } else if (said == "second") {
                ++seconds;
            } else {
                QFAIL(said.constData());
            }
        }
        QCOMPARE(firsts, 1);
        QCOMPARE(seconds, STARTS - 1);
        for (int i = 0; i < STARTS - 1; ++i) {
            QCOMPARE(running->line(), QByteArray("shown"));
        }
        QVERIFY(running->ended());
    }

    void ended_or_crashed_first_next_start_runs_data()
    {
        QTest::addColumn<bool>("crash");
        QTest::newRow("first ended normally") << false;
        QTest::newRow("first was killed, leaving its lock and socket") << true;
    }

    void ended_or_crashed_first_next_start_runs()
    {
        QFETCH(bool, crash);
        {
            Start first(folder_, server_, 1);
            QCOMPARE(first.line(), QByteArray("first"));
            if (crash) {
                first.kill();
                QVERIFY(QFile::exists(folder_ + QStringLiteral("/lapwire.lock")));
            } else {
                Start later(folder_, server_);
                QCOMPARE(later.line(), QByteArray("second"));
                QVERIFY(first.ended());
                QVERIFY(!QFile::exists(folder_ + QStringLiteral("/lapwire.lock")));
            }
        }
        Start next(folder_, server_, 1);
        QCOMPARE(next.line(), QByteArray("first"));
        Start after(folder_, server_);
        QCOMPARE(after.line(), QByteArray("second"));
        QCOMPARE(next.line(), QByteArray("shown"));
    }

    void lock_left_behind_next_start_runs_unless_its_holder_runs_data()
    {
        QTest::addColumn<LeftBy>("left_by");
        QTest::addColumn<QByteArray>("next_start");
        QTest::newRow("names the next start's own id") << LeftBy::this_start << QByteArray("first");
        QTest::newRow("names an ended process") << LeftBy::ended_process << QByteArray("first");
        QTest::newRow("names a running process of another program") << LeftBy::other_program << QByteArray("first");
        QTest::newRow("names no process, written a minute ago") << LeftBy::unnamed_long_ago << QByteArray("first");
        QTest::newRow("names a running start of the same program")
            << LeftBy::start_of_elsewhere << QByteArray("second, not answered");
        QTest::newRow("names no process yet, written just now")
            << LeftBy::unnamed_just_now << QByteArray("second, not answered");
        QTest::newRow("is held by a running start") << LeftBy::running_start << QByteArray("second");
    }

    void lock_left_behind_next_start_runs_unless_its_holder_runs()
    {
        QFETCH(LeftBy, left_by);
        QFETCH(QByteArray, next_start);
        const QString elsewhere = dir_->filePath(QStringLiteral("elsewhere"));
        std::unique_ptr<Start> holder;
        QString left_lock;
        switch (left_by) {
        case LeftBy::this_start:
            left_lock = QStringLiteral("self");
            break;
        case LeftBy::ended_process: {
            Start ended(elsewhere, SingleInstance::server_name_for(elsewhere), 1);
            QCOMPARE(ended.line(), QByteArray("first"));
            left_lock = QString::number(ended.pid());
            ended.kill();
            break;
        }
        case LeftBy::other_program: {
            // The helper under another name is another program.
            const QString suffix = QFileInfo(QStringLiteral(LAPWIRE_SINGLE_INSTANCE_HELPER)).suffix();
            const QString other =
                dir_->filePath(QStringLiteral("other_program") + (suffix.isEmpty() ? QString() : u'.' + suffix));
            QVERIFY(QFile::copy(QStringLiteral(LAPWIRE_SINGLE_INSTANCE_HELPER), other));
            holder = std::make_unique<Start>(elsewhere, SingleInstance::server_name_for(elsewhere), 1, QString(), other);
            QCOMPARE(holder->line(), QByteArray("first"));
            left_lock = QString::number(holder->pid());
            break;
        }
        case LeftBy::unnamed_long_ago:
            left_lock = QStringLiteral("unnamed");
            break;
        case LeftBy::start_of_elsewhere:
            holder = std::make_unique<Start>(elsewhere, SingleInstance::server_name_for(elsewhere), 1);
            QCOMPARE(holder->line(), QByteArray("first"));
            left_lock = QString::number(holder->pid());
            break;
        case LeftBy::unnamed_just_now:
            left_lock = QStringLiteral("unnamed-now");
            break;
        case LeftBy::running_start:
            // It stays for one more start than this test makes.
            holder = std::make_unique<Start>(folder_, server_, 2);
            QCOMPARE(holder->line(), QByteArray("first"));
            break;
        }
        Start next(folder_, server_, 1, left_lock);
        QCOMPARE(next.line(), next_start);
        if (next_start == "first") {
            // It holds the lock now: a later start reaches it.
            Start later(folder_, server_);
            QCOMPARE(later.line(), QByteArray("second"));
            QCOMPARE(next.line(), QByteArray("shown"));
        } else {
            QVERIFY(next.ended());
            if (left_by == LeftBy::running_start) {
                QCOMPARE(holder->line(), QByteArray("shown"));
            }
            QVERIFY(QFile::exists(folder_ + QStringLiteral("/lapwire.lock")));
        }
    }

    void program_of_process_names_the_program_or_nothing()
    {
        const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QCOMPARE(SingleInstance::program_of_process(QCoreApplication::applicationPid()), std::optional<QString>(own));
        const QString elsewhere = dir_->filePath(QStringLiteral("elsewhere"));
        qint64 ended_pid = 0;
        {
            Start start(elsewhere, SingleInstance::server_name_for(elsewhere), 1);
            QCOMPARE(start.line(), QByteArray("first"));
            ended_pid = start.pid();
            QCOMPARE(SingleInstance::program_of_process(ended_pid),
                     std::optional<QString>(QFileInfo(QStringLiteral(LAPWIRE_SINGLE_INSTANCE_HELPER)).fileName()));
        }
        QCOMPARE(SingleInstance::program_of_process(ended_pid), std::optional<QString>());
        QCOMPARE(SingleInstance::program_of_process(0), std::optional<QString>());
    }

    void other_folders_run_side_by_side()
    {
        const QString other = dir_->filePath(QStringLiteral("demo/config"));
        Start first(folder_, server_, 1);
        Start demo(other, SingleInstance::server_name_for(other), 1);
        QCOMPARE(first.line(), QByteArray("first"));
        QCOMPARE(demo.line(), QByteArray("first"));
    }

    void folder_without_write_access_runs_unguarded()
    {
        // A plain file where the folder should be: no lock can be made, and the start runs anyway.
        QFile blocker(dir_->filePath(QStringLiteral("config")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Start start(folder_, server_);
        QCOMPARE(start.line(), QByteArray("unguarded"));
        QVERIFY(start.ended());
        QCOMPARE(start.exit_code(), 3);
    }

    void server_name_fits_a_socket_path()
    {
#ifdef Q_OS_UNIX
        QCOMPARE(SingleInstance::server_name_for(QStringLiteral("/home/ann/.config/lapwire")),
                 QStringLiteral("/home/ann/.config/lapwire/lapwire.socket"));
        // A folder too deep for a socket path: a hashed name in the user's own runtime folder,
        // never a bare name, which would land in the shared temporary folder.
        QTemporaryDir runtime_parent;
        const QString runtime = runtime_parent.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const QString deep = QStringLiteral("/home/ann/") + QString(120, u'd');
        const QString name = SingleInstance::server_name_for(deep);
        QVERIFY2(name.startsWith(runtime + QStringLiteral("/lapwire-")), qPrintable(name));
        QVERIFY(name.endsWith(QStringLiteral(".socket")));
        QVERIFY(name != SingleInstance::server_name_for(deep + u'x'));
        // A runtime folder itself too deep: no name at all rather than a shared one.
        const QString deep_runtime = runtime + u'/' + QString(110, u'r');
        QVERIFY(QDir().mkpath(deep_runtime));
        QVERIFY(QFile::setPermissions(deep_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep_runtime));
        QCOMPARE(SingleInstance::server_name_for(deep), QString());
        if (saved.isNull()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", saved);
        }
#else
        QVERIFY(SingleInstance::server_name_for(QStringLiteral("C:/Lapwire")).startsWith(QStringLiteral("lapwire-")));
#endif
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;
    QString server_;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
