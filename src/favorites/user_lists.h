#pragma once

#include "favorites/favorite_alerts.h"
#include "favorites/favorites_book.h"
#include "favorites/friends_book.h"
#include "favorites/recent_servers.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstddef>
#include <optional>

namespace lapwire::favorites {

// The user's three lists as the rest of the program changes them: every edit goes through one of
// these, is saved at once and announced by changed(), so that whatever shows a list (the panels,
// the friends' marks in the server list, the find window) follows by itself and no caller has to
// remember to save or to tell the others. A failed save leaves the change in memory for this run;
// the failure is returned for the caller to word. Widget-free, like the books they hold.

class FavoritesList final : public QObject {
    Q_OBJECT

public:
    // `key_dir` is where the password key file lives when the platform has no secret store;
    // `alerts_file` holds the favorites' own notification choices (none: kept for this run only).
    FavoritesList(QString favorites_file, QString key_dir, QObject* parent = nullptr,
                  QString alerts_file = QString());

    // Reads the files; the lines are for the caller to print (FavoritesBook::load,
    // FavoriteAlerts::load).
    QStringList load();
    const FavoritesBook& book() const { return book_; }
    const std::vector<Favorite>& favorites() const { return book_.favorites(); }
    std::size_t size() const { return book_.size(); }
    const Favorite& at(std::size_t index) const { return book_.at(index); }

    // Each edits the list, saves it and announces the change.
    std::optional<FavoritesFailure> add(Favorite favorite);
    // Removing a favorite drops its notification choice too, unless another favorite shares its
    // address.
    std::optional<FavoritesFailure> remove(std::size_t index);
    std::optional<FavoritesFailure> set_password(std::size_t index, const QString& plain);

    // ---- When a notification tells that a favorite has drivers ----
    // The favorite's own choice, by its address key; nothing: it follows the Settings box.
    std::optional<core::FavoriteAlert> alert_of(const QString& address_key) const
    {
        return alerts_.choice(address_key);
    }
    // The choice of the favorite at `index`, by its address; nothing for one without an address.
    std::optional<core::FavoriteAlert> alert_at(std::size_t index) const;
    // Gives the favorite at `index` its own choice (nothing: it follows the Settings box again),
    // saves the choices and announces the change. A favorite without an address changes nothing.
    std::optional<FavoriteAlertsFailure> set_alert(std::size_t index, std::optional<core::FavoriteAlert> choice);
    const FavoriteAlerts& alerts() const { return alerts_; }
    // Writes the list as it is.
    std::optional<FavoritesFailure> save() { return book_.save(); }

signals:
    // A favorite was added at the end, at this row.
    void added(int row);
    // The favorite at this row was removed.
    void removed(int row);
    // After every edit, the two above included.
    void changed();

private:
    FavoritesBook book_;
    FavoriteAlerts alerts_;
};

class FriendsList final : public QObject {
    Q_OBJECT

public:
    explicit FriendsList(QString friends_file, QObject* parent = nullptr);

    QStringList load() { return book_.load(); }
    const FriendsBook& book() const { return book_; }
    QStringList names() const { return book_.names(); }
    bool contains(const QString& name) const { return book_.contains(name); }

    // Adds the friend (a name already listed is kept as it is) and saves. Kind::not_added, with
    // nothing changed or saved, for a name that cannot be a friend's or a full list.
    std::optional<FriendsFailure> add(const QString& name, const QDateTime& when = QDateTime::currentDateTimeUtc());
    // Removes the friend with this name's key, if listed, and saves.
    std::optional<FriendsFailure> remove(const QString& name);

signals:
    void changed();

private:
    FriendsBook book_;
};

class RecentList final : public QObject {
    Q_OBJECT

public:
    explicit RecentList(QString recent_file, QObject* parent = nullptr);

    QStringList load() { return book_.load(); }
    const RecentServers& book() const { return book_; }
    std::size_t size() const { return book_.size(); }

    // Keeps a join (RecentServers::record_join) and saves; an address or port that could never be
    // joined changes nothing and fails nothing.
    std::optional<RecentFailure> record_join(const QString& name, const QString& ip, int port,
                                             const QDateTime& when = QDateTime::currentDateTimeUtc(),
                                             int query_port = 0);
    std::optional<RecentFailure> clear();

signals:
    void changed();

private:
    RecentServers book_;
};

}  // namespace lapwire::favorites
