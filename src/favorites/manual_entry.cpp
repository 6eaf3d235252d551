#include "favorites/manual_entry.h"

#include "core/server_address.h"

std::optional<ManualServer> ask_manual_server(const ManualEntryPrompts& prompts, int default_port)
{
    const QString first_title = QStringLiteral("AMS2 Server Hinzufügen");
    const QString title = QStringLiteral("Server Hinzufügen");

    const std::optional<QString> name = prompts.ask(first_title, QStringLiteral("Server Name:"), QString(), false);
    if (!name || name->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QString> ip_answer = prompts.ask(title, QStringLiteral("Server IP-Adresse:"), QString(), false);
    if (!ip_answer || ip_answer->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const QString ip = ip_answer->trimmed();
    if (!is_valid_server_host(ip)) {
        prompts.warn(title,
                     QStringLiteral("„%1“ ist keine gültige Server-Adresse.\n"
                                    "Erlaubt sind eine IPv4-Adresse wie 192.168.1.20 oder ein Hostname "
                                    "aus Buchstaben, Ziffern, Punkten und Bindestrichen.")
                         .arg(ip));
        return std::nullopt;
    }
    const std::optional<QString> port_answer =
        prompts.ask(title, QStringLiteral("Server Port:"), QString::number(default_port), false);
    if (!port_answer || port_answer->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<int> port = parse_server_port(*port_answer);
    if (!port) {
        prompts.warn(title,
                     QStringLiteral("„%1“ ist kein gültiger Port.\nErlaubt ist eine Zahl von 1 bis 65535.")
                         .arg(port_answer->trimmed()));
        return std::nullopt;
    }
    const std::optional<QString> password =
        prompts.ask(title, QStringLiteral("Passwort (optional, leer lassen wenn kein Passwort):"), QString(), true);
    if (password && has_control_characters(*password)) {
        prompts.warn(title, prompts.control_characters_message);
        return std::nullopt;
    }
    // A cancelled password prompt adds the server without one.
    return ManualServer{*name, ip, *port, password.value_or(QString())};
}
