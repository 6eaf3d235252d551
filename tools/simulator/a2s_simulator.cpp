#include "a2s_simulator.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <atomic>
#include <map>
#include <stdexcept>

namespace {
const QByteArray REQUEST("\xFF\xFF\xFF\xFF" "TSource Engine Query", 25);
const QByteArray CHALLENGE("\x5a\x17\xc0\x42", 4);
const char* const API_PATH = "/IGameServersService/GetServerList/v1/";

SimulatedBehaviour behaviour_from_text(const std::string& text)
{
    if (text == "answer") return SimulatedBehaviour::answer;
    if (text == "silent") return SimulatedBehaviour::silent;
    if (text == "challenge") return SimulatedBehaviour::challenge;
    if (text == "garbage") return SimulatedBehaviour::garbage;
    if (text == "truncated") return SimulatedBehaviour::truncated;
    throw std::runtime_error("unknown behaviour \"" + text + "\" (answer, silent, challenge, garbage, truncated)");
}

QString text_of(const nlohmann::json& object, const char* key, const QString& fallback)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : fallback;
}

int int_of(const nlohmann::json& object, const char* key, int fallback)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

bool bool_of(const nlohmann::json& object, const char* key, bool fallback)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

void append_text(QByteArray& bytes, const QString& text)
{
    bytes.append(text.toUtf8());
    bytes.append('\0');
}
}  // namespace

Scenario scenario_from_json(const nlohmann::json& json)
{
    if (!json.is_object()) {
        throw std::runtime_error("a scenario is a JSON object with \"api\" and \"servers\"");
    }
    Scenario scenario;
    if (const auto api = json.find("api"); api != json.end() && api->is_object()) {
        scenario.api.port = int_of(*api, "port", 0);
        scenario.api.status = int_of(*api, "status", 200);
        scenario.api.delay_ms = int_of(*api, "delay_ms", 0);
    }
    const auto servers = json.find("servers");
    if (servers != json.end() && !servers->is_array()) {
        throw std::runtime_error("\"servers\" must be a list");
    }
    if (servers != json.end()) {
        for (const auto& entry : *servers) {
            if (!entry.is_object()) {
                throw std::runtime_error("every entry of \"servers\" must be an object");
            }
            SimulatedServer server;
            server.name = text_of(entry, "name", QStringLiteral("Simulated server"));
            server.map = text_of(entry, "map", QStringLiteral("Interlagos_GP"));
            server.players = int_of(entry, "players", 0);
            server.max_players = int_of(entry, "max_players", 24);
            server.password = bool_of(entry, "password", false);
            if (const auto b = entry.find("behaviour"); b != entry.end() && b->is_string()) {
                server.behaviour = behaviour_from_text(b->get<std::string>());
            }
            server.delay_ms = int_of(entry, "delay_ms", 0);
            server.port = int_of(entry, "port", 0);
            server.gameport = int_of(entry, "gameport", 0);
            server.listed = bool_of(entry, "listed", true);
            if (const auto api = entry.find("api"); api != entry.end() && api->is_object()) {
                if (api->contains("name")) server.api_name = text_of(*api, "name", {});
                if (api->contains("map")) server.api_map = text_of(*api, "map", {});
                if (api->contains("players")) server.api_players = int_of(*api, "players", 0);
                if (api->contains("max_players")) server.api_max_players = int_of(*api, "max_players", 0);
                if (api->contains("password")) server.api_password = bool_of(*api, "password", false);
            }
            scenario.servers.push_back(std::move(server));
        }
    }
    return scenario;
}

Scenario read_scenario_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    }
    const QByteArray bytes = file.readAll();
    const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (json.is_discarded()) {
        throw std::runtime_error(path.toStdString() + " is not JSON");
    }
    return scenario_from_json(json);
}

QByteArray build_a2s_info_answer(const QString& name, const QString& map, int players, int max_players, bool password)
{
    QByteArray bytes("\xFF\xFF\xFF\xFF\x49\x11", 6);
    append_text(bytes, name);
    append_text(bytes, map);
    append_text(bytes, QStringLiteral("ams2"));
    append_text(bytes, QStringLiteral("Automobilista 2"));
    bytes.append('\0').append('\0');  // app ID: the game's id does not fit in 16 bits
    bytes.append(static_cast<char>(players & 0xFF));
    bytes.append(static_cast<char>(max_players & 0xFF));
    bytes.append('\0');                     // bots
    bytes.append('d');                      // dedicated
    bytes.append('w');                      // Windows
    bytes.append(password ? '\x01' : '\0'); // visibility
    bytes.append('\0');                     // VAC
    append_text(bytes, QStringLiteral("1.5.6.4"));
    return bytes;
}

// Lives on the simulator's thread; every socket belongs to it.
class SimulatorCore final : public QObject {
public:
    explicit SimulatorCore(const Scenario& scenario) : scenario_(scenario), requests_(scenario.servers.size()) {}

    bool setup(QString* error)
    {
        api_ = new QTcpServer(this);
        if (!api_->listen(QHostAddress::LocalHost, static_cast<quint16>(scenario_.api.port))) {
            if (error) *error = QStringLiteral("Web API stand-in: ") + api_->errorString();
            return false;
        }
        api_port_ = api_->serverPort();
        connect(api_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = api_->nextPendingConnection()) {
                serve_http(client);
            }
        });
        for (std::size_t i = 0; i < scenario_.servers.size(); ++i) {
            auto* socket = new QUdpSocket(this);
            if (!socket->bind(QHostAddress::LocalHost, static_cast<quint16>(scenario_.servers[i].port))) {
                if (error) {
                    *error = QStringLiteral("game server %1: %2").arg(i).arg(socket->errorString());
                }
                return false;
            }
            ports_.push_back(socket->localPort());
            connect(socket, &QUdpSocket::readyRead, this, [this, socket, i] { serve_a2s(*socket, i); });
        }
        return true;
    }

    void teardown()
    {
        const auto children = this->children();
        for (QObject* child : children) {
            delete child;
        }
        api_ = nullptr;
    }

    int api_port() const { return api_port_.load(); }
    int query_port(std::size_t i) const { return i < ports_.size() ? ports_[i] : 0; }
    int requests(std::size_t i) const { return requests_[i].load(); }
    int api_requests() const { return api_requests_.load(); }

private:
    QByteArray api_body() const
    {
        nlohmann::json servers = nlohmann::json::array();
        for (std::size_t i = 0; i < scenario_.servers.size(); ++i) {
            const SimulatedServer& s = scenario_.servers[i];
            if (!s.listed) {
                continue;
            }
            const int port = ports_[i];
            servers.push_back({
                {"addr", "127.0.0.1:" + std::to_string(port)},
                {"gameport", s.gameport ? s.gameport : port},
                {"steamid", "90000000000000" + std::to_string(1000 + i)},
                {"name", s.api_name.value_or(s.name).toStdString()},
                {"appid", 1066890},
                {"gamedir", "ams2"},
                {"version", "1.5.6.4"},
                {"product", "ams2"},
                {"region", -1},
                {"players", s.api_players.value_or(s.players)},
                {"max_players", s.api_max_players.value_or(s.max_players)},
                {"bots", 0},
                {"map", s.api_map.value_or(s.map).toStdString()},
                {"secure", false},
                {"dedicated", true},
                {"os", "w"},
                {"password", s.api_password.value_or(s.password)},
            });
        }
        const nlohmann::json body = {{"response", {{"servers", servers}}}};
        return QByteArray::fromStdString(body.dump());
    }

    void serve_http(QTcpSocket* client)
    {
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QTcpSocket::readyRead, this, [this, client] {
            QByteArray& buffer = http_buffers_[client];
            buffer.append(client->readAll());
            if (!buffer.contains("\r\n\r\n")) {
                return;
            }
            const QByteArray request_line = buffer.left(buffer.indexOf("\r\n"));
            http_buffers_.erase(client);
            const QList<QByteArray> parts = request_line.split(' ');
            const QByteArray target = parts.size() >= 2 ? parts[1] : QByteArray();
            const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
            int status = scenario_.api.status;
            QByteArray body;
            if (parts.value(0) != "GET" || path != API_PATH) {
                status = 404;
                body = R"({"error":"not found"})";
            } else {
                ++api_requests_;
                body = status == 200 ? api_body() : QByteArray(R"({"response":{}})");
            }
            const QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " " +
                                     (status == 200 ? "OK" : "Error") +
                                     "\r\nContent-Type: application/json\r\nContent-Length: " +
                                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            QPointer<QTcpSocket> guard(client);
            QTimer::singleShot(scenario_.api.delay_ms, this, [guard, reply] {
                if (guard) {
                    guard->write(reply);
                    guard->disconnectFromHost();
                }
            });
        });
    }

    void serve_a2s(QUdpSocket& socket, std::size_t i)
    {
        const SimulatedServer& server = scenario_.servers[i];
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram(4096);
            const QByteArray data = datagram.data();
            if (!data.startsWith(REQUEST)) {
                continue;
            }
            ++requests_[i];
            QByteArray answer;
            const QByteArray info =
                build_a2s_info_answer(server.name, server.map, server.players, server.max_players, server.password);
            switch (server.behaviour) {
            case SimulatedBehaviour::silent:
                continue;
            case SimulatedBehaviour::answer:
                answer = info;
                break;
            case SimulatedBehaviour::challenge:
                answer = data.size() == REQUEST.size() + CHALLENGE.size() && data.endsWith(CHALLENGE)
                             ? info
                             : QByteArray("\xFF\xFF\xFF\xFF\x41", 5) + CHALLENGE;
                break;
            case SimulatedBehaviour::garbage:
                answer = QByteArray("\xFF\xFF\xFF\xFFnot an answer \x00\x01\x02", 21);
                break;
            case SimulatedBehaviour::truncated:
                // Everything up to and including the environment byte.
                answer = info.left(info.size() - 1 - 1 - 8);
                break;
            }
            const QHostAddress to = datagram.senderAddress();
            const quint16 to_port = static_cast<quint16>(datagram.senderPort());
            QPointer<QUdpSocket> guard(&socket);
            const auto send = [guard, answer, to, to_port] {
                if (guard) {
                    guard->writeDatagram(answer, to, to_port);
                }
            };
            if (server.delay_ms > 0) {
                QTimer::singleShot(server.delay_ms, Qt::PreciseTimer, this, send);
            } else {
                send();
            }
        }
    }

    Scenario scenario_;
    QTcpServer* api_ = nullptr;
    std::vector<int> ports_;
    std::vector<std::atomic_int> requests_;
    std::atomic_int api_requests_{0};
    std::atomic_int api_port_{0};
    std::map<QTcpSocket*, QByteArray> http_buffers_;
};

Simulator::Simulator(Scenario scenario) : scenario_(std::move(scenario)) {}

Simulator::~Simulator()
{
    stop();
}

bool Simulator::start(QString* error)
{
    if (thread_) {
        return true;
    }
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("lapwire-simulator"));
    core_ = new SimulatorCore(scenario_);
    core_->moveToThread(thread_.get());
    thread_->start();
    bool ok = false;
    QMetaObject::invokeMethod(core_, [this, &ok, error] { ok = core_->setup(error); }, Qt::BlockingQueuedConnection);
    if (!ok) {
        stop();
    }
    return ok;
}

void Simulator::stop()
{
    if (!thread_) {
        return;
    }
    QMetaObject::invokeMethod(core_, [this] { core_->teardown(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete core_;
    core_ = nullptr;
    thread_.reset();
}

QUrl Simulator::api_url() const
{
    const int port = core_ ? core_->api_port() : 0;
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QString::fromLatin1(API_PATH)));
}

int Simulator::query_port(std::size_t i) const
{
    return core_ ? core_->query_port(i) : 0;
}

int Simulator::requests(std::size_t i) const
{
    return core_ && i < scenario_.servers.size() ? core_->requests(i) : 0;
}

int Simulator::api_requests() const
{
    return core_ ? core_->api_requests() : 0;
}
