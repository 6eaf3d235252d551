// A stand-in for steam.exe under Wine: writes the arguments it was started with, one per line in
// UTF-8, to the file that LAPWIRE_STAND_IN_OUT names, and ends. Plain Win32, no Qt.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t* argv[])
{
    const wchar_t* out = _wgetenv(L"LAPWIRE_STAND_IN_OUT");
    if (!out) {
        return 2;
    }
    std::string text;
    for (int i = 1; i < argc; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, argument.data(), size, nullptr, nullptr);
        text += argument + '\n';
    }
    FILE* file = _wfopen(out, L"wb");
    if (!file) {
        return 3;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return 0;
}
