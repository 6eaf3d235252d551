/*
 * Finds the Steam executable on Windows, first through the registry and then at two fixed install
 * paths. The lookup reaches both sources through the callables in its argument, so it touches
 * neither the registry nor the disk itself. A missing result from the registry reader sends it on
 * to the paths, while an empty string ends it.
 */
#include "launch/steam_registry_win.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace lapwire::launch {

std::optional<std::wstring> read_steam_exe_registry_value()
{
    // The value may change between asking for its size and reading it; try again a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, STEAM_REGISTRY_KEY, STEAM_EXE_VALUE, RRF_RT_REG_SZ, nullptr,
                                      nullptr, &size);
        if (status != ERROR_SUCCESS) {
            return std::nullopt;
        }
        // Room for a terminating nul that RegGetValueW adds when the stored string lacks one.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
        DWORD buffer_size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        status = RegGetValueW(HKEY_CURRENT_USER, STEAM_REGISTRY_KEY, STEAM_EXE_VALUE, RRF_RT_REG_SZ, nullptr,
                              buffer.data(), &buffer_size);
        // The value grew after its size was asked for, so the next attempt asks again.
        if (status == ERROR_MORE_DATA) {
            continue;
        }
        if (status != ERROR_SUCCESS) {
            return std::nullopt;
        }
        // Cuts at the first nul, so the spare zeros never become part of the path.
        return std::wstring(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
    }
    return std::nullopt;
}

bool steam_exe_file_exists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::wstring> find_steam_exe_win(const SteamExeSources& sources)
{
    if (const std::optional<std::wstring> value = sources.read_registry_value()) {
        if (value->empty()) {
            return std::nullopt;
        }
        return value;
    }
    for (const wchar_t* path : {L"C:\\Program Files (x86)\\Steam\\steam.exe", L"C:\\Program Files\\Steam\\steam.exe"}) {
        if (sources.file_exists(path)) {
            return std::wstring(path);
        }
    }
    return std::nullopt;
}

}  // namespace lapwire::launch
