/*
 * Names the program behind a process id on Windows: one query handle yields both exit code and
 * image path, and is closed before either is judged.
 */
#include "core/single_instance.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace lapwire::core {

std::optional<QString> SingleInstance::program_of_process(qint64 pid)
{
    // The cast below keeps 32 bits: 4294967297 would become process 1.
    if (pid <= 0 || pid > MAXDWORD) {
        return std::nullopt;
    }
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        // No process has that id; any other refusal is a process this user may not look into.
        return GetLastError() == ERROR_INVALID_PARAMETER ? std::nullopt : std::optional<QString>(QString());
    }
    DWORD exit_code = 0;
    // An ended process can still be opened while another handle to it exists, so the exit code
    // decides.
    const bool running = GetExitCodeProcess(process, &exit_code) && exit_code == STILL_ACTIVE;
    wchar_t path[MAX_PATH * 4];
    // Goes in as the capacity in characters, comes back as the path's length without the
    // terminating zero.
    DWORD length = sizeof(path) / sizeof(path[0]);
    const bool named = QueryFullProcessImageNameW(process, 0, path, &length) != 0;
    CloseHandle(process);
    if (!running) {
        return std::nullopt;
    }
    if (!named) {
        return QString();
    }
    return QFileInfo(QDir::fromNativeSeparators(QString::fromWCharArray(path, static_cast<qsizetype>(length))))
        .fileName();
}

}  // namespace lapwire::core
