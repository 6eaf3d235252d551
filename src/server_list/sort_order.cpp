#include "server_list/sort_order.h"

#include <algorithm>
#include <numeric>

namespace {

// Compares by Unicode code points (not UTF-16 units), so "Z" < "a" and astral characters sort last.
int compare_code_points(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = a.at(i).unicode();
        char32_t cb = b.at(j).unicode();
        if (QChar::isHighSurrogate(ca) && i + 1 < a.size() && a.at(i + 1).isLowSurrogate()) {
            ca = QChar::surrogateToUcs4(a.at(i), a.at(i + 1));
            ++i;
        }
        if (QChar::isHighSurrogate(cb) && j + 1 < b.size() && b.at(j + 1).isLowSurrogate()) {
            cb = QChar::surrogateToUcs4(b.at(j), b.at(j + 1));
            ++j;
        }
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i < a.size()) {
        return 1;
    }
    if (j < b.size()) {
        return -1;
    }
    return 0;
}

std::vector<std::size_t> text_order(const std::vector<SortRow>& rows, bool reverse)
{
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&rows](std::size_t l, std::size_t r) {
        const int c = compare_code_points(rows[l].text, rows[r].text);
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
        return reverse ? keys[l] > keys[r] : keys[l] < keys[r];
    });
    return order;
}

}  // namespace

std::vector<std::size_t> sorted_order_by_number(const std::vector<long long>& keys, bool reverse)
{
    return key_order(keys, reverse);
}

long long ping_sort_key(const std::optional<int>& ping)
{
    return ping && *ping >= 0 ? *ping : 9999;
}

std::vector<std::size_t> sorted_order(const std::vector<SortRow>& rows, const QString& col, bool reverse)
{
    if (col == u"players") {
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
    if (col == u"ping") {
        std::vector<long long> keys;
        keys.reserve(rows.size());
        for (const SortRow& row : rows) {
            const QString& text = row.text;
            const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
                return c >= u'0' && c <= u'9';
            });
            bool ok = false;
            const long long value = digits ? text.toLongLong(&ok) : 9999;
            keys.push_back(digits && ok ? value : 9999);
        }
        return key_order(keys, reverse);
    }
    return text_order(rows, reverse);
}
