#include "favorites/user_lists.h"

#include <utility>

namespace lapwire::favorites {

FavoritesList::FavoritesList(QString favorites_file, QString key_dir, QObject* parent)
    : QObject(parent), book_(std::move(favorites_file), std::move(key_dir))
{
}

std::optional<FavoritesFailure> FavoritesList::add(Favorite favorite)
{
    book_.add(std::move(favorite));
    std::optional<FavoritesFailure> failure = book_.save();
    emit added(static_cast<int>(book_.size()) - 1);
    emit changed();
    return failure;
}

std::optional<FavoritesFailure> FavoritesList::remove(std::size_t index)
{
    book_.remove(index);
    std::optional<FavoritesFailure> failure = book_.save();
    emit removed(static_cast<int>(index));
    emit changed();
    return failure;
}

std::optional<FavoritesFailure> FavoritesList::set_password(std::size_t index, const QString& plain)
{
    book_.set_password(index, plain);
    std::optional<FavoritesFailure> failure = book_.save();
    emit changed();
    return failure;
}

FriendsList::FriendsList(QString friends_file, QObject* parent) : QObject(parent), book_(std::move(friends_file)) {}

std::optional<FriendsFailure> FriendsList::add(const QString& name, const QDateTime& when)
{
    const FriendsBook::Added added = book_.add(name, when);
    if (added != FriendsBook::Added::added && added != FriendsBook::Added::already_listed) {
        return FriendsFailure{FriendsFailure::Kind::not_added, QString()};
    }
    std::optional<FriendsFailure> failure = book_.save();
    emit changed();
    return failure;
}

std::optional<FriendsFailure> FriendsList::remove(const QString& name)
{
    book_.remove(name);
    std::optional<FriendsFailure> failure = book_.save();
    emit changed();
    return failure;
}

RecentList::RecentList(QString recent_file, QObject* parent) : QObject(parent), book_(std::move(recent_file)) {}

std::optional<RecentFailure> RecentList::record_join(const QString& name, const QString& ip, int port,
                                                     const QDateTime& when, int query_port)
{
    if (!book_.record_join(name, ip, port, when, query_port)) {
        return std::nullopt;
    }
    std::optional<RecentFailure> failure = book_.save();
    emit changed();
    return failure;
}

std::optional<RecentFailure> RecentList::clear()
{
    book_.clear();
    std::optional<RecentFailure> failure = book_.save();
    emit changed();
    return failure;
}

}  // namespace lapwire::favorites
