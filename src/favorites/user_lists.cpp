/*
 * Applies an edit to its book in memory, saves, and only then emits the signals, so a slot finds
 * the new list in place. A failed save does not hold the signals back; the failure is returned
 * after them. FavoritesList::set_alert, FriendsList::add and RecentList::record_join return early,
 * without saving or signalling, when the edit is not taken. FavoritesList also keeps a second file
 * of notification choices, tied to the favorites by address key instead of by row.
 */
#include "favorites/user_lists.h"

#include "core/diagnostics.h"
#include "core/server_record.h"

#include <algorithm>
#include <utility>

namespace lapwire::favorites {

namespace {

// The address key a favorite's notification choice is kept under; nothing without an address.
std::optional<QString> alert_key(const Favorite& favorite)
{
    // Favorites with the same address and port get the same key and therefore share one choice.
    const std::optional<QString> port = port_text(favorite.port);
    if (!favorite.ip || favorite.ip->isEmpty() || !port) {
        return std::nullopt;
    }
    return core::ServerRecord::make_address_key(*favorite.ip, *port);
}

}  // namespace

FavoritesList::FavoritesList(QString favorites_file, QString key_dir, QObject* parent, QString alerts_file)
    : QObject(parent), book_(std::move(favorites_file), std::move(key_dir)), alerts_(std::move(alerts_file))
{
}

QStringList FavoritesList::load()
{
    QStringList lines = book_.load();
    lines += alerts_.load();
    return lines;
}

std::optional<FavoritesFailure> FavoritesList::add(Favorite favorite)
{
    book_.add(std::move(favorite));
    std::optional<FavoritesFailure> failure = book_.save();
    // The new favorite's row is the last one: with three favorites before the call the size is now
    // 4 and the row 3.
    emit added(static_cast<int>(book_.size()) - 1);
    emit changed();
    return failure;
}

std::optional<FavoritesFailure> FavoritesList::remove(std::size_t index)
{
    // Taken before the removal, after which the index would name the next favorite or none.
    const std::optional<QString> key = index < book_.size() ? alert_key(book_.at(index)) : std::nullopt;
    book_.remove(index);
    std::optional<FavoritesFailure> failure = book_.save();
    // Called after the removal, so the favorite being removed does not count as sharing its own
    // address.
    const auto shares_the_address = [&] {
        return std::any_of(book_.favorites().cbegin(), book_.favorites().cend(),
                           [&](const Favorite& other) { return alert_key(other) == key; });
    };
    // The tests run in this order on purpose: without a key, favorites that have no address would
    // compare equal to it, and set() must not run while another favorite still uses the choice.
    // The alerts are saved only when set() returns true.
    if (key && !shares_the_address() && alerts_.set(*key, std::nullopt)) {
        // The favorite is gone either way; a choice left behind only waits for the same address.
        if (const std::optional<FavoriteAlertsFailure> not_saved = alerts_.save()) {
            core::print_line(QStringLiteral("Error saving the favorite alerts: ") + not_saved->detail);
        }
    }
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

std::optional<core::FavoriteAlert> FavoritesList::alert_at(std::size_t index) const
{
    const std::optional<QString> key = index < book_.size() ? alert_key(book_.at(index)) : std::nullopt;
    // Nothing can mean no choice of its own, no usable address or an index past the end; the
    // caller cannot tell these apart.
    return key ? alerts_.choice(*key) : std::nullopt;
}

std::optional<FavoriteAlertsFailure> FavoritesList::set_alert(std::size_t index,
                                                              std::optional<core::FavoriteAlert> choice)
{
    const std::optional<QString> key = index < book_.size() ? alert_key(book_.at(index)) : std::nullopt;
    // Returning nothing here reads as no failure, so a caller cannot tell from it that the choice
    // was not taken.
    if (!key || !alerts_.set(*key, choice)) {
        return std::nullopt;
    }
    std::optional<FavoriteAlertsFailure> failure = alerts_.save();
    emit changed();
    return failure;
}

FriendsList::FriendsList(QString friends_file, QObject* parent) : QObject(parent), book_(std::move(friends_file)) {}

std::optional<FriendsFailure> FriendsList::add(const QString& name, const QDateTime& when)
{
    const FriendsBook::Added added = book_.add(name, when);
    // A name already listed still goes on to the save, which gives an earlier change that could
    // not be written another try.
    if (added != FriendsBook::Added::added && added != FriendsBook::Added::already_listed) {
        return FriendsFailure{FriendsFailure::Kind::not_added, QString()};
    }
    std::optional<FriendsFailure> failure = book_.save();
    emit changed();
    return failure;
}

std::optional<FriendsFailure> FriendsList::remove(const QString& name)
{
    // Whether the name was listed is not looked at: the save and changed() follow in either case.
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
    // This save may first have to copy the old file aside, so the failure can be not_kept_aside as
    // well as not_written.
    std::optional<RecentFailure> failure = book_.save();
    emit changed();
    return failure;
}

std::optional<RecentFailure> RecentList::clear()
{
    book_.clear();
    // Saving the emptied list is what clears the file; entries left out at load are still copied
    // aside first.
    std::optional<RecentFailure> failure = book_.save();
    emit changed();
    return failure;
}

}  // namespace lapwire::favorites
