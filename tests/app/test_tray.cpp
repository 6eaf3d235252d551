// The tray icon as a desktop's tray host sees it on the session bus: it registers, its tool tip
// says who drives where, its menu lists the entries, and the entries do what they say. Run by
// with_tray_host.sh under Xvfb on a private bus with the stand-in host of tests/support.
#include "a2s_simulator.h"
#include "app/race_times_window.h"
#include "app/server_details_window.h"
#include "app/tray_link.h"
#include "favorites/favorites_book.h"
#include "support/stand_in_programs.h"
#include "support/test_app.h"
#include "ui_kit/tray_icon.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include <nlohmann/json.hpp>

using namespace lapwire::app;
using namespace lapwire::core;
using json = nlohmann::ordered_json;

namespace {

// Serves twice in the property reads below: as the bus name the call goes to, and as the interface
// name handed to Get.
const QString WATCHER = QStringLiteral("org.kde.StatusNotifierWatcher");

// Score and time are the same for each driver, since the tests look at names and counts alone.
json driver(const char* name)
{
    return {{"name", name}, {"score", 10}, {"seconds", 600.0}};
}

// A friend on the first server, a favorite with a driver on the second, nobody on the third.
Scenario three_servers()
{
    // The players number of a server matches the length of its players_list: 2 and 1 make the "3
    // drivers on 2 servers" that the tool tip must report. Empty Club, with 0, adds to neither
    // number.
    return scenario_from_json(json{{"servers",
                                    json::array({
                                        {{"name", "Endurance League"},
                                         {"map", "Le_Mans"},
                                         {"players", 2},
                                         {"max_players", 30},
                                         {"details_behaviour", "direct"},
                                         {"players_list", json::array({driver("Lena Hartmann"), driver("Max Ortiz")})}},
                                        {{"name", "Sprint Cup"},
                                         {"map", "Spa"},
                                         {"players", 1},
                                         {"max_players", 24},
                                         {"details_behaviour", "direct"},
                                         {"players_list", json::array({driver("Sam Novak")})}},
                                        {{"name", "Empty Club"}, {"map", "Monza"}, {"players", 0}, {"max_players", 20}},
                                    })}});
}

// One entry of a dbusmenu layout: its id, its properties and the entries under it.
struct MenuEntry {
    int id = 0;
    QVariantMap properties;
    std::vector<MenuEntry> children;

    QString label() const { return properties.value(QStringLiteral("label")).toString(); }
    // An entry without a type property gives an empty string here and so counts as an ordinary
    // entry.
    bool separator() const { return properties.value(QStringLiteral("type")).toString() == u"separator"; }
};

// Reads one (ia{sv}av) structure and calls itself for the entries under it. QDBusArgument is read
// forward only, so the reads have to follow the order of the signature: id, properties, then
// children.
MenuEntry read_entry(const QDBusArgument& argument)
{
    MenuEntry entry;
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        // The children come as variants, each holding a structure of the same shape, so each is
        // unwrapped into a QDBusArgument of its own before the recursion. A leaf has an empty
        // array and the loop does not run.
        argument >> child;
        entry.children.push_back(read_entry(qvariant_cast<QDBusArgument>(child.variant())));
    }
    argument.endArray();
    argument.endStructure();
    return entry;
}

// The item answers on this process's own bus connection, in this thread: every call to it is
// asynchronous, and the test's event loop runs until the answer is in.
QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // The bus call gives up after 10 s and the wait after 12 s, so a silent item normally ends as
    // the bus's own error reply. The error made below covers the case where not even that came in
    // time.
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message, 10000);
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 12000)) {
        return QDBusMessage::createError(QStringLiteral("test.Timeout"), QStringLiteral("no answer"));
    }
    // This may be an error message too. item_tool_tip() and menu_layout() look at its type;
    // click() does not.
    return pending.reply();
}

// Members go in reverse order, so the application ends before the simulator it talks to. The tray
// and the link are plain pointers to objects whose parent is test->root: they must not be deleted
// here, nor used once test is gone.
struct Fixture {
    FakeXdgOpen opener;
    Simulator simulator{three_servers()};
    std::unique_ptr<TestApp> test;
    lapwire::ui::TrayIcon* tray = nullptr;
    TrayLink* link = nullptr;

    Fixture()
    {
        QString error;
        if (!simulator.start(&error)) {
            // qFatal ends the whole run: without the simulator no list arrives, and the tests
            // would merely time out one after another.
            qFatal("simulator: %s", qPrintable(error));
        }
        TestApp::Options options;
        options.settings = R"({"language": "en", "keep_in_tray": true})";
        // The options are handed to TestApp's constructor, so the simulator's URL has to be in the
        // config before the application is made.
        options.config = QByteArray::fromStdString(json{{"steam_api_key", "0123456789ABCDEF0123456789ABCDEF"},
                                                        {"steam_api_url", simulator.api_url().toString().toStdString()}}
                                                       .dump());
        // Max Ortiz also drives on Endurance League, which is what the tool tip's friend line and
        // that server's menu entry rest on.
        options.user_files.emplace_back(
            QStringLiteral("friends.json"),
            QByteArray::fromStdString(
                json{{"version", 1}, {"friends", json::array({{{"name", "Max Ortiz"}}})}}.dump()));
        test = std::make_unique<TestApp>(options);
        // The link works on this icon and on the application's core and window, so both must exist
        // before it.
        tray = new lapwire::ui::TrayIcon(&test->root);
        link = new TrayLink(app().core(), app().window(), *tray, nullptr, &test->root);
        test->root.show();
    }

    AppUnderTest& app() const { return *test->app; }

    // Tells that loading is over. The check for a non-empty roster set matters: between the list's
    // arrival and the start of collecting, nothing is being collected yet, and without it that
    // moment could pass for the end.
    bool rosters_in() const
    {
        return app().servers_loaded() && !app().core().rosters().collecting() &&
            !app().core().rosters().rosters().empty() && app().idle();
    }

    // Looks through the loaded list for the first server of that name, so it gives a result only
    // after the list is in. An unknown name gives an empty string.
    QString address_of(const QString& name) const
    {
        for (const auto& record : app().core().list_model().records()) {
            if (record->name == name) {
                return record->address_key();
            }
        }
        return {};
    }
};

}  // namespace

class TestTray final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void item_registers_with_the_host_and_says_who_drives_where();
    void menu_lists_the_entries_and_each_does_what_it_says();
    void quit_ends_the_event_loop();
    void program_started_in_the_background_waits_in_the_tray();

private:
    // The registered item's bus name, once it is there.
    QString item_service();
    // The bus names of the items registered so far.
    QStringList registered_items();
    QString item_tool_tip(const QString& service);
    MenuEntry menu_layout(const QString& service);
    void click(const QString& service, int id);
    std::unique_ptr<Fixture> loaded_fixture();
};

void TestTray::initTestCase()
{
    // The variable's value is printed as the reason. A skip in initTestCase() skips the tests of
    // the whole class.
    if (qEnvironmentVariableIsSet("LAPWIRE_TRAY_SKIP")) {
        QSKIP(qPrintable(qEnvironmentVariable("LAPWIRE_TRAY_SKIP")));
    }
    // Qt looks for the host once, at its first question about the tray: the host comes first.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    QVERIFY(bus);
    // The host is started outside this program and may still be coming up, so its name is polled
    // for up to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(WATCHER).value(), 10000);
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
}

// Asks the host, not the item, so a blocking call is possible here; the item answers in this very
// thread and has to be asked through call(). A failed read gives an empty list, the same as a host
// with no items.
QStringList TestTray::registered_items()
{
    const QDBusMessage answer = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(WATCHER, QStringLiteral("/StatusNotifierWatcher"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
        << WATCHER << QStringLiteral("RegisteredStatusNotifierItems"));
    QStringList names;
    for (const QString& item : answer.arguments().value(0).value<QDBusVariant>().variant().toStringList()) {
        // ":1.7/StatusNotifierItem" becomes ":1.7"; an entry without a slash stays whole. The
        // result can be used directly as the service of a call.
        names.append(item.section(u'/', 0, 0));
    }
    return names;
}

// Polls the host for up to 10 s and gives the bus name of the last item in its list, or an empty
// string if none came. The callers check for the empty string before they use the name.
QString TestTray::item_service()
{
    QString service;
    const bool registered = QTest::qWaitFor(
        [&] {
            const QDBusMessage answer = QDBusConnection::sessionBus().call(
                QDBusMessage::createMethodCall(WATCHER, QStringLiteral("/StatusNotifierWatcher"),
                                               QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
                << WATCHER << QStringLiteral("RegisteredStatusNotifierItems"));
            const QStringList items = answer.arguments().value(0).value<QDBusVariant>().variant().toStringList();
            // With an empty list the index is -1, for which value() gives an empty string, so the
            // wait goes on.
            service = items.value(items.size() - 1);
            return !service.isEmpty();
        },
        10000);
    // An item may register as "name/path"; this one is at the usual path.
    return registered ? service.section(u'/', 0, 0) : QString();
}

// Reads the item's ToolTip property and turns it into plain text. A failed call is returned as
// text in parentheses: the checks on the content then fail and print the reason.
QString TestTray::item_tool_tip(const QString& service)
{
    const QDBusMessage answer =
        call(service, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"), {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("ToolTip")});
    if (answer.type() != QDBusMessage::ReplyMessage) {
        return QStringLiteral("(no answer: %1)").arg(answer.errorMessage());
    }
    // (sa(iiay)ss): the icon's name, its images, the title and the text.
    const QDBusArgument argument =
        qvariant_cast<QDBusArgument>(answer.arguments().value(0).value<QDBusVariant>().variant());
    QString icon_name;
    QString title;
    QString text;
    argument.beginStructure();
    argument >> icon_name;
    argument.beginArray();
    // The images are not used but have to be read through, since the title and the text lie behind
    // them in the stream.
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
    }
    argument.endArray();
    argument >> title >> text;
    argument.endStructure();
    // The host reads it as markup; what a person sees is its plain text.
    return QTextDocumentFragment::fromHtml(title + QStringLiteral("<br/>") + text).toPlainText();
}

MenuEntry TestTray::menu_layout(const QString& service)
{
    // Asks for the whole menu: from the root (0), at any depth (-1), with all properties (an empty
    // list of names).
    const QDBusMessage answer = call(service, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                                     QStringLiteral("GetLayout"), {0, -1, QStringList()});
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() < 2) {
        // The empty entry returned here has no children, so a caller that polls finds no labels
        // and tries again.
        qWarning("GetLayout: %s", qPrintable(answer.errorMessage()));
        return {};
    }
    // The first argument of the answer is the layout's revision, the second the root entry. What a
    // person sees as the menu are the root's children.
    return read_entry(qvariant_cast<QDBusArgument>(answer.arguments().at(1)));
}

// Does what a host does when an entry is clicked. The answer is waited for but dropped, so a click
// that failed shows only by its effect not coming. The event loop runs during the wait, so the
// entry's action may already have happened on return.
void TestTray::click(const QString& service, int id)
{
    // QtDBus takes the wire types from the C++ types, and Event expects (isvu): hence the
    // QDBusVariant around the unused data and the cast of the time to uint.
    call(service, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
         {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)),
          static_cast<uint>(QDateTime::currentSecsSinceEpoch())});
}

// Gives a fixture whose list and rosters are loaded, with Sprint Cup as a favorite and the tray
// brought up to date. The caller owns it, and with it the application and the icon.
std::unique_ptr<Fixture> TestTray::loaded_fixture()
{
    auto fixture = std::make_unique<Fixture>();
    // On a failure QTRY_VERIFY leaves the function it stands in with a plain return, which does
    // not compile in one that returns a value; the lambda gives it a void function. A timeout is
    // thus recorded, but the lines below still run.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(fixture->rosters_in(), 20000); }();
    // The favorite with a driver and no friend on it.
    const QStringList sprint = fixture->address_of(QStringLiteral("Sprint Cup")).split(QChar(u'\x1f'));
    // The key is the address and a number with U+001F between them. If the server was not found,
    // the empty key splits into one part and no favorite is added; tests that need the Sprint Cup
    // entry then fail.
    if (sprint.size() == 2) {
        fixture->app().core().favorite_list().add(lapwire::favorites::FavoritesBook::make(
            QStringLiteral("Sprint Cup"), sprint.at(0), sprint.at(1).toInt(), sprint.at(1).toInt(), QString()));
    }
    // Comes after the favorite is added, so that the update already finds it in the list.
    fixture->link->update_now();
    return fixture;
}

void TestTray::item_registers_with_the_host_and_says_who_drives_where()
{
    const std::unique_ptr<Fixture> f = loaded_fixture();
    // Checked before the host is asked, to tell an icon that was never shown from one the host
    // does not list.
    QVERIFY(f->tray->shown());
    const QString service = item_service();
    QVERIFY2(!service.isEmpty(), "no item registered with the tray host");

    QString tool_tip;
    // The tool tip is fetched anew at each try, and the assignment inside the condition keeps the
    // latest text for the failure message and for the checks below.
    QTRY_VERIFY2_WITH_TIMEOUT((tool_tip = item_tool_tip(service)).contains(QStringLiteral("3 drivers on 2 servers")),
                              qPrintable(tool_tip), 10000);
    QVERIFY2(tool_tip.contains(QStringLiteral("Max Ortiz on Endurance League")), qPrintable(tool_tip));
    // The list is not asked again while hidden unless the live updates are on; the tool tip says so.
    QVERIFY2(tool_tip.contains(f->app().t(QStringLiteral("tray_not_watched"))), qPrintable(tool_tip));
}

void TestTray::menu_lists_the_entries_and_each_does_what_it_says()
{
    const std::unique_ptr<Fixture> f = loaded_fixture();
    const QString service = item_service();
    QVERIFY(!service.isEmpty());

    QStringList labels;
    QHash<QString, int> ids;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Each try builds the list afresh, or labels of an earlier layout would add up. The
            // ids need no clearing: insert() replaces the id of a label already known.
            labels.clear();
            for (const MenuEntry& entry : menu_layout(service).children) {
                if (entry.separator()) {
                    // Separators are noted as "-" so that their places are compared too. They get
                    // no id, as they are not clicked.
                    labels.append(QStringLiteral("-"));
                    continue;
                }
                labels.append(entry.label());
                ids.insert(entry.label(), entry.id);
            }
            return labels.contains(QStringLiteral("Sprint Cup (1/24)"));
        }(),
        10000);
    // Compares order as well as content. Endurance League is listed for the friend on it, Sprint
    // Cup as a favorite with a driver; Empty Club is not listed. The numbers are players and
    // max_players of the scenario.
    QCOMPARE(
        labels,
        (QStringList{QStringLiteral("Show Lapwire"), QStringLiteral("-"), QStringLiteral("Endurance League (2/30)"),
                     QStringLiteral("Sprint Cup (1/24)"), QStringLiteral("-"), QStringLiteral("When do people race?"),
                     QStringLiteral("REFRESH"), QStringLiteral("-"), QStringLiteral("Quit")}));

    // Closed with "keep running" on: hidden, and "Show Lapwire" brings it back.
    f->test->root.close();
    QVERIFY(!f->test->root.isVisible());
    // For an unknown label value() gives 0, the id of the menu's root and not of an entry. The
    // exact comparison above makes sure the labels clicked here are known.
    click(service, ids.value(QStringLiteral("Show Lapwire")));
    QTRY_VERIFY_WITH_TIMEOUT(f->test->root.isVisible(), 5000);

    // A server opens its details.
    click(service, ids.value(QStringLiteral("Endurance League (2/30)")));
    QTRY_VERIFY_WITH_TIMEOUT(f->app().details_window() != nullptr, 5000);
    f->app().details_window()->close();

    click(service, ids.value(QStringLiteral("When do people race?")));
    // The window is asked for both existence and visibility, since a window object can exist while
    // hidden.
    QTRY_VERIFY_WITH_TIMEOUT(f->app().race_times_window() != nullptr && f->app().race_times_window()->isVisible(),
                             5000);
    f->app().race_times_window()->close();

    // Read before the click: click() runs the event loop, so the new load may have begun by the
    // time it returns. Comparing with loads + 1 also fails if one click starts two loads.
    const std::uint64_t loads = f->app().load_generation();
    click(service, ids.value(QStringLiteral("REFRESH")));
    QTRY_VERIFY_WITH_TIMEOUT(f->app().load_generation() == loads + 1, 5000);
    // Lets the load finish before the fixture, and the simulator with it, goes away.
    QTRY_VERIFY_WITH_TIMEOUT(f->app().idle(), 20000);
}

void TestTray::quit_ends_the_event_loop()
{
    const std::unique_ptr<Fixture> f = loaded_fixture();
    const QString service = item_service();
    QVERIFY(!service.isEmpty());
    // Starts at -1, because 0 is a possible id: that of the menu's root.
    int quit_id = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const MenuEntry& entry : menu_layout(service).children) {
                if (entry.label() == u"Quit") {
                    quit_id = entry.id;
                }
            }
            return quit_id >= 0;
        }(),
        10000);
    // The window is hidden in the tray: only Quit ends the program.
    f->test->root.close();
    // Makes sure that an end of the event loop below cannot come from the closed window.
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    // Sent from within exec(), since a quit asked for before the loop runs would not end it. It
    // uses asyncCall() rather than click(), whose wait would run a second event loop inside the
    // one that is to end.
    QTimer::singleShot(0, this, [&] {
        QDBusMessage message = QDBusMessage::createMethodCall(
            service, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
        message.setArguments({quit_id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)),
                              static_cast<uint>(QDateTime::currentSecsSinceEpoch())});
        QDBusConnection::sessionBus().asyncCall(message);
    });
    // Ended by Quit (0), or by the guard (3) if Quit did nothing.
    QTimer::singleShot(15000, this, [] { QCoreApplication::exit(3); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

namespace {

// What X says of the program's main window: "IsViewable" while it is on screen, "IsUnMapped" while
// hidden, nothing while it was never shown.
QString main_window_map_state()
{
    QProcess xwininfo;
    // Finds the window by its exact title, so this text has to follow the title of the main
    // window.
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), QStringLiteral("Lapwire - Orvanti")});
    if (!xwininfo.waitForFinished(10000)) {
        return QStringLiteral("(xwininfo did not end)");
    }
    const QString answer = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    const qsizetype at = answer.indexOf(QStringLiteral("Map State: "));
    // "Map State: " is 11 characters long; what follows up to the line's end is the state, such as
    // "IsViewable". If xwininfo finds no such window, the line is absent and the result is empty.
    return at < 0 ? QString() : answer.mid(at + 11).section(u'\n', 0, 0).trimmed();
}

}  // namespace

// The program itself, as a login starts it: its window stays hidden, its item registers with the
// host, "Show Lapwire" shows the window and Quit ends the program with status 0.
void TestTray::program_started_in_the_background_waits_in_the_tray()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) {
        QSKIP("xwininfo is not installed (package x11-utils)");
    }
    // Items of the tests before may still be listed. The program's own item is known by not being
    // in this list.
    const QStringList before = registered_items();
    QTemporaryDir config;
    QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("lapwire"))));
    QFile settings(config.filePath(QStringLiteral("lapwire/settings.json")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // keep_in_tray is left out on purpose of the check: staying in the tray has to come from
    // --background alone. The file is closed before the start, so the program finds it complete.
    settings.write(R"({"language": "en"})");
    settings.close();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the program at the temporary directory, so that it neither reads nor changes the
    // settings of the person running the test.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    // xwininfo sees X windows only, so the program has to run on xcb whatever platform the
    // environment names.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(LAPWIRE_PROGRAM), {QStringLiteral("--background")});
    QVERIFY(program.waitForStarted(10000));
    // A failed QVERIFY leaves the method at once; the guard then ends the program, which would
    // otherwise still be running. Being declared after program, it runs before the QProcess is
    // destroyed. After a normal end it does nothing.
    const auto end_program = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    });

    QString service;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QString& item : registered_items()) {
                if (!before.contains(item)) {
                    service = item;
                }
            }
            return !service.isEmpty();
        }(),
        20000);
    QVERIFY2(item_tool_tip(service).startsWith(QStringLiteral("Lapwire")), qPrintable(item_tool_tip(service)));
    // Both "IsUnMapped" and an empty answer are right here, so the check is for the one state that
    // is wrong.
    QVERIFY2(!main_window_map_state().contains(QStringLiteral("IsViewable")), qPrintable(main_window_map_state()));

    QHash<QString, int> ids;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const MenuEntry& entry : menu_layout(service).children) {
                ids.insert(entry.label(), entry.id);
            }
            return ids.contains(QStringLiteral("Show Lapwire")) && ids.contains(QStringLiteral("Quit"));
        }(),
        10000);
    click(service, ids.value(QStringLiteral("Show Lapwire")));
    // Polled, because the click is answered by the program while the window appears on the X
    // server in its own time.
    QTRY_COMPARE_WITH_TIMEOUT(main_window_map_state(), QStringLiteral("IsViewable"), 10000);

    // The program may end before it answers. click() drops the result anyway, so only the end of
    // the process counts.
    click(service, ids.value(QStringLiteral("Quit")));
    // The test's own event loop may already have seen the end.
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 15000);
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_MAIN(TestTray)
#include "test_tray.moc"
