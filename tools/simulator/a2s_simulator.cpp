/*
 * Plays a set of game servers and their Web API list on the loopback address, so that a server
 * browser can be tried without a network. A scenario is read from JSON into plain structs, and
 * SimulatorCore turns it into one TCP listener and one UDP socket per server on a thread of its
 * own. A datagram passes from serve_a2s through the answer builders and datagrams_of, which splits
 * what is too long, to a send that may be delayed. Player counts are the shared, changing state:
 * they sit behind one mutex, and timed changes are applied when somebody looks at a count, not by
 * timers. Made-up values come from fixed mixing of server numbers and step numbers, so a choice
 * depends on those and not on chance. Simulator is the caller's side: start() has to succeed
 * before ports and counts mean anything, and stop() ends the thread before the core is deleted.
 */
#include "a2s_simulator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <bzlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

namespace {
using Json = nlohmann::ordered_json;

// The length is given because the zero byte that ends the text belongs to the request: 4 header
// bytes, 20 letters and the zero make 25.
const QByteArray REQUEST("\xFF\xFF\xFF\xFF"
                         "TSource Engine Query",
                         25);
// One fixed value for the info requests of all servers. Player and rules requests use
// details_challenge() instead, which differs from server to server.
const QByteArray CHALLENGE("\x5a\x17\xc0\x42", 4);
// Opens an answer that fits in one datagram, and serve_a2s expects the same four bytes in front of
// player and rules requests.
const QByteArray HEADER("\xFF\xFF\xFF\xFF", 4);
// The 32-bit little-endian -2 that opens every part of a split answer.
const QByteArray SPLIT_HEADER("\xFE\xFF\xFF\xFF", 4);
// Both sides use this one text: api_url() hands it out and serve_http() compares the requested
// path with it.
const char* const API_PATH = "/IGameServersService/GetServerList/v1/";
// A datagram of at most 65507 bytes has to hold the split header (12 bytes), the size and CRC of a
// compressed answer (8) and the data; below 64 bytes an answer would need more than the 255 parts
// the part count can name.
constexpr int MIN_SPLIT_SIZE = 64;
// The largest first part of a compressed answer is then 65000 + 12 + 8 = 65020 bytes, still under
// the datagram limit.
constexpr int MAX_SPLIT_SIZE = 65000;
// The number of parts travels in a single byte; datagrams_of() sends nothing when an answer would
// need more.
constexpr int MAX_PARTS = 255;

// The spelling must match exactly, upper and lower case included. An unknown word throws, while a
// "behaviour" that is no text never gets here and leaves the server's default in place.
SimulatedBehaviour behaviour_from_text(const std::string& text)
{
    if (text == "answer")
        return SimulatedBehaviour::answer;
    if (text == "silent")
        return SimulatedBehaviour::silent;
    if (text == "challenge")
        return SimulatedBehaviour::challenge;
    if (text == "garbage")
        return SimulatedBehaviour::garbage;
    if (text == "truncated")
        return SimulatedBehaviour::truncated;
    throw std::runtime_error("unknown behaviour \"" + text + "\" (answer, silent, challenge, garbage, truncated)");
}

// Lenient on purpose of its callers' defaults: a missing member and one of the wrong type both
// give the fallback, without an error.
QString text_of(const Json& object, const char* key, const QString& fallback)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : fallback;
}

// A number written with a decimal point, such as 5.0, is not an integer to the JSON library and
// gives the fallback as well.
int int_of(const Json& object, const char* key, int fallback)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

// Takes the JSON values true and false; a 1 or a "true" in quotes gives the fallback.
bool bool_of(const Json& object, const char* key, bool fallback)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// The members below are newer than the lenient ones above: a wrong type or value is refused with
// the server's position, so that a typing error in a scenario does not pass unnoticed.
[[noreturn]] void refuse(std::size_t server, const std::string& reason)
{
    // The position counts from 0, in the order of the scenario's "servers" list, the same number
    // the simulator's methods take.
    throw std::runtime_error("server " + std::to_string(server) + ": " + reason);
}

// The type is tested first, because reading a text as a number would throw the library's own error
// without the server's position. The range is tested on a long long, before the value is narrowed
// to int. With limits 0 and 255, a "bots" of 300 is refused with both limits in the message.
int checked_int(const Json& value, std::size_t server, const std::string& what, long long low, long long high)
{
    if (!value.is_number_integer() || value.get<long long>() < low || value.get<long long>() > high) {
        refuse(server, what + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return static_cast<int>(value.get<long long>());
}

// An empty text is accepted; only another JSON type is refused.
QString checked_text(const Json& value, std::size_t server, const std::string& what)
{
    if (!value.is_string()) {
        refuse(server, what + " must be a text");
    }
    return QString::fromStdString(value.get<std::string>());
}

// Each member of an entry may be missing and then keeps the default of SimulatedPlayer, so {} is a
// valid player. What is present must have the right type, and the error names the entry by its
// position from 0.
std::vector<SimulatedPlayer> players_list_of(const Json& list, std::size_t server)
{
    if (!list.is_array()) {
        refuse(server, "\"players_list\" must be a list of {\"name\", \"score\", \"seconds\"}");
    }
    // The count is one byte in the answer, so a longer list could not be told in full.
    if (list.size() > 255) {
        refuse(server, "\"players_list\" holds more than the 255 players an answer can count");
    }
    std::vector<SimulatedPlayer> players;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const Json& entry = list[k];
        const std::string where = "\"players_list\" entry " + std::to_string(k);
        if (!entry.is_object()) {
            refuse(server, where + " must be an object");
        }
        SimulatedPlayer player;
        if (const auto name = entry.find("name"); name != entry.end()) {
            player.name = checked_text(*name, server, where + " \"name\"");
        }
        if (const auto score = entry.find("score"); score != entry.end()) {
            // The score leaves as four bytes, so the full signed 32-bit range is allowed, negative
            // scores included.
            player.score = checked_int(*score, server, where + " \"score\"", std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max());
        }
        if (const auto seconds = entry.find("seconds"); seconds != entry.end()) {
            // Whole and fractional numbers both pass. The type test has to come first, since the
            // comparison reads the value as a double.
            if (!seconds->is_number() || seconds->get<double>() < 0) {
                refuse(server, where + " \"seconds\" must be a number of seconds, not negative");
            }
            player.seconds = seconds->get<double>();
        }
        players.push_back(std::move(player));
    }
    return players;
}

// Keeps the order in which the object holds its members. An empty object gives an empty list,
// which is different from no "rules" at all: without the member the server gets default_rules().
std::vector<SimulatedRule> rules_of(const Json& object, std::size_t server)
{
    if (!object.is_object()) {
        refuse(server, "\"rules\" must be an object of texts");
    }
    std::vector<SimulatedRule> rules;
    for (const auto& [name, value] : object.items()) {
        rules.push_back({QString::fromStdString(name), checked_text(value, server, "rule \"" + name + "\"")});
    }
    return rules;
}

// Reads the strict members of one server entry into a server whose lenient members are already
// filled in. That order matters for "players", which is replaced here in one case. A member that
// is absent leaves the field untouched.
void read_details(const Json& entry, std::size_t index, SimulatedServer& server)
{
    if (const auto it = entry.find("players_list"); it != entry.end()) {
        server.players_list = players_list_of(*it, index);
        // A list without a "players" member sets the count: six entries mean six players. If both
        // are given, the count wins, so six entries with "players": 4 show the first four of them.
        if (!entry.contains("players")) {
            server.players = static_cast<int>(server.players_list->size());
        }
    }
    if (const auto it = entry.find("rules"); it != entry.end()) {
        server.rules = rules_of(*it, index);
    }
    if (const auto it = entry.find("version"); it != entry.end()) {
        server.version = checked_text(*it, index, "\"version\"");
    }
    if (const auto it = entry.find("bots"); it != entry.end()) {
        server.bots = checked_int(*it, index, "\"bots\"", 0, 255);
    }
    if (const auto it = entry.find("details_behaviour"); it != entry.end()) {
        // A value that is no text is turned into its JSON form, so that 5 ends up in the message
        // as an unknown value instead of raising a type error.
        const std::string text = it->is_string() ? it->get<std::string>() : it->dump();
        if (text == "challenge")
            server.details_behaviour = SimulatedDetailsBehaviour::challenge;
        else if (text == "direct")
            server.details_behaviour = SimulatedDetailsBehaviour::direct;
        else if (text == "silent")
            server.details_behaviour = SimulatedDetailsBehaviour::silent;
        else if (text == "garbage")
            server.details_behaviour = SimulatedDetailsBehaviour::garbage;
        else
            refuse(index, "unknown \"details_behaviour\" " + text + " (challenge, direct, silent, garbage)");
    }
    if (const auto it = entry.find("split_size"); it != entry.end()) {
        // The limits keep the size within the two bytes of the split header and the part within
        // one datagram.
        server.split_size = checked_int(*it, index, "\"split_size\"", MIN_SPLIT_SIZE, MAX_SPLIT_SIZE);
    }
    if (const auto it = entry.find("split_order"); it != entry.end()) {
        const std::string text = it->is_string() ? it->get<std::string>() : it->dump();
        if (text == "in_order")
            server.split_order = SimulatedSplitOrder::in_order;
        else if (text == "shuffled")
            server.split_order = SimulatedSplitOrder::shuffled;
        else
            refuse(index, "unknown \"split_order\" " + text + " (in_order, shuffled)");
    }
    if (const auto it = entry.find("compressed"); it != entry.end()) {
        if (!it->is_boolean()) {
            refuse(index, "\"compressed\" must be true or false");
        }
        server.compressed = it->get<bool>();
    }
    if (const auto it = entry.find("flood_roster"); it != entry.end()) {
        // Zero means no flood; player_answer() looks for a value above zero.
        server.flood_roster = checked_int(*it, index, "\"flood_roster\"", 0, 1'000'000);
    }
    if (const auto it = entry.find("players_drop_after_ms"); it != entry.end()) {
        // Zero is a real setting here: the player leaves at the first request. The constructor of
        // SimulatorCore takes a negative value as no drop, and that cannot be written in a
        // scenario.
        server.players_drop_after_ms =
            checked_int(*it, index, "\"players_drop_after_ms\"", 0, std::numeric_limits<int>::max());
    }
    if (const auto it = entry.find("churn_every_ms"); it != entry.end()) {
        // Zero turns the coming and going off, which also keeps apply_churn() from dividing by it.
        server.churn_every_ms = checked_int(*it, index, "\"churn_every_ms\"", 0, std::numeric_limits<int>::max());
    }
}

// Must run after the servers are read, because it compares their driver lists. The mere presence
// of "crowd" turns it on: with {} nobody moves between servers, but seats are still filled from
// the crowd.
void read_crowd(const Json& crowd, Scenario& scenario)
{
    if (!crowd.is_object()) {
        throw std::runtime_error("\"crowd\" must be an object with \"move_every_ms\" and \"movers\"");
    }
    // Returns the fallback for a missing key and throws for a wrong one. The value is compared as
    // a long long, so a number too big for int is refused before it is read as one.
    const auto checked = [&crowd](const char* key, int low, int fallback) {
        const auto it = crowd.find(key);
        if (it == crowd.end()) {
            return fallback;
        }
        if (!it->is_number_integer() || it->get<long long>() < low ||
            it->get<long long>() > std::numeric_limits<int>::max()) {
            throw std::runtime_error(std::string("crowd: \"") + key + "\" must be a whole number from " +
                                     std::to_string(low));
        }
        return it->get<int>();
    };
    // From here on the servers' drivers come from rosters that SimulatorCore keeps, instead of
    // being worked out anew for each answer.
    scenario.crowd.on = true;
    scenario.crowd.move_every_ms = checked("move_every_ms", 0, 0);
    scenario.crowd.movers = checked("movers", 1, 1);
    // A person drives on one server at a time.
    std::map<QString, std::size_t> seen;
    // Walks the lists in order and remembers the first server each name was seen on; the later
    // server is the one blamed in the error.
    for (std::size_t i = 0; i < scenario.servers.size(); ++i) {
        if (!scenario.servers[i].players_list) {
            continue;
        }
        for (const SimulatedPlayer& player : *scenario.servers[i].players_list) {
            // An empty name stands for someone still connecting, and several servers may have one
            // at the same time.
            if (player.name.isEmpty()) {
                continue;
            }
            const auto [it, fresh] = seen.emplace(player.name, i);
            // emplace keeps the earlier entry, so it->second is the first server. The same name
            // twice on one server passes, since then both numbers are equal.
            if (!fresh && it->second != i) {
                refuse(i,
                       "driver \"" + player.name.toStdString() + "\" is also on server " + std::to_string(it->second) +
                           ", and a crowd drives on one server at a time");
            }
        }
    }
}

// Texts in the protocol are UTF-8 closed by a zero byte; an empty text is the zero byte alone.
void append_text(QByteArray& bytes, const QString& text)
{
    bytes.append(text.toUtf8());
    bytes.append('\0');
}

// Writes the low `size` bytes, lowest first, whatever the machine's own byte order: 0x1234 with
// size 2 becomes 34 12. The value has 32 bits, so size may be at most 4.
void append_le(QByteArray& bytes, std::uint32_t value, int size)
{
    for (int k = 0; k < size; ++k) {
        bytes.append(static_cast<char>((value >> (8 * k)) & 0xFF));
    }
}

// CRC-32 as zip and zlib compute it (reflected polynomial 0xEDB88320), which the split format of
// compressed answers uses.
std::uint32_t crc32_of(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            // 0u - 1 is all ones and 0u - 0 is zero, so the polynomial is mixed in exactly when
            // the bit shifted out was set, without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    // The final inversion is part of the checksum; an empty input gives 0.
    return ~crc;
}

// A small, fixed mixer: the made-up entries and the shuffled order must be the same on every run
// and every standard library.
std::uint64_t mix(std::uint64_t x)
{
    // These are the steps of the SplitMix64 generator. Each can be undone, so different inputs
    // give different results, and the added constant keeps 0 from staying 0. Overflow is intended
    // and well defined for unsigned numbers.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
}  // namespace

// Reads the API settings, then the servers, then the crowd, and throws std::runtime_error at the
// first thing it refuses. A missing "servers" gives a scenario without game servers, not an error.
Scenario scenario_from_json(const nlohmann::ordered_json& json)
{
    if (!json.is_object()) {
        throw std::runtime_error("a scenario is a JSON object with \"api\" and \"servers\"");
    }
    Scenario scenario;
    // An "api" that is not an object is passed over and the scenario keeps its defaults.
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
            // The basic members are read leniently, with a default for each, so that {} already
            // describes a complete server.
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
            // What the Web API list claims may differ from what the server itself answers. A field
            // is set only when its key is present; left unset, api_body() uses the server's own
            // value. A "players" of 0 here is therefore listed as 0 and not taken for missing.
            if (const auto api = entry.find("api"); api != entry.end() && api->is_object()) {
                if (api->contains("name"))
                    server.api_name = text_of(*api, "name", {});
                if (api->contains("map"))
                    server.api_map = text_of(*api, "map", {});
                if (api->contains("players"))
                    server.api_players = int_of(*api, "players", 0);
                if (api->contains("max_players"))
                    server.api_max_players = int_of(*api, "max_players", 0);
                if (api->contains("password"))
                    server.api_password = bool_of(*api, "password", false);
            }
            // The server is not in the list yet, so the list's size is the position of this entry,
            // as error messages need it.
            read_details(entry, scenario.servers.size(), server);
            scenario.servers.push_back(std::move(server));
        }
    }
    if (const auto crowd = json.find("crowd"); crowd != json.end()) {
        // Comes last because it checks the driver lists of the servers read above.
        read_crowd(*crowd, scenario);
    }
    return scenario;
}

// For callers that hold a plain json value. That type sorts its keys, so the rules come out in
// alphabetical order and not as they were written.
Scenario scenario_from_json(const nlohmann::json& json)
{
    return scenario_from_json(nlohmann::ordered_json(json));
}

// Failures to open, to parse and to accept the scenario all reach the caller as
// std::runtime_error; the first two name the path.
Scenario read_scenario_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    }
    const QByteArray bytes = file.readAll();
    // Ordered, so that "rules" are told in the order the scenario lists them.
    const auto json =
        nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    // With exceptions switched off, the parser hands back a discarded value for text that is not
    // JSON.
    if (json.is_discarded()) {
        throw std::runtime_error(path.toStdString() + " is not JSON");
    }
    return scenario_from_json(json);
}

// Lays out the info answer field by field, and a client reads it in just this order. The fields
// after the environment byte also matter to the truncated behaviour in serve_a2s, which counts
// them back from the end: a field added there changes that sum.
QByteArray build_a2s_info_answer(const QString& name, const QString& map, int players, int max_players, bool password,
                                 int bots, const QString& version)
{
    // Header, type and protocol byte, with the length given so that just these six bytes are
    // taken.
    QByteArray bytes("\xFF\xFF\xFF\xFF\x49\x11", 6);
    append_text(bytes, name);
    append_text(bytes, map);
    append_text(bytes, QStringLiteral("ams2"));
    append_text(bytes, QStringLiteral("Automobilista 2"));
    bytes.append('\0').append('\0');  // app ID: the game's id does not fit in 16 bits
    // Counts are one byte each and keep their low eight bits: 300 would be told as 44.
    bytes.append(static_cast<char>(players & 0xFF));
    bytes.append(static_cast<char>(max_players & 0xFF));
    bytes.append(static_cast<char>(bots & 0xFF));
    bytes.append('d');                       // dedicated
    bytes.append('w');                       // Windows
    bytes.append(password ? '\x01' : '\0');  // visibility
    bytes.append('\0');                      // VAC
    append_text(bytes, version);
    return bytes;
}

// Builds a complete answer for any list, the empty one included, which gives a count of 0. Entries
// beyond 255 are left out, so the count byte and the number of entries agree.
QByteArray build_a2s_player_answer(const std::vector<SimulatedPlayer>& players)
{
    const std::size_t count = std::min<std::size_t>(players.size(), 255);
    QByteArray bytes = HEADER + 'D';
    bytes.append(static_cast<char>(count));
    for (std::size_t k = 0; k < count; ++k) {
        bytes.append(static_cast<char>(k));  // index: the game counts from 0
        append_text(bytes, players[k].name);
        // The cast keeps the bit pattern, so a negative score travels in two's complement: -1
        // becomes FF FF FF FF.
        append_le(bytes, static_cast<std::uint32_t>(players[k].score), 4);
        const float seconds = static_cast<float>(players[k].seconds);
        std::uint32_t raw = 0;
        static_assert(sizeof raw == sizeof seconds);
        // The time is sent as the bits of a 32-bit float. Copying them with memcpy is the defined
        // way to see a float as an integer; 1.0 has the bits 3F800000 and leaves as 00 00 80 3F.
        std::memcpy(&raw, &seconds, sizeof raw);
        append_le(bytes, raw, 4);
    }
    return bytes;
}

// The count is a signed 16-bit number in the protocol, hence the cap at 32767. Rules keep the
// order of the list.
QByteArray build_a2s_rules_answer(const std::vector<SimulatedRule>& rules)
{
    const std::size_t count = std::min<std::size_t>(rules.size(), 32767);
    QByteArray bytes = HEADER + 'E';
    append_le(bytes, static_cast<std::uint32_t>(count), 2);
    for (std::size_t k = 0; k < count; ++k) {
        append_text(bytes, rules[k].name);
        append_text(bytes, rules[k].value);
    }
    return bytes;
}

// The same seed and count give the same players on each call, so a roster need not be stored.
// Server i uses its own number as the seed. A count of zero or less gives an empty list.
std::vector<SimulatedPlayer> made_up_players(std::size_t seed, int count)
{
    // Nicknames as they show up in a sim-racing lobby, some with letters beyond ASCII.
    static const std::array<const char*, 40> names = {
        "Max_Verstappen_Fan", "J. Kowalski",    "Zoë Lindqvist",     "Łukasz \"Apex\" Nowak",
        "FlatOutFred",        "Jörg Brückner",  "Sebastián R.",      "TrailBraker",
        "鈴木 隼人",          "Ayrton_Forever", "pitlane_pete",      "René Arnoux Jr",
        "Ðorđe Marković",     "Kimi-R",         "Søren Kjær",        "LateApexLuca",
        "DriftKing_BR",       "Çağlar Yılmaz",  "M. Hakkinen",       "SlowInFastOut",
        "🏁 Chequered",        "Giuseppe Rossi", "NightStint",        "Ana Gonçalves",
        "HairpinHero",        "Tomáš Novák",    "VintageV8",         "Oscar P.",
        "Früh-Bremser",       "Rubens_B",       "Kerb Hopper",       "Αλέξανδρος Π.",
        "GT3_Gabi",           "Ivan Petrov",    "Copa_Classic_Carl", "Pedro Méndez",
        "WetWeatherWill",     "Dani Sordo",     "StintMaster",       "Yuki T.",
    };
    std::vector<SimulatedPlayer> players;
    const std::uint64_t base = mix(seed);
    // Moves the start within the name table by server, so that neighbouring servers do not open
    // with the same nickname as a rule.
    const std::size_t start = base % names.size();
    // 7 and 40 share no factor: the first 40 players all have different names.
    constexpr std::size_t step = 7;
    for (int k = 0; k < std::max(count, 0); ++k) {
        // One roll per player, taken from the server's base and the player's place: a longer list
        // keeps the earlier players as they were, apart from the blank one below.
        const std::uint64_t roll = mix(base + static_cast<std::uint64_t>(k));
        SimulatedPlayer player;
        // Counts the trips through the name table. Player 40 gets the same nickname as player 0,
        // and lap 1 adds " (2)" to tell them apart.
        const auto lap = static_cast<std::size_t>(k) / names.size();
        player.name = QString::fromUtf8(names[(start + static_cast<std::size_t>(k) * step) % names.size()]);
        if (lap > 0) {
            player.name += QStringLiteral(" (%1)").arg(lap + 1);
        }
        // Scores run from 0 to 60. The time below uses the roll without its low eight bits, so the
        // two are not tied together in a visible way.
        player.score = static_cast<int>(roll % 61);
        // Up to three hours on the server, to the tenth of a second.
        player.seconds = static_cast<double>((roll >> 8) % 108000) / 10.0;
        players.push_back(std::move(player));
    }
    // On every fourth server, the one who came last is still connecting: no name, nothing done.
    if (seed % 4 == 0 && count >= 2) {
        // Replaces the last player after the list is built, for seeds 0, 4, 8 and so on. With two
        // or more players somebody with a name is always left. The blank place follows the count:
        // with three players it is the third, with four it is the fourth.
        players.back() = SimulatedPlayer{QString(), 0, static_cast<double>(mix(base) % 90) / 10.0};
    }
    return players;
}

// Rules for a server whose scenario gives none. They depend on the seed alone, so the constructor
// can build each server's answer once and keep it.
std::vector<SimulatedRule> default_rules(std::size_t seed)
{
    const std::uint64_t roll = mix(seed + 0x5EEDull);
    const auto pick = [roll](int shift, std::initializer_list<const char*> options) {
        // Drops `shift` low bits of the roll and takes the rest modulo the number of choices. A
        // choice written twice is twice as likely: {"1", "1", "0"} gives "1" for two remainders of
        // three. The shift must stay below 64.
        const auto k = static_cast<std::size_t>((roll >> shift) % options.size());
        return QString::fromUtf8(*(options.begin() + k));
    };
    // The order of this list is the order in the answer. Single picks stay fixed as long as their
    // shift and their choices do, so a rule can be inserted without changing the others.
    std::vector<SimulatedRule> rules = {
        {QStringLiteral("ServerControlsTrack"), pick(0, {"1", "1", "0"})},
        {QStringLiteral("ServerControlsVehicleClass"), pick(2, {"1", "1", "0"})},
        {QStringLiteral("ServerControlsVehicle"), pick(4, {"0", "1"})},
        {QStringLiteral("PracticeLength"), pick(6, {"0", "10", "15", "20", "30"})},
        {QStringLiteral("QualifyLength"), pick(9, {"10", "15", "20"})},
        {QStringLiteral("RaceLength"), pick(12, {"10", "15", "20", "25", "40", "60"})},
        {QStringLiteral("RaceLengthUnit"), pick(15, {"Laps", "Minutes"})},
        {QStringLiteral("RaceMandatoryPitStops"), pick(17, {"0", "0", "1"})},
        {QStringLiteral("RaceRollingStart"), pick(19, {"0", "1"})},
        {QStringLiteral("RaceFormationLap"), pick(21, {"0", "1"})},
        {QStringLiteral("DamageType"), pick(23, {"Off", "Visual only", "Performance impacting", "Full"})},
        {QStringLiteral("TireWearType"), pick(26, {"Off", "Standard", "x2", "x3"})},
        {QStringLiteral("FuelUsageType"), pick(29, {"Off", "Standard", "x2"})},
        {QStringLiteral("MechanicalFailures"), pick(31, {"0", "1"})},
        {QStringLiteral("PenaltiesType"), pick(33, {"Off", "Full"})},
        {QStringLiteral("AllowedViews"), pick(35, {"Any", "Cockpit/Helmet only"})},
        {QStringLiteral("ManualPitStops"), pick(37, {"0", "1"})},
        {QStringLiteral("ManualRollingStarts"), pick(39, {"0", "1"})},
        {QStringLiteral("AutoStartEngine"), pick(41, {"1", "0"})},
        {QStringLiteral("GhostGriefers"), pick(43, {"1", "0"})},
        {QStringLiteral("MinimumOnlineRank"), pick(45, {"U", "D", "C", "B"})},
        {QStringLiteral("MinimumOnlineStrength"), pick(47, {"0", "1200", "1500"})},
        {QStringLiteral("OpponentDifficulty"), pick(49, {"80", "95", "100"})},
        {QStringLiteral("WeatherSlots"), pick(51, {"1", "2", "4"})},
        {QStringLiteral("WeatherSlot1"), pick(53, {"Clear", "LightCloud", "Overcast", "Rain"})},
        {QStringLiteral("WeatherSlot2"), pick(55, {"Clear", "HeavyCloud", "LightRain"})},
        {QStringLiteral("WeatherSlot3"), pick(57, {"Clear", "Storm", "Overcast"})},
        {QStringLiteral("WeatherSlot4"), pick(59, {"Clear", "Fog", "LightCloud"})},
        {QStringLiteral("WeatherProgression"), pick(61, {"Sync to race", "x5", "x10"})},
        {QStringLiteral("DateYear"), QStringLiteral("2024")},
        {QStringLiteral("DateMonth"), QString::number(1 + roll % 12)},
        {QStringLiteral("DateDay"), QString::number(1 + (roll >> 4) % 28)},
        {QStringLiteral("DateHour"), QString::number(8 + (roll >> 9) % 11)},
        {QStringLiteral("TimeProgression"), pick(14, {"Off", "Real time", "x2", "x5", "x10", "x30"})},
        {QStringLiteral("PitWhiteLinePenalty"), pick(18, {"1", "0"})},
        {QStringLiteral("DriveThroughPenalty"), pick(22, {"1", "0"})},
        {QStringLiteral("FlagsRules"), pick(27, {"Full", "Basic"})},
        {QStringLiteral("PitSpeedLimiter"), pick(33, {"Automatic", "Manual"})},
        {QStringLiteral("ServerIdleTimeout"), QStringLiteral("300")},
    };
    // Every third server restricts the cars to a long list: its answer needs more than one datagram.
    if (seed % 3 == 1) {
        // Applies to servers 1, 4, 7 and so on. Twelve names in four liveries make 48 entries,
        // joined by commas to 1451 bytes for this one value.
        QStringList cars;
        static const std::array<const char*, 12> makes = {"Formula_Classic_Gen1_Model1",
                                                          "Formula_Classic_Gen1_Model2",
                                                          "Formula_Classic_Gen2_Model1",
                                                          "Formula_Classic_Gen2_Model2",
                                                          "Formula_Classic_Gen3_Model1",
                                                          "Formula_Classic_Gen3_Model2",
                                                          "Copa_Classic_B",
                                                          "Copa_Classic_FL",
                                                          "Super_V8_Camaro",
                                                          "Super_V8_Mustang",
                                                          "GT3_Gen2_Porsche",
                                                          "GT3_Gen2_Mercedes"};
        // The outer loop is the livery: all twelve names with _Livery1 come first, then the twelve
        // with _Livery2.
        for (int copy = 0; copy < 4; ++copy) {
            for (const char* make : makes) {
                cars << QStringLiteral("%1_Livery%2").arg(QString::fromUtf8(make)).arg(copy + 1);
            }
        }
        rules.push_back({QStringLiteral("AllowedVehicleList"), cars.join(u',')});
    }
    return rules;
}

// Takes one step: the count goes up or down by exactly one and never stays. The direction follows
// from the seed and the step's number, so the same number of steps from the same start ends at the
// same count.
int churned_players(std::size_t seed, std::uint64_t step, int players, int most)
{
    // No seats at all: the count is 0, and neither direction would make sense.
    if (most <= 0) {
        return 0;
    }
    bool up = (mix(mix(seed) + step) & 1u) != 0;
    // The ends overrule the roll: an empty server can only gain and a full one can only lose. A
    // count above `most`, as set_players can leave it in a server's scenario of lower limits,
    // shrinks by one per step.
    if (players <= 0) {
        up = true;
    } else if (players >= most) {
        up = false;
    }
    return players + (up ? 1 : -1);
}

// Numbers the pairs of 48 first and 48 family names. The remainder picks the first name and the
// quotient the family name: k = 1 gives pick 677, which is first[5] and family[14].
QString crowd_name(std::size_t k)
{
    static const std::array<const char*, 48> first = {
        "Anna",    "Ben",    "Carla",  "David", "Elena",   "Felix", "Greta",   "Hugo",   "Ines",   "Jonas",
        "Kaja",    "Lukas",  "Marta",  "Nils",  "Olga",    "Paul",  "Quentin", "Rosa",   "Simon",  "Tina",
        "Umberto", "Vera",   "Willem", "Xenia", "Yannick", "Zoe",   "Ahmet",   "Björn",  "Chiara", "Dario",
        "Emeric",  "Fátima", "Gábor",  "Hanna", "Iñigo",   "Jana",  "Kenji",   "Léa",    "Mateo",  "Nora",
        "Oskar",   "Priya",  "Rafael", "Sanna", "Tomás",   "Ulla",  "Vito",    "Wiebke",
    };
    static const std::array<const char*, 48> family = {
        "Achterberg", "Bianchi",  "Castro",    "Dahl",     "Eriksson",  "Fontaine", "García",   "Hoffmann",
        "Ivanov",     "Jansen",   "Kowalczyk", "Lombardi", "Moreau",    "Novak",    "Olsen",    "Pereira",
        "Quintero",   "Rossi",    "Schneider", "Tanaka",   "Urbański",  "Varga",    "Weber",    "Yilmaz",
        "Zanetti",    "Almeida",  "Brandt",    "Costa",    "Dubois",    "Esposito", "Fischer",  "Gallo",
        "Horvat",     "Iglesias", "Jovanović", "Keller",   "Lindqvist", "Martín",   "Nieminen", "Ortiz",
        "Petit",      "Ricci",    "Santos",    "Teixeira", "Vogel",     "Wójcik",   "Ferrari",  "Kühn",
    };
    constexpr std::size_t combinations = first.size() * family.size();
    // 677 shares no factor with 48 * 48: the first 2304 members all have different names, and
    // neighbours do not share a first name.
    const std::size_t pick = (k * 677) % combinations;
    QString name =
        QString::fromUtf8(first[pick % first.size()]) + u' ' + QString::fromUtf8(family[pick / first.size()]);
    // After 2304 members the pairs start over. Member 2304 has the pair of member 0 with " 2"
    // added, so that names stay different beyond the first round too.
    if (const std::size_t lap = k / combinations; lap > 0) {
        name += QStringLiteral(" %1").arg(lap + 1);
    }
    return name;
}

// Lets the round trip vary by a fifth either way: 100 ms becomes a value from 80 to 120. The
// number of the answer picks the value, so a run can be repeated.
int churned_delay(std::size_t seed, std::uint64_t answer, int delay_ms)
{
    const int spread = delay_ms / 5;
    // A delay below 5 ms has no whole millisecond to vary by and is used as it is.
    if (spread <= 0) {
        return delay_ms;
    }
    // The seed is altered first, so that the delays do not follow the same rolls as the joins in
    // churned_players().
    const auto roll = mix(mix(seed ^ 0xD31A7ull) + answer);
    return delay_ms - spread + static_cast<int>(roll % static_cast<std::uint64_t>(2 * spread + 1));
}

// Lives on the simulator's thread; every socket belongs to it.
class SimulatorCore final : public QObject {
public:
    // Runs on the caller's thread, before the core is moved to its own, and therefore creates no
    // sockets; setup() does that later. The counters get their final size here because atomics
    // cannot be moved, so these vectors could not grow.
    explicit SimulatorCore(const Scenario& scenario)
        : scenario_(scenario), requests_(scenario.servers.size()), player_requests_(scenario.servers.size()),
          rules_requests_(scenario.servers.size()), live_(scenario.servers.size()),
          answers_sent_(scenario.servers.size(), 0)
    {
        // Churn and moves count their steps from this moment. The drop of a player counts from the
        // first request instead.
        clock_.start();
        for (std::size_t i = 0; i < scenario_.servers.size(); ++i) {
            const SimulatedServer& s = scenario_.servers[i];
            live_[i].players = s.players;
            live_[i].password = s.password;
            live_[i].drop_pending = s.players_drop_after_ms >= 0;
            live_[i].churning = s.churn_every_ms > 0;
            // Rules do not change while the simulator runs, so the finished bytes are kept and
            // later read without the lock.
            rules_answers_.push_back(build_a2s_rules_answer(s.rules ? *s.rules : default_rules(i)));
        }
        if (scenario_.crowd.on) {
            // Needs the live counts set above, since they say how many seats to fill. No lock is
            // needed yet: no other thread knows this object.
            seat_the_crowd();
        }
    }

    // A per-server value, so that a challenge of one server is no good on another.
    static QByteArray details_challenge(std::size_t i)
    {
        // Unsigned overflow is intended. Server 0 gets 3A9C51E7 and server 1 gets D8D3CB98, which
        // append_le() writes lowest byte first. Being static, the value can be had without a
        // running core.
        std::uint32_t value = 0x3A9C51E7u + static_cast<std::uint32_t>(i) * 0x9E3779B1u;
        // Clients send FFFFFFFF when they ask for a challenge, so it must not be handed out as
        // one.
        if (value == 0xFFFFFFFFu) {
            value = 0x0BADC0DEu;
        }
        QByteArray bytes;
        append_le(bytes, value, 4);
        return bytes;
    }

    // May be called from any thread. Looking at the count is what brings it up to date, so the
    // answer includes the changes due by now.
    int players(std::size_t i)
    {
        const std::lock_guard lock(live_mutex_);
        catch_up(i);
        return live_[i].players;
    }

    void set_players(std::size_t i, int count)
    {
        const std::lock_guard lock(live_mutex_);
        // Changes that are already due are applied first, so that they do not come on top of the
        // new count later.
        catch_up(i);
        live_[i].players = count;
        // A count set by hand ends the drop and the churn of this server for good. Moves of the
        // crowd can still change it.
        live_[i].drop_pending = false;
        live_[i].churning = false;
        // With a crowd the roster has to follow the new count at once, because answers are cut
        // from it.
        fit_roster(i);
    }

    // The drivers server i would tell now, from the same source as its player answers. A flood is
    // not reflected here.
    std::vector<SimulatedPlayer> roster(std::size_t i)
    {
        const std::lock_guard lock(live_mutex_);
        catch_up(i);
        return roster_for(i, live_[i].players);
    }

    std::vector<std::vector<SimulatedPlayer>> rosters()
    {
        // One lock covers the whole pass, so a set_players() from another thread cannot fall
        // between two servers.
        const std::lock_guard lock(live_mutex_);
        std::vector<std::vector<SimulatedPlayer>> all;
        for (std::size_t i = 0; i < scenario_.servers.size(); ++i) {
            catch_up(i);
            all.push_back(roster_for(i, live_[i].players));
        }
        return all;
    }

    // Nothing timed touches the password, so there is nothing to catch up with first.
    void set_password(std::size_t i, bool password)
    {
        const std::lock_guard lock(live_mutex_);
        live_[i].password = password;
    }

    // Takes live_mutex_ itself. The mutex is not recursive, so calling this with the lock held
    // would hang.
    bool live_password(std::size_t i)
    {
        const std::lock_guard lock(live_mutex_);
        return live_[i].password;
    }

    // Has to run on the core's thread, because the sockets made here belong to the thread that
    // creates them. On failure it returns false with the reason and leaves the sockets opened so
    // far as children, which teardown() deletes.
    bool setup(QString* error)
    {
        api_ = new QTcpServer(this);
        // Port 0 lets the system choose a free port; the real one is read back below. Listening on
        // the loopback address keeps the simulator out of reach of other machines.
        if (!api_->listen(QHostAddress::LocalHost, static_cast<quint16>(scenario_.api.port))) {
            if (error)
                *error = QStringLiteral("Web API stand-in: ") + api_->errorString();
            return false;
        }
        api_port_ = api_->serverPort();
        connect(api_, &QTcpServer::newConnection, this, [this] {
            // Takes every waiting connection, since several may have come in by the time the
            // signal is handled.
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
            // Pushed in the order of the servers, so ports_[i] belongs to server i. Other threads
            // can read the list because start() waits until setup() is done, and it does not
            // change afterwards.
            ports_.push_back(socket->localPort());
            // The lambda keeps the server's number; that is how an answer knows which server was
            // asked, as the datagram itself does not say.
            connect(socket, &QUdpSocket::readyRead, this, [this, socket, i] { serve_a2s(*socket, i); });
        }
        return true;
    }

    void teardown()
    {
        // A copy of the list: deleting a child takes it out of the parent's own list, which must
        // not change under the loop. Answers still waiting for their delay hold a QPointer and
        // find their socket gone.
        const auto children = this->children();
        for (QObject* child : children) {
            delete child;
        }
        api_ = nullptr;
    }

    int api_port() const { return api_port_.load(); }
    // Gives 0 for a number out of range, as well as when setup() failed before it reached that
    // server.
    int query_port(std::size_t i) const { return i < ports_.size() ? ports_[i] : 0; }
    // The three request counters check no index; the methods of Simulator do that before they
    // call. They are atomic, so tests can read them while the simulator's thread counts.
    int requests(std::size_t i) const { return requests_[i].load(); }
    int player_requests(std::size_t i) const { return player_requests_[i].load(); }
    int rules_requests(std::size_t i) const { return rules_requests_[i].load(); }
    int api_requests() const { return api_requests_.load(); }

private:
    // Builds the server list afresh for each request, so that it shows the live player counts.
    // Needs ports_ filled by setup(), and must not be called with live_mutex_ held because
    // players() takes it.
    QByteArray api_body()
    {
        nlohmann::json servers = nlohmann::json::array();
        for (std::size_t i = 0; i < scenario_.servers.size(); ++i) {
            const SimulatedServer& s = scenario_.servers[i];
            if (!s.listed) {
                continue;
            }
            const int port = ports_[i];
            // Each value the scenario's "api" member overrides is taken from there, the rest from
            // the server itself. The password flag comes from the scenario; a later set_password()
            // shows in the info answer. The steam ID ends in 1000 + i, so server 2 ends in 1002
            // and no two are the same. A gameport of 0 stands for the query port.
            servers.push_back({
                {"addr", "127.0.0.1:" + std::to_string(port)},
                {"gameport", s.gameport ? s.gameport : port},
                {"steamid", "90000000000000" + std::to_string(1000 + i)},
                {"name", s.api_name.value_or(s.name).toStdString()},
                {"appid", 1066890},
                {"gamedir", "ams2"},
                {"version", s.version.toStdString()},
                {"product", "ams2"},
                {"region", -1},
                {"players", s.api_players.value_or(players(i))},
                {"max_players", s.api_max_players.value_or(s.max_players)},
                {"bots", s.bots},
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

    // Handles one connection from its first bytes to the closing. Headers are read only to find
    // their end; what counts is the method and the path.
    void serve_http(QTcpSocket* client)
    {
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QTcpSocket::readyRead, this, [this, client] {
            // A request may arrive in several pieces, so the bytes are collected per client until
            // the blank line that ends the headers.
            QByteArray& buffer = http_buffers_[client];
            buffer.append(client->readAll());
            if (!buffer.contains("\r\n\r\n")) {
                return;
            }
            const QByteArray request_line = buffer.left(buffer.indexOf("\r\n"));
            // `buffer` refers to the erased entry and must not be used below this line;
            // request_line is a copy and stays valid.
            http_buffers_.erase(client);
            const QList<QByteArray> parts = request_line.split(' ');
            const QByteArray target = parts.size() >= 2 ? parts[1] : QByteArray();
            // Compares the path alone, so that a key or filter after the question mark makes no
            // difference.
            const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
            int status = scenario_.api.status;
            QByteArray body;
            // Another method or path gets 404 whatever status the scenario sets, and is not
            // counted as an API request.
            if (parts.value(0) != "GET" || path != API_PATH) {
                status = 404;
                body = R"({"error":"not found"})";
            } else {
                // Counted before the delay, and also when the scenario asks for an error status.
                // The list is built now too, so a delayed reply tells the counts of the moment the
                // request came in.
                ++api_requests_;
                body = status == 200 ? api_body() : QByteArray(R"({"response":{}})");
            }
            const QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " " + (status == 200 ? "OK" : "Error") +
                "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body;
            // The client may hang up during the delay, and its socket then deletes itself. The
            // guard turns null, and nothing is written.
            QPointer<QTcpSocket> guard(client);
            QTimer::singleShot(scenario_.api.delay_ms, this, [guard, reply] {
                if (guard) {
                    guard->write(reply);
                    // Closes after the written bytes have been sent, so the reply is not cut off.
                    guard->disconnectFromHost();
                }
            });
        });
    }

    // Live player counts: changed by set_players from other threads and by the timed drop.
    struct Live final {
        int players = 0;
        bool password = false;
        bool drop_pending = false;
        // Milliseconds on clock_, or -1 while nobody has asked this server yet.
        qint64 first_request_ms = -1;
        bool churning = false;
        std::uint64_t churn_steps = 0;  // taken so far, one per churn_every_ms since the start
    };
    // With a crowd: who is on each server now, and who is on none (most recently left last).
    std::vector<std::vector<SimulatedPlayer>> rosters_;
    std::deque<SimulatedPlayer> idle_;
    // Names that appear in any server's list. A newcomer must not get one of them, or a person
    // would seem to drive in two places.
    std::set<QString> listed_names_;
    // The next number for crowd_name(). It only goes up, so no number is used twice.
    std::size_t next_newcomer_ = 0;
    // Counts rounds, not drivers: each round makes up to crowd.movers moves.
    std::uint64_t moves_made_ = 0;

    // Needs live_mutex_. Everything due by now that changes server i's players.
    void catch_up(std::size_t i)
    {
        // Moves concern all servers and are done first; churn and drop are applied to server i
        // alone. Another server's own changes wait until somebody looks at it.
        apply_moves();
        apply_churn(i);
        apply_drop(i);
    }

    // ---- The crowd ----
    // A new member of the crowd, with a name no list of the scenario uses.
    SimulatedPlayer newcomer()
    {
        // Skips names that the scenario's lists use. The loop ends because crowd_name() keeps
        // giving new names while the set of listed ones is fixed.
        for (;;) {
            const std::size_t k = next_newcomer_++;
            QString name = crowd_name(k);
            if (listed_names_.count(name) == 0) {
                // Score and time have the same ranges as in made_up_players(): 0 to 60 and under
                // three hours.
                const std::uint64_t roll = mix(0xC20Dull + k);
                return SimulatedPlayer{std::move(name), static_cast<int>(roll % 61),
                                       static_cast<double>((roll >> 8) % 108000) / 10.0};
            }
        }
    }

    SimulatedPlayer from_crowd()
    {
        // Nobody is waiting, so a new person is made up; the crowd grows as far as the counts need
        // it.
        if (idle_.empty()) {
            return newcomer();
        }
        // Taken from the front, while those who leave are added at the back: whoever has been away
        // longest returns first.
        SimulatedPlayer player = std::move(idle_.front());
        idle_.pop_front();
        return player;
    }

    // Every server's drivers at the start: its own list, or as many as it counts from the crowd.
    void seat_the_crowd()
    {
        // All listed names are gathered before any seat is filled. Otherwise the first server
        // could draw a newcomer whose name stands on a later server's list.
        for (const SimulatedServer& server : scenario_.servers) {
            if (server.players_list) {
                for (const SimulatedPlayer& player : *server.players_list) {
                    listed_names_.insert(player.name);
                }
            }
        }
        rosters_.resize(scenario_.servers.size());
        for (std::size_t i = 0; i < scenario_.servers.size(); ++i) {
            const SimulatedServer& server = scenario_.servers[i];
            const auto count = static_cast<std::size_t>(std::clamp(server.players, 0, 255));
            if (server.players_list) {
                // With six listed drivers and a count of 4, four take a seat and two wait. With a
                // count of 8 all six are seated and fit_roster() finds two more.
                const std::size_t kept = std::min(count, server.players_list->size());
                rosters_[i].assign(server.players_list->begin(),
                                   server.players_list->begin() + static_cast<std::ptrdiff_t>(kept));
                // The list's named players beyond the count wait in the crowd.
                for (std::size_t k = kept; k < server.players_list->size(); ++k) {
                    if (!(*server.players_list)[k].name.isEmpty()) {
                        idle_.push_back((*server.players_list)[k]);
                    }
                }
            }
            // Fills up from the crowd where the list is shorter than the count, or where there is
            // no list.
            fit_roster(i);
        }
    }

    // Needs live_mutex_. Makes the roster as long as the live count: newcomers from the crowd
    // join at its end, and the last to come leave first.
    void fit_roster(std::size_t i)
    {
        // Without a crowd rosters_ stays empty, and indexing it would be out of range.
        if (!scenario_.crowd.on) {
            return;
        }
        auto& roster = rosters_[i];
        // An answer can count 255 players, so the roster goes no further, even if the live count
        // does.
        const auto count = static_cast<std::size_t>(std::clamp(live_[i].players, 0, 255));
        while (roster.size() > count) {
            // A player without a name is still connecting and is simply gone; in the crowd he
            // could come back as nobody.
            if (!roster.back().name.isEmpty()) {
                idle_.push_back(std::move(roster.back()));
            }
            roster.pop_back();
        }
        while (roster.size() < count) {
            roster.push_back(from_crowd());
        }
    }

    // Whether server i shows its drivers to whoever asks: only those take part in moves.
    bool tells_drivers(std::size_t i) const
    {
        // Only settings of the scenario are read, which do not change, so the same servers take
        // part during the whole run.
        const SimulatedServer& server = scenario_.servers[i];
        return (server.behaviour == SimulatedBehaviour::answer || server.behaviour == SimulatedBehaviour::challenge) &&
            server.details_behaviour != SimulatedDetailsBehaviour::silent &&
            server.details_behaviour != SimulatedDetailsBehaviour::garbage;
    }

    // Needs live_mutex_. The moves due by now, each a driver leaving one server for another with a
    // free seat; which ones follows from the move's number, the same on every run.
    void apply_moves()
    {
        const SimulatedCrowd& crowd = scenario_.crowd;
        // An interval of 0 means no moves, and also protects the division below.
        if (!crowd.on || crowd.move_every_ms <= 0) {
            return;
        }
        std::vector<std::size_t> taking_part;
        for (std::size_t i = 0; i < scenario_.servers.size(); ++i) {
            if (tells_drivers(i)) {
                taking_part.push_back(i);
            }
        }
        // A move needs a server to leave and another one to join.
        if (taking_part.size() < 2) {
            return;
        }
        // Whole intervals since the start: at 3500 ms with a move every 1000 ms three rounds are
        // due. If one was made before, the loop makes the other two now.
        const auto due = static_cast<std::uint64_t>(clock_.elapsed() / crowd.move_every_ms);
        for (; moves_made_ < due; ++moves_made_) {
            for (int m = 0; m < crowd.movers; ++m) {
                // The roll comes from the number of the round and of the mover within it, not from
                // the time at which the round is caught up with.
                move_one(taking_part, mix(mix(moves_made_) + static_cast<std::uint64_t>(m)));
            }
        }
    }

    // Moves at most one driver. One roll serves three choices: its low bits pick the server to
    // leave, the bits from 16 up the server to join, and those from 32 up the driver.
    void move_one(const std::vector<std::size_t>& taking_part, std::uint64_t roll)
    {
        const std::size_t n = taking_part.size();
        // The first server from the rolled one on that has a named driver, and the first after it
        // with a free seat.
        for (std::size_t a = 0; a < n; ++a) {
            const std::size_t from = taking_part[(roll + a) % n];
            auto& leaving = rosters_[from];
            const auto named = std::count_if(leaving.begin(), leaving.end(),
                                             [](const SimulatedPlayer& p) { return !p.name.isEmpty(); });
            // Players still connecting cannot be followed by name, so a server with nobody else is
            // passed over.
            if (named == 0) {
                continue;
            }
            for (std::size_t b = 1; b < n; ++b) {
                const std::size_t to = taking_part[((roll >> 16) + a + b) % n];
                // A server cannot be left for itself, and this also keeps the two rosters below
                // separate vectors. A seat is free below max_players, or below 255 if that is
                // higher.
                if (to == from || live_[to].players >= std::min(scenario_.servers[to].max_players, 255)) {
                    continue;
                }
                // Any named driver of the server may be the one who leaves.
                auto k = static_cast<std::size_t>((roll >> 32) % leaving.size());
                // Goes on to the next named driver, round the end of the list if need be. It ends
                // because `named` is not 0.
                while (leaving[k].name.isEmpty()) {
                    k = (k + 1) % leaving.size();
                }
                SimulatedPlayer driver = std::move(leaving[k]);
                leaving.erase(leaving.begin() + static_cast<std::ptrdiff_t>(k));
                // Score and time belong to the stay on one server and start again on the next.
                driver.seconds = 0;
                driver.score = 0;
                rosters_[to].push_back(std::move(driver));
                // Both counts are taken from the rosters, so the number in the info answer and the
                // drivers in the player answer stay in step.
                live_[from].players = static_cast<int>(leaving.size());
                live_[to].players = static_cast<int>(rosters_[to].size());
                return;
            }
            // The server had somebody to send but no free seat was found: this move is left out,
            // not tried from another server.
            return;
        }
    }

    // Needs live_mutex_. The players an answer tells for a live count of `count`.
    std::vector<SimulatedPlayer> roster_for(std::size_t i, int live_players)
    {
        // Three sources, in this order: the stored roster with a crowd, made-up players without a
        // list, or the start of the server's own list.
        const SimulatedServer& server = scenario_.servers[i];
        const auto count = static_cast<std::size_t>(std::clamp(live_players, 0, 255));
        if (scenario_.crowd.on) {
            const auto& roster = rosters_[i];
            // The count may have been read under an earlier lock, and the roster may have become
            // shorter since; the smaller number keeps the copy within it.
            return std::vector<SimulatedPlayer>(
                roster.begin(), roster.begin() + static_cast<std::ptrdiff_t>(std::min(count, roster.size())));
        }
        if (!server.players_list) {
            return made_up_players(i, static_cast<int>(count));
        }
        // Players leave from the end of the list.
        const auto kept = std::min(server.players_list->size(), count);
        return std::vector<SimulatedPlayer>(server.players_list->begin(),
                                            server.players_list->begin() + static_cast<std::ptrdiff_t>(kept));
    }

    // Needs live_mutex_. Steps are taken when the count is looked at, as many as are due.
    void apply_churn(std::size_t i)
    {
        const SimulatedServer& server = scenario_.servers[i];
        Live& live = live_[i];
        // Also guarantees that churn_every_ms is above 0, which the division below relies on.
        if (!live.churning) {
            return;
        }
        // Newcomers from the crowd have names; without one, the list's own players are all there is.
        const int most = server.players_list && !scenario_.crowd.on
            ? std::min(server.max_players, static_cast<int>(server.players_list->size()))
            : server.max_players;
        // Whole intervals since the start, not since the last look. The number of steps taken is
        // kept, so no step is lost or taken twice.
        const auto due = static_cast<std::uint64_t>(clock_.elapsed() / server.churn_every_ms);
        for (; live.churn_steps < due; ++live.churn_steps) {
            live.players = churned_players(i, live.churn_steps, live.players, most);
        }
        // Done once after all steps: two joins and one leave since the last look bring in one
        // driver.
        fit_roster(i);
    }

    // Needs live_mutex_.
    void apply_drop(std::size_t i)
    {
        // Happens once, when the delay since the first request has passed. Until that first
        // request nothing is due, however long the simulator has been running.
        Live& live = live_[i];
        if (live.drop_pending && live.first_request_ms >= 0 &&
            clock_.elapsed() - live.first_request_ms >= scenario_.servers[i].players_drop_after_ms) {
            live.drop_pending = false;
            // An empty server stays at 0.
            live.players = std::max(live.players - 1, 0);
            fit_roster(i);
        }
    }

    // The live count as a request sees it; the first request starts the drop's clock.
    int players_for_request(std::size_t i)
    {
        const std::lock_guard lock(live_mutex_);
        // The time is noted before catch_up(), so that a drop after 0 ms already shows in the
        // answer to this first request.
        if (live_[i].first_request_ms < 0) {
            live_[i].first_request_ms = clock_.elapsed();
        }
        catch_up(i);
        return live_[i].players;
    }

    QByteArray player_answer(std::size_t i, int live_players)
    {
        const SimulatedServer& server = scenario_.servers[i];
        // A flood ignores the live roster and repeats a single entry, far beyond what the count
        // byte can say.
        if (server.flood_roster > 0) {
            const QByteArray entry =
                build_a2s_player_answer({SimulatedPlayer{QStringLiteral("Hostile racer"), 7, 30.0}})
                    .mid(6);  // after the header, type and count bytes
            QByteArray answer = HEADER + 'D';
            // Only the low eight bits fit: a flood of 1000 entries announces 232.
            answer.append(static_cast<char>(server.flood_roster & 0xFF));
            return answer + entry.repeated(server.flood_roster);
        }
        // Taken again here, because players_for_request() gave the lock back when it returned.
        const std::lock_guard lock(live_mutex_);
        return build_a2s_player_answer(roster_for(i, live_players));
    }

    // The datagrams one answer leaves in: itself when it fits in split_size, the parts otherwise.
    // An answer that would need more parts than the count byte can name is not sent at all.
    std::vector<QByteArray> datagrams_of(const QByteArray& answer, const SimulatedServer& server)
    {
        // Measured before packing: a long answer that packs into one part still leaves with the
        // split header around it.
        if (answer.size() <= server.split_size) {
            return {answer};
        }
        // The top bit of the ID marks a compressed answer and is kept clear here. All parts of one
        // answer carry the same ID, and the next split answer gets another.
        std::uint32_t id = next_answer_id_++ & 0x7FFFFFFFu;
        QByteArray data = answer;
        QByteArray first_extra;
        if (server.compressed) {
            id |= 0x80000000u;
            // Packing a few hundred kilobytes takes tens of milliseconds, and a hostile roster is
            // the same answer every time: the last answer packed is kept, so that many such
            // servers still answer within their round trips.
            if (answer != last_unpacked_) {
                // bzip2's own bound for the worst case: 1% more and 600 bytes.
                auto length = static_cast<unsigned int>(answer.size() + answer.size() / 100 + 600);
                QByteArray packed(static_cast<qsizetype>(length), '\0');
                // `length` goes in as the room available and comes back as the bytes used.
                if (BZ2_bzBuffToBuffCompress(packed.data(), &length, const_cast<char*>(answer.constData()),
                                             static_cast<unsigned int>(answer.size()), 9, 0, 0) != BZ_OK) {
                    return {};
                }
                packed.truncate(static_cast<qsizetype>(length));
                // The cache changes only after packing succeeded, so the three values always
                // belong together. They are used on the simulator's thread alone and need no lock.
                last_unpacked_ = answer;
                last_packed_ = packed;
                last_crc_ = crc32_of(answer);
            }
            data = last_packed_;
            // Size and checksum are those of the unpacked answer, so that the receiver can check
            // its result after unpacking.
            append_le(first_extra, static_cast<std::uint32_t>(answer.size()), 4);
            append_le(first_extra, last_crc_, 4);
        }
        const auto size = static_cast<qsizetype>(server.split_size);
        // Rounds up: 3000 bytes at 1248 a part give 4247 / 1248, that is 3 parts, the last one
        // with 504 bytes.
        const auto total = static_cast<int>((data.size() + size - 1) / size);
        if (total > MAX_PARTS) {
            return {};
        }
        std::vector<QByteArray> parts;
        for (int number = 0; number < total; ++number) {
            QByteArray part = SPLIT_HEADER;
            // With the four bytes before it, the header comes to 12: ID (4), number of parts (1),
            // this part's number from 0 (1) and the split size (2).
            append_le(part, id, 4);
            part.append(static_cast<char>(total));
            part.append(static_cast<char>(number));
            append_le(part, static_cast<std::uint32_t>(server.split_size), 2);
            // The size and checksum stand in the first part alone, which is 8 bytes longer than
            // split_size for it.
            if (number == 0) {
                part.append(first_extra);
            }
            part.append(data.mid(number * size, size));
            parts.push_back(std::move(part));
        }
        if (server.split_order == SimulatedSplitOrder::shuffled && total > 1) {
            // Starts from the answer's ID, so the order differs from answer to answer but can be
            // repeated in another run.
            std::uint64_t state = id;
            // A Fisher-Yates shuffle: from the end down, each place swaps with a place at or
            // before it.
            for (std::size_t k = parts.size() - 1; k > 0; --k) {
                state = mix(state);
                std::swap(parts[k], parts[state % (k + 1)]);
            }
            // Parts that happened to keep their order would test nothing.
            if (std::is_sorted(parts.begin(), parts.end(),
                               [](const QByteArray& a, const QByteArray& b) { return a.at(9) < b.at(9); })) {
                // Byte 9 of a part is its number. Parts found in order 0 1 2 become 1 2 0.
                std::rotate(parts.begin(), parts.begin() + 1, parts.end());
            }
        }
        return parts;
    }

    // Answers a player or rules request according to details_behaviour, independently of how the
    // server treats info requests. An empty result means that nothing is sent.
    QByteArray details_answer(std::size_t i, const QByteArray& data, bool for_players)
    {
        const SimulatedServer& server = scenario_.servers[i];
        // A full request has nine bytes: header (4), type (1) and challenge (4), so the challenge
        // starts at byte 5.
        const bool knows_challenge = data.size() == 9 && data.mid(5) == details_challenge(i);
        switch (server.details_behaviour) {
        case SimulatedDetailsBehaviour::silent:
            return {};
        case SimulatedDetailsBehaviour::garbage:
            // Both texts break off in the middle of a name: the first announces 5 players, the
            // second 16 rules. The lengths are given because of the zero bytes inside, and they
            // leave out the zero that would close the text.
            return for_players ? QByteArray("\xFF\xFF\xFF\xFF"
                                            "D\x05\x00"
                                            "Half a na",
                                            16)
                               : QByteArray("\xFF\xFF\xFF\xFF"
                                            "E\x10\x00"
                                            "ServerControlsTr",
                                            23);
        case SimulatedDetailsBehaviour::challenge:
            if (!knows_challenge) {
                // The client has to ask again with this value. Such a first request is counted by
                // serve_a2s like any other.
                return HEADER + 'A' + details_challenge(i);
            }
            break;
        case SimulatedDetailsBehaviour::direct:
            break;
        }
        // The count is read again for players, and any challenge in the request is ignored in the
        // direct case.
        return for_players ? player_answer(i, players_for_request(i)) : rules_answers_[i];
    }

    void serve_a2s(QUdpSocket& socket, std::size_t i)
    {
        const SimulatedServer& server = scenario_.servers[i];
        // Reads until the socket is empty, because readyRead does not come again for datagrams
        // left unread.
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram(4096);
            const QByteArray data = datagram.data();
            // Only the beginning is compared, so a request with a challenge behind it counts as
            // well.
            const bool info_request = data.startsWith(REQUEST);
            const bool player_request = data.size() >= 5 && data.startsWith(HEADER) && data.at(4) == 'U';
            const bool rules_request = data.size() >= 5 && data.startsWith(HEADER) && data.at(4) == 'V';
            if (!info_request && !player_request && !rules_request) {
                continue;
            }
            // Counted before the behaviour is looked at, so that requests to a silent server can
            // be seen in the counters.
            ++(info_request ? requests_ : player_request ? player_requests_ : rules_requests_)[i];
            // Called for each kind of request and for silent servers too; the first of them starts
            // the clock of the drop.
            const int live_players = players_for_request(i);
            if (server.behaviour == SimulatedBehaviour::silent) {
                continue;
            }
            QByteArray answer;
            if (!info_request) {
                answer = details_answer(i, data, player_request);
            } else {
                const QByteArray info = build_a2s_info_answer(server.name, server.map, live_players, server.max_players,
                                                              live_password(i), server.bots, server.version);
                switch (server.behaviour) {
                case SimulatedBehaviour::silent:
                    continue;
                case SimulatedBehaviour::answer:
                    answer = info;
                    break;
                case SimulatedBehaviour::challenge:
                    // Needs exactly 25 + 4 bytes with the challenge at the end; anything else is
                    // answered with the challenge.
                    answer = data.size() == REQUEST.size() + CHALLENGE.size() && data.endsWith(CHALLENGE)
                        ? info
                        : HEADER + 'A' + CHALLENGE;
                    break;
                case SimulatedBehaviour::garbage:
                    answer = QByteArray("\xFF\xFF\xFF\xFFnot an answer \x00\x01\x02", 21);
                    break;
                case SimulatedBehaviour::truncated:
                    // Everything up to and including the environment byte.
                    answer = info.left(info.size() - 1 - 1 - server.version.toUtf8().size() - 1);
                    break;
                }
            }
            // Covers silent details; an answer that cannot be split leaves an empty list further
            // down instead, and the send loop then has nothing to do.
            if (answer.isEmpty()) {
                continue;
            }
            const std::vector<QByteArray> datagrams = datagrams_of(answer, server);
            const QHostAddress to = datagram.senderAddress();
            const quint16 to_port = static_cast<quint16>(datagram.senderPort());
            QPointer<QUdpSocket> guard(&socket);
            // Holds copies of everything it needs, since the datagram and the answer are gone when
            // a delayed send runs. The answer itself was fixed when the request came in, and its
            // parts leave together.
            const auto send = [guard, datagrams, to, to_port] {
                if (guard) {
                    for (const QByteArray& bytes : datagrams) {
                        guard->writeDatagram(bytes, to, to_port);
                    }
                }
            };
            // The number of the answer only advances for servers with churn, and only when there
            // is an answer to send.
            const int delay_ms =
                server.churn_every_ms > 0 ? churned_delay(i, answers_sent_[i]++, server.delay_ms) : server.delay_ms;
            if (delay_ms > 0) {
                // A precise timer, because Qt's default one may be off by up to 5 percent, which
                // would blur the round trips.
                QTimer::singleShot(delay_ms, Qt::PreciseTimer, this, send);
            } else {
                send();
            }
        }
    }

    // Not changed after construction, so any thread may read it without the lock.
    Scenario scenario_;
    QTcpServer* api_ = nullptr;
    std::vector<int> ports_;
    std::vector<std::atomic_int> requests_;
    std::vector<std::atomic_int> player_requests_;
    std::vector<std::atomic_int> rules_requests_;
    std::vector<QByteArray> rules_answers_;
    QElapsedTimer clock_;
    // Guards live_, rosters_, idle_ and the counters of the crowd. It is not recursive: methods
    // marked as needing it expect it held, while the public ones take it themselves.
    std::mutex live_mutex_;
    std::vector<Live> live_;
    std::vector<std::uint64_t> answers_sent_;  // per server, for the round trips of churning ones
    std::uint32_t next_answer_id_ = 1;
    QByteArray last_unpacked_;  // the last answer datagrams_of() compressed, what it gave, its CRC32
    QByteArray last_packed_;
    std::uint32_t last_crc_ = 0;
    std::atomic_int api_requests_{0};
    std::atomic_int api_port_{0};
    // Bytes of requests whose headers are not complete yet; touched on the simulator's thread
    // alone.
    std::map<QTcpSocket*, QByteArray> http_buffers_;
};

// Only stores the scenario. No thread or port exists before start().
Simulator::Simulator(Scenario scenario) : scenario_(std::move(scenario)) {}

// Ends the thread even if the caller did not, since a running QThread must not be destroyed.
Simulator::~Simulator()
{
    stop();
}

// Returns once the ports are open, so they can be asked for right after. On a running simulator it
// does nothing and returns true. After a stop() it builds a new core from the stored scenario:
// counters and player counts begin again.
bool Simulator::start(QString* error)
{
    if (thread_) {
        return true;
    }
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("lapwire-simulator"));
    // Has no parent, because an object with a parent cannot be moved to another thread.
    core_ = new SimulatorCore(scenario_);
    core_->moveToThread(thread_.get());
    thread_->start();
    bool ok = false;
    // Waits for setup() to finish on the core's thread, which is why the references to ok and
    // error stay valid. Calling this from the simulator's own thread would hang.
    QMetaObject::invokeMethod(
        core_, [this, &ok, error] { ok = core_->setup(error); }, Qt::BlockingQueuedConnection);
    if (!ok) {
        // Takes down the sockets opened before the failure and the thread, so that start() can be
        // tried again.
        stop();
    }
    return ok;
}

// The order matters: sockets are deleted on their own thread while its event loop still runs, then
// the loop ends, and only after wait() is the core deleted, when nothing can run in it any more. A
// second call finds no thread and returns.
void Simulator::stop()
{
    if (!thread_) {
        return;
    }
    QMetaObject::invokeMethod(
        core_, [this] { core_->teardown(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete core_;
    core_ = nullptr;
    thread_.reset();
}

// Without a running core the port in the address is 0.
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
    // The counters live in the core, so they read 0 before start() and after stop(). The index is
    // checked here because the core does not do it.
    return core_ && i < scenario_.servers.size() ? core_->requests(i) : 0;
}

int Simulator::api_requests() const
{
    return core_ ? core_->api_requests() : 0;
}

int Simulator::player_requests(std::size_t i) const
{
    return core_ && i < scenario_.servers.size() ? core_->player_requests(i) : 0;
}

int Simulator::rules_requests(std::size_t i) const
{
    return core_ && i < scenario_.servers.size() ? core_->rules_requests(i) : 0;
}

std::vector<SimulatedPlayer> Simulator::roster(std::size_t i) const
{
    return core_ && i < scenario_.servers.size() ? core_->roster(i) : std::vector<SimulatedPlayer>();
}

std::vector<std::vector<SimulatedPlayer>> Simulator::rosters() const
{
    // One list per server, in the scenario's order; empty when the simulator is not running.
    return core_ ? core_->rosters() : std::vector<std::vector<SimulatedPlayer>>();
}

int Simulator::players(std::size_t i) const
{
    return core_ && i < scenario_.servers.size() ? core_->players(i) : 0;
}

void Simulator::set_password(std::size_t i, bool password)
{
    // Without a running core, or for an unknown server, the call has no effect and is not
    // remembered for a later start().
    if (core_ && i < scenario_.servers.size()) {
        core_->set_password(i, password);
    }
}

void Simulator::set_players(std::size_t i, int count)
{
    if (core_ && i < scenario_.servers.size()) {
        // Takes effect for requests handled from now on; an answer already waiting for its delay
        // keeps the old count.
        core_->set_players(i, count);
    }
}

QByteArray Simulator::details_challenge(std::size_t i) const
{
    // Needs neither a running simulator nor a valid index, because the value is worked out from
    // the number alone.
    return SimulatorCore::details_challenge(i);
}
