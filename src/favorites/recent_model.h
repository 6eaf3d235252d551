#pragma once

#include "core/server_record.h"
#include "core/texts.h"
#include "favorites/live_status.h"
#include "favorites/recent_servers.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <vector>

namespace lapwire::favorites {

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
