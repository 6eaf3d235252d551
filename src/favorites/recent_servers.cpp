/*
 * Holds the recent joins in memory, newest first, and moves them to and from disk through
 * read_recent_file and write_recent_file. load() sets the flag save() consults: after a read that
 * failed or left entries out, the next save copies the old file aside before replacing it.
 * record_join() changes memory only, so its caller has to save().
 */
#include "favorites/recent_servers.h"

#include "core/json_file.h"
#include "core/network_text.h"
#include "core/server_address.h"

#include <algorithm>
#include <utility>

namespace lapwire::favorites {

RecentServers::RecentServers(QString recent_file) : file_(std::move(recent_file)) {}

QStringList RecentServers::load()
{
    auto read = read_recent_file(file_);
    if (!read) {
        keep_aside_ = true;
        servers_.clear();
        return {QStringLiteral("Error loading the recent servers: ") + read.error().detail};
    }
    // What was left out is lost at the next save: the whole file is kept first.
    keep_aside_ = !read->skipped.isEmpty();
    servers_ = std::move(read->servers);
    return read->skipped;
}

std::optional<RecentFailure> RecentServers::save()
{
    if (keep_aside_) {
        // A failed copy returns before the write with the flag still set, so the next save tries
        // the copy again.
        if (const std::optional<core::JsonFileFailure> failure = core::keep_unreadable_file_aside(file_)) {
            return RecentFailure{RecentFailure::Kind::not_kept_aside, failure->detail};
        }
        keep_aside_ = false;
    }
    return write_recent_file(file_, servers_);
}

bool RecentServers::record_join(const QString& name, const QString& ip, int port, const QDateTime& when, int query_port)
{
    if (!core::is_valid_server_host(ip) || port < 1 || port > 65535) {
        return false;
    }
    RecentServer joined{core::network_text(name), ip, port, when.toUTC(),
                        query_port >= 1 && query_port <= 65535 ? query_port : 0};
    const QString key = joined.address_key();
    // Erased before the insert, so a rejoin moves a server up: A, B, C and a join of C give C, A,
    // B.
    std::erase_if(servers_, [&key](const RecentServer& server) { return server.address_key() == key; });
    servers_.insert(servers_.begin(), std::move(joined));
    if (servers_.size() > MAX_RECENT_SERVERS) {
        servers_.resize(MAX_RECENT_SERVERS);
    }
    return true;
}

}  // namespace lapwire::favorites
