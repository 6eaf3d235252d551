// Starts a program the way a console user or Explorer would, for the test of lapwire.exe's
// command line under Wine (where a program started from Linux always has standard output).
//
//   console_parent console PROGRAM [ARGS...]   from a console of its own, as cmd would: the
//                                              program gets no standard handles and the text it
//                                              shows in the console is read back
//   console_parent none PROGRAM [ARGS...]      with no console anywhere, as from Explorer
//
// Prints what the console shows (trailing blanks dropped), then "exit N" with the program's exit
// code, on its own standard output.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
std::string read_console()
{
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) {
        return "(the console could not be read)\n";
    }
    std::string text;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::string line(static_cast<size_t>(info.dwSize.X), ' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterA(screen, line.data(), static_cast<DWORD>(line.size()), COORD{0, y}, &read);
        line.resize(read);
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + '\n';
    }
    CloseHandle(screen);
    return text;
}
}  // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc < 3) {
        std::fputs("usage: console_parent console|none PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    const bool console = std::wstring(argv[1]) == L"console";
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    FreeConsole();
    if (console && !AllocConsole()) {
        std::fprintf(stderr, "no console could be made (error %lu)\n", GetLastError());
        return 1;
    }
    std::wstring command_line = L"\"" + std::wstring(argv[2]) + L"\"";
    for (int i = 3; i < argc; ++i) {
        command_line += L" \"" + std::wstring(argv[i]) + L"\"";
    }
    // No standard handles: what Windows gives a GUI program started from a console or Explorer.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, console ? 0 : DETACHED_PROCESS, nullptr,
                        nullptr, &startup, &process)) {
        std::fprintf(stderr, "the program could not be started (error %lu)\n", GetLastError());
        return 1;
    }
    DWORD code = 255;
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 255);
    }
    GetExitCodeProcess(process.hProcess, &code);
    std::string report = console ? read_console() : std::string();
    report += "exit " + std::to_string(code) + '\n';
    DWORD written = 0;
    WriteFile(output, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    return 0;
}
