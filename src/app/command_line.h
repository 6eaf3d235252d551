#pragma once

#include <QString>
#include <QStringList>

namespace lapwire::app {

// What the command line asks of Lapwire. Qt takes its own options (-platform, -style, ...) out of
// the arguments when the application object is made; whatever is left is Lapwire's.
struct CommandLine final {
    enum class Action {
        run,      // open the window
        help,     // print the usage and end
        version,  // print the version and end
        refused,  // an argument Lapwire does not know: print `error` and end with a failure
    };
    Action action = Action::run;
    QString error;  // one line, for refused
    // --background: the window starts hidden in the tray (shown all the same without a tray).
    bool background = false;
};

// `arguments` as QCoreApplication::arguments() gives them: the program first. --help and
// --version win over anything else, so that they work whatever else is given.
CommandLine parse_command_line(const QStringList& arguments);

// The texts printed for --help and --version, each ending in a line break.
QString usage_text();
QString version_text();

}  // namespace lapwire::app
