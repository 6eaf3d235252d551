#pragma once

// What the fuzz targets check of every text a parser gives back, written out here apart from
// network_text so that a character it forgets shows.
#include "core/network_text.h"

#include <QString>

// True when the text is one line as shown: no control character (U+0000-U+001F, U+007F-U+009F),
// no line or paragraph separator, no bidirectional embedding, override or isolate, no lone
// surrogate, and at most MAX_NETWORK_TEXT characters.
inline bool is_one_line_network_text(const QString& text)
{
    qsizetype characters = 0;
    for (const char32_t c : text.toUcs4()) {
        ++characters;
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        const bool separator = c == 0x2028 || c == 0x2029;
        const bool bidi = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        const bool lone_surrogate = c >= 0xD800 && c <= 0xDFFF;
        if (control || separator || bidi || lone_surrogate) {
            return false;
        }
    }
    return characters <= lapwire::core::MAX_NETWORK_TEXT;
}
