#pragma once

#include "core/server_record.h"
#include "favorites/live_status.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

namespace lapwire::favorites {

class FavoritesBook;

// The favorites as the panel's list shows them: a status, the name and the player count of each,
// in the book's order. What a row shows is worked out when the rows are refreshed and kept until
// the next refresh, so a load that starts does not grey the dots before its end brings news.
class FavoritesModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { StatusColumn = 0, NameColumn, PlayersColumn, ColumnCount };
    enum Role {
        // The row's Status, as an int.
        StatusRole = Qt::UserRole + 1,
    };
    // Online when the last finished load listed the favorite's address and game port, offline
    // when a finished load did not, unknown before any load has finished.
    using Status = LiveStatus;
    // The records of the last finished load, by address key.
    using LiveIndex = core::ServerIndex;

    explicit FavoritesModel(const FavoritesBook& book, QObject* parent = nullptr);

    void set_headings(const QStringList& headings);

    // Takes a finished load's records (or, with `servers_loaded` false, none) and refreshes.
    void set_live_status(const LiveIndex& index, bool servers_loaded);
    // A new load has started: the next refresh shows every status as unknown, until the load's
    // end brings new records. The rows stay as they are now.
    void forget_live_status() { servers_loaded_ = false; }
    const LiveIndex& live_index() const { return live_index_; }
    bool servers_loaded() const { return servers_loaded_; }

    // Works the rows out again from the book, keeping the selection where the rows stay.
    void refresh();
    // The book got a favorite at its end / lost the one at `index`.
    void favorite_added();
    void favorite_removed(int index);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row final {
        QString name;
        Status status = Status::unknown;
        QString players;
    };
    Row row_for(std::size_t index) const;

    const FavoritesBook& book_;
    LiveIndex live_index_;
    bool servers_loaded_ = false;
    std::vector<Row> rows_;
    QStringList headings_;
};

}  // namespace lapwire::favorites
