// The installation's config.json and the request address.
#include "discovery/steam_web_api.h"

#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace lapwire::discovery;

// Exercises reading of the key and service address, building of the request URL, masking of the
// key in messages, and the server list request itself. Qt Test runs the private slots; one whose
// name ends in _data fills a table, and the slot with the same name without that ending runs once
// per row. The two network tests start a QTcpServer on this computer and answer from lambdas on
// the same thread while fetch_server_list waits. No state is shared between tests: temporary
// directories and servers are local to the slot that needs them.
class TestSteamWebApi final : public QObject {
    Q_OBJECT

private slots:
    void request_url();
    void config_data();
    void config();
    void redaction();
    void redirect_to_plain_http_elsewhere_is_refused();
    void two_files_data();
    void two_files();
    void answer_cut_off_after_its_headers_data();
    void answer_cut_off_after_its_headers();
};

void TestSteamWebApi::request_url()
{
    const QUrl url = build_server_list_url(QUrl(QString::fromLatin1(STEAM_WEB_API_SERVER_LIST_URL)),
                                           QStringLiteral("ABCDEF0123456789ABCDEF0123456789"), 1066890);
    // Compared in encoded form because that is what goes over the wire: the filter \appid\1066890
    // has to leave with each backslash as %5C.
    QCOMPARE(url.toString(QUrl::FullyEncoded),
             QStringLiteral("https://api.steampowered.com/IGameServersService/GetServerList/v1/"
                            "?key=ABCDEF0123456789ABCDEF0123456789&limit=5000&filter=%5Cappid%5C1066890"));
}

void TestSteamWebApi::config_data()
{
    // QFETCH and QTEST look columns up by these strings, so a renamed column must be renamed in
    // config() too, and the type must stay the same.
    QTest::addColumn<QByteArray>("file");  // empty: no file
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("url_refused");
    // Expected address whenever the file names none or names one that is refused; the last column
    // tells those two cases apart.
    const QString official = QString::fromLatin1(STEAM_WEB_API_SERVER_LIST_URL);
    QTest::newRow("no file") << QByteArray() << "" << official << false;
    QTest::newRow("key") << QByteArray(R"({"steam_api_key":"ABCDEF0123456789ABCDEF0123456789"})")
                         << "ABCDEF0123456789ABCDEF0123456789" << official << false;
    QTest::newRow("not JSON counts as no key") << QByteArray("{steam_api_key:") << "" << official << false;
    QTest::newRow("JSON list counts as no key") << QByteArray("[1]") << "" << official << false;
    // A number is not converted to text: the expected key is empty, not "5".
    QTest::newRow("key of wrong type") << QByteArray(R"({"steam_api_key":5})") << "" << official << false;
    QTest::newRow("https stand-in") << QByteArray(R"({"steam_api_url":"https://example.net/x/"})") << ""
                                    << "https://example.net/x/" << false;
    // Plain http is accepted for this computer only, by address here and by name in the next row,
    // since such a request never crosses the network.
    QTest::newRow("http on loopback") << QByteArray(R"({"steam_api_url":"http://127.0.0.1:8080/x/"})") << ""
                                      << "http://127.0.0.1:8080/x/" << false;
    QTest::newRow("http on localhost") << QByteArray(R"({"steam_api_url":"http://localhost:8080/x/"})") << ""
                                       << "http://localhost:8080/x/" << false;
    // A refused address yields two results at once: service_url stays at the official address and
    // url_failure is set.
    QTest::newRow("plain http elsewhere refused")
        << QByteArray(R"({"steam_api_url":"http://example.net/x/"})") << "" << official << true;
    QTest::newRow("other scheme refused")
        << QByteArray(R"({"steam_api_url":"file:///etc/passwd"})") << "" << official << true;
}

void TestSteamWebApi::config()
{
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.json"));
    // An empty column leaves the path without a file, which is a different case from an empty
    // file.
    if (!file.isEmpty()) {
        // The QFile closes at the end of this block, which flushes the content to disk before
        // read_api_config opens the same path.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    const ApiConfig config = read_api_config(path);
    QTEST(config.key, "key");
    QTEST(config.service_url.toString(), "url");
    // Checks only that a failure was reported, not its wording.
    QTEST(config.url_failure.has_value(), "url_refused");
}

void TestSteamWebApi::two_files_data()
{
    QTest::addColumn<QByteArray>("installation");  // empty: no file
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("url_refused");
    const QString official = QString::fromLatin1(STEAM_WEB_API_SERVER_LIST_URL);
    const QByteArray site_url = R"({"steam_api_url":"https://site.example/x/"})";
    const QByteArray site_url_and_key = R"({"steam_api_url":"https://site.example/x/","steam_api_key":"AAAA"})";
    const QByteArray user_key = R"({"steam_api_key":"BBBB"})";
    const QByteArray user_url_and_key = R"({"steam_api_url":"https://mine.example/y/","steam_api_key":"BBBB"})";
    QTest::newRow("nothing anywhere") << QByteArray() << QByteArray() << "" << official << false;
    // The two settings have opposite precedence: the user's file comes first for the key, the
    // installation's file comes first for the address.
    QTest::newRow("address from the installation, key from the user") << site_url << user_key << "BBBB"
                                                                      << "https://site.example/x/" << false;
    QTest::newRow("the user's key wins over the installation's") << site_url_and_key << user_key << "BBBB"
                                                                 << "https://site.example/x/" << false;
    // The user's file exists here but has no members, unlike QByteArray(), for which no file is
    // written.
    QTest::newRow("the installation's key when the user has none") << site_url_and_key << QByteArray("{}") << "AAAA"
                                                                   << "https://site.example/x/" << false;
    // The value is a single space, so a key made of blanks must not hide the installation's AAAA.
    QTest::newRow("an empty key of the user's counts as none")
        << site_url_and_key << QByteArray(R"({"steam_api_key":" "})") << "AAAA"
        << "https://site.example/x/" << false;
    QTest::newRow("the installation's address wins over the user's") << site_url << user_url_and_key << "BBBB"
                                                                     << "https://site.example/x/" << false;
    QTest::newRow("the user's address when the installation names none") << QByteArray() << user_url_and_key << "BBBB"
                                                                         << "https://mine.example/y/" << false;
    QTest::newRow("an unreadable installation file says nothing") << QByteArray("{oops") << user_url_and_key << "BBBB"
                                                                  << "https://mine.example/y/" << false;
    // Refusal is not the same as absence. The user's https address would be acceptable, yet the
    // result is the official address with the failure set, while the key BBBB is still taken from
    // the user.
    QTest::newRow("a refused installation address is not replaced by the user's")
        << QByteArray(R"({"steam_api_url":"http://site.example/x/"})") << user_url_and_key << "BBBB" << official
        << true;
}

void TestSteamWebApi::two_files()
{
    QFETCH(QByteArray, installation);
    QFETCH(QByteArray, user);
    QTemporaryDir dir;
    const ApiConfigFiles files{dir.filePath(QStringLiteral("installation.json")),
                               dir.filePath(QStringLiteral("user.json"))};
    // Both pairs must deduce to the same type, or the braced list will not compile.
    for (const auto& [path, content] : {std::pair{files.installation, installation}, std::pair{files.user, user}}) {
        if (!content.isEmpty()) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
    }
    const ApiConfig config = read_api_config(files);
    QTEST(config.key, "key");
    QTEST(config.service_url.toString(), "url");
    QTEST(config.url_failure.has_value(), "url_refused");
}

void TestSteamWebApi::redaction()
{
    const QString key = QStringLiteral("ABCDEF0123456789ABCDEF0123456789");
    QCOMPARE(redact_key(QStringLiteral("Error transferring https://h/?key=%1&limit=5000 - x").arg(key), key),
             QStringLiteral("Error transferring https://h/?key=***&limit=5000 - x"));
    // An empty search string matches at every position, so masking without a key has to leave the
    // text as it is.
    QCOMPARE(redact_key(QStringLiteral("nothing secret"), QString()), QStringLiteral("nothing secret"));
    // A key with characters that travel percent-encoded in a URL.
    QCOMPARE(redact_key(QStringLiteral("url ?key=a%2Fb"), QStringLiteral("a/b")), QStringLiteral("url ?key=***"));
}

// The plain-http stand-in on this computer redirects to plain http on another address: following it
// would carry the key over the network unencrypted. fetch_server_list turns its own event loop, so
// the server below is served while it waits.
void TestSteamWebApi::redirect_to_plain_http_elsewhere_is_refused()
{
    // The target must be an address of this computer that is not loopback: the server below can
    // then receive a followed redirect, while the address still counts as elsewhere.
    QHostAddress elsewhere;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            elsewhere = address;
            break;
        }
    }
    if (elsewhere.isNull()) {
        QSKIP("this computer has no IPv4 address besides loopback");
    }
    QTcpServer server;
    // Listens on all IPv4 addresses, not just loopback; otherwise a followed redirect would fail
    // to connect and go unrecorded.
    QVERIFY(server.listen(QHostAddress::AnyIPv4));
    const QString key = QStringLiteral("ABCDEF0123456789ABCDEF0123456789");
    const QString path = QStringLiteral("/IGameServersService/GetServerList/v1/");
    const QUrl target(QStringLiteral("http://%1:%2%3").arg(elsewhere.toString()).arg(server.serverPort()).arg(path));
    QStringList requests;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket* client = server.nextPendingConnection()) {
            // The buffer must outlive a single readyRead, as the request head may arrive in
            // several pieces; the lambda's copy of the pointer keeps it alive as long as the
            // connection.
            auto head = std::make_shared<QByteArray>();
            QObject::connect(client, &QTcpSocket::readyRead, client, [&, client, head] {
                head->append(client->readAll());
                if (!head->contains("\r\n\r\n")) {
                    return;  // the rest of the request is still on its way
                }
                requests << QString::fromLatin1(head->left(head->indexOf("\r\n")));
                head->clear();
                // The request has already been recorded, so size 1 means the first one, which gets
                // the redirect. A second would get a valid 200 with {}, so following the redirect
                // would show up as a success.
                const QByteArray reply = requests.size() == 1
                    ? "HTTP/1.1 302 Found\r\nLocation: " + target.toEncoded() + "?key=" + key.toLatin1() +
                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                    : QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                                 "Connection: close\r\n\r\n{}");
                client->write(reply);
                // Closes only after the pending reply has been written.
                client->disconnectFromHost();
            });
            QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    const QUrl service(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    const auto result = fetch_server_list(build_server_list_url(service, key, 1066890), key, nullptr);
    // One recorded request shows that the redirect target was never contacted.
    QCOMPARE(requests.size(), 1);
    QVERIFY(!result.has_value());
    QCOMPARE(result.error().kind, WebApiFailure::Kind::refused_url);
    QVERIFY2(result.error().detail.contains(elsewhere.toString()), qPrintable(result.error().detail));
    // The Location header carried the key, so a description that quotes the target has to mask it.
    QVERIFY(!result.error().detail.contains(key));
}

void TestSteamWebApi::answer_cut_off_after_its_headers_data()
{
    QTest::addColumn<bool>("close");
    QTest::addColumn<QString>("mentions");
    // The server keeps the connection open here, so this row lasts until fetch_server_list gives
    // up waiting.
    QTest::newRow("then silent") << false << "within 10 seconds";
    // Every string contains the empty string, so for this row the check on mentions always passes
    // and the non-empty check is what counts.
    QTest::newRow("then closed") << true << "";
}

// A 200 whose body stops part of the way is a failed transfer, not an answer to be parsed: the
// description says what went wrong with the connection.
void TestSteamWebApi::answer_cut_off_after_its_headers()
{
    QFETCH(bool, close);
    QFETCH(QString, mentions);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket* client = server.nextPendingConnection()) {
            QObject::connect(client, &QTcpSocket::readyRead, client, [client, close] {
                client->readAll();
                // Promises 1000 bytes of body but sends 24, so the client can tell that the answer
                // is incomplete.
                client->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n"
                              "{\"response\":{\"servers\":[");
                client->flush();
                // When close is false the socket stays open and silent; it is a child of the
                // server and is destroyed with it.
                if (close) {
                    client->disconnectFromHost();
                }
            });
        }
    });
    const QString key = QStringLiteral("ABCDEF0123456789ABCDEF0123456789");
    const QUrl service(
        QStringLiteral("http://127.0.0.1:%1/IGameServersService/GetServerList/v1/").arg(server.serverPort()));
    const auto result = fetch_server_list(build_server_list_url(service, key, 1066890), key, nullptr);
    QVERIFY(!result.has_value());
    // The status 200 must not decide the outcome: a body that never completes is classed as no
    // answer.
    QCOMPARE(result.error().kind, WebApiFailure::Kind::no_answer);
    QVERIFY2(!result.error().detail.isEmpty(), "a failure needs a description");
    QVERIFY2(result.error().detail.contains(mentions), qPrintable(result.error().detail));
    QVERIFY(!result.error().detail.contains(key));
}

// Creates a QCoreApplication, which the sockets and their event loop need, without requiring a
// display. The .moc include after it is needed because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TestSteamWebApi)
#include "test_steam_web_api.moc"
