// The VR join on Windows, under Wine: Steam is found through the registry value SteamExe, which
// names a stand-in steam.exe here, and started with the exact arguments, each one whole.
#include "launch/steam_join.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace lapwire::core;
using namespace lapwire::launch;

class TestVrJoinWin final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QSettings steam(QStringLiteral("HKEY_CURRENT_USER\\Software\\Valve\\Steam"), QSettings::NativeFormat);
        saved_ = steam.value(QStringLiteral("SteamExe"));
        steam.setValue(QStringLiteral("SteamExe"),
                       QDir::toNativeSeparators(QFileInfo(QStringLiteral(LAPWIRE_STAND_IN_STEAM)).absoluteFilePath()));
        // Writes the pending value out now, so that status() can report a failure and the lookup
        // during the join finds the new path.
        steam.sync();
        QCOMPARE(steam.status(), QSettings::NoError);
    }

    void cleanupTestCase()
    {
        QSettings steam(QStringLiteral("HKEY_CURRENT_USER\\Software\\Valve\\Steam"), QSettings::NativeFormat);
        // An invalid QVariant means the value did not exist before, so it is removed instead of
        // being left behind empty.
        if (saved_.isValid()) {
            steam.setValue(QStringLiteral("SteamExe"), saved_);
        } else {
            steam.remove(QStringLiteral("SteamExe"));
        }
    }

    void starts_the_registered_steam_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("SteamVR, no password")
            << "openvr" << QString()
            << QStringList{"-applaunch", "1066890", "-openvr", "+connect", "203.0.113.7:27016"};
        // Spaces, quotes and backslashes are what Windows' command-line quoting has to carry
        // through intact: the password stays one argument.
        QTest::newRow("Oculus, a password with a space and quotes")
            << "oculus" << QStringLiteral("pit \"lane\" 7")
            << QStringList{"-applaunch",        "1066890",   "-oculus",       "+connect",
                           "203.0.113.7:27016", "+password", "pit \"lane\" 7"};
        QTest::newRow("a password that only looks like a command inside")
            << "openvr" << QStringLiteral("x +quit")
            << QStringList{"-applaunch", "1066890", "-openvr", "+connect", "203.0.113.7:27016", "+password", "x +quit"};
        QTest::newRow("backslashes before a quote and at the end")
            << "openvr" << QStringLiteral("a\\\"b\\")
            << QStringList{"-applaunch",        "1066890",   "-openvr", "+connect",
                           "203.0.113.7:27016", "+password", "a\\\"b\\"};
    }

    void starts_the_registered_steam()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, password);
        QFETCH(QStringList, arguments);
        const QString out =
            dir_.filePath(QStringLiteral("arguments-%1.txt").arg(QTest::currentDataTag()).replace(u' ', u'_'));
        qputenv("LAPWIRE_STAND_IN_OUT", QDir::toNativeSeparators(out).toUtf8());
        const std::optional<JoinFailure> failure =
            join_server(JoinRequest{QStringLiteral("203.0.113.7"), QStringLiteral("27016"), password}, true, runtime);
        QVERIFY2(!failure, failure ? qPrintable(failure->detail) : "");
        // The stand-in writes its file and ends: a file with content is the whole file.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(out).size() > 0, 20000);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList seen = QString::fromUtf8(file.readAll()).split(u'\n');
        seen.removeLast();  // after the last line break
        QCOMPARE(seen, arguments);
    }

    // A password that starts with "+" or "-" would be a command or a switch of its own: nothing
    // starts.
    void password_that_would_not_stay_one_starts_nothing()
    {
        const QString out = dir_.filePath(QStringLiteral("arguments-refused.txt"));
        qputenv("LAPWIRE_STAND_IN_OUT", QDir::toNativeSeparators(out).toUtf8());
        for (const QString& password : {QStringLiteral("+quit"), QStringLiteral("-novid"), QStringLiteral("+exec evil")}) {
            const std::optional<JoinFailure> failure =
                join_server(JoinRequest{QStringLiteral("203.0.113.7"), QStringLiteral("27016"), password}, true,
                            QStringLiteral("openvr"));
            QVERIFY(failure);
            QCOMPARE(failure->kind, JoinFailure::Kind::invalid_request);
        }
        QTest::qWait(500);
        QVERIFY(!QFileInfo::exists(out));
    }

private:
    QTemporaryDir dir_;
    QVariant saved_;
};

QTEST_GUILESS_MAIN(TestVrJoinWin)
#include "test_vr_join_win.moc"
