#pragma once

#include "core/result.h"
#include "core/server_record.h"
#include "core/texts.h"
#include "favorites/live_status.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace lapwire::favorites {

// recent.json: the servers the user joined, newest first, one entry per address and game port:
//
//     {
//       "version": 1,
//       "servers": [
//         {
//           "name": "Orvanti GT3",
//           "address": "203.0.113.7",
//           "port": 27015,
//           "query_port": 27016,
//           "joined": "2026-12-16T15:08:00Z"
//         }
//       ]
//     }
//
// "query_port" is there when the list knew it at the join. A join password is never part of it: a
// recent server has no member for one.

inline constexpr int RECENT_FILE_VERSION = 1;
inline constexpr std::size_t MAX_RECENT_SERVERS = 50;

struct RecentServer final {
    QString name;  // as the list showed it when joined, cleaned like every network text
    QString ip;
    int port = 0;        // the game port
    QDateTime joined;    // UTC
    int query_port = 0;  // where the server answers queries; 0 when not known
};

// Why the recent servers could not be read or written.
struct RecentFailure final {
    enum class Kind {
        unreadable,      // the file exists but cannot be read, or holds no JSON
        not_a_list,      // it holds JSON, but no object with a list of servers
        not_kept_aside,  // the file that could not be used could not be copied aside
        not_written,     // the file could not be replaced
    };
    Kind kind;
    QString detail;  // why, in words for a message; never any of the file's text
};

// What a readable file held, newest first, and an English line for each entry left out.
struct RecentRead final {
    std::vector<RecentServer> servers;
    QStringList skipped;
};

// Reads the file; a missing file is an empty list. Entries without a name, a valid address, a port
// from 1 to 65535 or a time with its zone are skipped, and so are an address and port listed
// before and everything past MAX_RECENT_SERVERS.
core::Result<RecentRead, RecentFailure> read_recent_file(const QString& path);

nlohmann::ordered_json recent_to_json(const std::vector<RecentServer>& servers);

// Writes the whole list atomically, readable by its owner only. Returns the failure, or nothing.
std::optional<RecentFailure> write_recent_file(const QString& path, const std::vector<RecentServer>& servers);

// The recently joined servers for the whole run, and the file they live in. A file that could not
// be used at start-up, whole or in part, is copied aside before the first save replaces it. Knows
// no widget.
class RecentServers final {
public:
    explicit RecentServers(QString recent_file);

    // Reads the file. Returns the lines for the caller to print: one when the file cannot be used,
    // one for each entry left out.
    QStringList load();
    // Writes the whole list. Returns the failure, or nothing on success.
    std::optional<RecentFailure> save();

    const std::vector<RecentServer>& servers() const { return servers_; }
    std::size_t size() const { return servers_.size(); }
    const RecentServer& at(std::size_t index) const { return servers_.at(index); }
    bool file_kept_aside_at_save() const { return keep_aside_; }
    const QString& file() const { return file_; }

    // A join of this server at `when`: it goes to the top with this name and time, leaving its
    // older entry; the oldest beyond MAX_RECENT_SERVERS is dropped. `query_port` is 0 when not
    // known. False (nothing changes) for an address or port that could never be joined.
    bool record_join(const QString& name, const QString& ip, int port,
                     const QDateTime& when = QDateTime::currentDateTimeUtc(), int query_port = 0);
    void clear() { servers_.clear(); }

private:
    QString file_;
    std::vector<RecentServer> servers_;
    bool keep_aside_ = false;
};

// How long ago a server was joined, in the user's language: "just now" under a minute (and for a
// time ahead of `now`, a clock that was set back), then whole minutes, hours and days, and from 30
// days on the date it was joined on, in this computer's time zone.
QString joined_ago_text(const QDateTime& then, const QDateTime& now, const core::Translate& t);

// The recent servers as a list shows them: a status dot, the name, the players and when each was
// last joined, newest first. What a row shows is worked out when the rows are refreshed, like the
// favorites' list. Needs Qt Core only.
class RecentModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { StatusColumn = 0, NameColumn, PlayersColumn, JoinedColumn, ColumnCount };
    enum Role {
        // The row's LiveStatus, as an int.
        StatusRole = Qt::UserRole + 1,
        // When the server was last joined, as a QDateTime in UTC (for sorting and a tool tip).
        JoinedRole,
        // The server's address key, which stays with it when the rows are reordered.
        AddressRole,
    };
    using Clock = std::function<QDateTime()>;

    // `t` gives the texts of the language in force; `clock` the time "ago" counts from.
    RecentModel(const RecentServers& recent, core::Translate t, Clock clock = &QDateTime::currentDateTimeUtc,
                QObject* parent = nullptr);

    void set_headings(const QStringList& headings);

    // Takes a finished load's records (or, with `servers_loaded` false, none) and refreshes.
    void set_live_status(const core::ServerIndex& index, bool servers_loaded);
    // A new load has started: the next refresh shows every status as unknown.
    void forget_live_status() { servers_loaded_ = false; }
    const core::ServerIndex& live_index() const { return live_index_; }
    bool servers_loaded() const { return servers_loaded_; }

    // Works the rows out again from the list and the clock. Rows that stay the same servers in the
    // same order change in place; a join that reorders them resets the model.
    void refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row final {
        QString key;  // address key
        QString name;
        LiveState live;
        QDateTime joined;
        QString joined_text;
    };
    Row row_for(std::size_t index, const QDateTime& now) const;

    const RecentServers& recent_;
    core::Translate t_;
    Clock clock_;
    core::ServerIndex live_index_;
    bool servers_loaded_ = false;
    std::vector<Row> rows_;
    QStringList headings_;
};

}  // namespace lapwire::favorites
