#include "core/json_file.h"

#include "core/json_parse.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>
#include <optional>
#include <string>

namespace lapwire::core {

Result<nlohmann::ordered_json, JsonFileFailure> read_json_file(const QString& path, JsonNumbers numbers)
{
    QFile file(path);
    if (!QFileInfo::exists(path)) {
        return JsonFileFailure{JsonFileFailure::Kind::missing, QStringLiteral("the file does not exist")};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return JsonFileFailure{JsonFileFailure::Kind::unreadable, file.errorString()};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return JsonFileFailure{JsonFileFailure::Kind::unreadable, file.errorString()};
    }
    // nlohmann skips a byte-order mark silently; the files are plain UTF-8 without one.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return JsonFileFailure{JsonFileFailure::Kind::not_json,
                               QStringLiteral("the file begins with a UTF-8 byte-order mark")};
    }
    auto parsed = parse_json_limited<nlohmann::ordered_json>(bytes, MAX_JSON_DEPTH, nullptr,
                                                             std::numeric_limits<std::size_t>::max(), numbers);
    if (!parsed) {
        // Our own words with the place; the parser's message would quote the text it stopped in,
        // and a hand-written password may be right there.
        return JsonFileFailure{JsonFileFailure::Kind::not_json, describe_json_error(bytes, parsed.error())};
    }
    return std::move(*parsed);
}

namespace {

std::string dump_compact(const nlohmann::ordered_json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool holds_kept_number(const nlohmann::ordered_json& value)
{
    if (value.is_binary()) {
        return kept_number_text(value).has_value();
    }
    if (value.is_structured()) {
        for (const auto& element : value) {
            if (holds_kept_number(element)) {
                return true;
            }
        }
    }
    return false;
}

// The library's own layout (two spaces a level, "name": value, empty lists and objects as [] and
// {}), with numbers held as text written as that text. The library writes a binary value as an
// object of its bytes instead.
void write_pretty(const nlohmann::ordered_json& value, std::size_t level, std::string& out)
{
    if (const std::optional<std::string> number = kept_number_text(value)) {
        out += *number;
        return;
    }
    if (!value.is_structured() || value.empty()) {
        out += dump_compact(value);
        return;
    }
    const bool object = value.is_object();
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        out += first ? "\n" : ",\n";
        first = false;
        out.append(2 * (level + 1), ' ');
        if (object) {
            out += dump_compact(nlohmann::ordered_json(it.key()));
            out += ": ";
        }
        write_pretty(*it, level + 1, out);
    }
    out += '\n';
    out.append(2 * level, ' ');
    out += object ? '}' : ']';
}

}  // namespace

QByteArray dump_json(const nlohmann::ordered_json& value)
{
    std::string text;
    if (holds_kept_number(value)) {
        write_pretty(value, 0, text);
    } else {
        text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<JsonFileFailure> write_json_file(const QString& path, const nlohmann::ordered_json& value)
{
    const auto not_written = [](const QString& why) {
        return JsonFileFailure{JsonFileFailure::Kind::not_written, why};
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return not_written(file.errorString().isEmpty() ? QStringLiteral("cannot open %1 for writing").arg(path)
                                                        : file.errorString());
    }
    // The files hold server addresses and sealed join passwords: readable by their owner only,
    // from the first byte on (the temporary file is restricted before anything is written, and
    // the rename carries that over). An older file readable by others is restricted this way at
    // its next save. (Windows keeps only the read-only flag of these bits.)
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString error = file.errorString();
        file.cancelWriting();
        return not_written(error.isEmpty() ? QStringLiteral("cannot make %1 readable by its owner only").arg(path)
                                           : error);
    }
    const QByteArray bytes = dump_json(value);
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return not_written(error);
    }
    if (!file.commit()) {
        return not_written(file.errorString());
    }
    return std::nullopt;
}

std::optional<JsonFileFailure> keep_unreadable_file_aside(const QString& path)
{
    auto copied = copy_unreadable_file_aside(path);
    if (!copied) {
        return std::move(copied).error();
    }
    return std::nullopt;
}

QString kept_copy_of(const QString& path)
{
    const QFileInfo original(path);
    QFile current(path);
    if (!current.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QByteArray held = current.readAll();
    const QFileInfoList kept = original.dir().entryInfoList(
        {original.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files, QDir::Name);
    for (const QFileInfo& copy : kept) {
        QFile earlier(copy.filePath());
        if (copy.size() == held.size() && earlier.open(QIODevice::ReadOnly) && earlier.readAll() == held) {
            return copy.filePath();
        }
    }
    return QString();
}

QString unused_aside_name(const QString& path)
{
    const QString base = path + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = base + u'-' + QString::number(n);
    }
    return target;
}

Result<QString, JsonFileFailure> copy_unreadable_file_aside(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        return QString();
    }
    const QString target = unused_aside_name(path);
    // A copy rather than a rename: the original stays in place until the new list replaced it.
    QFile file(path);
    if (!file.copy(target)) {
        return JsonFileFailure{
            JsonFileFailure::Kind::not_kept_aside,
            QStringLiteral("could not keep the unreadable file as %1: %2").arg(target, file.errorString())};
    }
    // The copy may hold plain passwords; it is as private as the file itself.
    if (!QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return JsonFileFailure{JsonFileFailure::Kind::not_kept_aside,
                               QStringLiteral("could not make %1 readable by its owner only").arg(target)};
    }
    return target;
}

}  // namespace lapwire::core
