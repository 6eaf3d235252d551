#include "core/json_file.h"

#include "core/json_parse.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

JsonReadResult read_json_file(const QString& path)
{
    JsonReadResult result;
    QFile file(path);
    if (!QFileInfo::exists(path)) {
        result.missing = true;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    // nlohmann skips a byte-order mark silently; the files are plain UTF-8 without one.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        result.error = QStringLiteral("the file begins with a UTF-8 byte-order mark");
        return result;
    }
    try {
        result.value = parse_json_limited<nlohmann::ordered_json>(bytes);
    } catch (const JsonParseError& e) {
        // Our own words with the place; the parser's message would quote the text it stopped in,
        // and a hand-written password may be right there.
        result.error = describe_json_error(bytes, e);
    }
    return result;
}

QByteArray dump_json(const nlohmann::ordered_json& value)
{
    const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<QString> write_json_file(const QString& path, const nlohmann::ordered_json& value)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString().isEmpty() ? QStringLiteral("cannot open %1 for writing").arg(path)
                                            : file.errorString();
    }
    // The files hold server addresses and sealed join passwords: readable by their owner only,
    // from the first byte on (the temporary file is restricted before anything is written, and
    // the rename carries that over). An older file readable by others is restricted this way at
    // its next save. (Windows keeps only the read-only flag of these bits.)
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error.isEmpty() ? QStringLiteral("cannot make %1 readable by its owner only").arg(path) : error;
    }
    const QByteArray bytes = dump_json(value);
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}
