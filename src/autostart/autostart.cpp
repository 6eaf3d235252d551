/*
 * Builds the texts and the path that the platforms' autostart code writes or looks up, without
 * touching a file or the registry itself. desktop_entry_text puts the program through
 * desktop_exec_argument and fails when that does; run_value is the counterpart for the registry.
 */
#include "autostart/autostart.h"

#include <QDir>

namespace lapwire::autostart {

std::optional<QString> desktop_exec_argument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // Refused rather than dropped: a line break would end the Exec line, and the rest of the
        // path would be read as another line of the entry.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return std::nullopt;
        }
        switch (c.unicode()) {
        case u'"':
        case u'`':
        case u'$':
            quoted += u'\\';
            quoted += c;
            break;
        case u'\\':
            // Escaped once for the quoting, and both backslashes once more for the string value.
            quoted += QStringLiteral("\\\\\\\\");
            break;
        case u'%':
            // A lone % starts a field code such as %f.
            quoted += QStringLiteral("%%");
            break;
        default:
            quoted += c;
        }
    }
    quoted += u'"';
    return quoted;
}

std::optional<QString> desktop_entry_text(const QString& program)
{
    const std::optional<QString> exec = desktop_exec_argument(program);
    if (!exec) {
        return std::nullopt;
    }
    // Both values go into one arg call, which does not search inserted text again; with chained
    // calls a path holding %2 could take the option's place.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Lapwire\n"
                          "Comment=Automobilista 2 server browser, started in the tray\n"
                          "Exec=%1 %2\n"
                          "Icon=lapwire\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(*exec, QString::fromLatin1(BACKGROUND_OPTION));
}

QString run_value(const QString& program)
{
    // The quotes keep a path with spaces in one piece, apart from the option.
    return u'"' + QDir::toNativeSeparators(program) + QStringLiteral("\" ") + QString::fromLatin1(BACKGROUND_OPTION);
}

QString desktop_entry_file()
{
    QString config_home = qEnvironmentVariable("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME must be absolute; a relative one counts as unset.
    if (config_home.isEmpty() || QDir::isRelativePath(config_home)) {
        config_home = QDir::homePath() + QStringLiteral("/.config");
    }
    // cleanPath takes out doubled slashes, as when the variable ends in one: /cfg/ gives
    // /cfg/autostart/lapwire.desktop.
    return QDir::cleanPath(config_home + QStringLiteral("/autostart/lapwire.desktop"));
}

}  // namespace lapwire::autostart
