#pragma once

// Stand-in programs for the tests that start other programs: small shell scripts that log their
// arguments, so that no real opener or Steam is ever started by a test.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Writes a stand-in program at `path`: a shell script that runs `before_log` first, then appends
// its arguments, each ended by a NUL byte, and a line end per start to `log_path`.
inline void write_stand_in(const QString& path, const QString& log_path, const QByteArray& interpreter,
                           const QByteArray& before_log = {})
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) {
        qFatal("cannot write a stand-in program");
    }
    script.write("#!" + interpreter + "\n");
    script.write(before_log);
    script.write("for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '" + QFile::encodeName(log_path) + "'\n");
    script.write("printf '\\n' >> '" + QFile::encodeName(log_path) + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// One list of arguments per start recorded in a stand-in's log.
inline QList<QStringList> starts_in(const QString& log_path)
{
    QFile file(log_path);
    QList<QStringList> result;
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    // A start whose line is not finished yet is still being written by the stand-in.
    lines.removeLast();
    for (const QByteArray& line : std::as_const(lines)) {
        if (line.isEmpty()) {
            continue;
        }
        QStringList arguments;
        for (const QByteArray& item : line.split('\0')) {
            arguments.append(QString::fromUtf8(item));
        }
        arguments.removeLast();  // after the last NUL
        result.append(arguments);
    }
    return result;
}

// A stand-in `xdg-open` alone on a private PATH, so no real opener — and no real Steam — is ever
// started by a test. Every test has one; a test may replace it with one that is missing or
// cannot start.
struct FakeXdgOpen {
    enum class State { installed, missing, not_executable, interpreter_missing };

    QTemporaryDir bin;
    QString log_path;
    QByteArray old_path = qgetenv("PATH");

    explicit FakeXdgOpen(State state = State::installed, const QByteArray& before_log = {})
    {
        log_path = bin.filePath(QStringLiteral("args.log"));
        qputenv("PATH", QFile::encodeName(bin.path()));
        if (state == State::missing) {
            return;
        }
        const QString path = bin.filePath(QStringLiteral("xdg-open"));
        write_stand_in(path, log_path,
                       state == State::interpreter_missing ? QByteArray("/nonexistent/interpreter") : "/bin/sh",
                       before_log);
        if (state == State::not_executable) {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    ~FakeXdgOpen() { qputenv("PATH", old_path); }

    // One list of arguments per start; a link opened is a start with the link as its only item.
    QList<QStringList> starts() const { return starts_in(log_path); }
};
