/*
 * Bridges the Windows lookup to the Qt callers, turning its wide-string path into a QString.
 */
#include "launch/steam_launch.h"
#include "launch/steam_registry_win.h"

namespace lapwire::launch {

std::optional<QString> find_steam_executable()
{
    const std::optional<std::wstring> exe = find_steam_exe_win();
    if (!exe) {
        return std::nullopt;
    }
    return QString::fromStdWString(*exe);
}

}  // namespace lapwire::launch
