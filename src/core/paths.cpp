#include "core/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace lapwire::core {

bool AppPaths::user_dir_is_installation() const
{
    return QDir::cleanPath(QDir(app_dir).absolutePath()) == QDir::cleanPath(QDir(resource_dir).absolutePath());
}

AppPaths find_app_paths()
{
    AppPaths paths;
    const QString exe_dir = QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
    paths.resource_dir = exe_dir;
    paths.font_dir = exe_dir + QStringLiteral("/fonts");
    // The user's files live in %APPDATA%\Lapwire, so that the program's folder may be anywhere,
    // shared or read-only, and nothing is written beside it. (AppDataLocation is
    // %APPDATA%\<application name>, the name being set before this runs.)
    paths.app_dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (paths.app_dir.isEmpty()) {
        // Settings and favorites are better kept beside the program than lost; the API key is
        // not (see AppPaths::user_config_file()).
        paths.app_dir = exe_dir;
    }
    QDir().mkpath(paths.app_dir);
    // %LOCALAPPDATA%\Lapwire: the history stays on this computer rather than roaming with the
    // settings.
    paths.data_dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#else
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty()) {
        config = QDir::homePath() + QStringLiteral("/.config");
    }
    paths.app_dir = config + QStringLiteral("/lapwire");
    QDir().mkpath(paths.app_dir);

    // Build tree (or a portable folder): shipped files beside the executable.
    // Installed: <prefix>/bin/lapwire with the files in <prefix>/share/lapwire.
    QString resources = exe_dir;
    if (!QFileInfo::exists(exe_dir + QStringLiteral("/images"))) {
        const QString share = QDir::cleanPath(exe_dir + QStringLiteral("/../share/lapwire"));
        if (QFileInfo::exists(share)) {
            resources = share;
        } else if (QFileInfo::exists(QStringLiteral(LAPWIRE_DATADIR))) {
            resources = QStringLiteral(LAPWIRE_DATADIR);
        }
    }
    paths.resource_dir = resources;
    paths.font_dir = resources + QStringLiteral("/fonts");

    // ~/.local/share/lapwire ($XDG_DATA_HOME/lapwire), named as the settings folder is.
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) {
        data = QDir::homePath() + QStringLiteral("/.local/share");
    }
    paths.data_dir = data + QStringLiteral("/lapwire");
#endif
    return paths;
}

}  // namespace lapwire::core
