#pragma once

#include "core/friend_match.h"
#include "core/server_roster.h"
#include "server_list/server_table_model.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace lapwire::list {

// The drivers of the answered rosters, ready to be searched as the user types: every name is
// folded once, so a keystroke only compares. The rosters arrive one by one and the find window
// passes the whole list on each time, so a roster that has not changed since the last update
// keeps its folded names: over a load, each name is folded once, not once per refresh.
class DriverDirectory final {
public:
    struct Entry final {
        QString driver;      // as the server sent it
        QString folded;      // core::driver_name_key(driver)
        std::size_t roster;  // index into the roster list it was made from, or NO_ROSTER
    };
    // The roster of a friend's row when no server lists them.
    static constexpr std::size_t NO_ROSTER = static_cast<std::size_t>(-1);

    DriverDirectory() = default;
    explicit DriverDirectory(const core::RosterList& rosters);

    // Takes the rosters as they are now. A roster at the same place with the same server, state
    // and names as at the last update keeps its entries; any other is folded afresh. Returns the
    // places whose entries changed, those of rosters no longer there included, in rising order.
    std::vector<std::size_t> update(const core::RosterList& rosters);

    // The entries whose name contains `search_text` (as core::driver_name_key() folds it), in roster
    // order and, within a roster, in the order the server sent its players. An empty search lists
    // every driver. The pointers hold until the next update.
    std::vector<const Entry*> find(const QString& search_text) const;
    // The entries of the roster at `index`, in the order the server sent its players.
    const std::vector<Entry>& entries_of(std::size_t index) const { return rosters_.at(index).entries; }
    // How many names have been folded since the directory was made.
    std::size_t names_folded() const { return names_folded_; }

private:
    struct Roster final {
        std::shared_ptr<core::ServerRecord> server;
        core::ServerRoster::State state = core::ServerRoster::State::asking;
        QStringList drivers;  // shares the caller's list while it stays unchanged
        std::vector<Entry> entries;
    };

    std::vector<Roster> rosters_;
    std::size_t names_folded_ = 0;
};

// The drivers the find window shows: lock cell, driver, server, players and ping. Cells come from
// the server's record as it is now, so a live pass's numbers show at the next repaint. Needs Qt
// Core only; the lock picture, where there is one, is the delegate's.
//
// Who the friends are and where they drive is not matched here: it comes as core::FriendsOnServers
// (core::find_friends, or the program's one result) over the same rosters. With friends only on,
// the rows are the friends instead: a friend who is driving has a row for each server with a
// driver of that name (two people may share one; a server listing it twice is one row), a friend
// no answered roster lists has one row with no server. The drivers come first, then the friends
// seen nowhere, each part by name; the search narrows both.
//
// sort() orders the rows by a column; until then they come as found (roster order, or the friends'
// parts by name). By driver: the friends first, then by name (the order the find window starts
// with); by any other column: by its value, then the friends first, then by name. Descending turns
// the column's own order only: by driver, Z to A with the friends still first. The friends seen
// nowhere stay after the drivers whatever the order.
class DriverResultsModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { LockColumn = 0, DriverColumn, ServerColumn, PlayersColumn, PingColumn, ColumnCount };
    // The same role as the server list's, so that one delegate draws the lock in both.
    // The same roles as the server list's, so that one delegate draws the lock and the friends'
    // mark in both.
    enum Role { ProtectedRole = ServerTableModel::ProtectedRole, FriendsRole = ServerTableModel::FriendsRole };

    explicit DriverResultsModel(QObject* parent = nullptr);

    void set_headings(const QStringList& headings);
    // Whether a protected server's lock cell holds a red circle symbol as its text.
    void set_lock_symbol_shown(bool shown);

    // Takes new rosters, and the friends found on them, and shows what the current search finds.
    void set_rosters(core::RosterList rosters, const core::FriendsOnServers& friends_on = {});
    // Shows the drivers whose name contains `search_text`.
    void set_search(const QString& search_text);
    // The server list's numbers changed: every cell is repainted from the records.
    void refresh_values();

    // The friends changed (they are found on the rosters last set): the friends' rows and marks
    // follow. A seat on a roster the model does not have (another server at its place) is left out.
    void set_friends_on(const core::FriendsOnServers& friends_on);
    // Shows only the friends, or every driver again.
    void set_friends_only();
    // The friends' driver cells carry the friends' mark in every view, and `text` is its tool tip
    // and spoken description ("Friend").
    void set_friend_text(const QString& text);
    bool is_friend(int row) const;
    void set_all_drivers();
    bool friends_only() const { return friends_only_; }
    // What the server cell says for a friend seen on no server.
    void set_not_seen_text(const QString& text);
    // With friends only on: of the friends the search leaves (all without one), how many are driving.
    std::size_t friends_driving() const { return friends_driving_; }
    std::size_t friends_matching() const { return friends_matching_; }
    // With friends only on: how many friends there are, whatever the search.
    std::size_t friends_count() const { return friends_.size(); }

    const core::RosterList& rosters() const { return rosters_; }
    // The driver on a row: as the server sent the name, or the friend's as listed when seen nowhere.
    QString driver(int row) const;
    // The row's server; null for a friend seen on no server and for a row that is not there.
    std::shared_ptr<core::ServerRecord> server(int row) const;
    // Whether the row is a friend's whom no server lists.
    bool not_seen(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Orders the rows (see above); a row's persistent indexes, a selection's too, follow it.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sort_column() const { return sort_column_; }
    Qt::SortOrder sort_order() const { return sort_order_; }

private:
    // Takes the friends as listed and found; true when the friends' marks changed.
    bool take_friends(const core::FriendsOnServers& friends_on);
    // Fills shown_ from the directory, the search and the friends.
    void find_rows();
    void find_friend_rows();
    // Orders shown_ by the chosen column, the drivers and the friends seen nowhere each in their part.
    void order_rows();
    struct Ranked final {
        const DriverDirectory::Entry* entry;
        std::size_t roster;  // entry->roster, kept for when the entry is gone
        bool is_friend;
    };
    Ranked ranked(const DriverDirectory::Entry* entry) const;
    bool comes_before(const Ranked& first, const Ranked& second) const;
    static bool in_found_order(const Ranked& first, const Ranked& second);
    // The drivers of every roster in the chosen order: made afresh when the order or the friends
    // change, and with only the changed rosters' drivers merged in when the rosters change, so that
    // a keystroke only filters it.
    void make_order();
    void merge_into_order(const std::vector<std::size_t>& changed);
    bool entry_is_friend(const DriverDirectory::Entry& entry) const;
    QVariant not_seen_data(const QModelIndex& index, int role) const;
    // A driver cell's friends' mark, its tool tip and spoken text; none for the other roles.
    std::optional<QVariant> friend_mark_data(const DriverDirectory::Entry& entry, int role) const;

    core::RosterList rosters_;
    DriverDirectory directory_;
    QString search_text_;
    std::vector<const DriverDirectory::Entry*> shown_;
    bool friends_only_ = false;
    // Each friend once (the first one listed of a key), in the list's order, and where found.
    std::vector<core::FriendsOnServers::Whereabouts> friends_;
    // With friends only on, the rows of the friends driving and of those seen nowhere; shown_
    // points into them.
    std::vector<DriverDirectory::Entry> friend_rows_;
    std::vector<DriverDirectory::Entry> not_seen_;
    std::size_t friends_driving_ = 0;
    std::size_t friends_matching_ = 0;
    QSet<QString> friend_keys_;
    QString friend_text_;
    int sort_column_ = -1;
    std::vector<Ranked> ordered_;
    bool ordered_valid_ = false;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
    QString not_seen_text_;
    QStringList headings_;
    bool lock_symbol_shown_ = true;
};

}  // namespace lapwire::list
