// Where the user's files go, and that the API key never shares the installation's config.json.
#include "core/paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace lapwire::core;

class TestPaths final : public QObject {
    Q_OBJECT

private slots:
    // The user's folder named by the platform holds the user's config.json, apart from the
    // installation's.
    void user_files_go_to_the_users_config_folder()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows names the user's folder itself");
#endif
        QTemporaryDir config;
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const AppPaths paths = find_app_paths();
        qputenv("XDG_CONFIG_HOME", old);
        QCOMPARE(paths.app_dir, config.path() + QStringLiteral("/lapwire"));
        QVERIFY(QFileInfo(paths.app_dir).isDir());
        QCOMPARE(paths.user_config_file(), config.path() + QStringLiteral("/lapwire/config.json"));
        QVERIFY(paths.user_config_file() != paths.installation_config_file());
    }

    // The history of player counts lives in the user's data folder, not among the settings.
    void the_history_goes_to_the_users_data_folder()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows names the user's folder itself");
#endif
        QTemporaryDir data;
        const QByteArray old = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        const AppPaths paths = find_app_paths();
        qputenv("XDG_DATA_HOME", old);
        QCOMPARE(paths.data_dir, data.path() + QStringLiteral("/lapwire"));
        QCOMPARE(paths.history_file(), data.path() + QStringLiteral("/lapwire/history.sqlite"));
        // Where no data folder is named, no history is kept.
        QVERIFY(AppPaths{}.history_file().isEmpty());
    }

    // Without a per-user folder the user's files fall back to the program's folder: the key then
    // has no file of its own, however the two folders are spelled.
    void no_user_config_file_in_the_installations_folder_data()
    {
        QTest::addColumn<QString>("app_dir");
        QTest::addColumn<bool>("own_file");
        QTest::newRow("the same folder") << QStringLiteral("%1") << false;
        QTest::newRow("with a trailing slash") << QStringLiteral("%1/") << false;
        QTest::newRow("through a dot and a parent") << QStringLiteral("%1/./sub/..") << false;
        QTest::newRow("a folder of its own") << QStringLiteral("%1/user") << true;
        QTest::newRow("a folder beside it") << QStringLiteral("%1-user") << true;
    }
    void no_user_config_file_in_the_installations_folder()
    {
        QFETCH(QString, app_dir);
        QFETCH(bool, own_file);
        const QString installation = QDir::tempPath() + QStringLiteral("/lapwire-program");
        AppPaths paths{app_dir.arg(installation), installation, installation + QStringLiteral("/fonts")};
        QCOMPARE(paths.user_config_file().isEmpty(), !own_file);
        if (own_file) {
            QCOMPARE(paths.user_config_file(), app_dir.arg(installation) + QStringLiteral("/config.json"));
        }
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "test_paths.moc"
