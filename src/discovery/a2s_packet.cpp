#include "discovery/a2s_packet.h"

#include "core/network_text.h"
#include "discovery/a2s_details.h"

#include <cstdint>

namespace {
constexpr unsigned char INFO_TYPE = 0x49;       // 'I'
constexpr unsigned char CHALLENGE_TYPE = 0x41;  // 'A'
constexpr std::size_t CHALLENGE_ANSWER_SIZE = 9;

std::uint8_t byte_at(const QByteArray& bytes, std::size_t pos)
{
    return static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(pos)]);
}

// Reads the text ending in a 00 byte at `pos` and moves `pos` past the 00; nothing when there is
// no 00 before the end.
std::optional<QString> read_text(const QByteArray& bytes, std::size_t& pos)
{
    const qsizetype end = bytes.indexOf('\0', static_cast<qsizetype>(pos));
    if (end < 0) {
        return std::nullopt;
    }
    QString text = decode_utf8_dropping_invalid(bytes.constData() + pos, static_cast<std::size_t>(end) - pos);
    pos = static_cast<std::size_t>(end) + 1;
    return text;
}

// Length of the valid UTF-8 sequence starting at data[0], with its code point; 0 when invalid.
std::size_t valid_sequence(const unsigned char* data, std::size_t size, char32_t& code_point)
{
    const unsigned char lead = data[0];
    std::size_t length = 0;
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
    if (length > size) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((data[i] & 0xC0) != 0x80) {
            return 0;
        }
        code_point = (code_point << 6) | (data[i] & 0x3F);
    }
    if (code_point < min || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        return 0;
    }
    return length;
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
    info.server_name = cut_network_text(*name);
    info.map_name = cut_network_text(*map);
    info.player_count = fields[0];
    info.max_players = fields[1];
    info.bots = fields[2];
    info.password_protected = fields[5] != 0;
    // The VAC byte and the version text came later to the answer; servers that end it at the
    // visibility byte are still read, just without a version.
    if (pos < size) {
        ++pos;  // VAC
        if (auto version = read_text(answer, pos)) {
            info.version = cut_network_text(*version);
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

QString decode_utf8_dropping_invalid(const char* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    QString text;
    text.reserve(static_cast<qsizetype>(size));
    std::size_t pos = 0;
    while (pos < size) {
        char32_t code_point = 0;
        const std::size_t length = valid_sequence(bytes + pos, size - pos, code_point);
        if (length == 0) {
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
