/*
 * Checks, on real Win32 windows, which window counts as the frame to darken and what the native
 * call reports for good and bad handles. Each case builds its own TestWindows, which destroys its
 * windows when the scope ends, also when REQUIRE leaves the case early. Handles go to the native
 * call as integers, with 0 standing for no window.
 */
#include "core/dark_title_bar.h"
#include "core/dark_title_bar_win.h"
#include "windows_test.h"

#include <windows.h>

#include <cstdint>
#include <string>

using namespace lapwire::core;

namespace {

// Real windows from a class of our own; Wine draws nothing with its null display driver.
class TestWindows final {
public:
    TestWindows()
    {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"LapwireTitleBarTest";
        // Registration succeeds once per process. Later fixtures find the name already taken, and
        // the ignored result does no harm because the first registration still serves them.
        RegisterClassExW(&window_class);
        main = create(WS_OVERLAPPEDWINDOW, nullptr);
        // For a pop-up the last argument names an owner, for WS_CHILD a parent, so main must exist
        // before both.
        dialog = create(WS_POPUP | WS_CAPTION | WS_SYSMENU, main);
        child = create(WS_CHILD, main);
    }
    ~TestWindows()
    {
        // Destroying main also destroys the windows it owns and its children. The dialog therefore
        // goes first, while its handle is still valid, and child needs no call of its own.
        DestroyWindow(dialog);
        DestroyWindow(main);
    }
    TestWindows(const TestWindows&) = delete;
    TestWindows& operator=(const TestWindows&) = delete;

    HWND main = nullptr;
    HWND dialog = nullptr;
    HWND child = nullptr;

private:
    static HWND create(DWORD style, HWND parent)
    {
        return CreateWindowExW(0, L"LapwireTitleBarTest", L"Lapwire", style, 0, 0, 200, 100, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
};

std::uintptr_t handle_of(HWND window)
{
    return reinterpret_cast<std::uintptr_t>(window);
}

}  // namespace

TEST_CASE(darkTitleBar_frameWindow_isTheTopLevelWindowNotItsOwner)
{
    const TestWindows windows;
    REQUIRE(windows.main != nullptr && windows.dialog != nullptr && windows.child != nullptr);
    CHECK(dark_title_bar_frame_window(windows.main) == windows.main);
    // GetParent of an owned pop-up is its owner; the dialog's own bar is the one to darken.
    CHECK(GetParent(windows.dialog) == windows.main);
    CHECK(dark_title_bar_frame_window(windows.dialog) == windows.dialog);
    // A toolkit that hands out a client child window gets its frame.
    CHECK(dark_title_bar_frame_window(windows.child) == windows.main);
}

TEST_CASE(darkTitleBar_callOnRealWindows_isMade)
{
    const TestWindows windows;
    REQUIRE(windows.main != nullptr);
    for (HWND window : {windows.main, windows.dialog, windows.child}) {
        const std::optional<TitleBarFailure> failure = apply_dark_title_bar_native(handle_of(window));
        CHECK(!failure.has_value());
        CHECK_EQ(failure ? failure->detail : std::string(), std::string());  // says why when it fails
    }
}

TEST_CASE(darkTitleBar_withoutAWindow_reportsWhy)
{
    const std::optional<TitleBarFailure> none = apply_dark_title_bar_native(0);
    CHECK(none.has_value());
    CHECK(none && none->kind == TitleBarFailure::Kind::no_window && !none->detail.empty());

    HWND gone = nullptr;
    {
        const TestWindows windows;
        // Keeps the handle past the fixture's scope: it is not 0, yet its window is destroyed by
        // the time it is used below.
        gone = windows.main;
    }
    const std::optional<TitleBarFailure> closed = apply_dark_title_bar_native(handle_of(gone));
    CHECK(closed.has_value());
    CHECK(closed && closed->kind == TitleBarFailure::Kind::no_window && !closed->detail.empty());
}
