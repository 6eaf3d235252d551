#pragma once

#include "core/favorite_alert.h"
#include "core/result.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace lapwire::favorites {

// favorite_alerts.json: the favorites that chose their own moment for a notification, by address
// and game port ("address:port"; in memory the address key, core::ServerRecord::make_address_key);
// a favorite not listed follows the Settings box. The values are "off", 1, 4, 8 and "full":
//
//     {
//       "version": 1,
//       "alerts": {
//         "192.0.2.10:27015": 4,
//         "race.example.org:27016": "full"
//       }
//     }
//
// A file of its own, so that favorites.json stays as every earlier version wrote it. No widgets
// here, so the format is tested without a display.

inline constexpr int FAVORITE_ALERTS_FILE_VERSION = 1;

// Why the choices could not be read or written.
struct FavoriteAlertsFailure final {
    enum class Kind {
        unreadable,      // the file exists but cannot be read, or holds no JSON
        not_a_table,     // it holds JSON, but no object with a table of choices
        not_kept_aside,  // the file that could not be used could not be copied aside
        not_written,     // the file could not be replaced
    };
    Kind kind;
    QString detail;  // why, in words for a message; never any of the file's text
};

// Address key -> the favorite's own choice.
using FavoriteAlertChoices = QMap<QString, core::FavoriteAlert>;

// A choice as the file holds it, and back; nothing for a value that is none of the five.
nlohmann::ordered_json favorite_alert_to_json(core::FavoriteAlert alert);
std::optional<core::FavoriteAlert> favorite_alert_from_json(const nlohmann::ordered_json& value);

// What a readable file held: the choices that can be used, and an English line for each entry
// left out (its place and why, never its text).
struct FavoriteAlertsRead final {
    FavoriteAlertChoices choices;
    QStringList skipped;
};

// Reads the file; a missing file holds no choices.
core::Result<FavoriteAlertsRead, FavoriteAlertsFailure> read_favorite_alerts_file(const QString& path);

nlohmann::ordered_json favorite_alerts_to_json(const FavoriteAlertChoices& choices);

// Writes all choices atomically, readable by its owner only. Returns the failure, or nothing.
std::optional<FavoriteAlertsFailure> write_favorite_alerts_file(const QString& path,
                                                                const FavoriteAlertChoices& choices);

// The favorites' own choices for the whole run, and their file. A file that could not be used at
// start-up, whole or in part, is copied aside before the first save replaces it.
class FavoriteAlerts final {
public:
    // An empty `file` keeps the choices for this run only.
    explicit FavoriteAlerts(QString file);

    // Reads the file. Returns the lines for the caller to print: one when the file cannot be
    // used, one for each entry left out.
    QStringList load();
    std::optional<FavoriteAlertsFailure> save();

    const FavoriteAlertChoices& choices() const { return choices_; }
    // The favorite's own choice; nothing when it follows the Settings box.
    std::optional<core::FavoriteAlert> choice(const QString& address_key) const;
    // Nothing makes the favorite follow the Settings box again. False when that was so already.
    bool set(const QString& address_key, std::optional<core::FavoriteAlert> choice);
    // Whether the file read at start-up is copied aside at the next save.
    bool file_kept_aside_at_save() const { return keep_aside_; }

private:
    QString file_;
    FavoriteAlertChoices choices_;
    bool keep_aside_ = false;
};

}  // namespace lapwire::favorites
