/*
 * Collects test cases before main starts and gives them macros to report failures. TEST_CASE
 * defines a function and a static Registration whose constructor adds it to registry(), and the
 * runner later walks that list. Failures are not thrown: the macros call record_failure, and a
 * case has failed if it recorded at least one. REQUIRE also returns from the enclosing function,
 * so it fits only functions returning void and ends a case only when used directly in its body.
 */
#pragma once

// A few lines of test harness for the Windows-only units: they are plain C++ and Win32, built
// with MinGW-w64 and run under Wine, where Qt Test is not available.

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace wintest {

struct Case {
    // Not owned: TEST_CASE passes a string literal, which lives as long as the program.
    const char* name;
    std::function<void()> run;
};

// A function rather than a global vector, because registrations in several source files run before
// main in an order the language leaves open, and the list must exist for whichever comes first.
std::vector<Case>& registry();
// Can also be called directly, as loops over tables do to put a label in the message. It does not
// stop the case.
void record_failure(const char* file, int line, const std::string& what);

struct Registration {
    Registration(const char* name, std::function<void()> run) { registry().push_back({name, std::move(run)}); }
};

// Readable text for failure messages; wide strings are shown as their UTF-8 bytes.
std::string describe(const std::string& value);
std::string describe(const std::wstring& value);
std::string describe(const char* value);
std::string describe(const wchar_t* value);
// Takes what the overloads above do not and needs an operator<< for the type. A std::optional has
// none, so such values are compared with CHECK(a == b) instead of CHECK_EQ.
template <typename T> std::string describe(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace wintest

// Two levels are needed because arguments next to ## are pasted unexpanded; the outer macro lets
// them expand first.
#define WINTEST_JOIN2(a, b) a##b
#define WINTEST_JOIN(a, b) WINTEST_JOIN2(a, b)

// TEST_CASE(utf8_validation) declares test_utf8_validation, registers it through
// registration_utf8_validation, and ends with the function's header so that the braces after the
// macro become its body. Both names are static, so they need to be unique only within one source
// file.
#define TEST_CASE(name)                                                                                                \
    static void WINTEST_JOIN(test_, name)();                                                                           \
    static const wintest::Registration WINTEST_JOIN(registration_, name)(#name, WINTEST_JOIN(test_, name));            \
    static void WINTEST_JOIN(test_, name)()

// Records a failure and goes on with the case.
#define CHECK(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            wintest::record_failure(__FILE__, __LINE__, "CHECK(" #condition ")");                                      \
        }                                                                                                              \
    } while (false)

// Each operand is evaluated once and kept by reference, so a call with side effects runs once even
// when the message is built. Two const char* operands would be compared by address, so at least
// one side should be a std::string.
#define CHECK_EQ(actual, expected)                                                                                     \
    do {                                                                                                               \
        const auto& wintest_actual = (actual);                                                                         \
        const auto& wintest_expected = (expected);                                                                     \
        if (!(wintest_actual == wintest_expected)) {                                                                   \
            wintest::record_failure(__FILE__, __LINE__,                                                                \
                                    std::string(#actual " == " #expected ": got \"") +                                 \
                                        wintest::describe(wintest_actual) + "\", expected \"" +                        \
                                        wintest::describe(wintest_expected) + "\"");                                   \
        }                                                                                                              \
    } while (false)

// Stops the case when a precondition fails, so later lines do not run on garbage.
#define REQUIRE(condition)                                                                                             \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            wintest::record_failure(__FILE__, __LINE__, "REQUIRE(" #condition ")");                                    \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)
