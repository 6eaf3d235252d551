// The loader on its own, without a display: what it reports, in which order, and that a newer
// load silences an older one.
#include "discovery/server_list_loader.h"
#include "core/diagnostics.h"
#include "support/https_stand_in.h"
#include "support/test_certificates.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace lapwire::core;
using namespace lapwire::discovery;

namespace {

const QString API_KEY = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// A closed loopback port per entry, so that no live answer replaces the Web API's values. Below
// the ports the system hands out for port 0 (32768 and up on Linux, 49152 and up on Windows), so
// that a game server another test starts at the same time never sits on one of them.
nlohmann::json entry(int index)
{
    const int port = 24000 + index;
    return {{"addr", "127.0.0.1:" + std::to_string(port)},
            {"gameport", port},
            {"name", "S" + std::to_string(index)},
            {"players", index % 5},
            {"max_players", 10}};
}

QByteArray servers_body(int count)
{
    std::vector<nlohmann::json> servers;
    for (int i = 0; i < count; ++i) {
        servers.push_back(entry(i));
    }
    return QByteArray::fromStdString(nlohmann::json{{"response", {{"servers", servers}}}}.dump());
}

// A loader with its config.json, and every signal it gives in order, as one line each.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<ServerListLoader> loader;
    QStringList events;
    std::vector<std::shared_ptr<ServerRecord>> records;

    explicit Fixture(const QByteArray& config)
    {
        QFile file(dir.filePath(QStringLiteral("config.json")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(config);
        }
        file.close();
        loader = std::make_unique<ServerListLoader>(ApiConfigFiles{QString(), file.fileName()});
        ServerListLoader* l = loader.get();
        QObject::connect(l, &ServerListLoader::asking_api, [this] { events << QStringLiteral("asking"); });
        QObject::connect(l, &ServerListLoader::querying_api,
                         [this](int appid) { events << QStringLiteral("querying %1").arg(appid); });
        QObject::connect(l, &ServerListLoader::servers_found,
                         [this](qulonglong total) { events << QStringLiteral("found %1").arg(total); });
        QObject::connect(l, &ServerListLoader::record_ready,
                         [this](const std::shared_ptr<ServerRecord>& record) { records.push_back(record); });
        QObject::connect(l, &ServerListLoader::progress,
                         [this](int n) { events << QStringLiteral("progress %1").arg(n); });
        QObject::connect(l, &ServerListLoader::no_servers, [this] { events << QStringLiteral("no servers"); });
        QObject::connect(l, &ServerListLoader::failed, [this](const WebApiFailure& failure) {
            events << (failure.kind == WebApiFailure::Kind::http_status
                           ? QStringLiteral("http %1").arg(failure.http_status)
                           : QStringLiteral("failed ") + failure.detail);
        });
        QObject::connect(l, &ServerListLoader::finished,
                         [this](int n) { events << QStringLiteral("finished %1").arg(n); });
    }

    static QByteArray config_for(const QUrl& service)
    {
        return QByteArray::fromStdString(nlohmann::json{{"steam_api_key", API_KEY.toStdString()},
                                                        {"steam_api_url", service.toString().toStdString()}}
                                             .dump());
    }

    bool wait_for_end(int timeout_ms = 20000)
    {
        return QTest::qWaitFor([this] { return !loader->is_running() && !loader->delivering(); }, timeout_ms);
    }
};

// Wine's Schannel cannot serve TLS, only ask for it: under Wine the stand-in speaks plain http on
// this computer, which the loader accepts there as everywhere.
#ifdef Q_OS_WIN
constexpr HttpsStandIn::Certificate STAND_IN = HttpsStandIn::Certificate::none;
#else
constexpr HttpsStandIn::Certificate STAND_IN = HttpsStandIn::Certificate::trusted_by_test_ca;
#endif

// Plain http to an address that is not this computer is refused before anything is sent.
const QByteArray REFUSED_URL_CONFIG = R"({"steam_api_key": "0123456789ABCDEF0123456789ABCDEF",
                                          "steam_api_url": "http://192.0.2.1/x/"})";

}  // namespace

class TestServerListLoader final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { trust_test_ca_in_this_process(); }

    void listed_reports_records_in_entry_order_with_progress()
    {
        HttpsStandIn api(STAND_IN);
        QVERIFY(api.listen());
        api.set_response({200, servers_body(45)});
        Fixture f(Fixture::config_for(api.service_url()));
        QVERIFY(f.loader->start());
        QVERIFY(f.wait_for_end());
        QCOMPARE(f.events,
                 (QStringList{"asking", "querying 1066890", "found 45", "progress 20", "progress 40", "finished 45"}));
        QCOMPARE(f.records.size(), std::size_t{45});
        for (int i = 0; i < 45; ++i) {
            QCOMPARE(f.records[static_cast<std::size_t>(i)]->name, QStringLiteral("S%1").arg(i));
        }
        QCOMPARE(f.records[7]->player_count, std::optional<long long>(2));
    }

    // Entries whose address is no dotted IPv4 address are skipped like those without one, and one
    // line counts them for each load, saying nothing of what they held.
    void refused_addresses_are_counted_once_per_load()
    {
        std::vector<nlohmann::json> servers = {entry(0), entry(1), entry(2)};
        const std::vector<std::string> bad = {"1.2.3.4\n:27016", "\u202E1.2.3.4:27016", "evil.example.net:27016",
                                              "[::1]:27016",     "300.1.2.3:27016",     "01.2.3.4:27016"};
        for (const std::string& addr : bad) {
            servers.push_back({{"addr", addr}, {"name", "hidden-name"}});
        }
        servers.push_back({{"name", "no address at all"}});
        HttpsStandIn api(STAND_IN);
        QVERIFY(api.listen());
        api.set_response({200, QByteArray::fromStdString(nlohmann::json{{"response", {{"servers", servers}}}}.dump())});
        Fixture f(Fixture::config_for(api.service_url()));
        QStringList lines;
        set_print_sink([&lines](const QString& line) { lines << line; });
        for (int load = 1; load <= 2; ++load) {
            f.events.clear();
            f.records.clear();
            QVERIFY(f.loader->start());
            QVERIFY(f.wait_for_end());
            QCOMPARE(f.events, (QStringList{"asking", "querying 1066890", "found 10", "finished 3"}));
            QCOMPARE(f.records.size(), std::size_t{3});
            QCOMPARE(lines.size(), load);
            QCOMPARE(lines.last(),
                     QStringLiteral("Skipped 6 server entries of the Steam Web API answer whose address is not an IPv4 "
                                    "address"));
        }
        set_print_sink({});
        for (const QString& line : lines) {
            QVERIFY(!line.contains(QStringLiteral("hidden")) && !line.contains(QStringLiteral("evil")));
        }
    }

    void listed_answer_prints_nothing()
    {
        HttpsStandIn api(STAND_IN);
        QVERIFY(api.listen());
        api.set_response({200, servers_body(3)});
        Fixture f(Fixture::config_for(api.service_url()));
        QStringList lines;
        set_print_sink([&lines](const QString& line) { lines << line; });
        QVERIFY(f.loader->start());
        QVERIFY(f.wait_for_end());
        set_print_sink({});
        QVERIFY(lines.isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("last_event");

        QTest::newRow("http 403") << 403 << QByteArray("forbidden") << QStringLiteral("http 403");
        QTest::newRow("http 500") << 500 << QByteArray() << QStringLiteral("http 500");
        QTest::newRow("empty list") << 200 << QByteArray(R"({"response":{}})") << QStringLiteral("no servers");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QStringLiteral("failed");
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, last_event);
        HttpsStandIn api(STAND_IN);
        QVERIFY(api.listen());
        api.set_response({status, body});
        Fixture f(Fixture::config_for(api.service_url()));
        QVERIFY(f.loader->start());
        QVERIFY(f.wait_for_end());
        QVERIFY(!f.events.isEmpty());
        QVERIFY2(f.events.last().startsWith(last_event), qPrintable(f.events.join(u'|')));
        QVERIFY(!f.events.join(u'|').contains(API_KEY));
        QVERIFY(f.records.empty());
    }

    // A long failure is cut where it is shown, in whichever language it is worded.
    void long_failure_is_cut_in_the_language_shown()
    {
        HttpsStandIn api(STAND_IN);
        QVERIFY(api.listen());
        api.set_response({200, QByteArray("\"") + QByteArray(2000, 'a')});
        Fixture f(Fixture::config_for(api.service_url()));
        std::optional<WebApiFailure> failure;
        QObject::connect(f.loader.get(), &ServerListLoader::failed,
                         [&failure](const WebApiFailure& failed) { failure = failed; });
        QVERIFY(f.loader->start());
        QVERIFY(f.wait_for_end());
        QVERIFY(failure);
        const auto in = [](const char* language) {
            return [language](const QString& key) { return translate(QString::fromLatin1(language), key); };
        };
        QCOMPARE(failure->detail.size(), 303);
        QCOMPARE(ServerListLoader::shown_words(*failure, in("en")), failure->detail);
        const QString german = ServerListLoader::shown_words(*failure, in("de"));
        QVERIFY2(german.startsWith(QStringLiteral("die Antwort der Steam Web API ist kein JSON (")),
                 qPrintable(german));
        QCOMPARE(german.size(), 303);
    }

    void answer_above_the_cap_is_refused_unread_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("length announced") << true;
        QTest::newRow("length not announced") << false;
    }

    // An answer past the byte cap is refused while it arrives, not once it is all in memory:
    // whether its length is announced or not, and although the stand-in sends it in one burst,
    // faster than Qt reports download progress.
    void answer_above_the_cap_is_refused_unread()
    {
#ifdef Q_OS_WIN
        // Wine's loopback carries this 96 MiB answer too slowly for the load's own 10-second limit
        // and does not report the stand-in's side of an aborted connection; the cap is the same
        // code on both platforms and is checked by the Linux run.
        QSKIP("needs a loopback that carries 96 MiB within the load's time limit");
#endif
        QFETCH(bool, announced);
        HttpsStandIn api(STAND_IN);
        QVERIFY(api.listen());
        HttpsStandIn::Response huge{200, QByteArray(3 * MAX_API_ANSWER_BYTES, ' ')};
        huge.announce_length = announced;
        api.set_response(huge);
        Fixture f(Fixture::config_for(api.service_url()));
        QVERIFY(f.loader->start());
        QVERIFY(f.wait_for_end());
        QVERIFY2(f.events.last().startsWith(QStringLiteral("failed ")) && f.events.last().contains(u"32 MiB"),
                 qPrintable(f.events.join(u'|')));
        QVERIFY(f.records.empty());
        QTRY_VERIFY_WITH_TIMEOUT(api.body_bytes_unsent() >= 0, 10000);
        const qint64 sent = huge.body.size() - api.body_bytes_unsent();
        qInfo("%lld MiB of the body sent before the connection ended", static_cast<long long>(sent >> 20));
        // The cap, and what the two ends' buffers take in before the refusal shows.
        QVERIFY2(sent < MAX_API_ANSWER_BYTES + 16 * 1024 * 1024, qPrintable(QString::number(sent)));
    }

    void refused_address_fails_without_a_request()
    {
        Fixture f(REFUSED_URL_CONFIG);
        QVERIFY(f.loader->start());
        QVERIFY(f.wait_for_end());
        QCOMPARE(f.events.size(), 3);
        QCOMPARE(f.events.mid(0, 2), (QStringList{"asking", "querying 1066890"}));
        QVERIFY(f.events[2].startsWith(QStringLiteral("failed ")));
        QVERIFY(!f.events[2].contains(API_KEY));
    }

    void start_while_running_is_refused()
    {
        HttpsStandIn api(STAND_IN);
        QVERIFY(api.listen());
        HttpsStandIn::Response slow{200, servers_body(1)};
        slow.delay_ms = 800;
        api.set_response(slow);
        Fixture f(Fixture::config_for(api.service_url()));
        QVERIFY(f.loader->start());
        QCOMPARE(f.loader->generation(), std::uint64_t{1});
        QVERIFY(!f.loader->start());
        QCOMPARE(f.loader->generation(), std::uint64_t{1});
        QVERIFY(f.wait_for_end());
        QCOMPARE(api.requests().size(), 1);
        QVERIFY(f.loader->start());
        QVERIFY(f.wait_for_end());
        QCOMPARE(api.requests().size(), 2);
    }

    // The worker of the first load has ended, but its posted tasks have not run yet when the
    // second load starts: they are dropped, and only the second load speaks.
    void tasks_of_an_older_load_are_dropped()
    {
        Fixture f(REFUSED_URL_CONFIG);
        QVERIFY(f.loader->start());
        QElapsedTimer clock;
        clock.start();
        // No event processing here, so nothing posted has run.
        while (f.loader->is_running() && clock.elapsed() < 10000) {
            QThread::msleep(5);
        }
        QVERIFY(!f.loader->is_running());
        QVERIFY(f.loader->delivering());
        QVERIFY(f.loader->start());
        QCOMPARE(f.loader->generation(), std::uint64_t{2});
        QVERIFY(f.wait_for_end());
        QCOMPARE(f.events.size(), 3);
        QCOMPARE(f.events.count(QStringLiteral("asking")), 1);
    }

    // A body near the size cap takes a while to parse; closing the window meanwhile must not wait
    // for the parse to end.
    void destroying_during_a_huge_parse_ends_promptly()
    {
        HttpsStandIn api(STAND_IN);
        QVERIFY(api.listen());
        std::string body = R"({"response":{"servers":[)";
        const std::string one = R"({"addr":"127.0.0.1:1","name":"x"},)";
        while (body.size() < 30u * 1024 * 1024) {
            body += one;
        }
        body += R"({"addr":"127.0.0.1:2"}]}})";
        api.set_response({200, QByteArray::fromStdString(body)});
        Fixture f(Fixture::config_for(api.service_url()));
        QVERIFY(f.loader->start());
        QTRY_COMPARE_WITH_TIMEOUT(api.requests().size(), 1, 10000);
        // Let the transfer get going.
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        f.loader.reset();
        qInfo("loader destroyed during a 30 MiB answer in %lld ms", static_cast<long long>(clock.elapsed()));
    }

    void destroying_during_a_silent_request_ends_promptly()
    {
        HttpsStandIn api(STAND_IN);
        QVERIFY(api.listen());
        HttpsStandIn::Response silent;
        silent.never_answer = true;
        api.set_response(silent);
        Fixture f(Fixture::config_for(api.service_url()));
        QVERIFY(f.loader->start());
        QTRY_COMPARE_WITH_TIMEOUT(api.requests().size(), 1, 5000);
        QElapsedTimer clock;
        clock.start();
        f.loader.reset();
        // A hang would show as a ctest time-out; the figure is printed for whoever looks.
        qInfo("loader destroyed during a request in %lld ms", static_cast<long long>(clock.elapsed()));
    }
};

QTEST_GUILESS_MAIN(TestServerListLoader)
#include "test_server_list_loader.moc"
