#include "launch/quiet_child_output.h"

#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

QuietChildOutput::QuietChildOutput(bool active)
{
#ifdef Q_OS_UNIX
    if (!active) {
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    null_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_ < 0) {
        return;
    }
    // The saved copies are close-on-exec, so the started program cannot reach the terminal
    // through them either.
    saved_out_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    saved_err_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_out_ >= 0) {
        ::dup2(null_, STDOUT_FILENO);
    }
    if (saved_err_ >= 0) {
        ::dup2(null_, STDERR_FILENO);
    }
#else
    // Windows programs started from a GUI program have no console to write to.
    Q_UNUSED(active);
#endif
}

QuietChildOutput::~QuietChildOutput()
{
#ifdef Q_OS_UNIX
    std::fflush(stdout);
    std::fflush(stderr);
    if (saved_out_ >= 0) {
        ::dup2(saved_out_, STDOUT_FILENO);
        ::close(saved_out_);
    }
    if (saved_err_ >= 0) {
        ::dup2(saved_err_, STDERR_FILENO);
        ::close(saved_err_);
    }
    if (null_ >= 0) {
        ::close(null_);
    }
#endif
}
