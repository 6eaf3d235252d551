#include "favorites/recent_servers.h"

#include "core/json_file.h"
#include "core/network_text.h"
#include "core/server_address.h"
#include "favorites/friends_store.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <utility>

namespace lapwire::favorites {

namespace {

QString address_key(const RecentServer& server)
{
    return core::ServerRecord::make_address_key(server.ip, QString::number(server.port));
}

std::optional<int> port_of(const nlohmann::ordered_json& value)
{
    if (value.is_number_unsigned() || value.is_number_integer()) {
        const auto port = value.get<std::int64_t>();
        if (port >= 1 && port <= 65535) {
            return static_cast<int>(port);
        }
    }
    return std::nullopt;
}

QString text_of(const nlohmann::ordered_json& object, const char* member)
{
    const auto found = object.find(member);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

}  // namespace

core::Result<RecentRead, RecentFailure> read_recent_file(const QString& path)
{
    auto read = core::read_json_file(path);
    if (!read) {
        if (read.error().kind == core::JsonFileFailure::Kind::missing) {
            return RecentRead{};
        }
        return RecentFailure{RecentFailure::Kind::unreadable, read.error().detail};
    }
    const nlohmann::ordered_json& value = *read;
    if (!value.is_object() || !value.contains("servers") || !value["servers"].is_array()) {
        return RecentFailure{RecentFailure::Kind::not_a_list,
                             QStringLiteral("the file holds no list of recent servers")};
    }
    const nlohmann::ordered_json& list = value["servers"];
    RecentRead result;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto skip = [&](const QString& why) {
            result.skipped.push_back(QStringLiteral("Recent server %1 was left out: %2").arg(i + 1).arg(why));
        };
        const nlohmann::ordered_json& entry = list[i];
        if (!entry.is_object()) {
            skip(QStringLiteral("it is not an object"));
            continue;
        }
        RecentServer server;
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
    QSet<QString> keys;
    std::vector<RecentServer> kept;
    for (RecentServer& server : result.servers) {
        if (keys.contains(address_key(server))) {
            result.skipped.push_back(QStringLiteral("A recent server was listed twice; the older entry was left out"));
            continue;
        }
        if (kept.size() == MAX_RECENT_SERVERS) {
            result.skipped.push_back(
                QStringLiteral("The recent servers beyond the newest %1 were left out").arg(MAX_RECENT_SERVERS));
            break;
        }
        keys.insert(address_key(server));
        kept.push_back(std::move(server));
    }
    result.servers = std::move(kept);
    return result;
}

nlohmann::ordered_json recent_to_json(const std::vector<RecentServer>& servers)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RecentServer& server : servers) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["name"] = server.name.toStdString();
        entry["address"] = server.ip.toStdString();
        entry["port"] = server.port;
        if (server.query_port >= 1 && server.query_port <= 65535) {
            entry["query_port"] = server.query_port;
        }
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
    const QString key = address_key(joined);
    std::erase_if(servers_, [&key](const RecentServer& server) { return address_key(server) == key; });
    servers_.insert(servers_.begin(), std::move(joined));
    if (servers_.size() > MAX_RECENT_SERVERS) {
        servers_.resize(MAX_RECENT_SERVERS);
    }
    return true;
}

QString joined_ago_text(const QDateTime& then, const QDateTime& now, const core::Translate& t)
{
    if (!then.isValid() || !now.isValid()) {
        return {};
    }
    constexpr qint64 MINUTE = 60;
    constexpr qint64 HOUR = 60 * MINUTE;
    constexpr qint64 DAY = 24 * HOUR;
    const qint64 seconds = then.secsTo(now);
    if (seconds < MINUTE) {
        return t(QStringLiteral("just_now"));
    }
    if (seconds < HOUR) {
        return t(QStringLiteral("minutes_ago")).arg(seconds / MINUTE);
    }
    if (seconds < DAY) {
        return t(QStringLiteral("hours_ago")).arg(seconds / HOUR);
    }
    if (seconds < 2 * DAY) {
        return t(QStringLiteral("one_day_ago"));
    }
    if (seconds < 30 * DAY) {
        return t(QStringLiteral("days_ago")).arg(seconds / DAY);
    }
    return then.toLocalTime().date().toString(t(QStringLiteral("date_format")));
}

RecentModel::RecentModel(const RecentServers& recent, core::Translate t, Clock clock, QObject* parent)
    : QAbstractTableModel(parent), recent_(recent), t_(std::move(t)), clock_(std::move(clock))
{
    const QDateTime now = clock_();
    for (std::size_t i = 0; i < recent_.size(); ++i) {
        rows_.push_back(row_for(i, now));
    }
}

void RecentModel::set_headings(const QStringList& headings)
{
    headings_ = headings;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void RecentModel::set_live_status(const core::ServerIndex& index, bool servers_loaded)
{
    live_index_ = index;
    servers_loaded_ = servers_loaded;
    refresh();
}

RecentModel::Row RecentModel::row_for(std::size_t index, const QDateTime& now) const
{
    const RecentServer& server = recent_.at(index);
    Row row;
    row.key = address_key(server);
    // A server that sent no name is known by its address.
    row.name = server.name.trimmed().isEmpty() ? server.ip + u':' + QString::number(server.port) : server.name;
    row.live = live_state(live_index_, servers_loaded_, server.ip, QString::number(server.port));
    row.joined = server.joined;
    row.joined_text = joined_ago_text(server.joined, now, t_);
    return row;
}

void RecentModel::refresh()
{
    const QDateTime now = clock_();
    bool same_servers = rows_.size() == recent_.size();
    for (std::size_t i = 0; same_servers && i < rows_.size(); ++i) {
        same_servers = rows_[i].key == address_key(recent_.at(i));
    }
    if (!same_servers) {
        beginResetModel();
        rows_.clear();
        for (std::size_t i = 0; i < recent_.size(); ++i) {
            rows_.push_back(row_for(i, now));
        }
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i] = row_for(i, now);
    }
    if (!rows_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
}

int RecentModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecentModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecentModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case NameColumn:
            return row.name;
        case PlayersColumn:
            return row.live.players;
        case JoinedColumn:
            return row.joined_text;
        default:
            return QString();
        }
    case StatusRole:
        return static_cast<int>(row.live.status);
    case JoinedRole:
        return row.joined;
    case AddressRole:
        return row.key;
    case Qt::TextAlignmentRole:
        if (index.column() == StatusColumn || index.column() == PlayersColumn) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
        return {};
    default:
        return {};
    }
}

QVariant RecentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return headings_.value(section);
    }
    if (role == Qt::TextAlignmentRole) {
        const bool centred = section == StatusColumn || section == PlayersColumn;
        return QVariant::fromValue(centred ? Qt::Alignment(Qt::AlignCenter)
                                           : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return {};
}

}  // namespace lapwire::favorites
