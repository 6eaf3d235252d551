#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A loopback stand-in for the Steam Web API's server list and for any number of game servers
// answering A2S_INFO, A2S_PLAYER and A2S_RULES, driven by a scenario. Used by the tests, the
// benchmark and the demo.

enum class SimulatedBehaviour {
    answer,     // answers every request after delay_ms
    silent,     // never answers
    challenge,  // asks for a challenge first, then answers the request that echoes it
    garbage,    // answers with bytes that are no A2S_INFO answer
    truncated,  // answers cut off right after the environment byte
};

// How a server treats A2S_PLAYER and A2S_RULES requests (a server whose behaviour is silent
// answers none of them whatever this says).
enum class SimulatedDetailsBehaviour {
    challenge,  // a request without the server's challenge gets the challenge; with it, the answer
    direct,     // answers every request, whatever challenge it carries
    silent,     // never answers them
    garbage,    // answers with the right type byte, then fewer entries than the count claims,
                // the last one cut off inside its text
};

struct SimulatedPlayer final {
    QString name;  // empty for a player still connecting
    int score = 0;
    double seconds = 0;
};

struct SimulatedRule final {
    QString name;
    QString value;
};

enum class SimulatedSplitOrder {
    in_order,  // parts leave by their number
    shuffled,  // parts leave mixed up, never by their number; the mix follows from the answer id, so
               // the same requests give the same orders on every run
};

struct SimulatedServer final {
    QString name;
    QString map;
    int players = 0;
    int max_players = 0;
    bool password = false;
    SimulatedBehaviour behaviour = SimulatedBehaviour::answer;
    int delay_ms = 0;    // simulated round trip: every answer leaves this long after its request
    int port = 0;        // UDP query port on 127.0.0.1; 0 takes a free one
    int gameport = 0;    // game port in the Web API entry; 0 uses the query port
    bool listed = true;  // appears in the Web API answer
    // What the Web API says about the server; each defaults to the live value.
    std::optional<QString> api_name;
    std::optional<QString> api_map;
    std::optional<int> api_players;
    std::optional<int> api_max_players;
    std::optional<bool> api_password;

    // What A2S_PLAYER tells; made up (the same on every run) for the live count when missing.
    // The answer holds the first entries of the list, as many as the live count.
    std::optional<std::vector<SimulatedPlayer>> players_list;
    // What A2S_RULES tells, in this order; a plausible set of the game's settings when missing.
    std::optional<std::vector<SimulatedRule>> rules;
    QString version = QStringLiteral("1.5.6.4");
    int bots = 0;
    SimulatedDetailsBehaviour details_behaviour = SimulatedDetailsBehaviour::challenge;
    // Answers longer than this many bytes leave as split datagrams of at most this much answer
    // data each (the first part of a compressed answer carries 8 bytes more).
    int split_size = 1200;
    SimulatedSplitOrder split_order = SimulatedSplitOrder::in_order;
    bool compressed = false;  // split answers are bzip2-compressed
    // A hostile server's roster: when positive, every A2S_PLAYER answer lists this many entries of
    // one player, "Hostile racer" (23 bytes each), whatever the live count, the count byte wrapped.
    // 11,000 of them come to 253,006 bytes, which bzip2 packs into a single part of about a
    // hundred bytes when compressed.
    int flood_roster = 0;
    // This long after the first request of any kind reached the server, one player leaves (the
    // last of the list); a full server so frees a seat. Negative: nobody leaves.
    int players_drop_after_ms = -1;
    // Numbers that change over time: every this many milliseconds the live player count moves by
    // one, up or down, within [0, max_players] (within the length of players_list when the
    // scenario names the players, so that every player counted has a name); which way each step
    // goes follows from the server's index, the same on every run. Each answer then leaves
    // delay_ms plus or minus up to a fifth of it after its request. 0: nothing changes by itself.
    int churn_every_ms = 0;
};

struct SimulatedApi final {
    int port = 0;      // TCP port on 127.0.0.1; 0 takes a free one
    int status = 200;  // HTTP status of every answer
    int delay_ms = 0;
};

// Drivers who behave like people: a named driver is on one server at a time, whoever joins a
// server comes from the crowd and whoever leaves goes back to it, and every move_every_ms a few
// drivers change servers. Servers without a players_list get their drivers from the crowd, whose
// names are made up and differ from every name of the scenario's lists.
struct SimulatedCrowd final {
    bool on = false;
    int move_every_ms = 0;  // 0: nobody changes servers
    int movers = 1;         // drivers changing servers at each move
};

struct Scenario final {
    SimulatedApi api;
    std::vector<SimulatedServer> servers;
    SimulatedCrowd crowd;
};

// Reads a scenario from JSON:
//   {"api": {"port": 0, "status": 200, "delay_ms": 0},
//    "servers": [{"name": "...", "map": "...", "players": 3, "max_players": 24, "password": false,
//                 "behaviour": "answer|silent|challenge|garbage|truncated", "delay_ms": 40,
//                 "port": 0, "gameport": 0, "listed": true,
//                 "api": {"name": "...", "map": "...", "players": 0, "max_players": 0, "password": false},
//                 "players_list": [{"name": "...", "score": 12, "seconds": 1234.5}],
//                 "rules": {"PracticeLength": "15", ...},
//                 "version": "1.5.6.4", "bots": 0,
//                 "details_behaviour": "challenge|direct|silent|garbage",
//                 "split_size": 1200, "split_order": "in_order|shuffled", "compressed": false,
//                 "flood_roster": 0,
//                 "players_drop_after_ms": 25000, "churn_every_ms": 30000}],
//    "crowd": {"move_every_ms": 20000, "movers": 2}}
// Every member is optional. Without "players", a server with a "players_list" has as many players
// as the list; with "crowd", a named driver may stand on one players_list only. Only the ordered
// overload keeps the order of "rules"; the other sorts them by name.
// Throws std::runtime_error with a readable reason for a scenario it cannot use.
Scenario scenario_from_json(const nlohmann::ordered_json& json);
Scenario scenario_from_json(const nlohmann::json& json);
Scenario read_scenario_file(const QString& path);

// The A2S_INFO answer a game server sends for these values.
QByteArray build_a2s_info_answer(const QString& name, const QString& map, int players, int max_players, bool password,
                                 int bots = 0, const QString& version = QStringLiteral("1.5.6.4"));
// The A2S_PLAYER and A2S_RULES answers for these entries, header FF FF FF FF included, whole (the
// way they look before any splitting).
QByteArray build_a2s_player_answer(const std::vector<SimulatedPlayer>& players);
QByteArray build_a2s_rules_answer(const std::vector<SimulatedRule>& rules);
// The entries a server without its own list or rules tells; `seed` (the server's index) picks them.
std::vector<SimulatedPlayer> made_up_players(std::size_t seed, int count);
std::vector<SimulatedRule> default_rules(std::size_t seed);
// One churn step of server `seed`: the live count after step number `step` (from 0) given the
// count before it; moves by exactly one within [0, most] (stays at 0 when `most` is 0).
int churned_players(std::size_t seed, std::uint64_t step, int players, int most);
// The round trip of answer number `answer` (from 0) of a churning server simulating `delay_ms`:
// within a fifth of it either way.
int churned_delay(std::size_t seed, std::uint64_t answer, int delay_ms);
// The name of crowd member `k` (from 0): a first name and a family name, different for every k.
QString crowd_name(std::size_t k);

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
    // A2S_INFO, A2S_PLAYER and A2S_RULES requests server i has received so far.
    int requests(std::size_t i) const;
    int player_requests(std::size_t i) const;
    int rules_requests(std::size_t i) const;
    int api_requests() const;
    // The live player count of server i (what A2S_INFO tells now); after start().
    int players(std::size_t i) const;
    // Sets it from any thread; a pending players_drop_after_ms and churn_every_ms are dropped, the
    // count given stands.
    void set_players(std::size_t i, int count);
    // The players an A2S_PLAYER answer of server i would hold now; after start().
    std::vector<SimulatedPlayer> roster(std::size_t i) const;
    // The same for every server, all at one moment.
    std::vector<std::vector<SimulatedPlayer>> rosters() const;
    // Sets from any thread whether server i tells A2S_INFO askers that it has a password.
    void set_password(std::size_t i, bool password);
    // The challenge server i hands out for A2S_PLAYER and A2S_RULES requests; never FF FF FF FF.
    QByteArray details_challenge(std::size_t i) const;

private:
    Scenario scenario_;
    std::unique_ptr<QThread> thread_;
    SimulatorCore* core_ = nullptr;
};
