#include "favorites/favorites_store.h"

#include "core/json_file.h"
#include "favorites/password_protection.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

// Opens a protected password; leaves plain passwords alone.
void open_password(Favorite& favorite, PasswordProtector* protector)
{
    if (!favorite.password || !PasswordProtector::is_protected_form(*favorite.password)) {
        return;  // none, or a plain one from an older or hand-written file: protected at the next save
    }
    const std::string stored = favorite.password->toStdString();
    const std::optional<QString> plain = protector ? protector->unprotect(*favorite.password) : std::nullopt;
    favorite.stored_password = stored;
    if (!plain) {
        favorite.password_unopened = true;
        favorite.password.reset();
        return;
    }
    favorite.password = *plain;
    favorite.opened_password = plain->toStdString();
}

}  // namespace

FavoritesReadResult read_favorites_file(const QString& path, PasswordProtector* protector)
{
    FavoritesReadResult result;
    // Numbers keep their notation: an untouched favorite is written back byte for byte.
    auto read = read_json_file(path, JsonNumbers::keep_text);
    if (!read) {
        if (read.error().kind != JsonFileFailure::Kind::missing) {
            result.error = read.error().detail;
        }
        return result;
    }
    nlohmann::ordered_json& value = *read;
    if (!value.is_array()) {
        result.error = QStringLiteral("the file does not hold a list of favorites");
        return result;
    }
    std::vector<Favorite> favorites;
    favorites.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_object()) {
            result.error = QStringLiteral("entry %1 of the favorites list is not an object").arg(i + 1);
            return result;
        }
        Favorite favorite = Favorite::from_json(std::move(value[i]));
        open_password(favorite, protector);
        favorites.push_back(std::move(favorite));
    }
    result.favorites = std::move(favorites);
    return result;
}

std::optional<nlohmann::ordered_json> favorites_to_json(std::vector<Favorite>& favorites, PasswordProtector* protector,
                                                        QString& error)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (Favorite& favorite : favorites) {
        // An unopened password is written back in its stored form, as read.
        nlohmann::ordered_json entry = favorite.to_json_as_held();
        if (favorite.password && !favorite.password_unopened && !favorite.password->isEmpty()) {
            const std::string plain = favorite.password->toStdString();
            if (!favorite.stored_password || favorite.opened_password != plain) {
                const std::optional<QString> stored = protector ? protector->protect(*favorite.password) : std::nullopt;
                if (!stored) {
                    error = QStringLiteral("the join passwords cannot be protected on this system, "
                                           "so they were not written");
                    return std::nullopt;
                }
                favorite.stored_password = stored->toStdString();
                favorite.opened_password = plain;
            }
            entry["password"] = *favorite.stored_password;
        }
        array.push_back(std::move(entry));
    }
    return array;
}

std::optional<QString> keep_unreadable_file_aside(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        return std::nullopt;
    }
    const QString base = path + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = base + u'-' + QString::number(n);
    }
    // A copy rather than a rename: the original stays in place until the new list replaced it.
    QFile file(path);
    if (!file.copy(target)) {
        return QStringLiteral("could not keep the unreadable file as %1: %2").arg(target, file.errorString());
    }
    // The copy may hold plain passwords; it is as private as the favorites file itself.
    if (!QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return QStringLiteral("could not make %1 readable by its owner only").arg(target);
    }
    return std::nullopt;
}

std::optional<QString> write_favorites_file(const QString& path, std::vector<Favorite>& favorites,
                                            PasswordProtector* protector)
{
    QString error;
    const std::optional<nlohmann::ordered_json> json = favorites_to_json(favorites, protector, error);
    if (!json) {
        return error;
    }
    if (const std::optional<JsonFileFailure> failure = write_json_file(path, *json)) {
        return failure->detail;
    }
    return std::nullopt;
}
