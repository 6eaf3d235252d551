#pragma once

#include <cstdint>
#include <string>

// Asks Windows to draw a window's title bar dark. `native_handle` is the toolkit's window handle
// (an HWND on Windows). Returns false with a description in `error` when the call cannot be made;
// the call's own result is not examined. On other systems it does nothing and returns true.
bool apply_dark_title_bar_native(std::uintptr_t native_handle, std::string& error);
