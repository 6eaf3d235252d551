#pragma once

#include "server_list/server_table_model.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// One row as the sort sees it: the text of the sorted column and when the row was created.
struct SortRow final {
    QString text;
    std::uint64_t creation = 0;
};

// The order of the list's rows, written down as a plain function from the texts the cells show:
// the list's proxy must give the same order (its tests compare the two).
//
// The new order of `rows` (indices into it) for a click on `column` (name, track, players or
// ping); `reverse` sorts descending.
//  - players: the whole number before the first "/" (0 without a "/"); when any row's text there is
//    not a whole number, the whole sort falls back to the text order. Equal keys keep their order.
//  - ping: digits as their number, anything else 9999. Equal keys keep their order.
//  - name, map and the fallback: by character codes, equal texts by creation; descending reverses
//    the whole order.
std::vector<std::size_t> sorted_order(const std::vector<SortRow>& rows, lapwire::list::ServerTableModel::Column column,
                                      bool reverse);
