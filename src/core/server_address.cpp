/*
 * Checks the host and port of a server address, and text for control characters, by plain
 * character tests without looking anything up.
 */
#include "core/server_address.h"

namespace lapwire::core {

bool is_valid_server_host(const QString& host)
{
    if (host.isEmpty() || host.size() > 253) {
        return false;
    }
    for (const QChar c : host) {
        const bool ok =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
        if (!ok) {
            return false;
        }
    }
    // A leading hyphen would read as a command-line switch.
    return !host.startsWith(u'-') && !host.startsWith(u'.');
}

std::optional<int> parse_server_port(const QString& port_text)
{
    const QString text = port_text.trimmed();
    // Five digits at most, so toInt() cannot overflow; "00080" passes as 80, "000080" does not.
    if (text.isEmpty() || text.size() > 5) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        // Refuses signs, inner spaces and digits of other scripts.
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    const int port = text.toInt();
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

bool has_control_characters(const QString& text)
{
    for (const QChar c : text) {
        // This category holds U+0000-U+001F and U+007F-U+009F, so tabs and line breaks count too.
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

}  // namespace lapwire::core
