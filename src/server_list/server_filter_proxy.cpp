#include "server_list/server_filter_proxy.h"

#include "server_list/server_table_model.h"
#include "server_list/sort_order.h"

#include <algorithm>
#include <numeric>

ServerFilterProxy::ServerFilterProxy(ServerTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source)
{
    setSourceModel(source);
    // The order changes only when asked for, never by itself while rows arrive or fill in.
    setDynamicSortFilter(false);
    setSortRole(ServerTableModel::SortRole);
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        rows_at_last_pass_ = 0;
        forget_text_ranks();
        QSortFilterProxyModel::sort(-1);
    });
    connect(source, &QAbstractItemModel::rowsInserted, this, &ServerFilterProxy::forget_text_ranks);
    connect(source, &QAbstractItemModel::dataChanged, this, &ServerFilterProxy::forget_text_ranks);
}

void ServerFilterProxy::forget_text_ranks()
{
    for (auto& rank : text_ranks_) {
        rank.clear();
    }
}

const std::vector<long long>& ServerFilterProxy::text_rank(int column)
{
    std::vector<long long>& rank = text_ranks_[static_cast<std::size_t>(column)];
    if (static_cast<int>(rank.size()) == source_->rowCount()) {
        return rank;
    }
    std::vector<QString> texts;
    texts.reserve(static_cast<std::size_t>(source_->rowCount()));
    for (int row = 0; row < source_->rowCount(); ++row) {
        texts.push_back(source_->cell_text(row, column));
    }
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&texts](int l, int r) {
        const int c = compare_code_points(texts[static_cast<std::size_t>(l)], texts[static_cast<std::size_t>(r)]);
        return c != 0 ? c < 0 : l < r;
    });
    rank.assign(order.size(), 0);
    for (std::size_t place = 0; place < order.size(); ++place) {
        rank[static_cast<std::size_t>(order[place])] = static_cast<long long>(place);
    }
    return rank;
}

void ServerFilterProxy::prepare_keys(int column)
{
    const int rows = source_->rowCount();
    const bool values = source_->values_shown();
    if (column == ServerTableModel::NameColumn || column == ServerTableModel::MapColumn ||
        (column == ServerTableModel::PlayersColumn && values && players_as_text_)) {
        keys_ = text_rank(column);
        return;
    }
    keys_.assign(static_cast<std::size_t>(rows), 0);
    if (!values || (column != ServerTableModel::PlayersColumn && column != ServerTableModel::PingColumn)) {
        // Blank cells during a load, and the lock column: all equal, so the order stays.
        return;
    }
    for (int row = 0; row < rows; ++row) {
        const ServerRecord& record = source_->record(row);
        keys_[static_cast<std::size_t>(row)] =
            column == ServerTableModel::PlayersColumn ? record.player_count.value_or(-1) : ping_sort_key(record.ping);
    }
}

void ServerFilterProxy::apply_filters(const FilterState& filters, const QString& search_text, int column,
                                      Qt::SortOrder order)
{
    filters_ = filters;
    term_ = search_term(search_text);
    rows_at_last_pass_ = source_->rowCount();
    if (column == ServerTableModel::PlayersColumn) {
        // Only rows without a whole-number count can turn the players order into text order.
        std::vector<int> uncounted;
        for (int row = 0; row < source_->rowCount(); ++row) {
            if (!source_->record(row).player_count && passes(row)) {
                uncounted.push_back(row);
            }
        }
        players_as_text_ = players_as_text(uncounted);
    }
    prepare_keys(column);
    if (column != sortColumn() || order != sortOrder()) {
        // Sets the column the pass sorts by; the rows it orders here are mapped afresh below.
        QSortFilterProxyModel::sort(column, order);
    }
    // Filters every row again and sorts the result, starting from arrival order.
    invalidate();
}

void ServerFilterProxy::sort(int column, Qt::SortOrder order)
{
    if (column == ServerTableModel::PlayersColumn) {
        std::vector<int> shown;
        shown.reserve(static_cast<std::size_t>(rowCount()));
        for (int i = 0; i < rowCount(); ++i) {
            shown.push_back(record_row(i));
        }
        players_as_text_ = players_as_text(shown);
    }
    prepare_keys(column);
    QSortFilterProxyModel::sort(column, order);
}

bool ServerFilterProxy::players_as_text(const std::vector<int>& rows) const
{
    return source_->values_shown() &&
        std::any_of(rows.begin(), rows.end(), [this](int row) { return !source_->record(row).player_count; });
}

int ServerFilterProxy::record_row(int proxy_row) const
{
    return mapToSource(index(proxy_row, 0)).row();
}

bool ServerFilterProxy::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && rowCount() > 0;
}

Qt::ItemFlags ServerFilterProxy::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

bool ServerFilterProxy::filterAcceptsRow(int source_row, const QModelIndex&) const
{
    return source_row >= rows_at_last_pass_ || passes(source_row);
}

bool ServerFilterProxy::passes(int source_row) const
{
    const ServerRecord& record = source_->record(source_row);
    // The model keeps every record's name and track in lower case, made once when the record
    // arrived: lower-casing them here made each keystroke several times slower.
    if (!term_.isEmpty() && !source_->search_name(source_row).contains(term_) &&
        !source_->search_map(source_row).contains(term_)) {
        return false;
    }
    return !is_filtered_out(record, filters_, QString());
}

bool ServerFilterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto l = static_cast<std::size_t>(left.row());
    const auto r = static_cast<std::size_t>(right.row());
    if (l >= keys_.size() || r >= keys_.size()) {
        return false;
    }
    return keys_[l] < keys_[r];
}
