#include "core/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString AppPaths::config_file() const
{
    const QString shipped = resource_dir + QStringLiteral("/config.json");
    if (QFileInfo::exists(shipped) || app_dir == resource_dir) {
        return shipped;
    }
    return app_dir + QStringLiteral("/config.json");
}

AppPaths find_app_paths()
{
    AppPaths paths;
    const QString exe_dir = QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
    paths.app_dir = exe_dir;
    paths.resource_dir = exe_dir;
    paths.font_dir = exe_dir + QStringLiteral("/fonts");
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
#endif
    return paths;
}
