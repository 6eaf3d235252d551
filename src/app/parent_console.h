#pragma once

#include <QString>

namespace lapwire::app {

// Shows one of the command line's answers (the usage, the version, a refused argument) in the
// console the user typed the command into. Returns true when it did so, or when there is no such
// console and the text has nowhere to go; false when the caller prints it itself on stdout or
// stderr (`error_stream`).
//
// Only Windows needs this: lapwire.exe is a GUI program, which Windows starts without standard
// output, so from cmd or PowerShell it borrows the console of the program that started it. Output
// redirected to a file or a pipe is left to the caller; started from Explorer, nothing is shown.
// Elsewhere it always returns false.
bool write_to_parent_console(bool error_stream, const QString& text);

}  // namespace lapwire::app
