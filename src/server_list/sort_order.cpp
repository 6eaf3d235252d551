#include "server_list/sort_order.h"

#include <algorithm>

namespace lapwire::list {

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

}  // namespace lapwire::list
