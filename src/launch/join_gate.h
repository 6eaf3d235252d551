#pragma once

#include "core/join_request.h"
#include "core/server_address.h"
#include "core/texts.h"

#include <QString>

#include <optional>

namespace lapwire::launch {

// The password of the favorite at a join's address, as the favorites book holds it.
struct FavoriteAtAddress final {
    enum class Password {
        none,      // no password stored, or an empty one
        stored,    // `stored` holds it in the clear
        unopened,  // a protected form that cannot be opened on this account (another user's file,
                   // or the keyring prompt dismissed)
    };
    Password password = Password::none;
    QString stored;
};

// One join the user asked for, from whichever place: the server list's CONNECT, CONNECT TO
// FAVORITE, RECENT's CONNECT, a notification or the tray, or a wait for a seat.
struct JoinIntent final {
    // The address, game port and name; its password is not read.
    core::JoinRequest server;
    // Whether the server asks for a password, by the freshest values known; a server no load has
    // listed counts as protected.
    bool server_protected = true;
    // A password the user gave for this very join: typed at the prompt the gate asked for, or the
    // one a wait for a seat started with (its stored one, or typed when it started). Empty: none.
    std::optional<QString> given_password = std::nullopt;
    // How this join reaches the game (the VR setting now), which decides what one password is.
    core::JoinForm form = core::JoinForm::steam_link;
    // False for the server list's CONNECT, which joins a server as listed, without a password
    // even when it is a favorite: the game asks for it.
    bool with_favorite_password = true;
};

// What a join carries, or why it needs the user first.
struct JoinDecision final {
    enum class Kind {
        join,    // join now with `password` (empty: none; the game asks when the server wants one)
        ask,     // ask the user for the password (`need`), then decide again with it given
        refuse,  // the given password would not reach the game as one password (`problem`)
    };
    Kind kind = Kind::join;
    QString password;
    core::PasswordNeed need = core::PasswordNeed::optional;
    // For `ask`: the stored password is there but would not reach the game as one password, which
    // the user is told before the prompt. For `refuse`: why the given one is refused.
    core::PasswordProblem problem = core::PasswordProblem::none;

    // The request to start the game with, for Kind::join: the server's, with this password.
    core::JoinRequest request(const core::JoinRequest& server) const
    {
        return core::JoinRequest{server.ip, server.port, password, server.name};
    }
};

// The one rule of what a join carries, for every place that joins:
// - a password the user gave for this join is used, unless it would not reach the game as one
//   password in the join's form (core::join_password_problem), which refuses the join;
// - a server that is no favorite, and any server joined by the list's CONNECT, is joined without a
//   password, and the game asks for one;
// - a favorite is joined with its stored password; a protected one whose password cannot be
//   opened, and any whose stored password would not reach the game as one password, asks the user
//   (the prompt may stay empty only when the server is open);
// - a favorite without a password, and an open one whose password cannot be opened, join without.
JoinDecision decide_join(const JoinIntent& intent, const std::optional<FavoriteAtAddress>& favorite);

// The stored password a wait for a seat may join with without asking: the favorite's, when one is
// stored and would reach the game as one password in `form`. Otherwise the wait asks when the
// server is protected.
std::optional<QString> usable_stored_password(const std::optional<FavoriteAtAddress>& favorite, core::JoinForm form);

}  // namespace lapwire::launch
