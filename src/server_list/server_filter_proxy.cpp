/*
 * Filters and sorts the server table for its view. Both apply_filters() and sort() first fill
 * keys_ with one integer per source row, so that a comparison never has to fetch a cell. Those
 * integers come from a cache per column, which is emptied when the source resets, gains rows or
 * changes data. Between passes nothing is reordered or filtered again by itself, and rows that
 * arrive in the meantime are let through until the next pass.
 */
#include "server_list/server_filter_proxy.h"

#include "server_list/server_table_model.h"
#include "server_list/sort_order.h"

#include <algorithm>
#include <numeric>

namespace lapwire::list {

static_assert(ServerTableModel::ColumnCount == 5, "one ColumnKeys per column");

ServerFilterProxy::ServerFilterProxy(ServerTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source)
{
    setSourceModel(source);
    // The order changes only when asked for, never by itself while rows arrive or fill in.
    setDynamicSortFilter(false);
    setSortRole(ServerTableModel::SortRole);
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        // With no rows counted as tested, everything loaded after a reset is shown until the next
        // apply_filters().
        rows_at_last_pass_ = 0;
        forget_keys();
        // Column -1 returns to arrival order. The base class is called directly because there are
        // no keys to prepare.
        QSortFilterProxyModel::sort(-1);
    });
    connect(source, &QAbstractItemModel::rowsInserted, this, &ServerFilterProxy::forget_keys);
    connect(source, &QAbstractItemModel::dataChanged, this, &ServerFilterProxy::forget_keys);
}

// Empties the per-column cache only. keys_ is a copy and stays, so the current order still has its
// keys until the next sort or pass replaces them.
void ServerFilterProxy::forget_keys()
{
    for (ColumnKeys& keys : columns_) {
        keys.numbers.clear();
        keys.texts.clear();
        keys.text_count = 0;
        keys.text_ranks.clear();
    }
}

// Reads a column's sort values once and sorts them into numbers and texts. Later calls return the
// cached result until forget_keys() runs.
ServerFilterProxy::ColumnKeys& ServerFilterProxy::column_keys(int column)
{
    ColumnKeys& keys = columns_[static_cast<std::size_t>(column)];
    const auto rows = static_cast<std::size_t>(source_->rowCount());
    // One key per row means the cache is current, since every change in the source empties it.
    if (keys.numbers.size() == rows) {
        return keys;
    }
    keys.numbers.assign(rows, 0);
    keys.texts.assign(rows, false);
    keys.text_count = 0;
    keys.text_ranks.clear();
    for (std::size_t row = 0; row < rows; ++row) {
        const QVariant value = source_->index(static_cast<int>(row), column).data(ServerTableModel::SortRole);
        if (value.typeId() == QMetaType::QString) {
            keys.texts[row] = true;
            ++keys.text_count;
        } else if (value.isValid()) {
            // A cell without a value keeps the 0 assigned above and sorts level with a real zero.
            keys.numbers[row] = value.toLongLong();
        }
    }
    return keys;
}

// Turns the column's texts into ranks, so that text can be compared as integers too. For the texts
// b, a, b the sorted row order is 1, 0, 2, and the ranks by row are 1, 0, 2: row 1 comes first.
const std::vector<long long>& ServerFilterProxy::text_ranks(int column)
{
    ColumnKeys& keys = column_keys(column);
    if (keys.text_ranks.size() == keys.numbers.size()) {
        return keys.text_ranks;
    }
    std::vector<QString> texts;
    texts.reserve(keys.numbers.size());
    for (std::size_t row = 0; row < keys.numbers.size(); ++row) {
        const QModelIndex cell = source_->index(static_cast<int>(row), column);
        // A number in a mixed column is ranked by the text it displays, so that all rows are
        // compared as the same kind.
        texts.push_back(cell.data(keys.texts[row] ? int(ServerTableModel::SortRole) : int(Qt::DisplayRole)).toString());
    }
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&texts](std::size_t l, std::size_t r) {
        const int c = compare_code_points(texts[l], texts[r]);
        // Equal texts fall back to the row number, giving each row its own rank and the sort a
        // definite result.
        return c != 0 ? c < 0 : l < r;
    });
    keys.text_ranks.assign(order.size(), 0);
    for (std::size_t place = 0; place < order.size(); ++place) {
        keys.text_ranks[order[place]] = static_cast<long long>(place);
    }
    return keys.text_ranks;
}

// Decides whether a column is compared as text. A column of one kind is settled by the count
// alone; a mixed one is text only if a row accepted by the callback holds text. One text among 100
// rows thus leaves the order numeric while its row is filtered out.
template <typename Shown> bool ServerFilterProxy::sorts_as_text(int column, Shown shown)
{
    const ColumnKeys& keys = column_keys(column);
    if (keys.text_count == 0 || keys.text_count == keys.numbers.size()) {
        return keys.text_count != 0;
    }
    for (std::size_t row = 0; row < keys.texts.size(); ++row) {
        if (keys.texts[row] && shown(static_cast<int>(row))) {
            return true;
        }
    }
    return false;
}

void ServerFilterProxy::prepare_keys(int column, bool as_text)
{
    if (column < 0 || column >= ServerTableModel::ColumnCount) {
        // Arrival order: nothing is compared.
        keys_.clear();
        return;
    }
    // Copied rather than referenced, because the cache may be emptied while this order is still in
    // use.
    keys_ = as_text ? text_ranks(column) : column_keys(column).numbers;
}

void ServerFilterProxy::apply_filters(const FilterState& filters, const QString& search_text, int column,
                                      Qt::SortOrder order)
{
    // The filters and the term must be stored before the keys are prepared, because passes() reads
    // both to tell which rows will be shown.
    filters_ = filters;
    term_ = search_term(search_text);
    rows_at_last_pass_ = source_->rowCount();
    const bool sortable = column >= 0 && column < ServerTableModel::ColumnCount;
    prepare_keys(column, sortable && sorts_as_text(column, [this](int row) { return passes(row); }));
    if (column != sortColumn() || order != sortOrder()) {
        // Sets the column the pass sorts by; the rows it orders here are mapped afresh below.
        QSortFilterProxyModel::sort(column, order);
    }
    // Filters every row again and sorts the result, starting from arrival order.
    invalidate();
}

// Reorders the rows already shown without testing the filters again, so the choice between numbers
// and text looks at the current mapping instead of passes().
void ServerFilterProxy::sort(int column, Qt::SortOrder order)
{
    // The rows shown, found only when the column mixes numbers and texts.
    std::vector<bool> shown;
    const auto is_shown = [this, &shown](int row) {
        // Filled on the first question and reused after that. A question implies at least one
        // source row, so an empty vector can only mean it is not filled yet.
        if (shown.empty()) {
            shown.assign(static_cast<std::size_t>(source_->rowCount()), false);
            for (int i = 0; i < rowCount(); ++i) {
                shown[static_cast<std::size_t>(record_row(i))] = true;
            }
        }
        return shown[static_cast<std::size_t>(row)];
    };
    const bool sortable = column >= 0 && column < ServerTableModel::ColumnCount;
    prepare_keys(column, sortable && sorts_as_text(column, is_shown));
    QSortFilterProxyModel::sort(column, order);
}

// Maps a shown row to its row in the source model; a row out of range gives -1.
int ServerFilterProxy::record_row(int proxy_row) const
{
    return mapToSource(index(proxy_row, 0)).row();
}

Qt::ItemFlags ServerFilterProxy::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

bool ServerFilterProxy::filterAcceptsRow(int source_row, const QModelIndex&) const
{
    // If the last pass saw 40 rows, row 40 and later ones are accepted untested until the next
    // pass.
    return source_row >= rows_at_last_pass_ || passes(source_row);
}

bool ServerFilterProxy::passes(int source_row) const
{
    const core::ServerRecord& record = source_->record(source_row);
    // The model keeps every record's name and track in lower case, made once when the record
    // arrived: lower-casing them here made each keystroke several times slower.
    if (!term_.isEmpty() && !source_->search_name(source_row).contains(term_) &&
        !source_->search_map(source_row).contains(term_)) {
        return false;
    }
    // The term was matched above, so an empty one is passed to skip the slower text match.
    return !is_filtered_out(record, filters_, QString(), source_->friends_on(source_row).size());
}

bool ServerFilterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto l = static_cast<std::size_t>(left.row());
    const auto r = static_cast<std::size_t>(right.row());
    // keys_ is empty in arrival order and too short for rows that came after it was filled. Such
    // rows compare as not less, which avoids reading past the end.
    if (l >= keys_.size() || r >= keys_.size()) {
        return false;
    }
    return keys_[l] < keys_[r];
}

}  // namespace lapwire::list
