/*
 * Presents the favorites as a flat table from a cache of one finished row per favorite, so data()
 * never touches the book. Rows are built from the book and the live status last set. The book
 * sends no signal: whoever edits it does so first and then calls favorite_added(),
 * favorite_removed() or refresh(). The first two compare the sizes of book and cache, and fall
 * back to a full refresh when these do not differ by exactly one.
 */
#include "favorites/favorites_model.h"

#include "core/ams2_config.h"
#include "core/texts.h"
#include "favorites/favorites_book.h"

namespace lapwire::favorites {

FavoritesModel::FavoritesModel(const FavoritesBook& book, QObject* parent) : QAbstractTableModel(parent), book_(book)
{
    for (std::size_t i = 0; i < book_.size(); ++i) {
        rows_.push_back(row_for(i));
    }
}

void FavoritesModel::set_headings(const QStringList& headings)
{
    headings_ = headings;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void FavoritesModel::set_live_status(const LiveIndex& index, bool servers_loaded)
{
    // Both values are stored before refresh(), because row_for() reads them for each row.
    live_index_ = index;
    servers_loaded_ = servers_loaded;
    refresh();
}

FavoritesModel::Row FavoritesModel::row_for(std::size_t index) const
{
    const Favorite& favorite = book_.at(index);
    Row row;
    // A favorite without a name keeps the name older versions of the program gave it.
    row.name = favorite.name.value_or(core::same_in_every_language(QStringLiteral("unnamed_favorite")));
    // A favorite without a usable port is looked up under the game's default port, and one without
    // an address under an empty one.
    const QString port = port_text(favorite.port).value_or(QString::number(core::AMS2_CONFIG.default_port));
    const LiveState live = live_state(live_index_, servers_loaded_, favorite.ip.value_or(QString()), port);
    row.status = live.status;
    row.players = live.players;
    return row;
}

void FavoritesModel::refresh()
{
    // A different number of rows cannot be told by dataChanged, so the model is reset, which costs
    // the views their selection. With equal sizes the rows are rewritten in place and the
    // selection stays.
    if (rows_.size() != book_.size()) {
        beginResetModel();
        rows_.clear();
        for (std::size_t i = 0; i < book_.size(); ++i) {
            rows_.push_back(row_for(i));
        }
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i] = row_for(i);
    }
    // Without rows there is no last index to name, as rowCount() - 1 would be -1.
    if (!rows_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
}

void FavoritesModel::favorite_added()
{
    // The book already holds the new favorite: with 3 rows cached it must have 4, and the new one
    // is taken to be the last, at index 3.
    if (book_.size() != rows_.size() + 1) {
        refresh();
        return;
    }
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    rows_.push_back(row_for(rows_.size()));
    endInsertRows();
}

void FavoritesModel::favorite_removed(int index)
{
    // The sizes show that one favorite is gone, not which one, so the caller has to pass the index
    // it had before the removal.
    if (index < 0 || index >= rowCount() || book_.size() + 1 != rows_.size()) {
        refresh();
        return;
    }
    beginRemoveRows(QModelIndex(), index, index);
    rows_.erase(rows_.begin() + index);
    endRemoveRows();
}

int FavoritesModel::rowCount(const QModelIndex& parent) const
{
    // Items of a flat table have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FavoritesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FavoritesModel::data(const QModelIndex& index, int role) const
{
    // Also checks that row and column are in range, which the unchecked rows_[] below relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (index.column() == NameColumn) {
            return row.name;
        }
        return index.column() == PlayersColumn ? row.players : QString();
    // Answered for each column, as an int; the status has no display text.
    case StatusRole:
        return static_cast<int>(row.status);
    case Qt::TextAlignmentRole:
        if (index.column() != NameColumn) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
        return {};
    default:
        return {};
    }
}

QVariant FavoritesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        // Until set_headings() has given enough texts, a column's heading is empty instead of an
        // access past the list's end.
        return section < headings_.size() ? headings_.at(section) : QString();
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(section == NameColumn ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                                         : Qt::Alignment(Qt::AlignCenter));
    }
    return {};
}

}  // namespace lapwire::favorites
