/*
 * Turns the favorites' notification choices into JSON and back, and keeps them in a map for the
 * run. Reading judges each entry by itself, so one bad key or value costs only that entry, while
 * writing builds the whole document anew from the map. FavoriteAlerts ties the two together:
 * load() fills the map and notes in keep_aside_ whether the file failed or lost entries, set()
 * changes memory only, and save() copies such a file aside before replacing it. load() belongs
 * before the first set(), since a read, good or failed, replaces the whole map.
 */
#include "favorites/favorite_alerts.h"

#include "core/json_file.h"
#include "core/server_record.h"

#include <utility>

namespace lapwire::favorites {

namespace {

// The file names a server as "address:port", as a person writes it; in memory it is the address
// key. The port follows the last colon, so an IPv6 address keeps its own.
std::string file_key(const QString& address_key)
{
    return QString(address_key).replace(QChar(u'\x1f'), u':').toStdString();
}

std::optional<QString> address_key_from_file(const std::string& key)
{
    const QString text = QString::fromStdString(key);
    const qsizetype colon = text.lastIndexOf(u':');
    // Covers both a key without a colon (-1) and one with nothing before it (0). "::1:27015"
    // splits into "::1" and "27015".
    if (colon <= 0) {
        return std::nullopt;
    }
    const QString ip = text.left(colon);
    const QString port_text = text.mid(colon + 1);
    bool number = false;
    const int port = port_text.toInt(&number);
    // The port has to be spelled just as QString::number writes it, because port_text itself goes
    // into the key: "027015" and "+27015" both parse as 27015 but are refused. An address with
    // white space around it is refused too.
    if (!number || port < 1 || port > 65535 || QString::number(port) != port_text || ip.trimmed() != ip) {
        return std::nullopt;
    }
    return core::ServerRecord::make_address_key(ip, port_text);
}

}  // namespace

nlohmann::ordered_json favorite_alert_to_json(core::FavoriteAlert alert)
{
    // The three choices that break out are written as an integer, their count of drivers; the
    // other two have a word of their own.
    switch (alert) {
    case core::FavoriteAlert::off:
        return "off";
    case core::FavoriteAlert::full:
        return "full";
    case core::FavoriteAlert::alive:
    case core::FavoriteAlert::four:
    case core::FavoriteAlert::eight:
        break;
    }
    return core::favorite_alert_drivers(alert);
}

std::optional<core::FavoriteAlert> favorite_alert_from_json(const nlohmann::ordered_json& value)
{
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (text == "off") {
            return core::FavoriteAlert::off;
        }
        if (text == "full") {
            return core::FavoriteAlert::full;
        }
        return std::nullopt;
    }
    // 4.0 and "4" are not 4: a count is written as an integer, and anything else is a hand's slip.
    if (value.is_number_integer()) {
        // Compared as long long, so a huge count is not narrowed into a valid one: 4294967300
        // would become 4 in a 32-bit int.
        const long long drivers = value.get<long long>();
        for (const core::FavoriteAlert alert : core::FAVORITE_ALERTS) {
            // Choices without a positive count are passed over, so a 0 in the file never selects
            // one of them.
            if (core::favorite_alert_drivers(alert) > 0 && core::favorite_alert_drivers(alert) == drivers) {
                return alert;
            }
        }
    }
    return std::nullopt;
}

core::Result<FavoriteAlertsRead, FavoriteAlertsFailure> read_favorite_alerts_file(const QString& path)
{
    auto read = core::read_json_file(path);
    if (!read) {
        // No file is a success with no choices, so load() does not mark anything to be copied
        // aside.
        if (read.error().kind == core::JsonFileFailure::Kind::missing) {
            return FavoriteAlertsRead{};
        }
        return FavoriteAlertsFailure{FavoriteAlertsFailure::Kind::unreadable, read.error().detail};
    }
    const nlohmann::ordered_json& value = *read;
    // contains() has to come before the lookup: value is const, and the const operator[] of
    // nlohmann::json requires the key to exist.
    if (!value.is_object() || !value.contains("alerts") || !value["alerts"].is_object()) {
        return FavoriteAlertsFailure{FavoriteAlertsFailure::Kind::not_a_table,
                                     QStringLiteral("the file holds no table of notification choices")};
    }
    FavoriteAlertsRead result;
    int place = 0;
    for (const auto& [key, choice] : value["alerts"].items()) {
        // Counted before the checks, so entries left out count too and the number is the entry's
        // place in the table, starting at 1.
        ++place;
        const std::optional<QString> address_key = address_key_from_file(key);
        const std::optional<core::FavoriteAlert> alert = favorite_alert_from_json(choice);
        if (!address_key || !alert) {
            // When both the key and the value are bad, only the key is reported.
            result.skipped.push_back(
                QStringLiteral("Choice %1 in the favorite alerts file was left out: %2")
                    .arg(place)
                    .arg(!address_key ? QStringLiteral("it names no address and port")
                                      : QStringLiteral("its value is none of off, 1, 4, 8 and full")));
            continue;
        }
        // Should two entries come to the same address key, the later one wins, as insert()
        // replaces the value.
        result.choices.insert(*address_key, *alert);
    }
    return result;
}

nlohmann::ordered_json favorite_alerts_to_json(const FavoriteAlertChoices& choices)
{
    // Made an object explicitly: with no choices a default value would be written as null, which
    // the reader refuses as not_a_table. The entries come out sorted by address key, as QMap
    // iterates, whatever the order of the edits.
    nlohmann::ordered_json table = nlohmann::ordered_json::object();
    for (auto it = choices.cbegin(); it != choices.cend(); ++it) {
        table[file_key(it.key())] = favorite_alert_to_json(it.value());
    }
    nlohmann::ordered_json file = nlohmann::ordered_json::object();
    file["version"] = FAVORITE_ALERTS_FILE_VERSION;
    file["alerts"] = std::move(table);
    return file;
}

std::optional<FavoriteAlertsFailure> write_favorite_alerts_file(const QString& path,
                                                                const FavoriteAlertChoices& choices)
{
    if (const std::optional<core::JsonFileFailure> failure =
            core::write_json_file(path, favorite_alerts_to_json(choices))) {
        return FavoriteAlertsFailure{FavoriteAlertsFailure::Kind::not_written, failure->detail};
    }
    return std::nullopt;
}

FavoriteAlerts::FavoriteAlerts(QString file) : file_(std::move(file)) {}

QStringList FavoriteAlerts::load()
{
    if (file_.isEmpty()) {
        return {};
    }
    auto read = read_favorite_alerts_file(file_);
    if (!read) {
        // Nothing of the file is in memory now, so the next save would wipe it out; the flag makes
        // save() copy it first.
        keep_aside_ = true;
        choices_.clear();
        return {QStringLiteral("Error loading the favorite alerts: ") + read.error().detail};
    }
    // A hand-edited file loses what was left out at the next save: the whole file is kept first.
    keep_aside_ = !read->skipped.isEmpty();
    choices_ = std::move(read->choices);
    return read->skipped;
}

std::optional<FavoriteAlertsFailure> FavoriteAlerts::save()
{
    if (file_.isEmpty()) {
        return std::nullopt;
    }
    if (keep_aside_) {
        // A failed copy ends the save before anything is written, and the flag stays set, so the
        // next save tries the copy again. Once the copy is made the flag is cleared, even if the
        // write below then fails, so a retry makes no second copy.
        if (const std::optional<core::JsonFileFailure> failure = core::keep_unreadable_file_aside(file_)) {
            return FavoriteAlertsFailure{FavoriteAlertsFailure::Kind::not_kept_aside, failure->detail};
        }
        keep_aside_ = false;
    }
    return write_favorite_alerts_file(file_, choices_);
}

std::optional<core::FavoriteAlert> FavoriteAlerts::choice(const QString& address_key) const
{
    const auto found = choices_.constFind(address_key);
    if (found == choices_.cend()) {
        return std::nullopt;
    }
    return *found;
}

bool FavoriteAlerts::set(const QString& address_key, std::optional<core::FavoriteAlert> choice)
{
    // Compares optionals: no entry equals an empty choice, but an explicit off differs from both
    // and is stored as an entry. The parameter hides the method's name, hence this->.
    if (this->choice(address_key) == choice) {
        return false;
    }
    if (choice) {
        choices_.insert(address_key, *choice);
    } else {
        choices_.remove(address_key);
    }
    return true;
}

}  // namespace lapwire::favorites
