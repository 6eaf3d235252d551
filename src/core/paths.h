#pragma once

#include <QString>

// The two base directories, fixed at start-up.
struct AppPaths final {
    QString app_dir;      // the user's files: settings.json, favorites.json
    QString resource_dir; // shipped read-only files: images/, config.json
    QString font_dir;     // where fonts/RussoOne-Regular.ttf is looked for

    QString settings_file() const { return app_dir + QStringLiteral("/settings.json"); }
    QString favorites_file() const { return app_dir + QStringLiteral("/favorites.json"); }
    // The one config.json that is read for the Web API and written by the Settings window. The
    // installation's own file wins whenever it exists, so the demo and a shared installation keep
    // their service address; without one, Linux uses the per-user configuration folder, where the
    // user can always write. On Windows both folders are the executable's.
    QString config_file() const;
};

// Windows: the executable's folder for everything. Linux: the per-user configuration folder for the
// user's files; the shipped files beside the executable (build tree) or in <prefix>/share/lapwire.
AppPaths find_app_paths();
