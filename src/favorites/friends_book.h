#pragma once

#include "core/server_roster.h"
#include "favorites/friends_store.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace lapwire::favorites {

// The user's friends for the whole run, and the file they live in. A name is matched by
// core::driver_name_key, so "JÖRG" and a "jörg" typed with a combining diaeresis are one friend;
// the name is shown as it was first added. A file that could not be used at start-up, whole or in
// part, is copied aside before the first save replaces it. Knows no widget.
class FriendsBook final {
public:
    enum class Added {
        added,
        already_listed,  // a friend with the same key is listed: nothing changed
        not_a_name,      // empty or too long once cleaned
        list_full,       // MAX_FRIENDS are listed
    };

    explicit FriendsBook(QString friends_file);

    // Reads the file. Returns the lines for the caller to print: one when the file cannot be used,
    // one for each entry left out.
    QStringList load();
    // Writes the whole list. Returns the failure, or nothing on success.
    std::optional<FriendsFailure> save();

    const std::vector<Friend>& friends() const { return friends_; }
    // The names in the book's order.
    QStringList names() const;
    std::size_t size() const { return friends_.size(); }
    // Whether the file read at start-up is copied aside at the next save.
    bool file_kept_aside_at_save() const { return keep_aside_; }
    const QString& file() const { return file_; }

    bool contains(const QString& name) const;
    // Adds at the end, at `when` (UTC).
    Added add(const QString& name, const QDateTime& when = QDateTime::currentDateTimeUtc());
    // Removes the friend with this name's key; false when there was none.
    bool remove(const QString& name);

private:
    std::vector<Friend>::const_iterator find(const QString& name) const;

    QString file_;
    std::vector<Friend> friends_;
    bool keep_aside_ = false;
};

}  // namespace lapwire::favorites
