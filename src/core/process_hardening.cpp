#include "core/process_hardening.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

bool disable_core_dumps()
{
#ifdef Q_OS_UNIX
    const rlimit none{0, 0};
    return ::setrlimit(RLIMIT_CORE, &none) == 0;
#else
    return true;
#endif
}
