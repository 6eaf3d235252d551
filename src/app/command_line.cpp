/*
 * Sorts the arguments into one of four actions and holds the texts printed for help and version.
 * The parser goes over the arguments up to three times in order of precedence: help, then version,
 * then the rest, where the first argument it does not know ends the parse with a refusal.
 */
#include "app/command_line.h"

namespace lapwire::app {

namespace {
bool is_help(const QString& argument)
{
    return argument == u"--help" || argument == u"-h" || argument == u"-?";
}

bool is_version(const QString& argument)
{
    return argument == u"--version" || argument == u"-v";
}
}  // namespace

CommandLine parse_command_line(const QStringList& arguments)
{
    // Drops the program's own name; with nothing after it the loops do not run and the default
    // action, run, comes back.
    const QStringList given = arguments.mid(1);
    for (const QString& argument : given) {
        if (is_help(argument)) {
            return {CommandLine::Action::help, {}};
        }
    }
    // A loop of its own, so that order does not matter: `-v --help` gives the help, and `--bogus
    // -v` still gives the version.
    for (const QString& argument : given) {
        if (is_version(argument)) {
            return {CommandLine::Action::version, {}};
        }
    }
    CommandLine command;
    for (const QString& argument : given) {
        if (argument == u"--background") {
            command.background = true;
            continue;
        }
        const QString what =
            argument.startsWith(u'-') ? QStringLiteral("unknown option") : QStringLiteral("unexpected argument");
        // The two-argument arg() fills both places in one go, so a `%1` typed by the user is
        // printed as it is. A `--background` seen earlier is dropped.
        return {CommandLine::Action::refused,
                QStringLiteral("lapwire: %1 '%2'; 'lapwire --help' lists what it accepts.").arg(what, argument), false};
    }
    return command;
}

QString usage_text()
{
    // Written by hand: an option added to the parser has to be added here too.
    return QStringLiteral("Usage: lapwire [options]\n"
                          "Lapwire lists the dedicated servers of Automobilista 2 and joins them through Steam.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help      Show this help and end.\n"
                          "  -v, --version   Show the version and end.\n"
                          "  --background    Start in the tray, the window hidden (shown where the\n"
                          "                  desktop has no tray).\n"
                          "\n"
                          "Qt's own options, such as -platform or -style, are accepted as well.\n");
}

QString version_text()
{
    return QStringLiteral("Lapwire " LAPWIRE_VERSION "\n");
}

}  // namespace lapwire::app
