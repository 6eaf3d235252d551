/*
 * Runs the registered cases in turn in a single process and prints a result for each. The two
 * halves meet in failures_in_case: main sets it to zero before a case, record_failure raises it,
 * and main reads it afterwards.
 */
#include "windows_test.h"

#include <windows.h>

#include <cstdio>

namespace wintest {

namespace {
// A plain int without locking, so failures must be recorded from the thread that runs the case.
int failures_in_case = 0;
}

std::vector<Case>& registry()
{
    // Built on the first call, which comes from a registration before main.
    static std::vector<Case> cases;
    return cases;
}

void record_failure(const char* file, int line, const std::string& what)
{
    ++failures_in_case;
    std::printf("  FAIL %s:%d: %s\n", file, line, what.c_str());
}

std::string describe(const std::string& value)
{
    return value;
}

std::string describe(const std::wstring& value)
{
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (value.empty()) {
        return {};
    }
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()), text.data(), size, nullptr, nullptr);
    return text;
}

std::string describe(const char* value)
{
    return value == nullptr ? std::string("(null)") : std::string(value);
}

std::string describe(const wchar_t* value)
{
    return value == nullptr ? std::string("(null)") : describe(std::wstring(value));
}

}  // namespace wintest

// Runs every case, or those whose name contains the first argument.
int main(int argc, char** argv)
{
    const std::string filter = argc > 1 ? argv[1] : "";
    int failed_cases = 0;
    int run_cases = 0;
    for (const wintest::Case& test : wintest::registry()) {
        if (!filter.empty() && std::string(test.name).find(filter) == std::string::npos) {
            continue;
        }
        ++run_cases;
        wintest::failures_in_case = 0;
        test.run();
        std::printf("%s %s\n", wintest::failures_in_case == 0 ? "PASS" : "FAIL", test.name);
        if (wintest::failures_in_case != 0) {
            ++failed_cases;
        }
    }
    std::printf("%d of %d cases passed\n", run_cases - failed_cases, run_cases);
    std::fflush(stdout);
    // A filter that matches no case also exits with 1, so a mistyped name cannot pass as success.
    return failed_cases == 0 && run_cases > 0 ? 0 : 1;
}
