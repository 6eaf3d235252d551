// A whole load, in-process, against an HTTPS stand-in of the Steam Web API on loopback.
#include "core/diagnostics.h"
#include "support/app_under_test.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"
#include "support/https_stand_in.h"
#include "support/recording_dialogs.h"
#include "support/test_app.h"
#include "support/test_certificates.h"

#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace lapwire::app;
using namespace lapwire::core;
using namespace lapwire::list;

namespace {

// The default key of each Fixture. The request has to carry it, while nothing the user can see or
// read may: everything_shown() is searched for it.
const QString API_KEY = QStringLiteral("ABCDEF0123456789ABCDEF0123456789");

QByteArray servers_body(const std::vector<nlohmann::json>& servers)
{
    // In nlohmann's brace syntax a list whose items are all pairs starting with a string becomes
    // an object, so the outer braces build {"response": {"servers": [...]}}. The vector is
    // converted by an explicit json(...) and stays an array, also when it is empty.
    const std::string text = nlohmann::json{{"response", {{"servers", nlohmann::json(servers)}}}}.dump();
    return QByteArray::fromStdString(text);
}

// A closed loopback port per entry, so that no live answer replaces the Web API's values. The
// tests use ports below those the system hands out for port 0 (32768 and up on Linux, 49152 and
// up on Windows), where a game server another test starts at the same time never sits.
nlohmann::json entry(const std::string& name, int players, int max_players, int port, bool password = false,
                     const std::string& map = "Spa_Francorchamps")
{
    return {{"addr", "127.0.0.1:" + std::to_string(port)},
            {"gameport", port},
            {"name", name},
            {"map", map},
            {"players", players},
            {"max_players", max_players},
            {"secure", false},
            {"password", password}};
}

QByteArray config_for(const QUrl& service, const QString& key)
{
    const nlohmann::json config = {{"steam_api_key", key.toStdString()},
                                   {"steam_api_url", service.toString().toStdString()}};
    return QByteArray::fromStdString(config.dump());
}

// The application with its load pointed at `service`; printed lines are collected from the start.
struct Fixture : PrintedLines, TestApp {
    QStringList statuses;

    // Bases are built in the order listed, so PrintedLines already collects while TestApp starts
    // up, and still does while it is torn down. The TestApp options are given by position: a field
    // added in the middle of Options would shift them.
    explicit Fixture(const QUrl& service, const QString& key = API_KEY)
        : TestApp(Options{{}, config_for(service, key), {}, false, {}})
    {
        // Connected after TestApp is built, yet in time for the first status: the load starts 500
        // ms later, and only once the event loop runs.
        QObject::connect(&app->window(), &MainWindow::status_changed, [this](const QString& s) { statuses << s; });
    }

    // Waits for the load started at start-up (or by REFRESH) to run its last posted task.
    bool wait_for_load_end(int timeout_ms = 20000)
    {
        // The wait must outlast those 500 ms. Before the load starts the application is idle too,
        // and the check below would then pass at once, with nothing loaded.
        QTest::qWait(600);  // the first load starts 500 ms after the window is built
        return QTest::qWaitFor([this] { return app->idle(); }, timeout_ms);
    }

    // The texts of one column in the order of the view's own model, that is, as sorted at the
    // moment and as the user sees them.
    QStringList column(int index) const
    {
        QStringList texts;
        const QAbstractItemModel* shown = app->server_list()->view()->model();
        for (int i = 0; i < shown->rowCount(); ++i) {
            texts << shown->index(i, index).data().toString();
        }
        return texts;
    }

    // Everything the user could see or read: the key must not be in it.
    QString everything_shown() const
    {
        // Joined into one text so that a single search covers status lines, printed lines, the
        // list's status and the titles and texts of the dialogs. A new place that shows text to
        // the user has to be added here to be covered.
        QString all = statuses.join(u'\n') + lines.join(u'\n') + app->server_list()->status_text();
        for (const auto& entry : log->entries) {
            all += entry.title + entry.text;
        }
        return all;
    }

    void click_heading(int section)
    {
        QHeaderView* header = app->server_list()->view()->header();
        // The header can scroll, so sectionViewportPosition() gives where the section lies now.
        // The middle of the section is clicked because a press near its edge can start a resize,
        // and the viewport gets the click because that is where QHeaderView handles the mouse.
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
};

}  // namespace

class TestServerListLoad final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void listed_load_shows_rows_index_and_sort();
    void caps_at_200_entries_and_reports_progress();
    void entries_all_without_address_end_listed_and_empty();
    void no_entries_shows_the_information_box();
    void http_status_failure_data();
    void http_status_failure();
    void failure_while_waiting_in_the_tray_has_no_box();
    void transport_failures_data();
    void transport_failures();
    void bad_entry_keeps_records_made_before_it();
    void refresh_during_a_load_does_nothing();
    void index_keeps_servers_that_a_later_load_no_longer_lists();
    void heading_clicks_toggle_per_heading();
    void protected_rows_show_the_text_lock_without_image();
    void closing_during_a_load_ends_at_once();
};

void TestServerListLoad::initTestCase()
{
    trust_test_ca_in_this_process();
}

void TestServerListLoad::listed_load_shows_rows_index_and_sort()
{
    HttpsStandIn api;
    QVERIFY(api.listen());
    api.set_response(
        {200, servers_body({entry("Alpha", 3, 24, 1), entry("Bravo", 12, 24, 2), entry("Charlie", 0, 10, 3)})});
    Fixture f(api.service_url());
    QVERIFY(f.wait_for_load_end());

    QCOMPARE(api.requests().size(), 1);
    const QUrl request = api.requests().first();
    QCOMPARE(request.path(), QStringLiteral("/IGameServersService/GetServerList/v1/"));
    // %5C is an encoded backslash, so the filter reads \appid\1066890. The query is compared fully
    // encoded because QUrl could otherwise show some characters decoded, and the check is on what
    // goes over the wire.
    QCOMPARE(request.query(QUrl::FullyEncoded),
             QStringLiteral("key=%1&limit=5000&filter=%5Cappid%5C1066890").arg(API_KEY));

    QVERIFY(f.app->servers_loaded());
    QVERIFY(!f.app->server_list()->loading_overlay_shown());
    QCOMPARE(f.app->server_list()->status_text(), QStringLiteral("3 AMS2 servers loaded"));
    QCOMPARE(f.statuses.mid(0, 4),
             (QStringList{"Lade AMS2 Server von Steam...", "Loading servers from Steam Web API...",
                          "Frage Steam API ab (AppID 1066890)...", "3 servers found, loading details..."}));
    // Sorted by players, descending, with players and ping filled in.
    QCOMPARE(f.column(1), (QStringList{"Bravo", "Alpha", "Charlie"}));
    QCOMPARE(f.column(2), (QStringList{"Spa Francorchamps", "Spa Francorchamps", "Spa Francorchamps"}));
    QCOMPARE(f.column(3), (QStringList{"12/24", "3/24", "0/10"}));
    QCOMPARE(f.column(4), (QStringList{"-", "-", "-"}));
    QCOMPARE(f.app->server_list()->sorted_column(), int(ServerTableModel::PlayersColumn));
    QCOMPARE(f.app->server_list()->sorted_order(), Qt::DescendingOrder);
    QCOMPARE(f.app->current_servers().size(), std::size_t{3});
    QCOMPARE(f.app->server_list()->model()->records().size(), std::size_t{3});
    QCOMPARE(f.app->server_index().size(), 3);
    QVERIFY(f.app->server_index().contains(
        ServerRecord::make_address_key(QStringLiteral("127.0.0.1"), QStringLiteral("2"))));
    // A row points at its record: address, game port, query port.
    const std::shared_ptr<ServerRecord> first = f.app->server_list()->record_shown_at(0);
    QVERIFY(first);
    QCOMPARE(first->ip, QStringLiteral("127.0.0.1"));
    QCOMPARE(first->port, 2);
    QCOMPARE(f.log->entries.size(), 0);
    QVERIFY(!f.everything_shown().contains(API_KEY));
}

void TestServerListLoad::caps_at_200_entries_and_reports_progress()
{
    std::vector<nlohmann::json> servers;
    for (int i = 0; i < 350; ++i) {
        servers.push_back(entry("S" + std::to_string(i), i % 7, 24, 24000 + i));
    }
    HttpsStandIn api;
    QVERIFY(api.listen());
    api.set_response({200, servers_body(servers)});
    Fixture f(api.service_url());
    QVERIFY(f.wait_for_load_end(60000));

    QVERIFY(f.statuses.contains(QStringLiteral("350 servers found, loading details...")));
    QCOMPARE(f.app->server_list()->shown_count(), 200);
    // current_servers() keeps the order of the answer, not that of the list: S0 has 0 players, and
    // sorting by count would move it towards the end.
    QCOMPARE(f.app->current_servers().front()->name, QStringLiteral("S0"));
    QCOMPARE(f.app->current_servers().back()->name, QStringLiteral("S199"));
    QStringList progress;
    for (const QString& status : f.statuses) {
        if (status.endsWith(QStringLiteral("AMS2 servers loaded..."))) {
            progress << status;
        }
    }
    QStringList expected;
    for (int n = 20; n <= 200; n += 20) {
        expected << QStringLiteral("%1 AMS2 servers loaded...").arg(n);
    }
    QCOMPARE(progress, expected);
    QCOMPARE(f.app->server_list()->status_text(), QStringLiteral("200 AMS2 servers loaded"));
}

void TestServerListLoad::entries_all_without_address_end_listed_and_empty()
{
    HttpsStandIn api;
    QVERIFY(api.listen());
    // One entry lacks addr and the other has it empty; both are skipped. The service did send
    // entries, so this counts as a load that ended well, with 0 servers and no box, unlike the
    // answer without any entries in the next test.
    api.set_response({200, servers_body({{{"name", "no address"}}, {{"addr", ""}, {"name", "empty"}}})});
    Fixture f(api.service_url());
    QVERIFY(f.wait_for_load_end());
    QVERIFY(f.app->servers_loaded());
    QCOMPARE(f.app->server_list()->shown_count(), 0);
    QCOMPARE(f.app->server_list()->status_text(), QStringLiteral("0 AMS2 servers loaded"));
    QCOMPARE(f.log->entries.size(), 0);
}

void TestServerListLoad::no_entries_shows_the_information_box()
{
    HttpsStandIn api;
    QVERIFY(api.listen());
    api.set_response({200, QByteArray(R"({"response":{}})")});
    Fixture f(api.service_url());
    QVERIFY(f.wait_for_load_end());
    QVERIFY(!f.app->servers_loaded());
    QVERIFY(!f.app->server_list()->loading_overlay_shown());
    QCOMPARE(f.app->server_list()->status_text(), QStringLiteral("No servers found"));
    // The count is checked before entries[0] is read: QCOMPARE leaves the test on failure, so the
    // index is never out of range.
    QCOMPARE(f.log->entries.size(), 1);
    QCOMPARE(f.log->entries[0].kind, QStringLiteral("information"));
    QCOMPARE(f.log->entries[0].title, QStringLiteral("Keine Server"));
    QCOMPARE(f.log->entries[0].text,
             QStringLiteral("Steam hat keine aktiven AMS2 Server gemeldet.\n\nMögliche Gründe:\n"
                            "- Keine öffentlichen Server online\n- Server sind nicht öffentlich gelistet\n"
                            "- Spiel nutzt Peer-to-Peer\n\nNutze 'Manuell Hinzufügen' für bekannte Server."));
}

void TestServerListLoad::failure_while_waiting_in_the_tray_has_no_box()
{
    HttpsStandIn api;
    QVERIFY(api.listen());
    api.set_response({403, QByteArray("Forbidden"), "text/plain"});
    Fixture f(api.service_url());
    // As a start in the background leaves it, before the first load.
    f.app->window().set_waiting_in_tray(true);
    QVERIFY(f.wait_for_load_end());
    QCOMPARE(f.app->server_list()->status_text(), QStringLiteral("❌ Steam API Fehler (HTTP 403)"));
    QCOMPARE(f.log->entries.size(), 0);

    // Back on screen, the next failure has its box as always.
    f.app->window().bring_to_front();
    QVERIFY(!f.app->window().waiting_in_tray());
    // Unlike wait_for_load_end() there is no head start here: the load must count as running when
    // load_servers() returns, or the wait would end at once and no box would be found.
    f.app->core().load_servers();
    QVERIFY(QTest::qWaitFor([&f] { return f.app->idle(); }, 20000));
    QCOMPARE(f.log->entries.size(), 1);
    QCOMPARE(f.log->entries[0].title, QStringLiteral("API-Fehler"));
}

void TestServerListLoad::http_status_failure_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("400") << 400;
    QTest::newRow("403 refused key") << 403;
    QTest::newRow("429") << 429;
    QTest::newRow("500") << 500;
}

void TestServerListLoad::http_status_failure()
{
    QFETCH(int, code);
    HttpsStandIn api;
    QVERIFY(api.listen());
    // The body repeats the key, so the check at the end would catch a program that shows or prints
    // the body of an error answer.
    api.set_response({code, QByteArray("<html>Forbidden ") + API_KEY.toLatin1() + "</html>", "text/html"});
    Fixture f(api.service_url());
    QVERIFY(f.wait_for_load_end());
    QVERIFY(!f.app->servers_loaded());
    QVERIFY(!f.app->server_list()->loading_overlay_shown());
    QCOMPARE(f.app->server_list()->status_text(), QStringLiteral("❌ Steam API Fehler (HTTP %1)").arg(code));
    QCOMPARE(f.log->entries.size(), 1);
    QCOMPARE(f.log->entries[0].kind, QStringLiteral("error"));
    QCOMPARE(f.log->entries[0].title, QStringLiteral("API-Fehler"));
    QCOMPARE(f.log->entries[0].text,
             QStringLiteral("Steam Web API hat mit Fehlercode %1 geantwortet.\n\nMöglicherweise ist der API Key "
                            "ungültig oder\ndie Anfrage wurde blockiert.")
                 .arg(code));
    QVERIFY(!f.everything_shown().contains(API_KEY));
}

void TestServerListLoad::transport_failures_data()
{
    // `kind` picks the branch in the test, so each has to be spelled the same in both places: an
    // unmatched one sets no response. `mentions` is a piece of text the status must contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("body not JSON") << "not json"
                                   << "not JSON";
    QTest::newRow("servers of the wrong type") << "wrong shape"
                                               << "'servers' is not a list";
    QTest::newRow("body cut inside a long text") << "long token"
                                                 << "not JSON";
    QTest::newRow("certificate not trusted") << "untrusted"
                                             << "";
    QTest::newRow("connection refused") << "refused"
                                        << "";
    QTest::newRow("host not found") << "unresolvable"
                                    << "";
    QTest::newRow("answer larger than any real one") << "huge"
                                                     << "32 MiB";
    QTest::newRow("no answer within 10 s") << "silent"
                                           << "10 seconds";
}

void TestServerListLoad::transport_failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, mentions);
    const bool untrusted = kind == u"untrusted";
    HttpsStandIn api(untrusted ? HttpsStandIn::Certificate::untrusted : HttpsStandIn::Certificate::trusted_by_test_ca);
    QVERIFY(api.listen());
    QUrl service = api.service_url();
    if (kind == u"not json") {
        api.set_response({200, QByteArray("<html>maintenance</html>"), "text/html"});
    } else if (kind == u"long token") {
        // Valid JSON up to an opened string that runs for 8 MiB and never closes. A parser message
        // that quotes the last token would put all of it into the status, which the length check
        // below catches.
        api.set_response({200, QByteArray(R"({"response":{"servers":[{"name":")") + QByteArray(8 * 1024 * 1024, 'x')});
    } else if (kind == u"wrong shape") {
        api.set_response({200, QByteArray(R"({"response":{"servers":"none"}})")});
    } else if (kind == u"untrusted") {
        // A perfectly good answer, so that the certificate is the only reason left for the load to
        // fail.
        api.set_response({200, servers_body({entry("Never", 1, 2, 1)})});
    } else if (kind == u"refused") {
        // Listening first gets a port that was free a moment ago; leaving the block closes it, and
        // a connection to it is refused.
        HttpsStandIn closed;
        QVERIFY(closed.listen());
        service = closed.service_url();  // the port closes with `closed`
    } else if (kind == u"unresolvable") {
        // The top-level domain .invalid is reserved and never resolves, whatever the machine's
        // network.
        service = QUrl(QStringLiteral("https://no-such-host.invalid/IGameServersService/GetServerList/v1/"));
    } else if (kind == u"huge") {
        // Just over the 32 MiB limit that the status has to name. Spaces alone are not JSON
        // either, so the text tells which of the two checks came first.
        api.set_response({200, QByteArray(33 * 1024 * 1024, ' ')});
    } else if (kind == u"silent") {
        HttpsStandIn::Response silent;
        silent.never_answer = true;
        api.set_response(silent);
    }
    Fixture f(service);
    QVERIFY(f.wait_for_load_end(30000));
    QVERIFY(!f.app->servers_loaded());
    QVERIFY(!f.app->server_list()->loading_overlay_shown());
    const QString status = f.app->server_list()->status_text();
    QVERIFY2(status.startsWith(QStringLiteral("❌ Fehler: ")), qPrintable(status));
    QVERIFY2(status.contains(mentions), qPrintable(status));
    QVERIFY2(status.size() < 400, qPrintable(status.left(400)));  // a description, not a copy of the body
    QCOMPARE(f.log->entries.size(), 1);
    QCOMPARE(f.log->entries[0].kind, QStringLiteral("error"));
    QCOMPARE(f.log->entries[0].title, QStringLiteral("Error"));
    // mid(10) drops the prefix of the status: the cross, a space, the seven characters of
    // "Fehler:" and a space make 10. The box thus has to give the same description as the status
    // line.
    QCOMPARE(f.log->entries[0].text, QStringLiteral("Error loading servers:\n") + status.mid(10));
    QVERIFY(!f.everything_shown().contains(API_KEY));
    QCOMPARE(f.app->server_list()->shown_count(), 0);
}

void TestServerListLoad::bad_entry_keeps_records_made_before_it()
{
    HttpsStandIn api;
    QVERIFY(api.listen());
    // The third entry has an object where its name should be text. Reading stops there: the two
    // records before it stay in the list, the fourth entry is never reached, and the load counts
    // as failed.
    api.set_response({200,
                      servers_body({entry("First", 1, 2, 1),
                                    entry("Second", 1, 2, 2),
                                    {{"addr", "127.0.0.1:3"}, {"name", {{"nested", true}}}},
                                    entry("Never", 1, 2, 4)})});
    Fixture f(api.service_url());
    QVERIFY(f.wait_for_load_end());
    QCOMPARE(f.column(1), (QStringList{"First", "Second"}));
    QVERIFY(!f.app->servers_loaded());
    QVERIFY(f.app->server_list()->status_text().startsWith(QStringLiteral("❌ Fehler: ")));
    QVERIFY(!f.app->server_list()->loading_overlay_shown());
}

void TestServerListLoad::refresh_during_a_load_does_nothing()
{
    HttpsStandIn api;
    QVERIFY(api.listen());
    HttpsStandIn::Response slow{200, servers_body({entry("Only", 1, 2, 1)})};
    slow.delay_ms = 1500;
    api.set_response(slow);
    Fixture f(api.service_url());
    QTRY_VERIFY_WITH_TIMEOUT(f.app->load_running(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(api.requests().size(), 1, 5000);
    QTest::mouseClick(f.app->server_list()->refresh_button(), Qt::LeftButton);
    QVERIFY(f.wait_for_load_end());
    QCOMPARE(api.requests().size(), 1);
    QCOMPARE(f.column(1), QStringList{"Only"});

    // Once it has ended, REFRESH loads again.
    QTest::mouseClick(f.app->server_list()->refresh_button(), Qt::LeftButton);
    QVERIFY(f.app->load_running());
    QVERIFY(f.app->server_list()->loading_overlay_shown());
    QCOMPARE(f.app->server_list()->shown_count(), 0);
    QVERIFY(f.wait_for_load_end());
    QCOMPARE(api.requests().size(), 2);
    QCOMPARE(f.column(1), QStringList{"Only"});
}

void TestServerListLoad::index_keeps_servers_that_a_later_load_no_longer_lists()
{
    HttpsStandIn api;
    QVERIFY(api.listen());
    api.set_response({200, servers_body({entry("Gone later", 5, 8, 1), entry("Stays", 1, 8, 2)})});
    Fixture f(api.service_url());
    QVERIFY(f.wait_for_load_end());
    const QString gone = ServerRecord::make_address_key(QStringLiteral("127.0.0.1"), QStringLiteral("1"));
    const QString stays = ServerRecord::make_address_key(QStringLiteral("127.0.0.1"), QStringLiteral("2"));
    // Holding this pointer keeps the old record alive, so a new record cannot get the same address
    // in memory and the comparison at the end is a real one.
    const auto first_record = f.app->server_index().value(stays);

    api.set_response({200, servers_body({entry("Stays", 7, 8, 2)})});
    QTest::mouseClick(f.app->server_list()->refresh_button(), Qt::LeftButton);
    QVERIFY(f.wait_for_load_end());
    QCOMPARE(f.column(1), QStringList{"Stays"});
    // The second load replaces the record it lists and leaves the other with its last values: 5/8
    // stays for the server that is gone, 7/8 is new for the one that stays.
    QCOMPARE(f.app->server_index().size(), 2);
    QCOMPARE(f.app->server_index().value(gone)->players, QStringLiteral("5/8"));
    QCOMPARE(f.app->server_index().value(stays)->players, QStringLiteral("7/8"));
    QVERIFY(f.app->server_index().value(stays) != first_record);
}

void TestServerListLoad::heading_clicks_toggle_per_heading()
{
    HttpsStandIn api;
    QVERIFY(api.listen());
    api.set_response({200,
                      servers_body({entry("bravo", 3, 24, 1, false, "Imola"), entry("Alpha", 12, 24, 2, false, "Monza"),
                                    entry("charlie", 0, 24, 3, false, "Brands_Hatch")})});
    Fixture f(api.service_url());
    QVERIFY(f.wait_for_load_end());
    QCOMPARE(f.column(1), (QStringList{"Alpha", "bravo", "charlie"}));  // players, descending

    // Right after a load the first click on players sorts ascending.
    f.click_heading(3);
    // Sorted by number: as text, 12/24 would come before 3/24.
    QCOMPARE(f.column(3), (QStringList{"0/24", "3/24", "12/24"}));
    f.click_heading(3);
    QCOMPARE(f.column(3), (QStringList{"12/24", "3/24", "0/24"}));

    f.click_heading(1);
    QCOMPARE(f.column(1), (QStringList{"Alpha", "bravo", "charlie"}));
    f.click_heading(2);  // track in between does not change what the next name click does
    QCOMPARE(f.column(2), (QStringList{"Brands Hatch", "Imola", "Monza"}));
    // The second click on the name, so descending: the direction is remembered per heading rather
    // than reset by a change of column.
    f.click_heading(1);
    QCOMPARE(f.column(1), (QStringList{"charlie", "bravo", "Alpha"}));
    QCOMPARE(f.app->server_list()->sorted_column(), int(ServerTableModel::NameColumn));
    QCOMPARE(f.app->server_list()->sorted_order(), Qt::DescendingOrder);

    // The lock column does not sort.
    f.click_heading(0);
    QCOMPARE(f.column(1), (QStringList{"charlie", "bravo", "Alpha"}));
}

void TestServerListLoad::protected_rows_show_the_text_lock_without_image()
{
    HttpsStandIn api;
    QVERIFY(api.listen());
    api.set_response({200, servers_body({entry("Open", 2, 8, 1), entry("Locked", 1, 8, 2, true)})});
    Fixture f(api.service_url());
    QVERIFY(f.wait_for_load_end());
    // The theme has no lock image in this test, which is what makes the column fall back to the
    // text sign. Open comes first, with 2 players to 1.
    QVERIFY(!f.app->theme().red_lock_image);
    QCOMPARE(f.column(0), (QStringList{"", "🔴"}));
}

void TestServerListLoad::closing_during_a_load_ends_at_once()
{
    HttpsStandIn api;
    QVERIFY(api.listen());
    HttpsStandIn::Response silent;
    silent.never_answer = true;
    api.set_response(silent);
    auto f = std::make_unique<Fixture>(api.service_url());
    QTRY_COMPARE_WITH_TIMEOUT(api.requests().size(), 1, 5000);
    QVERIFY(f->app->load_running());
    QElapsedTimer clock;
    clock.start();
    // reset() returns once the destructor is through, so the time measured is that of the whole
    // teardown. No limit is asserted on it.
    f.reset();  // the window closes while the request waits
    // A hang would show as a ctest time-out; the figure is printed for whoever looks.
    qInfo("closed during a load in %lld ms", static_cast<long long>(clock.elapsed()));
}

QTEST_MAIN(TestServerListLoad)
#include "test_server_list_load.moc"
