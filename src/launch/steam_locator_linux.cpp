#include "launch/steam_launch.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace lapwire::launch {

std::optional<QString> find_steam_executable()
{
    // Distribution packages put `steam` on PATH; Valve's own installer leaves only the per-user
    // launch script in the Steam folder, which is reached through one of these names.
    const QString on_path = QStandardPaths::findExecutable(QStringLiteral("steam"));
    if (!on_path.isEmpty()) {
        return on_path;
    }
    const QString home = QDir::homePath();
    const QString scripts[] = {
        home + QStringLiteral("/.steam/steam/steam.sh"),
        home + QStringLiteral("/.steam/root/steam.sh"),
        home + QStringLiteral("/.local/share/Steam/steam.sh"),
        home + QStringLiteral("/.steam/steam.sh"),
    };
    for (const QString& script : scripts) {
        const QFileInfo info(script);
        if (info.isFile() && info.isExecutable()) {
            return info.absoluteFilePath();
        }
    }
    return std::nullopt;
}

}  // namespace lapwire::launch
