/*
 * Checks the text that goes into a join: hosts, ports and passwords are tested character by
 * character, and nothing is repaired except white space around a port. A host of digits and dots
 * is handed on to the IPv4 check, and a password yields a reason that a second function turns into
 * a text key. The functions share no state, so they can be called in any order.
 */
#include "core/server_address.h"

#include <QStringList>

#include <algorithm>

namespace lapwire::core {

bool is_dotted_ipv4(const QString& host)
{
    // Empty parts are kept by the split, so "1..2.3" gives four parts and fails on the empty one,
    // while "1.2.3.4." gives five.
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4) {
        return false;
    }
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.front() == u'0')) {
            return false;
        }
        for (const QChar c : part) {
            if (c < u'0' || c > u'9') {
                return false;
            }
        }
        // At most three ASCII digits get this far, so toInt() cannot overflow: 999 is the largest
        // value compared.
        if (part.toInt() > 255) {
            return false;
        }
    }
    return true;
}

bool is_valid_server_host(const QString& host)
{
    if (host.isEmpty() || host.size() > 253) {
        return false;
    }
    const bool numeric =
        std::all_of(host.begin(), host.end(), [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); });
    if (numeric) {
        return is_dotted_ipv4(host);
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
    if (text.isEmpty() || text.size() > 5) {
        return std::nullopt;
    }
    // toInt() alone would also take a sign, as in "+80". Leading zeros pass: "00080" gives 80.
    for (const QChar c : text) {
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
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

PasswordProblem join_password_problem(const QString& password, JoinForm form)
{
    // Tested first, so a tab, which is white space too, is reported as a control character in both
    // forms.
    if (has_control_characters(password)) {
        return PasswordProblem::control_character;
    }
    for (const QChar c : password) {
        // isSpace() covers the Unicode spaces too (U+00A0, U+2003, U+3000...), which a Steam
        // client or the game may split at as well.
        if (form == JoinForm::steam_link && c.isSpace()) {
            return PasswordProblem::white_space;
        }
    }
    if (password.startsWith(u'+') || password.startsWith(u'-')) {
        return PasswordProblem::leading_switch;
    }
    return PasswordProblem::none;
}

QString join_password_problem_text_key(PasswordProblem problem)
{
    // With no default label, a compiler can warn when a new enumerator has no case here.
    switch (problem) {
    case PasswordProblem::none:
        break;
    case PasswordProblem::control_character:
        return QStringLiteral("password_control_chars");
    case PasswordProblem::white_space:
        return QStringLiteral("password_white_space");
    case PasswordProblem::leading_switch:
        return QStringLiteral("password_leading_switch");
    }
    return QString();
}

}  // namespace lapwire::core
