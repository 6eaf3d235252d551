#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <functional>
#include <utility>

// A game server on 127.0.0.1 whose answers the test scripts. It lives on the test's thread: the
// query's own event loop delivers its datagrams and timers while the query waits.
class ScriptedServer final : public QObject {
public:
    using Handler = std::function<void(ScriptedServer&, const QNetworkDatagram&, int request_number)>;

    explicit ScriptedServer(Handler handler) : handler_(std::move(handler))
    {
        QVERIFY(socket_.bind(QHostAddress::LocalHost, 0));
        QVERIFY(other_socket_.bind(QHostAddress::LocalHost, 0));
        connect(&socket_, &QUdpSocket::readyRead, this, [this] {
            while (socket_.hasPendingDatagrams()) {
                const QNetworkDatagram request = socket_.receiveDatagram();
                requests.push_back(request.data());
                handler_(*this, request, static_cast<int>(requests.size()));
            }
        });
    }

    int port() const { return socket_.localPort(); }

    // Sends `answer` to the asker after `delay_ms`, from the server's port or from another one.
    void reply(const QNetworkDatagram& to, const QByteArray& answer, int delay_ms = 0, bool from_other_port = false)
    {
        QUdpSocket* from = from_other_port ? &other_socket_ : &socket_;
        const QHostAddress address = to.senderAddress();
        const auto port = static_cast<quint16>(to.senderPort());
        QTimer::singleShot(delay_ms, Qt::PreciseTimer, this,
                           [from, answer, address, port] { from->writeDatagram(answer, address, port); });
    }

    QList<QByteArray> requests;

private:
    Handler handler_;
    QUdpSocket socket_;
    QUdpSocket other_socket_;
};
