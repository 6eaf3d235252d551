#include "discovery/a2s_info.h"

#include "core/network_text.h"
#include "discovery/a2s_details.h"

#include <cstdint>

namespace lapwire::discovery {

namespace {
constexpr unsigned char INFO_TYPE = 0x49;       // 'I'
constexpr unsigned char CHALLENGE_TYPE = 0x41;  // 'A'
constexpr std::size_t CHALLENGE_ANSWER_SIZE = 9;

std::uint8_t byte_at(const QByteArray& bytes, std::size_t pos)
{
    return static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(pos)]);
}

// Reads the text ending in a 00 byte at `pos`, as network_text keeps it, and moves `pos` past the
// 00; nothing when there is no 00 before the end.
std::optional<QString> read_text(const QByteArray& bytes, std::size_t& pos)
{
    const qsizetype end = bytes.indexOf('\0', static_cast<qsizetype>(pos));
    if (end < 0) {
        return std::nullopt;
    }
    QString text = core::network_text_from_utf8(bytes.constData() + pos, static_cast<std::size_t>(end) - pos);
    pos = static_cast<std::size_t>(end) + 1;
    return text;
}

}  // namespace

QByteArray a2s_info_request(const QByteArray& challenge)
{
    QByteArray request(A2S_INFO, static_cast<qsizetype>(A2S_INFO_SIZE));
    request.append(challenge);
    return request;
}

std::optional<ServerInfo> parse_a2s_info(const QByteArray& answer)
{
    const auto size = static_cast<std::size_t>(answer.size());
    // The 4 header bytes are not examined; byte 4 is the type, byte 5 the protocol version.
    if (size < 6 || byte_at(answer, 4) != INFO_TYPE) {
        return std::nullopt;
    }
    std::size_t pos = 6;
    ServerInfo info;
    auto name = read_text(answer, pos);
    if (!name) {
        return std::nullopt;
    }
    auto map = read_text(answer, pos);
    if (!map) {
        return std::nullopt;
    }
    if (!read_text(answer, pos) || !read_text(answer, pos)) {  // folder, game
        return std::nullopt;
    }
    if (pos + 2 > size) {  // app ID
        return std::nullopt;
    }
    pos += 2;
    // players, max players, bots, server type, environment, visibility
    std::uint8_t fields[6] = {};
    for (std::uint8_t& field : fields) {
        if (pos >= size) {
            return std::nullopt;
        }
        field = byte_at(answer, pos++);
    }
    info.server_name = std::move(*name);
    info.map_name = std::move(*map);
    info.player_count = fields[0];
    info.max_players = fields[1];
    info.bots = fields[2];
    info.password_protected = fields[5] != 0;
    // The VAC byte and the version text came later to the answer; servers that end it at the
    // visibility byte are still read, just without a version.
    if (pos < size) {
        ++pos;  // VAC
        if (auto version = read_text(answer, pos)) {
            info.version = std::move(*version);
        }
    }
    return info;
}

std::optional<QByteArray> parse_a2s_challenge(const QByteArray& answer)
{
    if (static_cast<std::size_t>(answer.size()) != CHALLENGE_ANSWER_SIZE || !answer.startsWith("\xFF\xFF\xFF\xFF") ||
        byte_at(answer, 4) != CHALLENGE_TYPE) {
        return std::nullopt;
    }
    return answer.mid(5, 4);
}

}  // namespace lapwire::discovery
