#pragma once

#include "server_list/server_filter.h"

#include <QSortFilterProxyModel>
#include <QString>

#include <array>
#include <vector>

class ServerTableModel;

// Decides which records the list shows (the filter bar's boxes and the search) and in which order,
// with Qt's own filtering and sorting over the model's typed records:
//  - A filter pass shows the records that pass in the order they arrived, sorted by the given
//    column: what a fresh list with these filters looks like. Rows that arrive after a pass are
//    shown whatever they say, at the end, until the next pass.
//  - sort() (a heading click) orders the shown rows and keeps their current order among equal
//    players counts and pings; names and tracks never tie (arrival order breaks them).
//  - The order never changes by itself while rows arrive or their cells fill in.
//  - A new load (the model's reset) starts unsorted, in arrival order.
class ServerFilterProxy final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit ServerFilterProxy(ServerTableModel* source, QObject* parent = nullptr);

    // A filter pass, sorted by `column` in `order` afterwards (-1: in arrival order).
    void apply_filters(const FilterState& filters, const QString& search_text, int column, Qt::SortOrder order);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The record row shown at `proxy_row`.
    int record_row(int proxy_row) const;

    // A flat list: rows never have children, and every row is the same kind of row. Answered here
    // because a tree view asks both of every row after each filter pass, and the base class maps
    // each row to the model to answer.
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool passes(int source_row) const;
    // Whether players sort by their text for these rows: some count there is no whole number.
    bool players_as_text(const std::vector<int>& rows) const;
    // Fills keys_ for a sort by `column`.
    void prepare_keys(int column);
    // Each record row's place in the order of every record by this column's text (code points,
    // then arrival).
    const std::vector<long long>& text_rank(int column);
    void forget_text_ranks();

    ServerTableModel* source_;
    FilterState filters_;
    QString term_;
    // The model's row count at the last filter pass; later rows are shown until the next one.
    int rows_at_last_pass_ = 0;
    bool players_as_text_ = false;
    // What lessThan() compares, one number per record row: players and ping as numbers (equal
    // numbers keep their order), names, tracks and players read as text as their rank in the
    // text order. Comparing texts in lessThan() made a keystroke with 5,000 records measurably
    // slower (bench_filters), so texts are ranked once per set of records and kept here.
    std::vector<long long> keys_;
    std::array<std::vector<long long>, 5> text_ranks_;
};
