#pragma once

#include "core/json_parse.h"
#include "core/result.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace lapwire::core {

// The user's JSON files: read whole, written whole and atomically, UTF-8 with non-ASCII characters
// as they are and two-space indentation. ordered_json keeps the members in the order written.

// Why a file could not be read or written.
struct JsonFileFailure final {
    enum class Kind {
        missing,         // the file does not exist: callers take that for an empty file, not a fault
        unreadable,      // it exists but could not be read
        not_json,        // it was read but holds no JSON text (see read_json_file)
        not_written,     // it could not be replaced
        not_kept_aside,  // a file that could not be used could not be copied aside
    };
    Kind kind;
    // Why, in words for a log line; names the line and column of a fault, never any of the file's text.
    QString detail;
};

// A file that starts with a UTF-8 byte-order mark counts as not JSON, like any other non-JSON text,
// and so does one nested deeper than MAX_JSON_DEPTH. The failure names the line and column and what
// is wrong there, never any of the file's text.
// With JsonNumbers::keep_text, a number the writer would write in another notation is held as
// its text (see kept_number_text), and written back so.
Result<nlohmann::ordered_json, JsonFileFailure> read_json_file(const QString& path,
                                                               JsonNumbers numbers = JsonNumbers::as_values);

// Serialises as the files are stored: two-space indentation, non-ASCII kept, no trailing newline;
// a number held as its text is written as that text.
QByteArray dump_json(const nlohmann::ordered_json& value);

// Replaces the file through a temporary file and a rename, so a crash or a full disk never leaves
// half a file. The file is readable and writable by its owner only (0600). Returns the failure
// (Kind::not_written), or nothing on success.
std::optional<JsonFileFailure> write_json_file(const QString& path, const nlohmann::ordered_json& value);

// Copies a file that could not be used (favorites.json, friends.json, recent.json) beside itself as
// "<name>.unreadable-<timestamp>" (with a counter when that name is taken), readable by its owner
// only, before a save replaces it with what was understood. Returns the copy's path (empty when
// the file is gone), or Kind::not_kept_aside.
Result<QString, JsonFileFailure> copy_unreadable_file_aside(const QString& path);
// The name such a copy of `path` gets now: "<name>.unreadable-<timestamp>", with a counter when
// that name is taken. Also the name the player-count history renames an unreadable database to.
QString unused_aside_name(const QString& path);
// A copy kept aside earlier (by copy_unreadable_file_aside) that holds exactly what the file at
// `path` holds now; empty when there is none.
QString kept_copy_of(const QString& path);
// The same copy, where only whether it was made matters: the failure, or nothing.
std::optional<JsonFileFailure> keep_unreadable_file_aside(const QString& path);

}  // namespace lapwire::core
