#include "server_list/server_filter_proxy.h"

#include "server_list/server_table_model.h"
#include "server_list/sort_order.h"

#include <algorithm>
#include <numeric>

namespace {

int column_of(const QString& col)
{
    if (col == u"name") {
        return ServerTableModel::NameColumn;
    }
    if (col == u"map") {
        return ServerTableModel::MapColumn;
    }
    if (col == u"players") {
        return ServerTableModel::PlayersColumn;
    }
    if (col == u"ping") {
        return ServerTableModel::PingColumn;
    }
    return -1;
}

}  // namespace

ServerFilterProxy::ServerFilterProxy(ServerTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source)
{
    setSourceModel(source);
    // The order changes only when asked for, never by itself while rows arrive.
    setDynamicSortFilter(false);
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        whole_order_.reset();
        reset_order();
    });
    // Rows are always sorted by their rank; lessThan() ignores the column.
    sort(0);
    connect(source, &QAbstractItemModel::rowsInserted, this, &ServerFilterProxy::rank_new_rows);
}

void ServerFilterProxy::apply_filters(const FilterState& filters, const QString& search_text,
                                      const std::optional<QString>& col, bool reverse)
{
    filters_ = filters;
    term_ = search_term(search_text);
    std::vector<int> shown;
    shown.reserve(static_cast<std::size_t>(source_->rowCount()));
    accepted_.assign(static_cast<std::size_t>(source_->rowCount()), 0);
    for (int row = 0; row < source_->rowCount(); ++row) {
        if (passes(row)) {
            accepted_[static_cast<std::size_t>(row)] = 1;
            shown.push_back(row);
        }
    }
    if (!col || column_of(*col) < 0) {
        reset_order();
        return;
    }
    // The shown rows in arrival order, sorted, are the whole list sorted with the hidden rows left
    // out, since every order keeps arrival order among equal keys. So a keystroke reuses the order
    // of the whole list, unless the players column falls back to text order for some rows only.
    const bool fallback = players_fall_back(*col, shown);
    if (!whole_order_ || whole_order_->col != *col || whole_order_->reverse != reverse ||
        whole_order_->values_shown != source_->values_shown()) {
        std::vector<int> all(static_cast<std::size_t>(source_->rowCount()));
        std::iota(all.begin(), all.end(), 0);
        whole_order_ = WholeOrder{*col, reverse, source_->values_shown(), players_fall_back(*col, all),
                                  ranks_of(all, order_of(all, *col, reverse))};
    }
    if (whole_order_->players_fallback == fallback) {
        rank_ = whole_order_->rank;
        resort();
        return;
    }
    order_rows(shown, *col, reverse);
}

bool ServerFilterProxy::players_fall_back(const QString& col, const std::vector<int>& record_rows) const
{
    if (col != u"players" || !source_->values_shown()) {
        return false;
    }
    return std::any_of(record_rows.begin(), record_rows.end(),
                       [this](int row) { return !source_->record(row).player_count; });
}

std::vector<std::size_t> ServerFilterProxy::order_of(const std::vector<int>& record_rows, const QString& col,
                                                     bool reverse) const
{
    const int column = column_of(col);
    // Players and ping sort by the numbers read when the record was made; blank cells (during a
    // load) and players that are not whole numbers go by the shown text.
    if (source_->values_shown() && (column == ServerTableModel::PingColumn ||
                                    (column == ServerTableModel::PlayersColumn && !players_fall_back(col, record_rows)))) {
        std::vector<long long> keys;
        keys.reserve(record_rows.size());
        for (int row : record_rows) {
            const ServerRecord& record = source_->record(row);
            keys.push_back(column == ServerTableModel::PingColumn ? ping_sort_key(record.ping) : *record.player_count);
        }
        return sorted_order_by_number(keys, reverse);
    }
    // A row's creation is its arrival.
    std::vector<SortRow> rows;
    rows.reserve(record_rows.size());
    for (int row : record_rows) {
        rows.push_back(SortRow{source_->cell_text(row, column), static_cast<std::uint64_t>(row)});
    }
    return sorted_order(rows, col, reverse);
}

std::vector<long long> ServerFilterProxy::ranks_of(const std::vector<int>& record_rows,
                                                   const std::vector<std::size_t>& order) const
{
    std::vector<long long> rank(static_cast<std::size_t>(source_->rowCount()), -1);
    long long next = 0;
    for (std::size_t index : order) {
        rank[static_cast<std::size_t>(record_rows[index])] = next++;
    }
    // Rows left out rank after the ordered ones; a filter pass orders afresh anyway.
    for (long long& r : rank) {
        if (r < 0) {
            r = next++;
        }
    }
    return rank;
}

void ServerFilterProxy::reset_order()
{
    accepted_.resize(static_cast<std::size_t>(source_->rowCount()), 1);
    rank_.resize(static_cast<std::size_t>(source_->rowCount()));
    std::iota(rank_.begin(), rank_.end(), 0LL);
    resort();
}

void ServerFilterProxy::sort_by(const QString& col, bool reverse)
{
    if (column_of(col) < 0) {
        return;
    }
    std::vector<int> shown;
    shown.reserve(static_cast<std::size_t>(rowCount()));
    for (int i = 0; i < rowCount(); ++i) {
        shown.push_back(record_row(i));
    }
    order_rows(shown, col, reverse);
}

void ServerFilterProxy::order_rows(const std::vector<int>& record_rows, const QString& col, bool reverse)
{
    rank_ = ranks_of(record_rows, order_of(record_rows, col, reverse));
    resort();
}

void ServerFilterProxy::resort()
{
    // Maps the rows afresh: the filter pass's verdicts and the new ranks in one go.
    invalidate();
}

int ServerFilterProxy::record_row(int proxy_row) const
{
    return mapToSource(index(proxy_row, 0)).row();
}

bool ServerFilterProxy::filterAcceptsRow(int source_row, const QModelIndex&) const
{
    const auto row = static_cast<std::size_t>(source_row);
    return row >= accepted_.size() || accepted_[row] != 0;
}

bool ServerFilterProxy::passes(int source_row) const
{
    const ServerRecord& record = source_->record(source_row);
    if (!term_.isEmpty() && !source_->search_name(source_row).contains(term_) &&
        !source_->search_map(source_row).contains(term_)) {
        return false;
    }
    // The search is done above on the cached lower-case texts; the boxes are checked here.
    return !is_filtered_out(record, filters_, QString());
}

bool ServerFilterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return rank_[static_cast<std::size_t>(left.row())] < rank_[static_cast<std::size_t>(right.row())];
}

void ServerFilterProxy::rank_new_rows(const QModelIndex&, int first, int last)
{
    whole_order_.reset();
    rank_.resize(static_cast<std::size_t>(source_->rowCount()));
    accepted_.resize(static_cast<std::size_t>(source_->rowCount()), 1);
    for (int row = first; row <= last; ++row) {
        // Rows only ever arrive at the end, and ranks are a permutation of the rows: a new row's
        // rank is its row.
        rank_[static_cast<std::size_t>(row)] = row;
    }
}
