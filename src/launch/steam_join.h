#pragma once

#include "core/join_request.h"

#include <QString>

#include <optional>

// Why a join did not start. `reason` never holds the password.
struct JoinFailure final {
    // In VR mode the Steam executable could not be found; shown on its own, not as a connection
    // error.
    bool steam_missing = false;
    QString reason;

    static JoinFailure steam_not_found();
    static JoinFailure because(const QString& reason);
};

// Starts the game through Steam joined to the server: in VR mode the Steam executable with the VR
// runtime switch, otherwise a steam://run link handed to xdg-open (on Windows, to the shell).
// Returns nothing once the program that passes the join on to Steam has started.
std::optional<JoinFailure> join_server(const JoinRequest& request, bool vr_mode, const QString& vr_type);
