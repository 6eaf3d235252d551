#pragma once

// Points this process's standard output and error at a temporary file while alive, so a test can
// read what the process — and every program it starts meanwhile — writes to the terminal.
#include <QFile>
#include <QTemporaryFile>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

class CapturedOutput final {
public:
    CapturedOutput()
    {
        file_.open();
        std::fflush(stdout);
        std::fflush(stderr);
        saved_out_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        saved_err_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        ::dup2(file_.handle(), STDOUT_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~CapturedOutput() { restore(); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // Ends the capture and returns everything written since it began.
    QByteArray finish()
    {
        restore();
        QFile read(file_.fileName());
        read.open(QIODevice::ReadOnly);
        return read.readAll();
    }

private:
    void restore()
    {
        if (saved_out_ < 0) {
            return;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(saved_out_, STDOUT_FILENO);
        ::dup2(saved_err_, STDERR_FILENO);
        ::close(saved_out_);
        ::close(saved_err_);
        saved_out_ = saved_err_ = -1;
    }

    QTemporaryFile file_;
    int saved_out_ = -1;
    int saved_err_ = -1;
};
