#pragma once

// Hand-made A2S_PLAYER and A2S_RULES answers and their split forms, for the parser, assembler and
// query tests.
#include <QByteArray>
#include <QList>

#include <bzlib.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace a2s_fixtures {

inline QByteArray little_endian(std::uint32_t value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFFu);
    }
    return bytes;
}

inline QByteArray float_bytes(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return little_endian(bits, 4);
}

// One player entry as the server sends it.
inline QByteArray player(const QByteArray& name, std::int32_t score, float seconds, unsigned char index = 0)
{
    return QByteArray(1, static_cast<char>(index)) + name + '\0' + little_endian(static_cast<std::uint32_t>(score), 4) +
        float_bytes(seconds);
}

inline QByteArray player_answer(unsigned char count, const QByteArray& entries)
{
    return QByteArray("\xFF\xFF\xFF\xFF\x44", 5) + static_cast<char>(count) + entries;
}

inline QByteArray rules_answer(std::uint16_t count, const QList<std::pair<QByteArray, QByteArray>>& rules)
{
    QByteArray answer = QByteArray("\xFF\xFF\xFF\xFF\x45", 5) + little_endian(count, 2);
    for (const auto& [name, value] : rules) {
        answer += name + '\0' + value + '\0';
    }
    return answer;
}

// A rules answer of a few kilobytes: too long for one datagram of a real server.
inline QByteArray long_rules_answer()
{
    QList<std::pair<QByteArray, QByteArray>> rules;
    for (int i = 0; i < 120; ++i) {
        rules.append({"setting_" + QByteArray::number(i), "value of setting " + QByteArray::number(i * 7)});
    }
    return rules_answer(static_cast<std::uint16_t>(rules.size()), rules);
}

// CRC32 bit by bit, apart from the table-driven one under test.
inline std::uint32_t crc32_bitwise(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0xEDB88320u : 0u);
        }
    }
    return ~crc;
}

inline QByteArray bzip2(const QByteArray& bytes)
{
    QByteArray packed(bytes.size() + bytes.size() / 100 + 700, Qt::Uninitialized);
    auto size = static_cast<unsigned int>(packed.size());
    const int status = BZ2_bzBuffToBuffCompress(packed.data(), &size, const_cast<char*>(bytes.constData()),
                                                static_cast<unsigned int>(bytes.size()), 9, 0, 0);
    return status == BZ_OK ? packed.left(static_cast<qsizetype>(size)) : QByteArray();
}

inline QByteArray split_header(std::uint32_t id, int total, int number)
{
    return QByteArray("\xFE\xFF\xFF\xFF", 4) + little_endian(id, 4) + static_cast<char>(total) +
        static_cast<char>(number) + little_endian(1248, 2);
}

// The answer in parts of at most `part_size` bytes, in order.
inline QList<QByteArray> split(const QByteArray& answer, std::uint32_t id, qsizetype part_size)
{
    const auto total = static_cast<int>((answer.size() + part_size - 1) / part_size);
    QList<QByteArray> parts;
    for (int n = 0; n < total; ++n) {
        parts.append(split_header(id, total, n) + answer.mid(n * part_size, part_size));
    }
    return parts;
}

// The answer compressed and split; the first part carries `declared_size` and `crc` (by default
// the true ones).
inline QList<QByteArray> split_compressed(const QByteArray& answer, std::uint32_t id, qsizetype part_size,
                                          qint64 declared_size = -1, qint64 crc = -1)
{
    const QByteArray packed = bzip2(answer);
    const auto total = static_cast<int>((packed.size() + part_size - 1) / part_size);
    QList<QByteArray> parts;
    for (int n = 0; n < total; ++n) {
        QByteArray part = split_header(id | 0x80000000u, total, n);
        if (n == 0) {
            part += little_endian(static_cast<std::uint32_t>(declared_size < 0 ? answer.size() : declared_size), 4);
            part += little_endian(static_cast<std::uint32_t>(crc < 0 ? crc32_bitwise(answer) : crc), 4);
        }
        parts.append(part + packed.mid(n * part_size, part_size));
    }
    return parts;
}

// The parts in a fixed mixed order: last first, then the rest with even numbers before odd ones.
inline QList<QByteArray> shuffled(const QList<QByteArray>& parts)
{
    QList<QByteArray> mixed{parts.back()};
    for (int start : {0, 1}) {
        for (qsizetype i = start; i + 1 < parts.size(); i += 2) {
            mixed.append(parts[i]);
        }
    }
    return mixed;
}

}  // namespace a2s_fixtures
