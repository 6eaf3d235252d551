#pragma once

#include "core/server_record.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lapwire::list {

// The records of the current load as the list's rows, in the order they arrived. Column 0 is the
// lock cell, then name, track, players and ping. Players and ping stay blank until the load has
// finished. Every cell is made from the typed record; nothing is stored as text. Needs Qt Core
// only: the lock picture, where there is one, is the delegate's.
class ServerTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { LockColumn = 0, NameColumn, MapColumn, PlayersColumn, PingColumn, ColumnCount };
    enum Role {
        // What the column sorts by, the one place the list's order is defined (the proxy only
        // compares these values): players as a number, or the shown text where the count is not a
        // whole number (one such row among those sorted puts them all in the text order of what
        // their cells show); ping as its milliseconds with none last; names and tracks as text.
        // Texts compare by code points (compare_code_points()), equal texts by arrival; equal
        // numbers keep their order. Blank cells during a load, and the lock column (no value),
        // sort as equal.
        SortRole = Qt::UserRole + 1,
        // Whether the server asks for a password (bool), for whoever draws the lock.
        ProtectedRole,
        // On the name cell: the friends driving on the server (QStringList, names as reported),
        // empty where there are none.
        FriendsRole,
    };
    explicit ServerTableModel(QObject* parent = nullptr);

    // Whether a protected server's lock cell holds a red circle symbol as its text: it does when
    // no lock picture is drawn over the cell.
    void set_lock_symbol_shown(bool shown);
    void set_headings(const QStringList& headings);
    // The words of a name cell's tool tip and spoken description where friends drive, "%1" for
    // their names (the "friends_on_server" text of the user's language).
    void set_friends_text(const QString& text);

    // What a server usually has at this hour of the week, by its address key, where that is known.
    using UsualPlayers = std::function<std::optional<double>(const QString& address_key)>;
    // The players cell's tool tip and spoken description then says it, in `text` ("%1" for the
    // count, the "usual_at_this_time" text of the user's language). Asked when the cell's tip is
    // asked for, so that it follows the hour; none given, the cell has no tip.
    void set_usual_players(UsualPlayers usual);
    void set_usual_text(const QString& text);

    // The friends driving on each server, by the server's address key (ServerRecord::address_key),
    // names as reported: two drivers may share a name. Replaces the whole map, and repaints the
    // name cells of the rows whose friends changed. The map is kept across clear() and applies to
    // rows that arrive later; an empty map takes every mark away.
    void set_friends_on(QHash<QString, QStringList> friends);
    // The friends on a row's server; empty where there are none.
    const QStringList& friends_on(int row) const { return friends_[static_cast<std::size_t>(row)]; }

    void clear();
    void append(std::shared_ptr<core::ServerRecord> record);
    void set_values_shown(bool shown);
    // Writes a live pass's values (name, track, players, lock, ping) into the records they belong
    // to; the addresses stay. False when none of the records is in the list any more.
    bool update_values(const std::vector<core::LiveUpdate>& updates);
    // The row of a record, or -1.
    int row_of(const core::ServerRecord* record) const;
    bool values_shown() const { return values_shown_; }

    const std::vector<std::shared_ptr<core::ServerRecord>>& records() const { return records_; }
    const core::ServerRecord& record(int row) const { return *records_[static_cast<std::size_t>(row)]; }
    std::shared_ptr<core::ServerRecord> record_at(int row) const;
    // Lower-cased name and track, made once per record so that a search keystroke does not redo it.
    const QString& search_name(int row) const { return search_keys_[static_cast<std::size_t>(row)].first; }
    const QString& search_map(int row) const { return search_keys_[static_cast<std::size_t>(row)].second; }

    // The text a cell shows.
    QString cell_text(int row, int column) const;

    // Without the base class's checks through rowCount() and columnCount(): the proxy asks for
    // indexes many thousand times per filter pass.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // set_friends_on() changed the friends of at least one row.
    void friends_changed();

private:
    // The cell's SortRole value.
    QVariant sort_key(int row, int column) const;
    // The name cell's tool tip and spoken description where friends drive; empty otherwise.
    QString friends_description(int row) const;
    // The players cell's: what the server usually has at this hour; empty where nothing is known.
    QString usual_description(int row) const;

    std::vector<std::shared_ptr<core::ServerRecord>> records_;
    std::vector<std::pair<QString, QString>> search_keys_;
    // By address key, as given; and each row's share of it, so that painting and filtering look
    // nothing up.
    QHash<QString, QStringList> friends_by_address_;
    std::vector<QStringList> friends_;
    QString friends_text_;
    UsualPlayers usual_players_;
    QString usual_text_;
    bool lock_symbol_shown_ = true;
    QStringList headings_;
    bool values_shown_ = false;
};

}  // namespace lapwire::list
