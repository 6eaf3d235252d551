#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lapwire::core {

// Why a window's title bar could not be made dark.
struct TitleBarFailure final {
    enum class Kind {
        no_window,  // the handle names no window, or one without a frame
        no_dwm,     // the system's desktop window manager offers no way to ask
    };
    Kind kind;
    std::string detail;  // in words for a log line
};

// Asks Windows to draw a window's title bar dark. `native_handle` is the toolkit's window handle
// (an HWND on Windows). Returns why the call could not be made, or nothing; the call's own result
// is not examined. On other systems it does nothing.
std::optional<TitleBarFailure> apply_dark_title_bar_native(std::uintptr_t native_handle);

}  // namespace lapwire::core
