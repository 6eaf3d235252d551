#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>

// One favorites entry, held as read: members the program does not know survive a save and
// missing members are not filled in. In memory `password` holds the plain password.
struct Favorite final {
    nlohmann::ordered_json data = nlohmann::ordered_json::object();

    // The stored (protected) form the password was read from. A save writes it back unchanged
    // while the plain password is still the one it opened to, so an untouched file does not
    // churn with new nonces on every save.
    std::optional<std::string> stored_password;
    std::string opened_password;
    // True when `data["password"]` is a protected form that could not be opened on this account
    // (a file copied from another user): it is written back exactly as read and the favorite
    // joins without a password.
    bool password_unopened = false;

    // A text member, or nothing when it is missing or not text.
    std::optional<QString> text(const char* member) const
    {
        const auto it = data.find(member);
        if (it == data.end() || !it->is_string()) {
            return std::nullopt;
        }
        return QString::fromStdString(it->get<std::string>());
    }

    // `port` (or `query_port`, read by the same rule) as decimal text: a number as written, a
    // string as given (trimmed), nothing when the member is missing or of another type.
    std::optional<QString> port_text(const char* member = "port") const
    {
        const auto it = data.find(member);
        if (it == data.end()) {
            return std::nullopt;
        }
        if (it->is_number_unsigned()) {
            return QString::number(it->get<unsigned long long>());
        }
        if (it->is_number_integer()) {
            return QString::number(it->get<long long>());
        }
        if (it->is_number_float()) {
            // Only a whole number well inside the integer range may be converted: casting 1e300
            // to an integer is undefined. Anything else stays as written and is no port.
            const double value = it->get<double>();
            constexpr double EXACT_LIMIT = 9007199254740992.0;  // 2^53: every whole double below is exact
            if (std::isfinite(value) && std::fabs(value) < EXACT_LIMIT && std::trunc(value) == value) {
                return QString::number(static_cast<long long>(value));
            }
            return QString::fromStdString(it->dump());
        }
        if (it->is_string()) {
            // A hand-written "27015" means the number 27015.
            const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
            bool ok = false;
            const qlonglong number = text.toLongLong(&ok);
            return ok ? QString::number(number) : text;
        }
        return std::nullopt;
    }

    // The password to join with: empty when none, missing, or not opened.
    QString join_password() const
    {
        if (password_unopened) {
            return QString();
        }
        const auto it = data.find("password");
        if (it == data.end()) {
            return QString();
        }
        if (it->is_string()) {
            return QString::fromStdString(it->get<std::string>());
        }
        if (it->is_number_integer()) {
            return QString::fromStdString(it->dump());
        }
        return QString();
    }

    // The password a join can rely on: nothing when none is stored, the stored one is empty, or it
    // cannot be opened on this account. A wait for a seat asks the user in those cases instead of
    // joining a protected server without one.
    std::optional<QString> known_join_password() const
    {
        QString password = join_password();
        if (password.isEmpty()) {
            return std::nullopt;
        }
        return password;
    }

    // Replaces the password with a new plain one.
    void set_password(const QString& plain)
    {
        data["password"] = plain.toStdString();
        stored_password.reset();
        opened_password.clear();
        password_unopened = false;
    }
};
