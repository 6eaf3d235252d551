#include "discovery/server_entry.h"

#include "core/ams2_config.h"
#include "core/json_parse.h"
#include "core/server_address.h"

#include <stdexcept>
#include <string>

namespace lapwire::discovery {

using nlohmann::json;

namespace {

// An entry that cannot be used, thrown from deep in the reading of its members and turned into a
// WebApiFailure by record_from_entry; what() names the member that is neither text nor number.
class BadEntry final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

WebApiFailure bad_answer(const char* key, const QStringList& args = {})
{
    return web_api_failure(WebApiFailure::Kind::bad_answer, core::Wording{QString::fromLatin1(key), args});
}

// A real answer nests four levels deep (answer, response, servers, entry); see MAX_JSON_DEPTH.
constexpr std::size_t MAX_ANSWER_DEPTH = core::MAX_JSON_DEPTH;
// What the parsed answer may take in memory, as parse_json_limited estimates it. A real answer of
// 5,000 servers takes about 11 MiB; a body within the byte cap made of the smallest values (empty
// objects in a list, members with 16-character names) would take over a gigabyte if nothing
// stopped it. A refused parse peaks at about 1.4 times the bound (the library takes a list apart
// through a copy of its elements), and the running program holds the body and its own 60-odd MiB
// besides: 64 MiB keeps the whole well under 256 MB.
constexpr std::size_t MAX_ANSWER_MEMORY = 64 * 1024 * 1024;

[[noreturn]] void bad_member(const char* member)
{
    throw BadEntry(member);
}

// The text of a scalar member as Steam's own tools would print it; objects and lists are refused.
QString scalar_text(const json& value, const char* member)
{
    switch (value.type()) {
    case json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
    case json::value_t::boolean:
        return QString::fromStdString(value.dump());
    case json::value_t::null:
        return QString();
    default:
        bad_member(member);
    }
}

// A port is a whole number from 1 to 65535, as a JSON number or as decimal text.
std::optional<int> port_number(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < 1 || value > 65535) {
        return std::nullopt;
    }
    return value;
}

bool truthy(const json& value)
{
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return value.get<long long>() != 0;
    case json::value_t::number_float:
        return value.get<double>() != 0.0;
    case json::value_t::string:
        return !value.get<std::string>().empty();
    case json::value_t::array:
    case json::value_t::object:
        return !value.empty();
    default:
        return false;
    }
}

}  // namespace

core::Result<std::vector<json>, WebApiFailure> entries_from_body(const QByteArray& body, const std::atomic_bool* cancel)
{
    auto parsed = core::parse_json_limited<json>(body, MAX_ANSWER_DEPTH, cancel, MAX_ANSWER_MEMORY);
    if (!parsed) {
        const core::JsonParseFailure& failure = parsed.error();
        switch (failure.kind) {
        case core::JsonParseFailure::Kind::cancelled:
            // Never shown: a cancelled load reports nothing.
            return web_api_failure(WebApiFailure::Kind::cancelled, core::as_it_came(QStringLiteral("cancelled")));
        case core::JsonParseFailure::Kind::too_large:
            return bad_answer("api_too_much_memory", {QString::number(MAX_ANSWER_MEMORY / (1024 * 1024))});
        case core::JsonParseFailure::Kind::too_deep:
            return bad_answer("api_too_deep", {QString::number(MAX_ANSWER_DEPTH)});
        case core::JsonParseFailure::Kind::syntax:
        case core::JsonParseFailure::Kind::number_too_large:
            break;
        }
        // The parser's own words, in English.
        return bad_answer("api_not_json", {QString::fromStdString(failure.parser_message)});
    }
    json& document = *parsed;
    if (!document.is_object()) {
        return bad_answer("api_not_object");
    }
    const auto response = document.find("response");
    if (response == document.end() || response->is_null()) {
        return std::vector<json>();
    }
    if (!response->is_object()) {
        return bad_answer("api_response_not_object");
    }
    const auto servers = response->find("servers");
    if (servers == response->end() || servers->is_null()) {
        return std::vector<json>();
    }
    if (!servers->is_array()) {
        return bad_answer("api_servers_not_list");
    }
    // Moved out, not copied: copying a json value recurses once per nesting level.
    return std::move(servers->get_ref<json::array_t&>());
}

namespace {

// The record of an entry that is an object; throws BadEntry for a member no server sends.
std::optional<core::ServerRecord> record_from_object(const json& entry, bool& address_refused)
{
    const auto member = [&entry](const char* key) -> const json* {
        const auto it = entry.find(key);
        return it == entry.end() ? nullptr : &*it;
    };

    const QString addr = member("addr") ? scalar_text(*member("addr"), "addr") : QString();
    const QString game_port_text = member("gameport") ? scalar_text(*member("gameport"), "gameport")
                                                      : QString::number(core::AMS2_CONFIG.default_port);
    QString address = addr;
    QString query_port_text = game_port_text;
    if (const qsizetype colon = addr.indexOf(u':'); colon >= 0) {
        address = addr.left(colon);
        const qsizetype next = addr.indexOf(u':', colon + 1);
        query_port_text = next < 0 ? addr.mid(colon + 1) : addr.mid(colon + 1, next - colon - 1);
    }

    int port = core::AMS2_CONFIG.default_port;
    int query_port = core::AMS2_CONFIG.default_port;
    const auto game_port_value = port_number(game_port_text);
    const auto query_port_value = port_number(query_port_text);
    if (game_port_value && query_port_value) {
        port = *game_port_value;
        query_port = *query_port_value;
    }

    if (address.isEmpty()) {
        return std::nullopt;
    }
    // Checked as a manually added server's address is, and stricter: a host name would be looked
    // up wherever the answer pointed, and anything else is no address at all.
    if (!core::is_dotted_ipv4(address)) {
        address_refused = true;
        return std::nullopt;
    }

    core::ServerRecord record;
    record.ip = address;
    record.port = port;
    record.query_port = query_port;
    if (const json* name = member("name")) {
        record.name = core::network_text(scalar_text(*name, "name"));
    } else {
        record.name = core::network_text(address + u':' + QString::number(port));
    }
    record.map = core::network_text(
        core::track_display_name(member("map") ? scalar_text(*member("map"), "map") : QStringLiteral("?")));
    const QString players = member("players") ? scalar_text(*member("players"), "players") : QStringLiteral("0");
    const QString max_players =
        member("max_players") ? scalar_text(*member("max_players"), "max_players") : QStringLiteral("0");
    record.set_players(core::network_text(players), core::network_text(max_players));
    const json* secure = member("secure");
    const bool secure_set = secure &&
        ((secure->is_boolean() && secure->get<bool>()) || (secure->is_number() && secure->get<double>() == 1.0));
    record.password_protected = secure_set || (member("password") && truthy(*member("password")));
    record.ping.reset();
    return record;
}

}  // namespace

core::Result<std::optional<core::ServerRecord>, WebApiFailure> record_from_entry(const json& entry,
                                                                                 bool* address_refused)
{
    bool refused = false;
    if (address_refused) {
        *address_refused = false;
    }
    if (!entry.is_object()) {
        return bad_answer("api_entry_not_object");
    }
    try {
        std::optional<core::ServerRecord> record = record_from_object(entry, refused);
        if (address_refused) {
            *address_refused = refused;
        }
        return record;
    } catch (const BadEntry& e) {
        return bad_answer("api_entry_member", {QString::fromUtf8(e.what())});
    }
}

void apply_live_info(core::ServerRecord& record, const ServerInfo& info)
{
    record.name = core::network_text(info.server_name);
    record.map = core::network_text(core::track_display_name(info.map_name));
    record.set_players(QString::number(info.player_count), QString::number(info.max_players));
    record.password_protected = info.password_protected;
    record.ping = info.ping;
}

}  // namespace lapwire::discovery
