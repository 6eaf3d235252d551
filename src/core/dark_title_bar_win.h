#pragma once

#include <windows.h>

namespace lapwire::core {

// The window whose title bar Windows draws for `window`: the window itself when it is a top-level
// window, otherwise the top-level window that holds it. Owners are not followed, so a dialog's
// own bar is the one made dark, not its main window's.
HWND dark_title_bar_frame_window(HWND window);

}  // namespace lapwire::core
