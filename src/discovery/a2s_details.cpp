#include "discovery/a2s_details.h"

#include "core/network_text.h"

#include <bzlib.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace lapwire::discovery {

namespace {
constexpr char PLAYER_REQUEST_TYPE = 0x55;   // 'U'
constexpr char RULES_REQUEST_TYPE = 0x56;    // 'V'
constexpr unsigned char PLAYER_TYPE = 0x44;  // 'D'
constexpr unsigned char RULES_TYPE = 0x45;   // 'E'
constexpr char NO_CHALLENGE[] = "\xFF\xFF\xFF\xFF";

// Every part of a split answer opens with the 32-bit little-endian integer -2, a single answer with
// -1 (FF FF FF FF). All multi-byte fields of the format are little-endian.
const QByteArray SPLIT_HEADER("\xFE\xFF\xFF\xFF", 4);
constexpr std::size_t SPLIT_HEADER_SIZE = 12;       // FE FF FF FF, id, total, number, part size
constexpr std::size_t COMPRESSION_HEADER_SIZE = 8;  // uncompressed size and CRC32, first part only
constexpr std::uint32_t COMPRESSED_BIT = 0x8000'0000u;

QByteArray request(char type, const QByteArray& challenge)
{
    QByteArray bytes("\xFF\xFF\xFF\xFF", 4);
    bytes += type;
    bytes += challenge.isEmpty() ? QByteArray(NO_CHALLENGE, 4) : challenge;
    return bytes;
}

// Reads the fields of an answer front to back; every read fails once the answer is used up.
class Reader final {
public:
    explicit Reader(const QByteArray& bytes, qsizetype pos) : bytes_(bytes), pos_(pos) {}

    bool at_end() const { return pos_ >= bytes_.size(); }

    std::optional<std::uint32_t> little_endian(int size)
    {
        if (bytes_.size() - pos_ < size) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (int i = size; i-- > 0;) {
            value = (value << 8) | static_cast<std::uint8_t>(bytes_[pos_ + i]);
        }
        pos_ += size;
        return value;
    }

    // A 00-terminated text, as network_text keeps it.
    std::optional<QString> text()
    {
        const qsizetype end = bytes_.indexOf('\0', pos_);
        if (end < 0) {
            return std::nullopt;
        }
        QString text = core::network_text_from_utf8(bytes_.constData() + pos_, static_cast<std::size_t>(end - pos_));
        pos_ = end + 1;
        return text;
    }

private:
    const QByteArray& bytes_;
    qsizetype pos_;
};

bool has_answer_header(const QByteArray& answer, unsigned char type)
{
    return answer.size() >= 5 && answer.startsWith("\xFF\xFF\xFF\xFF") && static_cast<std::uint8_t>(answer[4]) == type;
}

std::optional<PlayerEntry> read_player(Reader& reader)
{
    if (!reader.little_endian(1)) {  // index: servers fill it inconsistently, the order is what counts
        return std::nullopt;
    }
    auto name = reader.text();
    const auto score = reader.little_endian(4);
    const auto duration = reader.little_endian(4);
    if (!name || !score || !duration) {
        return std::nullopt;
    }
    float seconds = 0;
    static_assert(sizeof(seconds) == sizeof(*duration) && std::numeric_limits<float>::is_iec559);
    std::memcpy(&seconds, &*duration, sizeof(seconds));
    PlayerEntry entry;
    entry.name = std::move(*name);
    entry.score = static_cast<std::int32_t>(*score);
    entry.seconds = std::isfinite(seconds) && seconds > 0 ? static_cast<double>(seconds) : 0.0;
    return entry;
}

std::uint32_t crc32(const QByteArray& bytes)
{
    // The IEEE polynomial in zlib's bit order, which is what the servers checksum with.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t i = 0; i < entries.size(); ++i) {
            std::uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit) {
                value = (value & 1u) != 0 ? 0xEDB8'8320u ^ (value >> 1) : value >> 1;
            }
            entries[i] = value;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFF'FFFFu;
    for (const char c : bytes) {
        crc = table[(crc ^ static_cast<std::uint8_t>(c)) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFF'FFFFu;
}
}  // namespace

QByteArray a2s_player_request(const QByteArray& challenge)
{
    return request(PLAYER_REQUEST_TYPE, challenge);
}

QByteArray a2s_rules_request(const QByteArray& challenge)
{
    return request(RULES_REQUEST_TYPE, challenge);
}

std::optional<std::vector<PlayerEntry>> parse_a2s_player(const QByteArray& answer)
{
    if (!has_answer_header(answer, PLAYER_TYPE)) {
        return std::nullopt;
    }
    Reader reader(answer, 5);
    const auto count = reader.little_endian(1);
    if (!count) {
        return std::nullopt;
    }
    // The count byte is at most 255, within the bound: every counted entry is read, so an answer
    // cut off before its count is still refused.
    static_assert(A2S_MAX_ROSTER_PLAYERS > 255);
    std::vector<PlayerEntry> players;
    players.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto entry = read_player(reader);
        if (!entry) {
            return std::nullopt;  // fewer players than announced: the answer was cut off
        }
        players.push_back(std::move(*entry));
    }
    // The count is a single byte, which wraps on a server with more than 255 slots, and some
    // servers count only the players in the race while listing those still connecting too. So
    // whole entries beyond the count are kept, up to the bound; a piece too short for an entry
    // ends the list.
    while (players.size() < A2S_MAX_ROSTER_PLAYERS && !reader.at_end()) {
        auto entry = read_player(reader);
        if (!entry) {
            break;
        }
        players.push_back(std::move(*entry));
    }
    return players;
}

std::optional<std::vector<ServerRule>> parse_a2s_rules(const QByteArray& answer)
{
    if (!has_answer_header(answer, RULES_TYPE)) {
        return std::nullopt;
    }
    Reader reader(answer, 5);
    // Read as 0..65535: a count is never negative, and no server comes near 32768 rules.
    const auto count = reader.little_endian(2);
    if (!count) {
        return std::nullopt;
    }
    // Rules are a server's settings: an answer holding fewer than it announces is cut off and
    // would show a partial setup as if whole, so it is not used at all. Bytes after the announced
    // rules are ignored.
    std::vector<ServerRule> rules;
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto name = reader.text();
        auto value = reader.text();
        if (!name || !value) {
            return std::nullopt;
        }
        rules.push_back(ServerRule{std::move(*name), std::move(*value)});
    }
    return rules;
}

bool is_a2s_split_datagram(const QByteArray& datagram)
{
    return datagram.startsWith(SPLIT_HEADER);
}

A2sSplitAssembler::State A2sSplitAssembler::add(const QByteArray& datagram)
{
    if (state_ != State::collecting) {
        return state_;
    }
    if (!is_a2s_split_datagram(datagram)) {
        return fail();
    }
    Reader reader(datagram, 4);
    const auto id = reader.little_endian(4);
    const auto total = reader.little_endian(1);
    const auto number = reader.little_endian(1);
    // The part size field is the server's packet size setting, not this part's length: unused.
    if (!id || !total || !number || !reader.little_endian(2)) {
        return fail();  // cut off within its header
    }
    const auto parts_total = static_cast<int>(*total);
    const auto part_number = static_cast<int>(*number);
    if ((id_ && *id_ != *id) || parts_total == 0 || parts_total > A2S_MAX_SPLIT_PARTS ||
        (total_ != 0 && total_ != parts_total) || part_number >= parts_total || parts_.contains(part_number)) {
        return fail();
    }
    id_ = *id;
    total_ = parts_total;
    const bool compressed = (*id & COMPRESSED_BIT) != 0;
    qsizetype data_start = static_cast<qsizetype>(SPLIT_HEADER_SIZE);
    if (compressed && part_number == 0) {
        const auto size = reader.little_endian(4);
        const auto crc = reader.little_endian(4);
        if (!size || !crc || *size > A2S_MAX_REASSEMBLED_BYTES) {
            return fail();
        }
        uncompressed_size_ = *size;
        crc_ = *crc;
        data_start += static_cast<qsizetype>(COMPRESSION_HEADER_SIZE);
    }
    QByteArray data = datagram.mid(data_start);
    collected_bytes_ += static_cast<std::size_t>(data.size());
    if (collected_bytes_ > A2S_MAX_REASSEMBLED_BYTES) {
        return fail();
    }
    parts_.emplace(part_number, std::move(data));
    if (static_cast<int>(parts_.size()) < total_) {
        return state_;
    }

    QByteArray whole;
    whole.reserve(static_cast<qsizetype>(collected_bytes_));
    for (const auto& [n, part] : parts_) {
        whole += part;
    }
    parts_.clear();
    if (compressed) {
        whole = decompress(whole);
        if (whole.isNull()) {
            return fail();
        }
    }
    if (!whole.startsWith("\xFF\xFF\xFF\xFF")) {
        return fail();
    }
    answer_ = std::move(whole);
    return state_ = State::complete;
}

A2sSplitAssembler::State A2sSplitAssembler::fail()
{
    parts_.clear();
    return state_ = State::broken;
}

QByteArray A2sSplitAssembler::decompress(const QByteArray& compressed) const
{
    // The declared size bounds the work: bzip2 stops once the buffer is full, so a small input
    // that would expand far beyond it costs no more than the cap.
    if (uncompressed_size_ == 0) {
        return {};
    }
    QByteArray result(static_cast<qsizetype>(uncompressed_size_), Qt::Uninitialized);
    auto produced = static_cast<unsigned int>(uncompressed_size_);
    // bzip2 takes non-const input for historical reasons; it does not write to it.
    const int status = BZ2_bzBuffToBuffDecompress(result.data(), &produced, const_cast<char*>(compressed.constData()),
                                                  static_cast<unsigned int>(compressed.size()), 0, 0);
    if (status != BZ_OK || produced != uncompressed_size_ || crc32(result) != crc_) {
        return {};
    }
    return result;
}

}  // namespace lapwire::discovery
