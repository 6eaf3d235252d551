#pragma once

#include "favorites/favorite.h"
#include "favorites/favorites_store.h"
#include "favorites/password_protection.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace lapwire::favorites {

// The user's favorites for the whole run, and the file they live in. Its edits change the list in
// memory; FavoritesList (user_lists.h) saves after each. A file that could not be read at start-up
// is copied aside before the first save replaces it. Knows no widget.
class FavoritesBook final {
public:
    // `key_dir` is where the password key file lives when the platform has no secret store.
    FavoritesBook(QString favorites_file, QString key_dir);
    ~FavoritesBook();

    FavoritesBook(const FavoritesBook&) = delete;
    FavoritesBook& operator=(const FavoritesBook&) = delete;

    // Reads the file. Returns the lines for the caller to print: one when the file cannot be used,
    // one for each password that cannot be opened on this account and one, naming the favorite,
    // for each that would not reach the game as one password (core::join_password_problem).
    QStringList load();
    // Writes the whole list. Returns the failure, or nothing on success.
    std::optional<FavoritesFailure> save();

    const std::vector<Favorite>& favorites() const { return favorites_; }
    std::size_t size() const { return favorites_.size(); }
    const Favorite& at(std::size_t index) const { return favorites_.at(index); }
    // True until a save has replaced a file that could not be read.
    bool file_unreadable() const { return file_unreadable_; }
    // Whether the file could not be read at start-up (until a save has replaced it), and where
    // its copy was kept (empty when no copy could be made).
    bool unreadable_at_start() const { return unreadable_at_start_; }
    const QString& kept_aside_as() const { return kept_aside_as_; }
    const QString& file() const { return file_; }

    // The favorite with this address and game port, or null.
    const Favorite* find(const QString& ip, const QString& port_text) const;
    // True when a favorite has this address and game port.
    bool contains(const QString& ip, const QString& port_text) const { return find(ip, port_text) != nullptr; }

    void add(Favorite favorite);
    void remove(std::size_t index);
    void set_password(std::size_t index, const QString& plain);

    // A new favorite of this game.
    static Favorite make(const QString& name, const QString& ip, int port, int query_port, const QString& password);

private:
    PasswordProtector* protector();

    QString file_;
    QString key_dir_;
    std::vector<Favorite> favorites_;
    // Opens and seals the join passwords; made when the favorites are first read.
    std::unique_ptr<PasswordProtector> protector_;
    bool file_unreadable_ = false;
    bool unreadable_at_start_ = false;
    QString kept_aside_as_;
};

}  // namespace lapwire::favorites
