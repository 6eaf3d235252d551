/*
 * Serves canned HTTP answers on loopback, over TLS or in plain text. The constructor picks the
 * kind of server, listen() must succeed before port() and service_url() mean anything, and
 * on_connection() then handles each socket through closures that live on the event loop. A request
 * is buffered up to its blank line, its target is recorded, and the response set at that moment is
 * sent, at once or after a delay. The recorded targets and the unsent byte count are guarded by
 * the mutex; the response is not, so it is set on the thread that runs this object.
 */
#include "support/https_stand_in.h"

#include "support/test_certificates.h"

#include <QMutexLocker>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

HttpsStandIn::HttpsStandIn(Certificate certificate, QObject* parent) : QObject(parent), certificate_(certificate)
{
    if (certificate_ == Certificate::none) {
        server_ = std::make_unique<QTcpServer>();
    } else {
        auto ssl = std::make_unique<QSslServer>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        const bool trusted = certificate_ == Certificate::trusted_by_test_ca;
        config.setLocalCertificate(trusted ? test_server_certificate() : untrusted_certificate());
        config.setPrivateKey(trusted ? test_server_key() : untrusted_key());
        // The server asks the client for no certificate; the client's check of this server's
        // certificate is unaffected.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->setSslConfiguration(config);
        ssl->setHandshakeTimeout(5000);
        server_ = std::move(ssl);
    }
    // QSslServer announces a connection here only after its handshake, so with TLS a client that
    // rejects the certificate during the handshake leaves no request behind.
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpsStandIn::on_connection);
}

// Defined here because the header only forward-declares QTcpServer, and unique_ptr needs the
// complete type to delete it.
HttpsStandIn::~HttpsStandIn() = default;

bool HttpsStandIn::listen()
{
    // Port 0 lets the system choose a free port, which port() reports afterwards.
    return server_->listen(QHostAddress::LocalHost, 0);
}

quint16 HttpsStandIn::port() const
{
    return server_->serverPort();
}

QUrl HttpsStandIn::service_url() const
{
    const QString scheme = certificate_ == Certificate::none ? QStringLiteral("http") : QStringLiteral("https");
    return QUrl(scheme + QStringLiteral("://127.0.0.1:") + QString::number(port()) +
                QStringLiteral("/IGameServersService/GetServerList/v1/"));
}

void HttpsStandIn::set_response(const Response& response)
{
    response_ = response;
}

QList<QUrl> HttpsStandIn::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

qint64 HttpsStandIn::body_bytes_unsent() const
{
    QMutexLocker lock(&mutex_);
    return body_bytes_unsent_;
}

void HttpsStandIn::on_connection()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered] {
            buffer->append(socket->readAll());
            // A request may arrive in pieces, so nothing happens until the blank line is in the
            // buffer. Later bytes are ignored, as each connection gets one answer.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0 || *answered) {
                return;
            }
            *answered = true;
            const QByteArray request_line = buffer->left(buffer->indexOf("\r\n"));
            const QList<QByteArray> parts = request_line.split(' ');
            if (parts.size() >= 2) {
                QMutexLocker lock(&mutex_);
                // "GET /a?b=1 HTTP/1.1" splits into three parts and "/a?b=1" is kept. This comes
                // before the never_answer check, so unanswered requests are listed too.
                requests_.append(QUrl::fromEncoded(parts.at(1)));
            }
            // A copy, so a set_response() during the delay does not change this answer.
            const Response response = response_;
            if (response.never_answer) {
                return;
            }
            const auto send = [this, socket, response] {
                QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Stand-in\r\n";
                head += "Content-Type: " + response.content_type + "\r\n";
                if (response.announce_length) {
                    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
                }
                head += "Connection: close\r\n\r\n";
                // What is still unsent when the connection ends, counted before the socket drops
                // its buffers; encrypted bytes wait in a buffer of their own.
                const auto note_unsent = [this, socket] {
                    qint64 unsent = socket->bytesToWrite();
                    if (const auto* ssl = qobject_cast<QSslSocket*>(socket)) {
                        unsent += ssl->encryptedBytesToWrite();
                    }
                    QMutexLocker lock(&mutex_);
                    body_bytes_unsent_ = unsent;
                };
                connect(socket, &QAbstractSocket::errorOccurred, this, note_unsent);
                connect(socket, &QAbstractSocket::disconnected, this, [this, note_unsent] {
                    QMutexLocker lock(&mutex_);
                    if (body_bytes_unsent_ < 0) {
                        // note_unsent takes the same non-recursive mutex, so holding it here would
                        // deadlock.
                        lock.unlock();
                        note_unsent();
                    }
                });
                {
                    QMutexLocker lock(&mutex_);
                    // Reset before writing, so that -1 at disconnection means that no error has
                    // taken the count for this answer yet.
                    body_bytes_unsent_ = -1;
                }
                socket->write(head);
                socket->write(response.body);
                // Closes only after the queued bytes have been written.
                socket->disconnectFromHost();
            };
            if (response.delay_ms > 0) {
                // With the socket as context, the timer is dropped if the socket is destroyed
                // first.
                QTimer::singleShot(response.delay_ms, socket, send);
            } else {
                send();
            }
        });
    }
}
