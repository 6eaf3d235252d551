#include "app/parent_console.h"

namespace lapwire::app {

bool write_to_parent_console(bool /*error_stream*/, const QString& /*text*/)
{
    return false;  // a program started from a terminal has its standard output
}

}  // namespace lapwire::app
