#pragma once

#include <functional>
#include <optional>
#include <string>

namespace lapwire::launch {

// Where Steam keeps its own executable's path (HKEY_CURRENT_USER).
inline constexpr const wchar_t* STEAM_REGISTRY_KEY = L"Software\\Valve\\Steam";
inline constexpr const wchar_t* STEAM_EXE_VALUE = L"SteamExe";

// The "SteamExe" string as stored, possibly empty; nothing when the key or the value is missing,
// is not a string, or cannot be read for any other reason.
std::optional<std::wstring> read_steam_exe_registry_value();

// Whether `path` names an existing file (not a folder).
bool steam_exe_file_exists(const std::wstring& path);

// The two places to look for a sane install, in lookup order, so tests can swap them.
struct SteamExeSources {
    std::function<std::optional<std::wstring>()> read_registry_value = read_steam_exe_registry_value;
    std::function<bool(const std::wstring&)> file_exists = steam_exe_file_exists;
};

// The Steam executable: a registry value that was read is used unchanged (an empty one means Steam
// is not installed, and a stale one is left for the start to fail on); only when none could be read
// are the two default install paths tried, x86 first.
std::optional<std::wstring> find_steam_exe_win(const SteamExeSources& sources = {});

}  // namespace lapwire::launch
