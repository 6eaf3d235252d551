#pragma once

#include <QString>

#include <functional>

namespace lapwire::core {

// The program's only log: one line on standard output per diagnostic.
void print_line(const QString& line);

// Tests replace the sink to read what would be printed; an empty function restores stdout.
void set_print_sink(std::function<void(const QString&)> sink);

}  // namespace lapwire::core
