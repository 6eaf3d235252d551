/*
 * Turns the recent servers file into a list and back. Reading checks the file as a whole first,
 * where a fault ends in a RecentFailure, then entry by entry, where a fault costs that entry alone
 * and adds a line to skipped. The entries that pass are sorted by time before duplicates and the
 * excess are dropped, since both steps rely on the newest coming first. Writing builds the JSON in
 * the member names the reader looks for, so the two must change together.
 */
#include "favorites/recent_store.h"

#include "core/json_file.h"
#include "core/network_text.h"
#include "core/server_address.h"
#include "core/server_record.h"
#include "favorites/friends_store.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace lapwire::favorites {

namespace {

std::optional<int> port_of(const nlohmann::ordered_json& value)
{
    // A port written as 27015.0 or as the text "27015" is no integer in JSON and gives nothing.
    if (value.is_number_unsigned() || value.is_number_integer()) {
        // Read as 64 bits before the range check: 4294994311 is refused here, where a plain int
        // could wrap it to 27015.
        const auto port = value.get<std::int64_t>();
        if (port >= 1 && port <= 65535) {
            return static_cast<int>(port);
        }
    }
    return std::nullopt;
}

// A missing member and one that is no string both give an empty text, so the caller's check of the
// value has to cover these cases too.
QString text_of(const nlohmann::ordered_json& object, const char* member)
{
    const auto found = object.find(member);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

}  // namespace

QString RecentServer::address_key() const
{
    return core::ServerRecord::make_address_key(ip, QString::number(port));
}

core::Result<RecentRead, RecentFailure> read_recent_file(const QString& path)
{
    auto read = core::read_json_file(path);
    if (!read) {
        // No file yet is a success with an empty list, so RecentServers::load() reports nothing
        // and has nothing to keep aside.
        if (read.error().kind == core::JsonFileFailure::Kind::missing) {
            return RecentRead{};
        }
        return RecentFailure{RecentFailure::Kind::unreadable, read.error().detail};
    }
    const nlohmann::ordered_json& value = *read;
    // The order of the tests matters: operator[] on a const JSON object requires the key to exist,
    // so contains() has to come first.
    if (!value.is_object() || !value.contains("servers") || !value["servers"].is_array()) {
        return RecentFailure{RecentFailure::Kind::not_a_list,
                             QStringLiteral("the file holds no list of recent servers")};
    }
    const nlohmann::ordered_json& list = value["servers"];
    RecentRead result;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Counts from 1 by the position in the file, before any sorting: the entry at index 0 is
        // reported as "Recent server 1".
        const auto skip = [&](const QString& why) {
            result.skipped.push_back(QStringLiteral("Recent server %1 was left out: %2").arg(i + 1).arg(why));
        };
        const nlohmann::ordered_json& entry = list[i];
        if (!entry.is_object()) {
            skip(QStringLiteral("it is not an object"));
            continue;
        }
        RecentServer server;
        // Tested here because text_of would turn a missing name into an empty one. A name that is
        // present but empty is accepted.
        if (!entry.contains("name") || !entry["name"].is_string()) {
            skip(QStringLiteral("it has no name"));
            continue;
        }
        server.name = core::network_text(text_of(entry, "name"));
        server.ip = text_of(entry, "address");
        if (!core::is_valid_server_host(server.ip)) {
            skip(QStringLiteral("it has no valid address"));
            continue;
        }
        const std::optional<int> port = entry.contains("port") ? port_of(entry["port"]) : std::nullopt;
        if (!port) {
            skip(QStringLiteral("it has no port from 1 to 65535"));
            continue;
        }
        server.port = *port;
        // Only the details window asks on it, and it falls back on the game port: a query port
        // that is missing or not one is no reason to leave the server out.
        server.query_port = entry.contains("query_port") ? port_of(entry["query_port"]).value_or(0) : 0;
        server.joined = utc_time_from_text(text_of(entry, "joined"));
        if (!server.joined.isValid()) {
            skip(QStringLiteral("it has no time of joining with its time zone"));
            continue;
        }
        result.servers.push_back(std::move(server));
    }
    // Newest first, whatever order a hand-edited file had; then one entry per server, the newest.
    std::stable_sort(result.servers.begin(), result.servers.end(),
                     [](const RecentServer& a, const RecentServer& b) { return a.joined > b.joined; });
    // After the sort the first entry met for a key is its newest: of joins at 10:00 and 12:00 the
    // 12:00 one stays. At equal times the stable sort keeps the one listed first in the file.
    QSet<QString> keys;
    std::vector<RecentServer> kept;
    for (RecentServer& server : result.servers) {
        // Tested before the limit, so a repeated server met when the list is already full is
        // reported as a duplicate and does not end the loop.
        if (keys.contains(server.address_key())) {
            result.skipped.push_back(QStringLiteral("A recent server was listed twice; the older entry was left out"));
            continue;
        }
        // Reached only by a server not kept yet. With 53 different servers the 51st adds one line
        // for all three left over and ends the loop.
        if (kept.size() == MAX_RECENT_SERVERS) {
            result.skipped.push_back(
                QStringLiteral("The recent servers beyond the newest %1 were left out").arg(MAX_RECENT_SERVERS));
            break;
        }
        // The key is taken before the move, which leaves the ip it is built from unspecified.
        keys.insert(server.address_key());
        kept.push_back(std::move(server));
    }
    result.servers = std::move(kept);
    return result;
}

nlohmann::ordered_json recent_to_json(const std::vector<RecentServer>& servers)
{
    // ordered_json keeps the order of insertion, so the assignments below also fix the order of
    // the members in the file.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RecentServer& server : servers) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["name"] = server.name.toStdString();
        entry["address"] = server.ip.toStdString();
        entry["port"] = server.port;
        // An unknown query port, held as 0, is left out of the file; the reader turns the missing
        // member back into 0.
        if (server.query_port >= 1 && server.query_port <= 65535) {
            entry["query_port"] = server.query_port;
        }
        // This text must stay readable to utc_time_from_text, or the next load leaves the entry
        // out.
        entry["joined"] = utc_time_text(server.joined).toStdString();
        list.push_back(std::move(entry));
    }
    nlohmann::ordered_json file = nlohmann::ordered_json::object();
    file["version"] = RECENT_FILE_VERSION;
    file["servers"] = std::move(list);
    return file;
}

std::optional<RecentFailure> write_recent_file(const QString& path, const std::vector<RecentServer>& servers)
{
    if (const std::optional<core::JsonFileFailure> failure = core::write_json_file(path, recent_to_json(servers))) {
        return RecentFailure{RecentFailure::Kind::not_written, failure->detail};
    }
    return std::nullopt;
}

}  // namespace lapwire::favorites
