#pragma once

#include "server_list/server_filter.h"

#include <QSortFilterProxyModel>
#include <QString>

#include <optional>
#include <vector>

class ServerTableModel;

// Decides which records the list shows (the filter bar's boxes and the search) and in which order.
// The filters are applied by a filter pass; rows that arrive later are shown whatever they say,
// until the next pass.
// The order is computed by sorted_order() over the shown cells' values and kept as a rank per
// record, because its rules (stable in the current order, reversed text order for names) are not
// a plain less-than between two rows.
class ServerFilterProxy final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit ServerFilterProxy(ServerTableModel* source, QObject* parent = nullptr);

    // Shows the records that pass the filters and the search, in the order they arrived, then
    // sorted by `col` when one is given: what a fresh list with these filters looks like.
    void apply_filters(const FilterState& filters, const QString& search_text, const std::optional<QString>& col,
                       bool reverse);

    // Orders the shown rows by `col` ("name", "map", "players" or "ping"), keeping the current
    // order among equal keys where the rule says so.
    void sort_by(const QString& col, bool reverse);

    // The record row shown at `proxy_row`.
    int record_row(int proxy_row) const;

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool passes(int source_row) const;
    // True when the players column sorts these rows by their text (some count is no whole number).
    bool players_fall_back(const QString& col, const std::vector<int>& record_rows) const;
    std::vector<std::size_t> order_of(const std::vector<int>& record_rows, const QString& col, bool reverse) const;
    // Each record row's rank: `record_rows` in `order` first, every other row after them.
    std::vector<long long> ranks_of(const std::vector<int>& record_rows, const std::vector<std::size_t>& order) const;
    void reset_order();
    // Ranks `record_rows` (in their current order) by `col`, the rest after them, and re-sorts.
    void order_rows(const std::vector<int>& record_rows, const QString& col, bool reverse);
    void resort();
    void rank_new_rows(const QModelIndex& parent, int first, int last);

    ServerTableModel* source_;
    FilterState filters_;
    QString term_;
    // Position of each record row in the current order; new rows go last.
    std::vector<long long> rank_;
    // Whether each record row passed the last filter pass (rows added since count as passed).
    std::vector<char> accepted_;
    // The order of every record by one column, kept while the records stay as they are.
    struct WholeOrder final {
        QString col;
        bool reverse = false;
        bool values_shown = false;
        bool players_fallback = false;
        std::vector<long long> rank;
    };
    std::optional<WholeOrder> whole_order_;
};
