/*
 * Works out the row order from the cell texts and returns it as row indices: {2, 0, 1} puts
 * rows[2] on top. The column picks the rule: players and ping become numeric keys for key_order(),
 * the rest go to text_order(), which also takes over when a player count cannot be read.
 */
#include "support/sorted_order.h"

#include "core/server_record.h"
#include "server_list/sort_order.h"

#include <algorithm>
#include <numeric>

using namespace lapwire::core;
using namespace lapwire::list;

namespace {

std::vector<std::size_t> text_order(const std::vector<SortRow>& rows, bool reverse)
{
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&rows](std::size_t l, std::size_t r) {
        const int c = compare_code_points(rows[l].text, rows[r].text);
        // Creation breaks ties, so the unstable std::sort still gives one fixed order as long as
        // creation values differ.
        return c != 0 ? c < 0 : rows[l].creation < rows[r].creation;
    });
    if (reverse) {
        std::reverse(order.begin(), order.end());
    }
    return order;
}

std::vector<std::size_t> key_order(const std::vector<long long>& keys, bool reverse)
{
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable in both directions: equal keys keep their current order.
    std::stable_sort(order.begin(), order.end(), [&keys, reverse](std::size_t l, std::size_t r) {
        // Swapping the comparison instead of reversing the result keeps ties in place: keys 5, 7,
        // 5 in descending order give 1, 0, 2.
        return reverse ? keys[l] > keys[r] : keys[l] < keys[r];
    });
    return order;
}

}  // namespace

std::vector<std::size_t> sorted_order(const std::vector<SortRow>& rows, ServerTableModel::Column column, bool reverse)
{
    if (column == ServerTableModel::PlayersColumn) {
        std::vector<long long> keys;
        keys.reserve(rows.size());
        for (const SortRow& row : rows) {
            const qsizetype slash = row.text.indexOf(u'/');
            long long key = 0;
            if (slash >= 0 && !parse_whole_number(row.text.left(slash), key)) {
                return text_order(rows, reverse);
            }
            keys.push_back(slash >= 0 ? key : 0);
        }
        return key_order(keys, reverse);
    }
    if (column == ServerTableModel::PingColumn) {
        std::vector<long long> keys;
        keys.reserve(rows.size());
        for (const SortRow& row : rows) {
            const QString& text = row.text;
            // toLongLong() would accept a sign or surrounding spaces, so a text such as "-5" is
            // caught here and gets 9999.
            const bool digits = !text.isEmpty() &&
                std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            bool ok = false;
            const long long value = digits ? text.toLongLong(&ok) : 9999;
            // Digits too long for a long long leave ok false and rank as 9999 as well.
            keys.push_back(digits && ok ? value : 9999);
        }
        return key_order(keys, reverse);
    }
    return text_order(rows, reverse);
}
