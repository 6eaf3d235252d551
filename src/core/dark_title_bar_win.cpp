#include "core/dark_title_bar.h"
#include "core/dark_title_bar_win.h"
#include "core/result.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lapwire::core {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it yet.
constexpr DWORD DARK_MODE_ATTRIBUTE = 20;

using SetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// dwmapi.dll is looked up at run time so that a system without it gives a message instead of a
// program that does not start. Only the system folder is searched: a dwmapi.dll placed beside
// the program must never be loaded.
Result<SetWindowAttributeFn, TitleBarFailure> set_window_attribute_function()
{
    static const HMODULE dwmapi = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (dwmapi == nullptr) {
        return TitleBarFailure{TitleBarFailure::Kind::no_dwm, "dwmapi.dll could not be loaded"};
    }
    const FARPROC address = GetProcAddress(dwmapi, "DwmSetWindowAttribute");
    if (address == nullptr) {
        return TitleBarFailure{TitleBarFailure::Kind::no_dwm, "dwmapi.dll has no DwmSetWindowAttribute"};
    }
    return reinterpret_cast<SetWindowAttributeFn>(reinterpret_cast<void*>(address));
}

}  // namespace

HWND dark_title_bar_frame_window(HWND window)
{
    // A toolkit that embeds its drawing area in a frame hands out a child window; one that draws
    // the top-level window itself hands out that window, whose GetParent would be its owner or
    // nothing. The root ancestor is the frame in both cases.
    return GetAncestor(window, GA_ROOT);
}

std::optional<TitleBarFailure> apply_dark_title_bar_native(std::uintptr_t native_handle)
{
    const auto window = reinterpret_cast<HWND>(native_handle);
    if (window == nullptr || !IsWindow(window)) {
        return TitleBarFailure{TitleBarFailure::Kind::no_window, "the window has no native handle"};
    }
    const HWND frame = dark_title_bar_frame_window(window);
    if (frame == nullptr) {
        return TitleBarFailure{TitleBarFailure::Kind::no_window, "the window has no frame window"};
    }
    const Result<SetWindowAttributeFn, TitleBarFailure> set_window_attribute = set_window_attribute_function();
    if (!set_window_attribute) {
        return set_window_attribute.error();
    }
    // Windows versions without the attribute refuse it; the bar then simply stays light.
    const std::int32_t value = 2;
    (*set_window_attribute)(frame, DARK_MODE_ATTRIBUTE, &value, sizeof value);
    return std::nullopt;
}

}  // namespace lapwire::core
