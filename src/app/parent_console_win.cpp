#include "app/parent_console.h"

#include <windows.h>

#include <string>

namespace lapwire::app {

namespace {
bool usable(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}
}  // namespace

bool write_to_parent_console(bool error_stream, const QString& text)
{
    // `lapwire --version > version.txt` and pipes hand the program a real handle: print there.
    if (usable(GetStdHandle(error_stream ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE))) {
        return false;
    }
    // ERROR_ACCESS_DENIED: the process has a console already (Wine gives one to every child).
    // Any other failure: started from Explorer or a shortcut, with no console to write to.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
        return true;
    }
    // Written to the console itself rather than through a reopened stdout: the C runtime cannot
    // reopen a stream that never had a file, and the console takes the text as UTF-16 whatever
    // its code page.
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return true;
    }
    const std::wstring wide = text.toStdWString();
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    CloseHandle(console);
    return true;
}

}  // namespace lapwire::app
