/*
 * Runs the dialogue for adding a server by hand through callbacks, so it needs no widget itself.
 * Each answer is checked before the next question is asked, and nothing is stored here: the caller
 * gets either a complete server or nothing.
 */
#include "favorites/manual_entry.h"

#include "core/server_address.h"
#include "core/texts.h"

namespace lapwire::favorites {

namespace {

// Adding a server by hand speaks German in every language.
QString text(const char* key)
{
    return core::same_in_every_language(QString::fromLatin1(key));
}

}  // namespace

std::optional<ManualServer> ask_manual_server(const ManualEntryPrompts& prompts, int default_port)
{
    const QString first_title = text("manual_first_title");
    const QString title = text("manual_title");

    const std::optional<QString> name = prompts.ask(first_title, text("manual_name"), QString(), false);
    // An empty answer ends the dialogue as quietly as a cancel; only a malformed one is warned
    // about.
    if (!name || name->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QString> ip_answer = prompts.ask(title, text("manual_ip"), QString(), false);
    if (!ip_answer || ip_answer->trimmed().isEmpty()) {
        return std::nullopt;
    }
    // Trimmed before the check, so the text that was checked is exactly the text returned.
    const QString ip = ip_answer->trimmed();
    if (!core::is_valid_server_host(ip)) {
        prompts.warn(title, text("manual_bad_ip").arg(ip));
        return std::nullopt;
    }
    // The prompt starts with the default port filled in, so accepting it unchanged is enough.
    const std::optional<QString> port_answer =
        prompts.ask(title, text("manual_port"), QString::number(default_port), false);
    if (!port_answer || port_answer->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<int> port = core::parse_server_port(*port_answer);
    if (!port) {
        prompts.warn(title, text("manual_bad_port").arg(port_answer->trimmed()));
        return std::nullopt;
    }
    const std::optional<QString> password = prompts.ask(title, text("manual_password"), QString(), true);
    if (password) {
        // What counts as one password depends on the join form, so the same text may pass for one
        // form and be refused for another.
        if (const core::PasswordProblem problem = core::join_password_problem(*password, prompts.form);
            problem != core::PasswordProblem::none) {
            prompts.warn(title, prompts.password_refusal(problem));
            return std::nullopt;
        }
    }
    // A cancelled password prompt adds the server without one.
    return ManualServer{*name, ip, *port, password.value_or(QString())};
}

}  // namespace lapwire::favorites
