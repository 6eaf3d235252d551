/*
 * Turns starting with the computer on and off through a desktop entry file in the user's autostart
 * folder. The file is the only state: its presence means on, and each call works out its path
 * afresh from the environment.
 */
#include "autostart/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lapwire::autostart {

QString entry_place()
{
    return desktop_entry_file();
}

bool starts_with_computer()
{
    // Looks only for the file, not at what it holds.
    return QFileInfo::exists(desktop_entry_file());
}

std::optional<Failure> set_start_with_computer(bool on, const QString& program)
{
    const QString file = desktop_entry_file();
    if (!on) {
        QFile entry(file);
        // A missing file skips the removal and counts as success.
        if (entry.exists() && !entry.remove()) {
            return Failure{Failure::Kind::not_removed, file + QStringLiteral(": ") + entry.errorString()};
        }
        return std::nullopt;
    }
    const std::optional<QString> text = desktop_entry_text(program);
    if (!text) {
        return Failure{Failure::Kind::not_set,
                       QStringLiteral("the program's path holds a line break: ") + QDir::toNativeSeparators(file)};
    }
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) {
        return Failure{Failure::Kind::not_set, folder + QStringLiteral(": the folder could not be made")};
    }
    // Whole or not at all: a half-written entry could start something else at the next login.
    QSaveFile entry(file);
    // The order matters: a failed step skips the rest, and without commit the file's former
    // content stays. An entry already there is replaced, which also brings a changed program path
    // up to date.
    if (!entry.open(QIODevice::WriteOnly) || entry.write(text->toUtf8()) < 0 || !entry.commit()) {
        return Failure{Failure::Kind::not_set, file + QStringLiteral(": ") + entry.errorString()};
    }
    return std::nullopt;
}

}  // namespace lapwire::autostart
