#pragma once

#include "core/json_parse.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The user's JSON files: read whole, written whole and atomically, UTF-8 with non-ASCII characters
// as they are and two-space indentation. ordered_json keeps the members in the order written.
struct JsonReadResult final {
    bool missing = false;                         // the file does not exist: not an error
    std::optional<nlohmann::ordered_json> value;  // set when the file was read and parsed
    QString error;                                // why it could not be read, when it exists but failed
};

// A file that starts with a UTF-8 byte-order mark counts as unreadable, like any other non-JSON text,
// and so does one nested deeper than MAX_JSON_DEPTH. The error names the line and column and what
// is wrong there, never any of the file's text.
// With JsonNumbers::keep_text, a number the writer would write in another notation is held as
// its text (see kept_number_text), and written back so.
JsonReadResult read_json_file(const QString& path, JsonNumbers numbers = JsonNumbers::as_values);

// Serialises as the files are stored: two-space indentation, non-ASCII kept, no trailing newline;
// a number held as its text is written as that text.
QByteArray dump_json(const nlohmann::ordered_json& value);

// Replaces the file through a temporary file and a rename, so a crash or a full disk never leaves
// half a file. The file is readable and writable by its owner only (0600). Returns the failure's
// description, or nothing on success.
std::optional<QString> write_json_file(const QString& path, const nlohmann::ordered_json& value);
