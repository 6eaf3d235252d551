#include "server_list/server_filter_proxy.h"

#include "server_list/server_table_model.h"
#include "server_list/sort_order.h"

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
    connect(source, &QAbstractItemModel::modelReset, this, [this] { reset_order(); });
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
    if (col && column_of(*col) >= 0) {
        order_rows(shown, *col, reverse);
        return;
    }
    reset_order();
}

void ServerFilterProxy::reset_order()
{
    accepted_.resize(static_cast<std::size_t>(source_->rowCount()), 1);
    rank_.resize(static_cast<std::size_t>(source_->rowCount()));
    std::iota(rank_.begin(), rank_.end(), 0LL);
    next_rank_ = static_cast<long long>(rank_.size());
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
    const int column = column_of(col);
    // A row's creation is its arrival.
    std::vector<SortRow> rows;
    rows.reserve(record_rows.size());
    for (int row : record_rows) {
        rows.push_back(SortRow{source_->cell_text(row, column), static_cast<std::uint64_t>(row)});
    }
    const std::vector<std::size_t> order = sorted_order(rows, col, reverse);
    rank_.assign(static_cast<std::size_t>(source_->rowCount()), -1);
    long long rank = 0;
    for (std::size_t index : order) {
        rank_[static_cast<std::size_t>(record_rows[index])] = rank++;
    }
    // Hidden rows rank after the shown ones; a filter pass orders afresh anyway.
    for (long long& r : rank_) {
        if (r < 0) {
            r = rank++;
        }
    }
    next_rank_ = rank;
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
    rank_.resize(static_cast<std::size_t>(source_->rowCount()));
    accepted_.resize(static_cast<std::size_t>(source_->rowCount()), 1);
    for (int row = first; row <= last; ++row) {
        rank_[static_cast<std::size_t>(row)] = next_rank_++;
    }
}
