#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QUrl>

#include <memory>

class QTcpServer;

// A small HTTP(S) server on loopback standing in for the Steam Web API. It answers every request
// with the configured response and records the request targets. It runs on the thread that
// created it, so the test must keep that thread's event loop turning (QTRY_*, QSignalSpy::wait).
class HttpsStandIn final : public QObject {
    Q_OBJECT

public:
    enum class Certificate { trusted_by_test_ca, untrusted, none /* plain http */ };

    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray content_type = "application/json";
        int delay_ms = 0;             // wait before answering
        bool never_answer = false;    // accept and read, then stay silent
        bool announce_length = true;  // false: no Content-Length; the body ends where the connection does
    };

    explicit HttpsStandIn(Certificate certificate = Certificate::trusted_by_test_ca, QObject* parent = nullptr);
    ~HttpsStandIn() override;

    bool listen();
    quint16 port() const;
    // https://127.0.0.1:<port>/IGameServersService/GetServerList/v1/ (http:// without a certificate)
    QUrl service_url() const;

    void set_response(const Response& response);
    QList<QUrl> requests() const;
    // How many bytes of the last answer's body were still waiting to be sent when its connection
    // ended (the whole answer goes out in one write); -1 until a connection has ended after an answer.
    qint64 body_bytes_unsent() const;

private:
    void on_connection();

    Certificate certificate_;
    std::unique_ptr<QTcpServer> server_;
    Response response_;
    mutable QMutex mutex_;
    QList<QUrl> requests_;
    qint64 body_bytes_unsent_ = -1;
};
