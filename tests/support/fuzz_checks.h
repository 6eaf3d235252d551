#pragma once

// What every fuzz target needs: a broken invariant stops the run at once (libFuzzer then keeps
// the input), and the input can be put into a file for the readers of the user's files.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdlib>

inline void fuzz_check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

inline void write_fuzz_input(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    fuzz_check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    fuzz_check(file.write(bytes) == bytes.size());
}
