/*
 * Reads the favorites' JSON file into memory and writes it back, opening join passwords on the way
 * in and protecting them on the way out. Each favorite remembers the protected text last read or
 * made (stored_password) and the plain text belonging to it (opened_password). Saving compares the
 * current password with that pair and protects it again only when it differs. Writing builds the
 * complete JSON first, so a password that cannot be protected stops the save before the file is
 * touched.
 */
#include "favorites/favorites_store.h"

#include "core/json_file.h"
#include "favorites/password_protection.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace lapwire::favorites {

namespace {

// What is done without a protector: nothing is protected or opened.
PasswordFailure no_protector()
{
    return PasswordFailure{PasswordFailure::Kind::no_key, QStringLiteral("no protection on this system")};
}

// Opens a protected password; leaves plain passwords alone.
void open_password(Favorite& favorite, PasswordProtector* protector)
{
    if (!favorite.password || !PasswordProtector::is_protected_form(*favorite.password)) {
        return;  // none, or a plain one from an older or hand-written file: protected at the next save
    }
    // Taken before the password is cleared or replaced below, as it is the only copy of the
    // protected text.
    const std::string stored = favorite.password->toStdString();
    const core::Result<QString, PasswordFailure> plain =
        protector ? protector->unprotect(*favorite.password) : no_protector();
    favorite.stored_password = stored;
    // The favorite stays in the list without a usable password. The flag tells favorites_to_json
    // to leave the stored form alone, so saving does not lose a password that could not be opened
    // this time.
    if (!plain) {
        favorite.password_unopened = true;
        favorite.password.reset();
        return;
    }
    favorite.password = *plain;
    favorite.opened_password = plain->toStdString();
}

}  // namespace

core::Result<std::vector<Favorite>, FavoritesFailure> read_favorites_file(const QString& path,
                                                                          PasswordProtector* protector)
{
    // Numbers keep their notation: an untouched favorite is written back byte for byte.
    auto read = read_json_file(path, core::JsonNumbers::keep_text);
    if (!read) {
        if (read.error().kind == core::JsonFileFailure::Kind::missing) {
            return std::vector<Favorite>();
        }
        return FavoritesFailure{FavoritesFailure::Kind::unreadable, read.error().detail};
    }
    // A mutable reference, because the loop moves each entry out of the array instead of copying
    // it.
    nlohmann::ordered_json& value = *read;
    if (!value.is_array()) {
        return FavoritesFailure{FavoritesFailure::Kind::not_a_list,
                                QStringLiteral("the file does not hold a list of favorites")};
    }
    std::vector<Favorite> favorites;
    favorites.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // One bad entry refuses the whole list, including the favorites already read. The message
        // counts from 1, so a bad value[2] is reported as entry 3.
        if (!value[i].is_object()) {
            return FavoritesFailure{FavoritesFailure::Kind::not_a_list,
                                    QStringLiteral("entry %1 of the favorites list is not an object").arg(i + 1)};
        }
        Favorite favorite = Favorite::from_json(std::move(value[i]));
        open_password(favorite, protector);
        favorites.push_back(std::move(favorite));
    }
    return favorites;
}

// Takes the list as mutable because newly made protected forms are recorded in the favorites for
// the next save.
core::Result<nlohmann::ordered_json, FavoritesFailure> favorites_to_json(std::vector<Favorite>& favorites,
                                                                         PasswordProtector* protector)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (Favorite& favorite : favorites) {
        // An unopened password is written back in its stored form, as read.
        nlohmann::ordered_json entry = favorite.to_json_as_held();
        if (favorite.password && !favorite.password_unopened && !favorite.password->isEmpty()) {
            const std::string plain = favorite.password->toStdString();
            // With "abc" opened from the file and still held, the stored form is reused. After a
            // change to "abd", or for a password that has no stored form yet, a new one is made.
            if (!favorite.stored_password || favorite.opened_password != plain) {
                const core::Result<QString, PasswordFailure> stored =
                    protector ? protector->protect(*favorite.password) : no_protector();
                if (!stored) {
                    // Favorites handled earlier in the loop keep the forms just made for them, so
                    // another attempt need not protect those again.
                    return FavoritesFailure{FavoritesFailure::Kind::unprotected,
                                            QStringLiteral("the join passwords cannot be protected on this system, "
                                                           "so they were not written")};
                }
                // Both halves are set together; updating only one would make the comparison above
                // judge the next save by a mismatched pair.
                favorite.stored_password = stored->toStdString();
                favorite.opened_password = plain;
            }
            entry["password"] = *favorite.stored_password;
        }
        array.push_back(std::move(entry));
    }
    return array;
}

std::optional<FavoritesFailure> write_favorites_file(const QString& path, std::vector<Favorite>& favorites,
                                                     PasswordProtector* protector)
{
    auto json = favorites_to_json(favorites, protector);
    if (!json) {
        return std::move(json).error();
    }
    if (const std::optional<core::JsonFileFailure> failure = core::write_json_file(path, *json)) {
        return FavoritesFailure{FavoritesFailure::Kind::not_written, failure->detail};
    }
    return std::nullopt;
}

}  // namespace lapwire::favorites
