#include "launch/steam_launch.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace lapwire::core;
using namespace lapwire::launch;

// Qt Test runs the private slots as tests, in the order declared, so a plain helper does not
// belong among them.
class TestSteamLaunch final : public QObject {
    Q_OBJECT

private slots:
    void link_data();
    void link();
    void percent_encode_keeps_only_unreserved_and_slash();

    void vr_arguments_data();
    void vr_arguments();

    void host_data();
    void host();
    void port_data();
    void port();

    void find_steam_prefers_path_then_per_user_script();
};

void TestSteamLaunch::link_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("link");

    QTest::newRow("no password") << QStringLiteral("1.2.3.4") << 27015 << QString()
                                 << QStringLiteral("steam://run/1066890//%2Bconnect%201.2.3.4%3A27015/");
    QTest::newRow("password") << QStringLiteral("1.2.3.4") << 27015 << QStringLiteral("secret")
                              << QStringLiteral(
                                     "steam://run/1066890//%2Bconnect%201.2.3.4%3A27015%20%2Bpassword%20secret/");
    // The last slash ends the link; the one before it belongs to the password.
    QTest::newRow("slash in password stays")
        << QStringLiteral("1.2.3.4") << 27015 << QStringLiteral("a/b")
        << QStringLiteral("steam://run/1066890//%2Bconnect%201.2.3.4%3A27015%20%2Bpassword%20a/b/");
    // The password's own "%" has to become "%25", or it would read as the start of an escape.
    QTest::newRow("reserved characters in password")
        << QStringLiteral("10.0.0.1") << 2005 << QStringLiteral("p&s=1?#%+ ~_.-")
        << QStringLiteral(
               "steam://run/1066890//%2Bconnect%2010.0.0.1%3A2005%20%2Bpassword%20p%26s%3D1%3F%23%25%2B%20~_.-/");
    QTest::newRow("non-ASCII password as UTF-8 bytes")
        << QStringLiteral("1.2.3.4") << 27015 << QStringLiteral("grün€")
        << QStringLiteral("steam://run/1066890//%2Bconnect%201.2.3.4%3A27015%20%2Bpassword%20gr%C3%BCn%E2%82%AC/");
    // In a QString this character is two UTF-16 units, a surrogate pair. It must come out as one
    // four-byte UTF-8 sequence, which encoding unit by unit would break.
    QTest::newRow("astral character")
        << QStringLiteral("1.2.3.4") << 27015 << QStringLiteral("🏁")
        << QStringLiteral("steam://run/1066890//%2Bconnect%201.2.3.4%3A27015%20%2Bpassword%20%F0%9F%8F%81/");
    QTest::newRow("host name") << QStringLiteral("race.example-host.net") << 1 << QString()
                               << QStringLiteral("steam://run/1066890//%2Bconnect%20race.example-host.net%3A1/");
}

void TestSteamLaunch::link()
{
    QFETCH(QString, ip);
    QFETCH(int, port);
    QFETCH(QString, password);
    QFETCH(QString, link);
    QCOMPARE(steam_run_link(ip, port, password), link);
}

void TestSteamLaunch::percent_encode_keeps_only_unreserved_and_slash()
{
    QString all_ascii;
    for (char16_t c = 1; c < 128; ++c) {
        all_ascii += QChar(c);
    }
    const QString encoded = percent_encode(all_ascii);
    QString kept;
    // Collects what was left unescaped. At a "%" the two hex digits are checked for upper case and
    // skipped, so "%2B" adds neither "2" nor "B" to the kept characters.
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded.at(i) == u'%') {
            const QString hex = encoded.mid(i + 1, 2);
            QCOMPARE(hex, hex.toUpper());
            i += 2;
        } else {
            kept += encoded.at(i);
        }
    }
    // The input runs upwards through ASCII, so the expected characters stand in code order: "_"
    // between the two alphabets, "~" last.
    QCOMPARE(kept, QStringLiteral("-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~"));
    // The loop above does not check which values the escapes carry; this does, including the
    // leading zero in "%0A".
    QCOMPARE(percent_encode(QStringLiteral("\x7f\n ")), QStringLiteral("%7F%0A%20"));
}

void TestSteamLaunch::vr_arguments_data()
{
    QTest::addColumn<QString>("vr_type");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("arguments");

    const QStringList base_oculus = {QStringLiteral("-applaunch"), QStringLiteral("1066890"), QStringLiteral("-oculus"),
                                     QStringLiteral("+connect"), QStringLiteral("1.2.3.4:27015")};
    QStringList base_openvr = base_oculus;
    // Index 2 is the runtime switch, the one argument that differs. Writing to the copy leaves
    // base_oculus as it was.
    base_openvr[2] = QStringLiteral("-openvr");
    QTest::newRow("oculus, no password") << QStringLiteral("oculus") << QString() << base_oculus;
    QTest::newRow("openvr, no password") << QStringLiteral("openvr") << QString() << base_openvr;
    QTest::newRow("password") << QStringLiteral("oculus") << QStringLiteral("pw")
                              << (base_oculus + QStringList{QStringLiteral("+password"), QStringLiteral("pw")});
    // Each list element is one argument, so no quoting is added. Split at the spaces, "+quit"
    // would become a command of its own.
    QTest::newRow("password with spaces stays one argument")
        << QStringLiteral("oculus") << QStringLiteral("my pass +quit")
        << (base_oculus + QStringList{QStringLiteral("+password"), QStringLiteral("my pass +quit")});
    QTest::newRow("non-ASCII password unchanged")
        << QStringLiteral("openvr") << QStringLiteral("Größe\"'$x")
        << (base_openvr + QStringList{QStringLiteral("+password"), QStringLiteral("Größe\"'$x")});
}

void TestSteamLaunch::vr_arguments()
{
    QFETCH(QString, vr_type);
    QFETCH(QString, password);
    QFETCH(QStringList, arguments);
    QCOMPARE(vr_launch_arguments(vr_type, QStringLiteral("1.2.3.4"), 27015, password), arguments);
}

void TestSteamLaunch::host_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("valid");
    QTest::newRow("IPv4") << QStringLiteral("1.2.3.4") << true;
    QTest::newRow("host name") << QStringLiteral("ams2.example-racing.de") << true;
    QTest::newRow("single label") << QStringLiteral("localhost") << true;
    QTest::newRow("smuggled command") << QStringLiteral("1.2.3.4 +quit") << false;
    QTest::newRow("plus") << QStringLiteral("1.2.3.4+quit") << false;
    QTest::newRow("switch") << QStringLiteral("-x") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("leading dot") << QStringLiteral(".host") << false;
    QTest::newRow("port inside") << QStringLiteral("1.2.3.4:27015") << false;
    QTest::newRow("IPv6") << QStringLiteral("::1") << false;
    QTest::newRow("newline") << QStringLiteral("host\n+quit") << false;
    QTest::newRow("non-ASCII letters") << QStringLiteral("bücher.de") << false;
    QTest::newRow("quote") << QStringLiteral("a\"b") << false;
    // One character more than the 253 a DNS name may have.
    QTest::newRow("too long") << QString(254, u'a') << false;
}

void TestSteamLaunch::host()
{
    QFETCH(QString, host);
    QFETCH(bool, valid);
    QCOMPARE(is_valid_server_host(host), valid);
}

void TestSteamLaunch::port_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");  // 0: rejected
    QTest::newRow("default") << QStringLiteral("27015") << 27015;
    QTest::newRow("lowest") << QStringLiteral("1") << 1;
    QTest::newRow("highest") << QStringLiteral("65535") << 65535;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    // One above the largest 16-bit port number.
    QTest::newRow("too high") << QStringLiteral("65536") << 0;
    QTest::newRow("trailing letter") << QStringLiteral("27015x") << 0;
    QTest::newRow("smuggled command") << QStringLiteral("27015 +quit") << 0;
    QTest::newRow("negative") << QStringLiteral("-1") << 0;
    QTest::newRow("plus sign") << QStringLiteral("+27015") << 0;
    QTest::newRow("empty") << QString() << 0;
    // Too large for a 32-bit int: it must be rejected, not wrapped into some other number.
    QTest::newRow("huge") << QStringLiteral("99999999999") << 0;
}

void TestSteamLaunch::port()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    const std::optional<int> parsed = parse_server_port(text);
    // An empty result becomes 0, the table's mark for rejected.
    QCOMPARE(parsed.value_or(0), port);
}

void TestSteamLaunch::find_steam_prefers_path_then_per_user_script()
{
#ifdef Q_OS_WIN
    QSKIP("Windows finds Steam through the registry (test_vr_join_win and the Win32 units)");
#endif
    // Two empty directories stand in for HOME and PATH, so a Steam installed on the machine cannot
    // affect the result.
    QTemporaryDir home;
    QTemporaryDir bin;
    QVERIFY(home.isValid() && bin.isValid());
    const QByteArray old_home = qgetenv("HOME");
    const QByteArray old_path = qgetenv("PATH");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("PATH", QFile::encodeName(bin.path()));
    // A failing QVERIFY or QCOMPARE returns early, so the restore sits in a guard that runs on
    // every way out. Later tests would otherwise inherit paths to deleted directories.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", old_home);
        qputenv("PATH", old_path);
    });

    const auto make_executable = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    };

    QCOMPARE(find_steam_executable(), std::nullopt);

    // A script that cannot be run does not count.
    const QString script = home.filePath(QStringLiteral(".local/share/Steam/steam.sh"));
    QDir().mkpath(QFileInfo(script).absolutePath());
    {
        // Opening for writing creates the file, without execute permission; the end of the block
        // closes it.
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(find_steam_executable(), std::nullopt);

    make_executable(script);
    QCOMPARE(find_steam_executable(), std::optional<QString>(script));

    // The script in HOME is still there and runnable, so this result shows that PATH wins.
    const QString on_path = bin.filePath(QStringLiteral("steam"));
    make_executable(on_path);
    QCOMPARE(find_steam_executable(), std::optional<QString>(on_path));
}

QTEST_GUILESS_MAIN(TestSteamLaunch)
#include "test_steam_launch.moc"
