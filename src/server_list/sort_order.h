#pragma once

#include "core/server_record.h"
#include "server_list/server_table_model.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// One row as the sort sees it: the text of the sorted column and when the row was created.
struct SortRow final {
    QString text;
    std::uint64_t creation = 0;
};

// The order of the list's rows, written down once as plain functions: the list's proxy must give
// the same order (its tests compare the two).
//
// The new order of `rows` (indices into it) for a click on `column` (name, track, players or
// ping); `reverse` sorts descending.
//  - players: the whole number before the first "/" (0 without a "/"); when any row's text there is
//    not a whole number, the whole sort falls back to the text order. Equal keys keep their order.
//  - ping: digits as their number, anything else 9999. Equal keys keep their order.
//  - name, map and the fallback: by character codes, equal texts by creation; descending reverses
//    the whole order.
std::vector<std::size_t> sorted_order(const std::vector<SortRow>& rows, ServerTableModel::Column column, bool reverse);

// The order of rows whose keys are already numbers (players and ping read once when the record
// was made): by key, equal keys keeping their order, in both directions.
std::vector<std::size_t> sorted_order_by_number(const std::vector<long long>& keys, bool reverse);

// Compares by Unicode code points (not UTF-16 units), so "Z" < "a" and astral characters sort
// after every other character: negative, zero or positive.
int compare_code_points(const QString& a, const QString& b);

// The number the ping column sorts by: its milliseconds, 9999 for none (shown as "-").
long long ping_sort_key(const std::optional<int>& ping);
