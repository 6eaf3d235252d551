/*
 * Holds the friends list in memory between one load from the friends file and the saves that
 * replace it. Adding and removing change only the list in memory, so a change reaches the disk
 * when save is called. Load also decides whether the next save must first copy the old file aside.
 */
#include "favorites/friends_book.h"

#include "core/driver_name.h"
#include "core/json_file.h"

#include <algorithm>

namespace lapwire::favorites {

FriendsBook::FriendsBook(QString friends_file) : file_(std::move(friends_file)) {}

QStringList FriendsBook::load()
{
    auto read = read_friends_file(file_);
    if (!read) {
        keep_aside_ = true;
        // The book starts empty after a failed read, so the next save would replace the file with
        // only what was added since.
        friends_.clear();
        return {QStringLiteral("Error loading friends: ") + read.error().detail};
    }
    // A hand-edited file loses what was left out at the next save: the whole file is kept first.
    keep_aside_ = !read->skipped.isEmpty();
    friends_ = std::move(read->friends);
    return read->skipped;
}

std::optional<FriendsFailure> FriendsBook::save()
{
    if (keep_aside_) {
        // A failed copy returns before anything is written and leaves the flag set, so the next
        // save tries the copy again.
        if (const std::optional<core::JsonFileFailure> failure = core::keep_unreadable_file_aside(file_)) {
            return FriendsFailure{FriendsFailure::Kind::not_kept_aside, failure->detail};
        }
        keep_aside_ = false;
    }
    return write_friends_file(file_, friends_);
}

QStringList FriendsBook::names() const
{
    QStringList names;
    names.reserve(static_cast<qsizetype>(friends_.size()));
    for (const Friend& one : friends_) {
        names.push_back(one.name);
    }
    return names;
}

std::vector<Friend>::const_iterator FriendsBook::find(const QString& name) const
{
    const QString key = core::driver_name_key(name);
    return std::find_if(friends_.cbegin(), friends_.cend(),
                        [&key](const Friend& one) { return core::driver_name_key(one.name) == key; });
}

bool FriendsBook::contains(const QString& name) const
{
    return find(name) != friends_.cend();
}

FriendsBook::Added FriendsBook::add(const QString& name, const QDateTime& when)
{
    const std::optional<QString> kept = friend_name(name);
    if (!kept) {
        return Added::not_a_name;
    }
    // Checked before the limit, so adding a listed friend to a full book still gives
    // already_listed.
    if (contains(*kept)) {
        return Added::already_listed;
    }
    if (friends_.size() >= MAX_FRIENDS) {
        return Added::list_full;
    }
    friends_.push_back(Friend{*kept, when.toUTC()});
    return Added::added;
}

bool FriendsBook::remove(const QString& name)
{
    const auto found = find(name);
    if (found == friends_.cend()) {
        return false;
    }
    friends_.erase(found);
    return true;
}

}  // namespace lapwire::favorites
