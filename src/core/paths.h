#pragma once

#include <QString>

// The two base directories, fixed at start-up.
struct AppPaths final {
    QString app_dir;      // the user's files: settings.json, favorites.json
    QString resource_dir; // shipped read-only files: images/, config.json
    QString font_dir;     // where fonts/RussoOne-Regular.ttf is looked for

    QString settings_file() const { return app_dir + QStringLiteral("/settings.json"); }
    QString favorites_file() const { return app_dir + QStringLiteral("/favorites.json"); }
    // config.json of the installation; on Linux a user without write access to the installation
    // may also keep it in the per-user configuration folder.
    QString config_file() const;
};

// Windows: the executable's folder for everything. Linux: the per-user configuration folder for the
// user's files; the shipped files beside the executable (build tree) or in <prefix>/share/lapwire.
AppPaths find_app_paths();
