#include "core/single_instance.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <limits>

#include <sys/types.h>

namespace lapwire::core {

std::optional<QString> SingleInstance::program_of_process(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) {
        return std::nullopt;
    }
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        return std::nullopt;
    }
#ifdef Q_OS_LINUX
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    // A process that has ended but is not yet collected by its parent still has its id: its
    // state, the field after the parenthesised name, is Z.
    QFile stat(proc + QStringLiteral("stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readLine();
        const qsizetype name_end = line.lastIndexOf(')');
        if (name_end >= 0 && line.mid(name_end + 1).trimmed().startsWith('Z')) {
            return std::nullopt;
        }
    }
    // Empty for another user's process, whose program may not be read.
    QString program = QFileInfo(QFile::symLinkTarget(proc + QStringLiteral("exe"))).fileName();
    // A program replaced since it started (an upgrade) is still that program.
    const QString deleted = QStringLiteral(" (deleted)");
    if (program.endsWith(deleted)) {
        program.chop(deleted.size());
    }
    return program;
#else
    return QString();
#endif
}

}  // namespace lapwire::core
