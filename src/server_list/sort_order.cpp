#include "server_list/sort_order.h"

#include <algorithm>
#include <numeric>

namespace {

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

int compare_code_points(const QString& a, const QString& b)
{
    // Up to the first differing unit the texts agree; there, UTF-16 order and code point order
    // differ only where a surrogate pair (a character above U+FFFF) meets a unit from U+E000 up.
    const qsizetype common = std::min(a.size(), b.size());
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    const auto [ma, mb] = std::mismatch(pa, pa + common, pb);
    if (ma == pa + common) {
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
    const qsizetype i = ma - pa;
    // A unit that belongs to a well-formed pair stands for a character above every BMP character.
    const auto key = [i](const QString& s) -> char32_t {
        const QChar c = s.at(i);
        const bool paired = (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ||
            (c.isLowSurrogate() && i > 0 && s.at(i - 1).isHighSurrogate());
        return paired ? 0x10000u + c.unicode() : c.unicode();
    };
    const char32_t ka = key(a);
    const char32_t kb = key(b);
    return ka < kb ? -1 : 1;
}

std::vector<std::size_t> sorted_order_by_number(const std::vector<long long>& keys, bool reverse)
{
    return key_order(keys, reverse);
}

long long ping_sort_key(const std::optional<int>& ping)
{
    return ping && *ping >= 0 ? *ping : 9999;
}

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
            const bool digits = !text.isEmpty() &&
                std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            bool ok = false;
            const long long value = digits ? text.toLongLong(&ok) : 9999;
            keys.push_back(digits && ok ? value : 9999);
        }
        return key_order(keys, reverse);
    }
    return text_order(rows, reverse);
}
