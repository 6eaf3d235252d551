/*
 * Tests how steam.exe is found: a string in the registry is taken as it stands, and two fixed
 * paths are probed in order only when no string can be read. The registry cases write to the real
 * key of the current user, so each creates a SteamKeyGuard before its first change. Probe replaces
 * the file check and records the paths asked for, which shows whether the fallback ran. The cases
 * share one registry value and so cannot run side by side.
 */
#include "launch/steam_registry_win.h"
#include "windows_test.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

using namespace lapwire::launch;

namespace {

const std::wstring X86_PATH = L"C:\\Program Files (x86)\\Steam\\steam.exe";
const std::wstring X64_PATH = L"C:\\Program Files\\Steam\\steam.exe";

// Saves the user's "SteamExe" value (and whether its key existed) and puts it back afterwards,
// so the test leaves the Wine prefix's registry as it found it.
class SteamKeyGuard final {
public:
    // Reads the value in two steps, first its type and size with no buffer, then the bytes. The
    // value counts as saved only after the second step succeeds, so a buffer that was never filled
    // is not written back.
    SteamKeyGuard()
    {
        HKEY key = nullptr;
        key_existed_ = RegOpenKeyExW(HKEY_CURRENT_USER, STEAM_REGISTRY_KEY, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (key_existed_) {
            DWORD size = 0;
            if (RegQueryValueExW(key, STEAM_EXE_VALUE, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
                saved_.resize(size);
                if (RegQueryValueExW(key, STEAM_EXE_VALUE, nullptr, &type_, saved_.data(), &size) == ERROR_SUCCESS) {
                    // The second call sets size to the bytes it really returned, and the buffer is
                    // cut to that.
                    saved_.resize(size);
                    value_existed_ = true;
                }
            }
            RegCloseKey(key);
        }
    }
    ~SteamKeyGuard()
    {
        if (value_existed_) {
            // Writes back the raw bytes with their original type, so a value that was not a string
            // survives too. RegSetKeyValueW creates the key when it is absent, which matters after
            // a case that deleted it.
            RegSetKeyValueW(HKEY_CURRENT_USER, STEAM_REGISTRY_KEY, STEAM_EXE_VALUE, type_, saved_.data(),
                            static_cast<DWORD>(saved_.size()));
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, STEAM_REGISTRY_KEY, STEAM_EXE_VALUE);
        }
        // Runs after the value is dealt with, and only for a key that was absent at the start, so
        // a key the user already had is not removed here.
        if (!key_existed_) {
            RegDeleteKeyW(HKEY_CURRENT_USER, STEAM_REGISTRY_KEY);
        }
    }
    SteamKeyGuard(const SteamKeyGuard&) = delete;
    SteamKeyGuard& operator=(const SteamKeyGuard&) = delete;

private:
    bool key_existed_ = false;
    bool value_existed_ = false;
    DWORD type_ = REG_NONE;
    std::vector<BYTE> saved_;
};

bool set_string_value(const std::wstring& value)
{
    // The registry wants a size in bytes with the terminator included: with the two-byte wchar_t
    // of Windows, "x" takes 4 bytes and an empty string 2.
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetKeyValueW(HKEY_CURRENT_USER, STEAM_REGISTRY_KEY, STEAM_EXE_VALUE, REG_SZ, value.c_str(), bytes) ==
        ERROR_SUCCESS;
}

void delete_value()
{
    RegDeleteKeyValueW(HKEY_CURRENT_USER, STEAM_REGISTRY_KEY, STEAM_EXE_VALUE);
}

void delete_key()
{
    // RegDeleteKeyW refuses a key that has subkeys. With the value removed first, there is nothing
    // to read even if the key stays.
    delete_value();
    RegDeleteKeyW(HKEY_CURRENT_USER, STEAM_REGISTRY_KEY);
}

// A file that really exists, for the "value names an existing file" case.
std::wstring make_existing_file()
{
    wchar_t folder[MAX_PATH] = {};
    wchar_t path[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    // A unique number of 0 makes Windows choose a free name and create an empty file there, which
    // is why the path exists. The caller has to delete it.
    GetTempFileNameW(folder, L"stm", 0, path);
    return path;
}

// Real registry reads, with the fixed paths answered by a table that records every probe.
struct Probe {
    std::vector<std::wstring> asked;
    std::vector<std::wstring> existing;

    SteamExeSources sources()
    {
        SteamExeSources result;
        // The function holds a pointer to this Probe, so the Probe must outlive the sources made
        // from it. Paths are compared exactly, so another letter case or a forward slash does not
        // match.
        result.file_exists = [this](const std::wstring& path) {
            asked.push_back(path);
            for (const std::wstring& e : existing) {
                if (e == path) {
                    return true;
                }
            }
            return false;
        };
        return result;
    }
};

}  // namespace

TEST_CASE(registry_valueRead_isUsedUnchanged)
{
    // Declared before any registry write, so the old value comes back even when a REQUIRE ends the
    // case early.
    const SteamKeyGuard guard;
    const std::wstring existing = make_existing_file();
    // The long path has 613 characters (3 + 600 + 10) against a MAX_PATH of 260, so a reader with
    // a fixed buffer of that size would fail here.
    const std::wstring values[] = {
        existing,
        L"C:\\Nowhere\\Steam\\steam.exe",                    // names a missing file: starting it fails later
        L"c:/program files (x86)/steam/steam.exe",           // how Steam itself writes it
        L"D:\\Spiele\\St\u00EBam \u6E38\u620F\\steam.exe",   // non-ASCII folder names
        L"  C:\\Steam\\steam.exe  ",                         // not trimmed
        L"C:\\" + std::wstring(600, L'd') + L"\\steam.exe",  // longer than MAX_PATH
    };
    for (const std::wstring& value : values) {
        REQUIRE(set_string_value(value));
        CHECK(read_steam_exe_registry_value() == std::optional<std::wstring>(value));
        Probe probe;
        // Both fixed paths are made to exist, so a wrong fallback would find one and show up in
        // the result as well as in the list of probes.
        probe.existing = {X86_PATH, X64_PATH};
        CHECK(find_steam_exe_win(probe.sources()) == std::optional<std::wstring>(value));
        CHECK(probe.asked.empty());
    }
    DeleteFileW(existing.c_str());
}

TEST_CASE(registry_emptyValue_meansNotFoundWithoutTryingFixedPaths)
{
    const SteamKeyGuard guard;
    REQUIRE(set_string_value(L""));
    // An empty string that is present differs from no value at all: the optional is filled, and
    // that alone rules out the fallback.
    CHECK(read_steam_exe_registry_value() == std::optional<std::wstring>(L""));
    Probe probe;
    probe.existing = {X86_PATH, X64_PATH};
    CHECK(!find_steam_exe_win(probe.sources()).has_value());
    CHECK(probe.asked.empty());
}

TEST_CASE(registry_valueMissingOrUnreadable_fallsBackToFixedPaths)
{
    const SteamKeyGuard guard;
    // The order matters little because each step sets up its own state: the second writes a value
    // first, which also recreates the key the first one deleted, and the third stores a number
    // under the same name.
    const struct {
        const char* label;
        void (*prepare)();
    } cases[] = {
        {"key missing", [] { delete_key(); }},
        {"value missing",
         [] {
             set_string_value(L"x");
             delete_value();
         }},
        {"value not a string",
         [] {
             const DWORD number = 42;
             RegSetKeyValueW(HKEY_CURRENT_USER, STEAM_REGISTRY_KEY, STEAM_EXE_VALUE, REG_DWORD, &number, sizeof number);
         }},
    };
    for (const auto& c : cases) {
        c.prepare();
        if (read_steam_exe_registry_value().has_value()) {
            wintest::record_failure(__FILE__, __LINE__, std::string("read a value with ") + c.label);
        }
        Probe probe;
        // Only the second path exists, so the lookup has to ask for the first, be told no, and go
        // on.
        probe.existing = {X64_PATH};
        CHECK(find_steam_exe_win(probe.sources()) == std::optional<std::wstring>(X64_PATH));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // argument in two.
        CHECK(probe.asked == (std::vector<std::wstring>{X86_PATH, X64_PATH}));
    }
}

TEST_CASE(fixedPaths_triedInOrder_firstExistingWins)
{
    // The expected probes matter as much as the result: when both paths exist, only the x86 one
    // may be asked for, which proves that the search stops at the first hit.
    const struct {
        const char* label;
        std::vector<std::wstring> existing;
        std::optional<std::wstring> expected;
        std::vector<std::wstring> asked;
    } cases[] = {
        {"both exist", {X86_PATH, X64_PATH}, X86_PATH, {X86_PATH}},
        {"only x86", {X86_PATH}, X86_PATH, {X86_PATH}},
        {"only 64-bit", {X64_PATH}, X64_PATH, {X86_PATH, X64_PATH}},
        {"neither", {}, std::nullopt, {X86_PATH, X64_PATH}},
    };
    for (const auto& c : cases) {
        Probe probe;
        probe.existing = c.existing;
        SteamExeSources sources = probe.sources();
        // Stands in for a registry without the value, so this case touches no real key and needs
        // no guard.
        sources.read_registry_value = [] { return std::optional<std::wstring>(); };
        const std::optional<std::wstring> found = find_steam_exe_win(sources);
        if (found != c.expected || probe.asked != c.asked) {
            wintest::record_failure(__FILE__, __LINE__, std::string("wrong lookup: ") + c.label);
        }
    }
}

TEST_CASE(fileExists_tellsFilesFromFoldersAndMissingPaths)
{
    const std::wstring existing = make_existing_file();
    CHECK(steam_exe_file_exists(existing));
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    // The temporary folder exists, so a check for mere existence would wrongly accept it.
    CHECK(!steam_exe_file_exists(folder));
    CHECK(!steam_exe_file_exists(L"C:\\Nowhere\\Steam\\steam.exe"));
    CHECK(!steam_exe_file_exists(L""));
    DeleteFileW(existing.c_str());
}
