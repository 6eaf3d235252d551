#include "core/process_hardening.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>

#include <string>

// MinGW-w64's werapi.h does not compile on its own (it uses types it never declares), so the two
// calls are declared here as Windows documents them (wer.dll and kernel32.dll).
extern "C" {
HRESULT WINAPI WerAddExcludedApplication(PCWSTR exe_name, BOOL all_users);
HRESULT WINAPI WerSetFlags(DWORD flags);
}

namespace {
constexpr DWORD report_without_heap = 1;  // WER_FAULT_REPORTING_FLAG_NOHEAP
}  // namespace
#endif

namespace lapwire::core {

bool disable_core_dumps()
{
#if defined(Q_OS_UNIX)
    const rlimit none{0, 0};
    return ::setrlimit(RLIMIT_CORE, &none) == 0;
#elif defined(Q_OS_WIN)
    // WER matches excluded programs by their file name, so the name this copy was started under.
    // (The manifest allows paths longer than MAX_PATH.)
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) {
        return false;
    }
    path.resize(length);
    const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    const bool excluded = SUCCEEDED(WerAddExcludedApplication(name.c_str(), FALSE));
    const bool without_heap = SUCCEEDED(WerSetFlags(report_without_heap));
    return excluded && without_heap;
#else
    return true;
#endif
}

}  // namespace lapwire::core
