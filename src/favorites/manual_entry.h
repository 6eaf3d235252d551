#pragma once

#include "core/server_address.h"

#include <QString>

#include <functional>
#include <optional>

namespace lapwire::favorites {

// A server the user typed in by hand, checked.
struct ManualServer final {
    QString name;
    QString ip;
    int port = 0;
    // Empty when none was given.
    QString password;
};

// How the questions reach the user: `ask` shows a prompt and returns the answer, or nothing when
// the user cancelled; `warn` tells why an answer was refused.
struct ManualEntryPrompts final {
    std::function<std::optional<QString>(const QString& title, const QString& prompt, const QString& initial,
                                         bool masked)>
        ask;
    std::function<void(const QString& title, const QString& message)> warn;
    // Why a password is refused (core::join_password_problem), in the user's language.
    std::function<QString(core::PasswordProblem)> password_refusal;
    // The form joins take now, which decides what one password is.
    core::JoinForm form = core::JoinForm::steam_link;
};

// Asks for the name, the address, the game port and the password, one after the other, and
// stops at the first that is cancelled, left empty (all but the password) or refused: the address
// must be an IPv4 address or a host name, since it ends up on Steam's command line; the port a
// number from 1 to 65535; the password one that reaches the game as one password (no control
// character or white space, no leading "+" or "-"). A refusal is warned about first. Returns the server when every
// answer was accepted.
std::optional<ManualServer> ask_manual_server(const ManualEntryPrompts& prompts, int default_port);

}  // namespace lapwire::favorites
