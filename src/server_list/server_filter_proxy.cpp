#include "server_list/server_filter_proxy.h"

#include "server_list/server_table_model.h"
#include "server_list/sort_order.h"

#include <algorithm>

ServerFilterProxy::ServerFilterProxy(ServerTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source)
{
    setSourceModel(source);
    // The order changes only when asked for, never by itself while rows arrive or fill in.
    setDynamicSortFilter(false);
    setSortRole(ServerTableModel::SortRole);
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        rows_at_last_pass_ = 0;
        QSortFilterProxyModel::sort(-1);
    });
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
    QSortFilterProxyModel::sort(column, order);
}

template <typename Rows>
bool ServerFilterProxy::players_as_text(const Rows& rows) const
{
    return source_->values_shown() &&
           std::any_of(rows.begin(), rows.end(), [this](int row) { return !source_->record(row).player_count; });
}

int ServerFilterProxy::record_row(int proxy_row) const
{
    return mapToSource(index(proxy_row, 0)).row();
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

// The keys are read from the records themselves rather than through data(SortRole): a sort of a
// few thousand rows makes some hundred thousand comparisons, and a QVariant for each side of each
// one was most of a keystroke's time. The keys are the ones SortRole gives.
bool ServerFilterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int l = left.row();
    const int r = right.row();
    const ServerRecord& a = source_->record(l);
    const ServerRecord& b = source_->record(r);
    const bool values = source_->values_shown();
    switch (sortColumn()) {
    case ServerTableModel::PlayersColumn:
        if (!values) {
            return false;
        }
        if (!players_as_text_) {
            // Every row being sorted has a count here; value_or only guards a row that is not.
            return a.player_count.value_or(-1) < b.player_count.value_or(-1);
        }
        if (const int c = compare_code_points(a.players, b.players); c != 0) {
            return c < 0;
        }
        return l < r;
    case ServerTableModel::PingColumn:
        return values && ping_sort_key(a.ping) < ping_sort_key(b.ping);
    case ServerTableModel::NameColumn:
    case ServerTableModel::MapColumn: {
        const bool name = sortColumn() == ServerTableModel::NameColumn;
        if (const int c = compare_code_points(name ? a.name : a.map, name ? b.name : b.map); c != 0) {
            return c < 0;
        }
        return l < r;
    }
    default:
        return l < r;
    }
}
