#pragma once

#include <QString>

#include <optional>

namespace lapwire::autostart {

// Why the entry that starts Lapwire with the computer could not be made or taken away. The
// windows word it; `detail` is the system's own words, for after the sentence.
struct Failure final {
    enum class Kind {
        not_set,      // the entry could not be written
        not_removed,  // the entry is still there
    };
    Kind kind = Kind::not_set;
    QString detail;
};

// The option the entry starts Lapwire with: the window hidden, in the tray.
inline constexpr char BACKGROUND_OPTION[] = "--background";

// Makes the user's login start `program` (an absolute path) with BACKGROUND_OPTION, or takes that
// away. Linux: $XDG_CONFIG_HOME/autostart/lapwire.desktop (~/.config when the variable is unset);
// Windows: the value "Lapwire" of HKCU\Software\Microsoft\Windows\CurrentVersion\Run. Taking away an
// entry that is not there succeeds.
std::optional<Failure> set_start_with_computer(bool on, const QString& program);

// Whether the entry is there now.
bool starts_with_computer();

// Where the entry lives, for a person to read: the file's path, or the registry value's name.
QString entry_place();

// ---- The entries' text, shared by the platforms' implementations and their tests ----

// One argument of a desktop entry's Exec key: in double quotes, with ", `, $ and \ escaped by a
// backslash, then every backslash doubled for the key's string value and every % doubled. Nothing
// for a text an Exec line cannot carry (a line break or another control character).
std::optional<QString> desktop_exec_argument(const QString& argument);

// The whole lapwire.desktop for `program`; nothing where its path cannot be written in Exec.
std::optional<QString> desktop_entry_text(const QString& program);

// The Run value for `program`: "\"<program in native separators>\" --background".
QString run_value(const QString& program);

// $XDG_CONFIG_HOME/autostart/lapwire.desktop, with ~/.config where the variable is unset or
// not an absolute path.
QString desktop_entry_file();

}  // namespace lapwire::autostart
