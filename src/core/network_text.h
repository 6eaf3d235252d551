#pragma once

#include <QString>

#include <cstddef>

namespace lapwire::core {

// Longest text kept from the network (a server's name, track, version, player names, rules,
// player counts), in characters: enough for any real server, and a bound on what every search
// keystroke lower-cases and every row and window shows.
inline constexpr qsizetype MAX_NETWORK_TEXT = 256;

// Longest server name a prompt, a message box, a window title or a status line quotes, in
// characters, "…" included.
inline constexpr qsizetype MAX_QUOTED_NAME = 60;

// The text cut after `max_characters` characters, a surrogate pair counting as one and never being
// split.
QString cut_at_characters(const QString& text, qsizetype max_characters);

// A text from a server or the Web API as Lapwire keeps and shows it, on one line: every control
// character (U+0000-U+001F, U+007F-U+009F, so NEL too) and the line and paragraph separators
// (U+2028, U+2029) become a space, the bidirectional embeddings, overrides and isolates
// (U+202A-U+202E, U+2066-U+2069) are dropped, so that no server can break a line of a row or a
// prompt or turn the text after it around; then the text is cut after MAX_NETWORK_TEXT characters.
// Spaces are neither collapsed nor trimmed. Every text that comes in over the network goes
// through here (or network_text_from_utf8); doing it twice changes nothing.
QString network_text(const QString& text);

// The UTF-8 bytes of a network text decoded as network_text keeps it. Every byte sequence that is
// not valid UTF-8 is dropped (not replaced): overlong forms, surrogates, code points beyond
// U+10FFFF, stray continuation bytes and cut-off sequences. The bytes are taken as they are; a
// 00 byte among them becomes a space like any control character.
QString network_text_from_utf8(const char* data, std::size_t size);

// A server name as a prompt, a message box, a window title or a status line quotes it: on one line
// as network_text makes it, and cut to MAX_QUOTED_NAME characters ending in "…" when longer. For
// names from anywhere, favorites.json included.
QString quoted_name(const QString& name);

// A track's name as Lapwire shows it: every "_" as a space.
QString track_display_name(const QString& map);

}  // namespace lapwire::core
