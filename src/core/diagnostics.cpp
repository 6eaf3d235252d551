/*
 * Sends each line to a replaceable sink, or to stdout while none is set; one mutex serialises
 * printing and swapping.
 */
#include "core/diagnostics.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace lapwire::core {

namespace {
QMutex sink_mutex;
std::function<void(const QString&)>& sink()
{
    static std::function<void(const QString&)> s;
    return s;
}
}  // namespace

void print_line(const QString& line)
{
    QMutexLocker lock(&sink_mutex);
    if (sink()) {
        // Runs under the lock, so a sink must not call print_line or set_print_sink: QMutex is not
        // recursive.
        sink()(line);
        return;
    }
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void set_print_sink(std::function<void(const QString&)> s)
{
    QMutexLocker lock(&sink_mutex);
    sink() = std::move(s);
}

}  // namespace lapwire::core
