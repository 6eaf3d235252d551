#pragma once

#include "core/join_request.h"
#include "core/texts.h"

#include <QString>

#include <optional>

namespace lapwire::launch {

// Why a join did not start.
struct JoinFailure final {
    enum class Kind {
        // In VR mode the Steam executable could not be found; shown on its own, not as a
        // connection error.
        steam_missing,
        invalid_request,  // the address, port or password may not go onto Steam's command line
        not_started,      // the program that passes the join on to Steam could not be started
    };
    Kind kind;
    core::Wording words;  // for the error box, in the language it is shown in; never the password
    QString detail;       // the same in English, for the log and tests
};

// Starts the game through Steam joined to the server: in VR mode the Steam executable with the VR
// runtime switch, otherwise a steam://run link handed to xdg-open (on Windows, to the shell).
// Returns nothing once the program that passes the join on to Steam has started.
std::optional<JoinFailure> join_server(const core::JoinRequest& request, bool vr_mode, const QString& vr_type);

}  // namespace lapwire::launch
