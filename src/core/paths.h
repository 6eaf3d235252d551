#pragma once

#include <QString>

namespace lapwire::core {

// The two base directories, fixed at start-up.
struct AppPaths final {
    QString app_dir;       // the user's files: settings.json, favorites.json, friends.json, recent.json
    QString resource_dir;  // shipped read-only files: images/, config.json
    QString font_dir;      // where fonts/RussoOne-Regular.ttf is looked for
    // The program's own data, not settings: the history of player counts. Empty: none is kept
    // (what tests get unless they name a folder).
    QString data_dir = {};

    QString settings_file() const { return app_dir + QStringLiteral("/settings.json"); }
    QString favorites_file() const { return app_dir + QStringLiteral("/favorites.json"); }
    QString friends_file() const { return app_dir + QStringLiteral("/friends.json"); }
    QString recent_file() const { return app_dir + QStringLiteral("/recent.json"); }
    QString favorite_alerts_file() const { return app_dir + QStringLiteral("/favorite_alerts.json"); }
    QString history_file() const { return data_dir.isEmpty() ? QString() : data_dir + QStringLiteral("/history.sqlite"); }
    // The Web API settings come from two files. The installation's (beside the shipped files) may
    // name the service address for everyone, as the demo's does; it is never written. The user's
    // own holds the key typed in the Settings window. See read_api_config() for which wins.
    QString installation_config_file() const { return resource_dir + QStringLiteral("/config.json"); }
    // Empty when the user's files have no folder of their own but share the installation's (no
    // per-user folder was found): the key typed in the Settings window is then never written.
    QString user_config_file() const
    {
        return user_dir_is_installation() ? QString() : app_dir + QStringLiteral("/config.json");
    }
    bool user_dir_is_installation() const;
};

// Windows: %APPDATA%\Lapwire for the user's files (the executable's folder when Windows names no
// per-user folder), the executable's folder for the shipped ones.
// Linux: the per-user configuration folder for the user's files; the shipped files beside the
// executable (build tree) or in <prefix>/share/lapwire.
AppPaths find_app_paths();

}  // namespace lapwire::core
