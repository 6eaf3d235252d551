#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

namespace lapwire::discovery {

// The answer of the live A2S_INFO query.
struct ServerInfo final {
    QString server_name;
    QString map_name;
    int player_count = 0;
    int max_players = 0;
    bool password_protected = false;
    int ping = 0;  // whole milliseconds
    int bots = 0;
    std::optional<QString> version;
};

// The A2S_INFO request: FF FF FF FF 'T' "Source Engine Query" 00, 25 bytes.
inline constexpr char A2S_INFO[] = "\xFF\xFF\xFF\xFF"
                                   "TSource Engine Query";
inline constexpr std::size_t A2S_INFO_SIZE = sizeof(A2S_INFO);  // the terminating 00 is part of it
static_assert(A2S_INFO_SIZE == 25);

// Answers are read into a buffer of this size; anything longer is cut there.
inline constexpr std::size_t A2S_MAX_ANSWER_BYTES = 4096;

// The request; with the 4 bytes of a server's challenge appended when one is given.
QByteArray a2s_info_request(const QByteArray& challenge = {});

// The server's fields from an A2S_INFO answer, or nothing when the answer is too short, of another
// type or cut off. Its texts end at their 00 byte and are kept as network_text_from_utf8 gives
// them. `ping` is left at 0 for the caller to fill in.
std::optional<ServerInfo> parse_a2s_info(const QByteArray& answer);

// The 4 challenge bytes when the answer is a challenge (FF FF FF FF 'A' and 4 bytes).
std::optional<QByteArray> parse_a2s_challenge(const QByteArray& answer);

}  // namespace lapwire::discovery
