#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace lapwire::discovery {

// The two queries behind a server's details: who is on it (A2S_PLAYER) and how it is set up
// (A2S_RULES). Pure request builders and answer parsers; the socket side is in a2s_query.h.

struct PlayerEntry final {
    QString name;  // empty while a player is still connecting
    std::int32_t score = 0;
    double seconds = 0;  // time on the server; never negative, never NaN

    bool operator==(const PlayerEntry& other) const = default;
};

struct ServerRule final {
    QString name;
    QString value;
};

// Requests: FF FF FF FF 'U' or 'V' and a 4-byte challenge. Without a challenge the request carries
// FF FF FF FF, which asks the server for one.
QByteArray a2s_player_request(const QByteArray& challenge = {});
QByteArray a2s_rules_request(const QByteArray& challenge = {});

// A whole answer (single datagram, or the payload of a reassembled split answer), header
// FF FF FF FF included. Nothing when it is of another type, cut off, or claims more entries than
// it holds (whole player entries beyond the count byte are kept: that byte is often off), and never
// more than A2S_MAX_ROSTER_PLAYERS players, whatever the answer holds. Texts end at their 00 byte
// and are kept as network_text_from_utf8 gives them, like the A2S_INFO texts.
std::optional<std::vector<PlayerEntry>> parse_a2s_player(const QByteArray& answer);
std::optional<std::vector<ServerRule>> parse_a2s_rules(const QByteArray& answer);

// Split answers (header FE FF FF FF, the little-endian -2), in the Source format: answer id (4 bytes; the top bit marks
// a bzip2-compressed answer), total parts (1 byte), this part's number (1 byte), the part size
// (2 bytes); the first part of a compressed answer then carries the uncompressed size and its
// CRC32 (4 bytes each).
inline constexpr int A2S_MAX_SPLIT_PARTS = 32;
inline constexpr std::size_t A2S_MAX_REASSEMBLED_BYTES = 256 * 1024;

// Players kept of one roster; entries beyond are dropped unread. No game server has more seats
// (the count byte reaches 255), but a reassembled answer may be 256 KiB, and a compressed one
// packs that into little more than a hundred bytes: over 11,000 short entries, which over a few
// dozen servers would fill the find window with half a million rows. The bound holds a full
// server whose count byte has wrapped and keeps a whole list at 200 servers x 256 drivers.
inline constexpr std::size_t A2S_MAX_ROSTER_PLAYERS = 256;

// True when the datagram starts with the split header.
bool is_a2s_split_datagram(const QByteArray& datagram);

// Collects the parts of one split answer in any arrival order.
class A2sSplitAssembler final {
public:
    enum class State {
        collecting,  // more parts wanted
        complete,    // answer() holds the whole answer
        broken,      // the set is unusable (duplicate part, other id, bad numbers, too large,
                     // failed decompression or checksum): treat the query as unanswered
    };

    // Takes one datagram with the split header. Parts arriving after complete or broken change
    // nothing.
    State add(const QByteArray& datagram);
    State state() const { return state_; }
    // The reassembled (and decompressed) answer, header FF FF FF FF included; empty unless complete.
    const QByteArray& answer() const { return answer_; }

private:
    State fail();
    // The answer unpacked and checked against the first part's size and CRC32; null when not.
    QByteArray decompress(const QByteArray& compressed) const;

    State state_ = State::collecting;
    std::optional<std::uint32_t> id_;
    int total_ = 0;
    std::map<int, QByteArray> parts_;
    std::size_t collected_bytes_ = 0;
    std::uint32_t uncompressed_size_ = 0;  // from the first part of a compressed answer
    std::uint32_t crc_ = 0;
    QByteArray answer_;
};

}  // namespace lapwire::discovery
