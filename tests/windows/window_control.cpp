// Finds and closes the windows of a program under test, by their titles, as a user would see and
// close them; for the smoke tests of lapwire.exe under Wine.
//
//   window_control wait TITLE SECONDS   ends with 0 once a shown top-level window of exactly that
//                                       title is there, with 1 if none came within SECONDS
//   window_control gone TITLE SECONDS   ends with 0 once no such window is shown, with 1 if one
//                                       still was after SECONDS
//   window_control close TITLE          asks every such window to close (WM_CLOSE, what the close
//                                       button of its title bar sends); 1 if there was none
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {
std::vector<HWND> shown_windows(const std::wstring& title)
{
    struct Search {
        const std::wstring* title;
        std::vector<HWND> found;
    } search{&title, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t text[512] = {};
            GetWindowTextW(window, text, static_cast<int>(sizeof(text) / sizeof(text[0])));
            if (IsWindowVisible(window) && *s->title == text) {
                s->found.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
}  // namespace

int wmain(int argc, wchar_t* argv[])
{
    const bool wait = argc == 4 && std::wcscmp(argv[1], L"wait") == 0;
    if (wait || (argc == 4 && std::wcscmp(argv[1], L"gone") == 0)) {
        const DWORD until = GetTickCount() + static_cast<DWORD>(_wtoi(argv[3])) * 1000;
        while (shown_windows(argv[2]).empty() == wait) {
            if (static_cast<LONG>(GetTickCount() - until) >= 0) {
                return 1;
            }
            Sleep(200);
        }
        return 0;
    }
    if (argc == 3 && std::wcscmp(argv[1], L"close") == 0) {
        const std::vector<HWND> windows = shown_windows(argv[2]);
        for (HWND window : windows) {
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
        return windows.empty() ? 1 : 0;
    }
    std::fwprintf(stderr, L"usage: window_control wait|gone TITLE SECONDS | close TITLE\n");
    return 2;
}
