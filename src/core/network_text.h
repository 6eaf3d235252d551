#pragma once

#include <QString>

// Longest text kept from the network (a server's name, track, version, player names, rules,
// player counts), in characters: enough for any real server, and a bound on what every search
// keystroke lower-cases and every row and window shows. Applied where the texts come in: the
// Web API's entries and the A2S answers.
inline constexpr qsizetype MAX_NETWORK_TEXT = 256;

// The text cut after `max_characters` characters, a surrogate pair counting as one and never being
// split.
QString cut_at_characters(const QString& text, qsizetype max_characters);

// The text cut after MAX_NETWORK_TEXT characters.
QString cut_network_text(const QString& text);

// A track's name as Lapwire shows it: every "_" as a space.
QString track_display_name(const QString& map);
