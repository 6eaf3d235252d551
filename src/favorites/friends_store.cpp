/*
 * Turns the friends file into a checked list and back. Reading takes entries in file order,
 * passing each name through the same cleaning that a newly added name gets, and drops bad entries
 * one by one instead of refusing the whole file. Writing builds the JSON from the list and passes
 * it on to be stored. Times go through one pair of text functions, where an invalid time stands
 * for none.
 */
#include "favorites/friends_store.h"

#include "core/driver_name.h"
#include "core/json_file.h"
#include "core/network_text.h"

#include <QSet>

#include <utility>

namespace lapwire::favorites {

std::optional<QString> friend_name(const QString& name)
{
    const QString kept = core::network_text(name).trimmed();
    // The cut serves only as a length test: a name of 65 characters comes back shorter, differs
    // and is refused, not stored truncated, while one of 64 passes unchanged.
    if (kept.isEmpty() || core::cut_at_characters(kept, MAX_FRIEND_NAME) != kept) {
        return std::nullopt;
    }
    return kept;
}

QString utc_time_text(const QDateTime& time)
{
    // Milliseconds where the time has some, so that a time read from a file is written back as it
    // was, and a time typed to the second keeps its short form.
    const QDateTime utc = time.toUTC();
    return utc.toString(utc.time().msec() != 0 ? Qt::ISODateWithMs : Qt::ISODate);
}

QDateTime utc_time_from_text(const QString& text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    // Only a time that names its zone: a bare one would be taken for this computer's local time.
    if (!time.isValid() || time.timeSpec() == Qt::LocalTime) {
        // A null time is invalid, the same as a friend without a time, so friends_to_json leaves
        // the field out.
        return {};
    }
    // ISO 8601 text holds the years 1 to 9999 only: a time that leaves them once turned into UTC
    // (0001-01-01T00:30:00+01:00) could not be written back readable, so it is not taken at all.
    const QDateTime utc = time.toUTC();
    // The upper end can be crossed too: 9999-12-31T23:30:00-01:00 falls in the year 10000 in UTC.
    if (utc.date().year() < 1 || utc.date().year() > 9999) {
        return {};
    }
    return utc;
}

core::Result<FriendsRead, FriendsFailure> read_friends_file(const QString& path)
{
    auto read = core::read_json_file(path);
    if (!read) {
        // A first run has no file yet, so this is a success with nothing skipped, and the book has
        // nothing to copy aside.
        if (read.error().kind == core::JsonFileFailure::Kind::missing) {
            return FriendsRead{};
        }
        return FriendsFailure{FriendsFailure::Kind::unreadable, read.error().detail};
    }
    const nlohmann::ordered_json& value = *read;
    // The order matters: operator[] on a const JSON object requires the key to exist, so contains
    // is asked first.
    if (!value.is_object() || !value.contains("friends") || !value["friends"].is_array()) {
        return FriendsFailure{FriendsFailure::Kind::not_a_list, QStringLiteral("the file holds no list of friends")};
    }
    const nlohmann::ordered_json& list = value["friends"];
    FriendsRead result;
    QSet<QString> keys;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Places count from 1, so the entry at index 0 is reported as friend 1.
        const auto skip = [&](const QString& why) {
            result.skipped.push_back(
                QStringLiteral("Friend %1 in the friends file was left out: %2").arg(i + 1).arg(why));
        };
        // Counts kept friends, not entries looked at: with 3 entries skipped, the first 503 can
        // still fill the list. A file with exactly 500 good entries ends the loop without this
        // line.
        if (result.friends.size() == MAX_FRIENDS) {
            result.skipped.push_back(QStringLiteral("The friends file lists %1 friends; only the first %2 are kept")
                                         .arg(list.size())
                                         .arg(MAX_FRIENDS));
            break;
        }
        const nlohmann::ordered_json& entry = list[i];
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
            skip(QStringLiteral("it has no name"));
            continue;
        }
        const std::optional<QString> name = friend_name(QString::fromStdString(entry["name"].get<std::string>()));
        if (!name) {
            skip(QStringLiteral("its name is empty or longer than %1 characters").arg(MAX_FRIEND_NAME));
            continue;
        }
        const QString key = core::driver_name_key(*name);
        // The first entry with a key wins, and a later one is dropped together with its time.
        if (keys.contains(key)) {
            skip(QStringLiteral("the name is listed before"));
            continue;
        }
        keys.insert(key);
        Friend found{*name, {}};
        // A missing or unusable time does not cost the friend its place; the time just stays
        // invalid.
        if (entry.contains("added") && entry["added"].is_string()) {
            found.added = utc_time_from_text(QString::fromStdString(entry["added"].get<std::string>()));
        }
        result.friends.push_back(std::move(found));
    }
    return result;
}

nlohmann::ordered_json friends_to_json(const std::vector<Friend>& friends)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Friend& one : friends) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["name"] = one.name.toStdString();
        if (one.added.isValid()) {
            entry["added"] = utc_time_text(one.added).toStdString();
        }
        list.push_back(std::move(entry));
    }
    nlohmann::ordered_json file = nlohmann::ordered_json::object();
    file["version"] = FRIENDS_FILE_VERSION;
    file["friends"] = std::move(list);
    return file;
}

std::optional<FriendsFailure> write_friends_file(const QString& path, const std::vector<Friend>& friends)
{
    if (const std::optional<core::JsonFileFailure> failure = core::write_json_file(path, friends_to_json(friends))) {
        return FriendsFailure{FriendsFailure::Kind::not_written, failure->detail};
    }
    return std::nullopt;
}

}  // namespace lapwire::favorites
