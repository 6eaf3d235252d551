#include "favorites/favorites_book.h"

#include "core/ams2_config.h"
#include "core/json_file.h"
#include "core/network_text.h"
#include "core/server_address.h"
#include "core/texts.h"
#include "favorites/favorites_store.h"

namespace lapwire::favorites {

FavoritesBook::FavoritesBook(QString favorites_file, QString key_dir)
    : file_(std::move(favorites_file)), key_dir_(std::move(key_dir))
{
}

FavoritesBook::~FavoritesBook() = default;

// Made on first use and kept for later calls; the book owns it and callers only borrow the
// pointer.
PasswordProtector* FavoritesBook::protector()
{
    if (!protector_) {
        protector_ = make_platform_password_protector(key_dir_);
    }
    return protector_.get();
}

QStringList FavoritesBook::load()
{
    QStringList told;
    auto read = read_favorites_file(file_, protector());
    if (!read) {
        told.push_back(
            core::same_in_every_language(QStringLiteral("line_favorites_unreadable")).arg(read.error().detail));
        favorites_.clear();
        // Copied aside at once, so that the list can say where what the file held is kept. When
        // the copy cannot be made now, the first save tries again and refuses to replace the file
        // without it.
        // A file left broken is met again at every start; the copy kept the first time still
        // holds it, so that one is named instead of adding another each time.
        const QString kept = core::kept_copy_of(file_);
        auto copied = kept.isEmpty() ? core::copy_unreadable_file_aside(file_)
                                     : core::Result<QString, core::JsonFileFailure>(kept);
        unreadable_at_start_ = true;
        kept_aside_as_ = copied ? *copied : QString();
        file_unreadable_ = !copied;
        return told;
    }
    for (std::size_t i = 0; i < read->size(); ++i) {
        const Favorite& favorite = (*read)[i];
        if (favorite.password_unopened) {
            told.push_back(QStringLiteral("The stored password of favorite %1 cannot be opened on this account;"
                                          " it is kept as it is, and a protected server asks for it at the join")
                               .arg(i + 1));
        } else if (favorite.password) {
            // Named, so the user knows which one to change; the password itself is never printed.
            const QString named = core::quoted_name(favorite.name.value_or(favorite.ip.value_or(QString())));
            if (core::join_password_problem(*favorite.password, core::JoinForm::vr_command_line) !=
                core::PasswordProblem::none) {
                told.push_back(QStringLiteral("The stored password of favorite %1 (%2) would not reach the game as"
                                              " one password; it is kept as it is and asked for at the join")
                                   .arg(i + 1)
                                   .arg(named));
            } else if (core::join_password_problem(*favorite.password, core::JoinForm::steam_link) !=
                       core::PasswordProblem::none) {
                told.push_back(QStringLiteral("The stored password of favorite %1 (%2) holds white space, which only"
                                              " a join in VR mode keeps in one password; it is kept as it is and"
                                              " asked for at a join through a Steam link")
                                   .arg(i + 1)
                                   .arg(named));
            }
        }
    }
    favorites_ = std::move(*read);
    return told;
}

std::optional<FavoritesFailure> FavoritesBook::save()
{
    if (file_unreadable_) {
        // Hand-edited favorites with a stray comma are kept, not replaced by what was understood.
        if (const std::optional<core::JsonFileFailure> failure = core::keep_unreadable_file_aside(file_)) {
            return FavoritesFailure{FavoritesFailure::Kind::not_kept_aside, failure->detail};
        }
        file_unreadable_ = false;
    }
    std::optional<FavoritesFailure> failure = write_favorites_file(file_, favorites_, protector());
    if (!failure) {
        unreadable_at_start_ = false;
    }
    return failure;
}

// The pointer leads into the list, so do not keep it across a load, add or remove.
const Favorite* FavoritesBook::find(const QString& ip, const QString& port_text) const
{
    // Ports compare as decimal text: one written as 27015.0 matches "27015". Entries without an
    // address or port text are passed over, and the first of duplicates wins.
    for (const Favorite& favorite : favorites_) {
        const std::optional<QString> fav_port = favorites::port_text(favorite.port);
        if (favorite.ip && fav_port && *favorite.ip == ip && *fav_port == port_text) {
            return &favorite;
        }
    }
    return nullptr;
}

void FavoritesBook::add(Favorite favorite)
{
    favorites_.push_back(std::move(favorite));
}

// The index must be below size(); later favorites move down by one.
void FavoritesBook::remove(std::size_t index)
{
    favorites_.erase(favorites_.begin() + static_cast<std::ptrdiff_t>(index));
}

void FavoritesBook::set_password(std::size_t index, const QString& plain)
{
    favorites_.at(index).set_password(plain);
}

Favorite FavoritesBook::make(const QString& name, const QString& ip, int port, int query_port, const QString& password)
{
    Favorite favorite;
    favorite.game = core::AMS2_CONFIG.game_name_text();
    favorite.name = name;
    favorite.ip = ip;
    favorite.port = FavoritePort(port);
    favorite.query_port = FavoritePort(query_port);
    favorite.password = password;
    return favorite;
}

}  // namespace lapwire::favorites
