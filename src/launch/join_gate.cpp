/*
 * Settles what a join carries purely from the values handed in. The password given for this join
 * is looked at first, then the favorite's. A decision returned untouched means a join without a
 * password, so the early returns rest on the defaults of JoinDecision.
 */
#include "launch/join_gate.h"

namespace lapwire::launch {

JoinDecision decide_join(const JoinIntent& intent, const std::optional<FavoriteAtAddress>& favorite)
{
    JoinDecision decision;
    // A given password, even an empty one, settles the join here: it is used or refused and the
    // favorite is not looked at, so an answered prompt does not lead to another one.
    if (intent.given_password) {
        decision.problem = core::join_password_problem(*intent.given_password, intent.form);
        if (decision.problem != core::PasswordProblem::none) {
            decision.kind = JoinDecision::Kind::refuse;
            return decision;
        }
        decision.password = *intent.given_password;
        return decision;
    }
    if (!favorite || !intent.with_favorite_password) {
        return decision;
    }
    const core::PasswordNeed need =
        intent.server_protected ? core::PasswordNeed::required : core::PasswordNeed::optional;
    switch (favorite->password) {
    case FavoriteAtAddress::Password::none:
        return decision;
    case FavoriteAtAddress::Password::unopened:
        // Without it the game would refuse a protected server; an open one needs none.
        if (intent.server_protected) {
            decision.kind = JoinDecision::Kind::ask;
            decision.need = need;
        }
        return decision;
    case FavoriteAtAddress::Password::stored:
        if (favorite->stored.isEmpty()) {
            return decision;
        }
        decision.problem = core::join_password_problem(favorite->stored, intent.form);
        if (decision.problem != core::PasswordProblem::none) {
            // A hand-edited or copied favorites.json: what follows a space would become the game's
            // own commands, so the user types the password instead.
            decision.kind = JoinDecision::Kind::ask;
            decision.need = need;
            return decision;
        }
        decision.password = favorite->stored;
        return decision;
    }
    return decision;
}

std::optional<QString> usable_stored_password(const std::optional<FavoriteAtAddress>& favorite, core::JoinForm form)
{
    // The favorite has to be tested before it is read. These are the conditions under which
    // decide_join uses a stored password, so the two must change together.
    if (!favorite || favorite->password != FavoriteAtAddress::Password::stored || favorite->stored.isEmpty() ||
        core::join_password_problem(favorite->stored, form) != core::PasswordProblem::none) {
        return std::nullopt;
    }
    return favorite->stored;
}

}  // namespace lapwire::launch
