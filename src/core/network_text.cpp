/*
 * Turns text from outside into one short line fit to show. Raw bytes are first decoded to UTF-16,
 * then control and direction characters are replaced or dropped, and the length is cut last, so
 * that dropped characters do not use up the limit. Quoted names take the same path from the second
 * step on, with a shorter limit. No state is kept between calls.
 */
#include "core/network_text.h"

namespace lapwire::core {

namespace {

enum class Shown { as_is, as_space, dropped };

Shown shown_as(char16_t unit)
{
    if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || unit == 0x2029) {
        return Shown::as_space;
    }
    if ((unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069)) {
        return Shown::dropped;
    }
    return Shown::as_is;  // surrogates included: none of the characters above lies beyond U+FFFF
}

// The text on one line, not yet cut.
QString one_line(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && shown_as(text[first].unicode()) == Shown::as_is) {
        ++first;
    }
    if (first == text.size()) {
        return text;  // the usual case: nothing to change, nothing copied
    }
    // Everything before the first changed character is copied as a block, and the loop goes on
    // from there.
    QString shown = text.left(first);
    shown.reserve(text.size());
    for (qsizetype i = first; i < text.size(); ++i) {
        switch (shown_as(text[i].unicode())) {
        case Shown::as_is:
            shown.append(text[i]);
            break;
        case Shown::as_space:
            shown.append(u' ');
            break;
        case Shown::dropped:
            break;
        }
    }
    return shown;
}

// Length of the valid UTF-8 sequence starting at data[0], with its code point; 0 when invalid.
std::size_t valid_sequence(const unsigned char* data, std::size_t size, char32_t& code_point)
{
    const unsigned char lead = data[0];
    std::size_t length = 0;
    // The smallest code point that needs this length; a lower result is an overlong form.
    char32_t min = 0;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;  // continuation byte, overlong lead C0/C1, or F5..FF
    }
    // Must come before the loop, which would otherwise read past the end of a sequence cut off
    // there.
    if (length > size) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((data[i] & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code_point = (code_point << 6) | (data[i] & 0x3F);
    }
    // Some leads pass with a bad result: E0 80 80 gives 0, below 0x800; ED A0 80 gives the
    // surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (code_point < min || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        return 0;
    }
    return length;
}

QString decode_utf8_dropping_invalid(const char* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    QString text;
    // One reservation is enough, as UTF-16 never takes more units than UTF-8 takes bytes.
    text.reserve(static_cast<qsizetype>(size));
    std::size_t pos = 0;
    while (pos < size) {
        char32_t code_point = 0;
        const std::size_t length = valid_sequence(bytes + pos, size - pos, code_point);
        if (length == 0) {
            // Skipping a single byte keeps a good character right behind a broken lead: E2 41
            // still gives "A".
            ++pos;  // drop the offending byte and resynchronise on the next one
            continue;
        }
        if (code_point >= 0x10000) {
            text.append(QChar(QChar::highSurrogate(code_point)));
            text.append(QChar(QChar::lowSurrogate(code_point)));
        } else {
            text.append(QChar(static_cast<char16_t>(code_point)));
        }
        pos += length;
    }
    return text;
}

}  // namespace

QString cut_at_characters(const QString& text, qsizetype max_characters)
{
    if (text.size() <= max_characters) {
        return text;  // never more characters than UTF-16 units
    }
    qsizetype end = 0;
    for (qsizetype characters = 0; characters < max_characters && end < text.size(); ++characters) {
        // A surrogate without its partner counts as one character, also at the very end of the
        // text.
        end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    }
    return text.left(end);
}

QString network_text(const QString& text)
{
    return cut_at_characters(one_line(text), MAX_NETWORK_TEXT);
}

QString network_text_from_utf8(const char* data, std::size_t size)
{
    return network_text(decode_utf8_dropping_invalid(data, size));
}

QString quoted_name(const QString& name)
{
    const QString shown = one_line(name);
    const QString cut = cut_at_characters(shown, MAX_QUOTED_NAME);
    // The cut text is a prefix of the whole, so equal sizes mean that nothing was lost.
    if (cut.size() == shown.size()) {
        return shown;
    }
    // Cut one character shorter to make room for the "…": a name of 61 characters keeps 59 and
    // comes out as 60.
    return cut_at_characters(shown, MAX_QUOTED_NAME - 1) + QChar(u'…');
}

QString track_display_name(const QString& map)
{
    QString shown = map;
    shown.replace(u'_', u' ');
    return shown;
}

}  // namespace lapwire::core
