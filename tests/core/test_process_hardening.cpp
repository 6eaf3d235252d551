// The process gives up core dumps for good: no dump may hold the API key or an opened password.
#include "core/process_hardening.h"

#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>

// Declared as Windows documents it (wer.dll): MinGW-w64's werapi.h does not compile on its own.
extern "C" HRESULT WINAPI WerRemoveExcludedApplication(PCWSTR exe_name, BOOL all_users);
#endif

using namespace lapwire::core;

class TestProcessHardening final : public QObject {
    Q_OBJECT

private slots:
    void core_dumps_are_off_and_stay_off()
    {
#ifdef Q_OS_WIN
        // Windows keeps no core limit: the program is taken out of Error Reporting under its own
        // file name instead. Removing the exclusion succeeds only where there is one to remove.
        const wchar_t* own_name = L"test_process_hardening.exe";
        WerRemoveExcludedApplication(own_name, FALSE);
        QVERIFY(FAILED(WerRemoveExcludedApplication(own_name, FALSE)));
        QVERIFY(disable_core_dumps());
        QVERIFY(disable_core_dumps());  // asking twice is fine
        QVERIFY(SUCCEEDED(WerRemoveExcludedApplication(own_name, FALSE)));
        QVERIFY(disable_core_dumps());  // and the program stays excluded after the test
#elif !defined(Q_OS_UNIX)
        QSKIP("core-dump limits are a Unix matter");
#else
        // Start from what a shell with "ulimit -c unlimited" hands over, as far as allowed.
        rlimit before{};
        QVERIFY(::getrlimit(RLIMIT_CORE, &before) == 0);
        rlimit open = before;
        open.rlim_cur = before.rlim_max;
        QVERIFY(::setrlimit(RLIMIT_CORE, &open) == 0);

        QVERIFY(disable_core_dumps());
        rlimit after{};
        QVERIFY(::getrlimit(RLIMIT_CORE, &after) == 0);
        QCOMPARE(after.rlim_cur, rlim_t{0});
        QCOMPARE(after.rlim_max, rlim_t{0});

        // The hard limit cannot be raised again (short of privileges the program does not have;
        // root may, so that part is only checked for a user).
        if (::geteuid() != 0) {
            const rlimit again{RLIM_INFINITY, RLIM_INFINITY};
            QVERIFY(::setrlimit(RLIMIT_CORE, &again) != 0);
        }
        QVERIFY(disable_core_dumps());  // asking twice is fine
#endif
    }
};

QTEST_GUILESS_MAIN(TestProcessHardening)
#include "test_process_hardening.moc"
