#pragma once

#include "server_list/server_filter.h"

#include <QSortFilterProxyModel>
#include <QString>

#include <array>
#include <vector>

namespace lapwire::list {

class ServerTableModel;

// Decides which records the list shows (the filter bar's boxes and the search) and in which order,
// with Qt's own filtering and sorting over the model's typed records. What a column sorts by is the
// model's SortRole; the proxy only compares those values:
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

    // A flat list: every row is the same kind of row and never has children. Answered here
    // because a tree view asks it of every row after each filter pass (and, told so, asks no more
    // whether the row has children), and the base class maps each row to the model to answer.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
    // Compares the rows' SortRole values as prepare_keys() laid them out.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // One column's SortRole values for every record row, read once per set of records and values.
    struct ColumnKeys final {
        // The numbers; 0 where the value is a text or blank (all equal).
        std::vector<long long> numbers;
        // Whether each row's value is a text, and how many are.
        std::vector<bool> texts;
        std::size_t text_count = 0;
        // Each row's place in the text order of every row (code points, then arrival): its value
        // where that is a text, else the text the cell shows. Made when first needed.
        std::vector<long long> text_ranks;
    };

    bool passes(int source_row) const;
    // The column's values, read from the model when the records or their values changed.
    ColumnKeys& column_keys(int column);
    const std::vector<long long>& text_ranks(int column);
    // Whether the column sorts as text for the rows `shown` tells: a column whose values are
    // numbers sorts by them, but one text among the sorted rows (a players count in words) turns
    // the whole sort into text order, by what the cells show.
    template <typename Shown> bool sorts_as_text(int column, Shown shown);
    // Fills keys_ for a sort by `column`.
    void prepare_keys(int column, bool as_text);
    void forget_keys();

    ServerTableModel* source_;
    FilterState filters_;
    QString term_;
    // The model's row count at the last filter pass; later rows are shown until the next one.
    int rows_at_last_pass_ = 0;
    // What lessThan() compares, one number per record row: numbers as they are (equal numbers keep
    // their order), texts as their rank in the text order. Reading the values and comparing texts
    // in lessThan() made a keystroke with 5,000 records measurably slower (bench_filters), so the
    // values are read and texts ranked once per set of records and kept here.
    std::vector<long long> keys_;
    std::array<ColumnKeys, 5> columns_;
};

}  // namespace lapwire::list
