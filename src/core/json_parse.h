#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace lapwire::core {

// Deepest nesting accepted in any JSON the program reads. A real Web API answer nests four levels
// (answer, response, servers, entry) and the user's files three; every level of a value costs some
// 80 bytes of memory per byte of text, and copying a value recurses once per level, so a text of
// nothing but brackets must be refused before it takes gigabytes or the stack.
inline constexpr std::size_t MAX_JSON_DEPTH = 32;

// Why a text could not be parsed.
struct JsonParseFailure final {
    enum class Kind {
        syntax,            // not JSON
        number_too_large,  // a number beyond what a double holds
        too_deep,          // nested deeper than the limit
        too_large,         // the value would take more memory than the limit
        cancelled,         // the cancel flag was set
    };
    Kind kind;
    // Byte offset (from 0) where the problem showed; the text's size when the text ended too early.
    std::size_t offset = 0;
    // What is wrong, without quoting anything of the text.
    std::string detail;
    // The parser's own words, which quote the token it stopped in.
    std::string parser_message;
};

// How a parse takes the numbers of the text.
enum class JsonNumbers {
    // As values; a save writes each in the library's own notation (2.7015E4 as 27015.0).
    as_values,
    // A number whose text a save would write differently (2.7015E4, -0, 1.50, an integer beyond
    // 64 bits) is held as that text (see kept_number_text), so that a file saved without a change
    // keeps its bytes; every other number as its value.
    keep_text,
};

// A number held as its written text is a binary value of this subtype, which no JSON text gives.
inline constexpr std::uint8_t KEPT_NUMBER_SUBTYPE = 78;

// The written text of a number held as text, or nothing for any other value.
template <typename Json> std::optional<std::string> kept_number_text(const Json& value)
{
    if (!value.is_binary()) {
        return std::nullopt;
    }
    const auto& bytes = value.get_binary();
    if (!bytes.has_subtype() || bytes.subtype() != KEPT_NUMBER_SUBTYPE) {
        return std::nullopt;
    }
    return std::string(bytes.begin(), bytes.end());
}

// Parses `text` strictly (nothing but white space after the value) in time linear in its size,
// refusing more than `max_depth` nested arrays and objects and a value whose parts would take more
// than `max_bytes` of memory. A value in memory costs up to tens of times its text (an empty object
// in a list, a member with a 16-character name), so the parse keeps a running estimate of the heap
// blocks it has taken: every string that does not fit inside its own object, every array and
// object, every member, and each list's storage as it doubles (counted before the move, while both
// blocks are held). The estimate follows the block sizes of glibc's allocator and errs on the high
// side elsewhere (a repeated member name is counted twice). Only the lexer's buffer for the token
// being read is left out: at most a few times the longest token. Checks `cancel` (when given) every
// few hundred values. Returns the value, or why there is none.
template <typename Json>
Result<Json, JsonParseFailure> parse_json_limited(const QByteArray& text, std::size_t max_depth = MAX_JSON_DEPTH,
                                                  const std::atomic_bool* cancel = nullptr,
                                                  std::size_t max_bytes = std::numeric_limits<std::size_t>::max(),
                                                  JsonNumbers numbers = JsonNumbers::as_values);

extern template Result<nlohmann::json, JsonParseFailure> parse_json_limited<nlohmann::json>(const QByteArray&,
                                                                                            std::size_t,
                                                                                            const std::atomic_bool*,
                                                                                            std::size_t, JsonNumbers);
extern template Result<nlohmann::ordered_json, JsonParseFailure> parse_json_limited<nlohmann::ordered_json>(
    const QByteArray&, std::size_t, const std::atomic_bool*, std::size_t, JsonNumbers);

// "line 3, column 7: <what is wrong>", for a message about a user's file. Columns count
// characters, not bytes. Nothing of the text itself is quoted: a hand-written password may sit
// right beside the fault.
QString describe_json_error(const QByteArray& text, const JsonParseFailure& failure);

}  // namespace lapwire::core
