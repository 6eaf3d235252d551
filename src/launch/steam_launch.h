#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "core/server_address.h"

namespace lapwire::launch {

// The game's console arguments as one text: "+connect ip:port", then " +password pw" when a
// password is given.
QString connect_argument_text(const QString& ip, int port, const QString& password);

// Percent-encodes the UTF-8 bytes of text: ASCII letters, digits and "_.-~/" stay, every other
// byte becomes "%" and two upper-case hexadecimal digits.
QString percent_encode(const QString& text);

// "steam://run/1066890//<encoded connect text>/": starts the game through the Steam client.
QString steam_run_link(const QString& ip, int port, const QString& password);

// The Steam command line for VR mode, one item per argument:
// -applaunch 1066890 -<vr_type> +connect ip:port [+password pw]. The password stays one item
// whatever it holds, and no shell ever sees it.
QStringList vr_launch_arguments(const QString& vr_type, const QString& ip, int port, const QString& password);

// Where the Steam executable is, when it can be found (Windows: registry, then two fixed paths;
// Linux: `steam` on PATH, then the usual per-user launch script).
std::optional<QString> find_steam_executable();

}  // namespace lapwire::launch
