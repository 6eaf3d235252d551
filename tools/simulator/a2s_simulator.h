#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

// A loopback stand-in for the Steam Web API's server list and for any number of game servers
// answering A2S_INFO, driven by a scenario. Used by the tests, the benchmark and the demo.

enum class SimulatedBehaviour {
    answer,     // answers every request after delay_ms
    silent,     // never answers
    challenge,  // asks for a challenge first, then answers the request that echoes it
    garbage,    // answers with bytes that are no A2S_INFO answer
    truncated,  // answers cut off right after the environment byte
};

struct SimulatedServer final {
    QString name;
    QString map;
    int players = 0;
    int max_players = 0;
    bool password = false;
    SimulatedBehaviour behaviour = SimulatedBehaviour::answer;
    int delay_ms = 0;       // simulated round trip: every answer leaves this long after its request
    int port = 0;           // UDP query port on 127.0.0.1; 0 takes a free one
    int gameport = 0;       // game port in the Web API entry; 0 uses the query port
    bool listed = true;     // appears in the Web API answer
    // What the Web API says about the server; each defaults to the live value.
    std::optional<QString> api_name;
    std::optional<QString> api_map;
    std::optional<int> api_players;
    std::optional<int> api_max_players;
    std::optional<bool> api_password;
};

struct SimulatedApi final {
    int port = 0;     // TCP port on 127.0.0.1; 0 takes a free one
    int status = 200; // HTTP status of every answer
    int delay_ms = 0;
};

struct Scenario final {
    SimulatedApi api;
    std::vector<SimulatedServer> servers;
};

// Reads a scenario from JSON:
//   {"api": {"port": 0, "status": 200, "delay_ms": 0},
//    "servers": [{"name": "...", "map": "...", "players": 3, "max_players": 24, "password": false,
//                 "behaviour": "answer|silent|challenge|garbage|truncated", "delay_ms": 40,
//                 "port": 0, "gameport": 0, "listed": true,
//                 "api": {"name": "...", "map": "...", "players": 0, "max_players": 0, "password": false}}]}
// Throws std::runtime_error with a readable reason for a scenario it cannot use.
Scenario scenario_from_json(const nlohmann::json& json);
Scenario read_scenario_file(const QString& path);

// The A2S_INFO answer a game server sends for these values.
QByteArray build_a2s_info_answer(const QString& name, const QString& map, int players, int max_players, bool password);

class SimulatorCore;
class QThread;

// Runs the stand-ins on a thread of their own, so that the thread that queries them may block.
class Simulator final {
public:
    explicit Simulator(Scenario scenario);
    ~Simulator();

    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens every socket; false (with the reason in `error`) when a port cannot be bound.
    bool start(QString* error = nullptr);
    void stop();

    // http://127.0.0.1:<port>/IGameServersService/GetServerList/v1/
    QUrl api_url() const;
    // The UDP port of server i, known after start().
    int query_port(std::size_t i) const;
    const Scenario& scenario() const { return scenario_; }
    // A2S requests server i has received so far.
    int requests(std::size_t i) const;
    int api_requests() const;

private:
    Scenario scenario_;
    std::unique_ptr<QThread> thread_;
    SimulatorCore* core_ = nullptr;
};
