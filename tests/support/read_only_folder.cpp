/*
 * Takes away write access to a folder in the constructor and gives it back in the destructor.
 * After the change the constructor tries to create a file there, and that trial alone decides
 * active(). immutable_ remembers which route to undo.
 */
#include "support/read_only_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {
// Root ignores permission bits; Windows has no root and no chattr, only the permission route.
bool running_as_root()
{
#ifdef Q_OS_WIN
    return false;
#else
    return ::geteuid() == 0;
#endif
}

bool folder_accepts_files(const QString& path)
{
    QFile probe(path + QStringLiteral("/.probe-write"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        return true;
    }
    return false;
}
}  // namespace

ReadOnlyFolder::ReadOnlyFolder(QString path) : path_(std::move(path))
{
    if (running_as_root()) {
        // execute() returns a negative number when chattr cannot be started, so a missing program
        // counts as a failure too.
        immutable_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0;
    } else {
        // The execute bit stays on so that files already inside can still be reached.
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    active_ = !folder_accepts_files(path_);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (immutable_) {
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
    } else {
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}
