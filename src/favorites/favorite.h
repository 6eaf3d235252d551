#pragma once

#include "core/json_parse.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace lapwire::favorites {

// A port member (`port` or `query_port`) in the form it was written, so that a save writes it back
// the same way: a number stays a number (whole or not, in its own notation), a hand-written text
// such as "27015" stays a text, and any other JSON value (true, a list) is kept as it is.
class FavoritePort final {
public:
    enum class Form { number, text, other };

    // The form the program writes a port in: a number.
    explicit FavoritePort(int number) : form_(Form::number), value_(number) {}

    // A member as read from the file: any JSON value.
    static FavoritePort read(const nlohmann::ordered_json& written)
    {
        FavoritePort port(0);
        if (written.is_number() || core::kept_number_text(written)) {
            port.value_ = written;
        } else if (written.is_string()) {
            port.form_ = Form::text;
            port.value_ = nullptr;
            port.text_ = QString::fromStdString(written.get<std::string>());
        } else {
            port.form_ = Form::other;
            port.value_ = written;
        }
        return port;
    }

    // A port given as text, kept as given.
    static FavoritePort of_text(const QString& text)
    {
        FavoritePort port(0);
        port.form_ = Form::text;
        port.value_ = nullptr;
        port.text_ = text;
        return port;
    }

    Form form() const { return form_; }

    // The text as written, blanks and all, when the port is a text.
    std::optional<QString> written_text() const
    {
        return form_ == Form::text ? std::optional<QString>(text_) : std::nullopt;
    }

    // The port as decimal text, the form the address key compares: a whole number in decimal
    // (27015.0 too), any other number as written, a text trimmed (and normalised when it reads as
    // a number: " 027015" is "27015"), nothing for any other value. Not checked for the port
    // range: that is up to whoever connects.
    std::optional<QString> decimal_text() const
    {
        switch (form_) {
        case Form::number:
            if (const std::optional<std::string> written = core::kept_number_text(value_)) {
                // A number in a notation of its own (2.7015E4 is 27015), or beyond 64 bits.
                const QByteArray text = QByteArray::fromStdString(*written);
                bool ok = false;
                const double value = text.toDouble(&ok);
                return ok ? whole_decimal(value).value_or(QString::fromLatin1(text)) : QString::fromLatin1(text);
            }
            if (value_.is_number_unsigned()) {
                return QString::number(value_.get<unsigned long long>());
            }
            if (value_.is_number_integer()) {
                return QString::number(value_.get<long long>());
            }
            return whole_decimal(value_.get<double>()).value_or(QString::fromStdString(value_.dump()));
        case Form::text: {
            // A hand-written "27015" means the number 27015.
            const QString text = text_.trimmed();
            bool ok = false;
            const qlonglong number = text.toLongLong(&ok);
            return ok ? QString::number(number) : text;
        }
        case Form::other:
            break;
        }
        return std::nullopt;
    }

    // The member as it is written to the file.
    nlohmann::ordered_json to_json() const
    {
        return form_ == Form::text ? nlohmann::ordered_json(text_.toStdString()) : value_;
    }

    // Written the same way: 27015 and "27015" differ, and so do 27015 and 27015.0.
    friend bool operator==(const FavoritePort& a, const FavoritePort& b)
    {
        const auto written = [](const nlohmann::ordered_json& value) {
            return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        };
        return a.form_ == b.form_ && a.text_ == b.text_ && written(a.value_) == written(b.value_);
    }

private:
    // A whole number in decimal; nothing for a fraction, or for one so large that it may not be
    // converted (casting 1e300 to an integer is undefined): that stays as written and is no port.
    static std::optional<QString> whole_decimal(double value)
    {
        constexpr double EXACT_LIMIT = 9007199254740992.0;  // 2^53: every whole double below is exact
        if (std::isfinite(value) && std::fabs(value) < EXACT_LIMIT && std::trunc(value) == value) {
            return QString::number(static_cast<long long>(value));
        }
        return std::nullopt;
    }

    Form form_;
    nlohmann::ordered_json value_;  // the number or other value as read; null for a text
    QString text_;                  // the text as read, for a text
};

// The port of a member that may be missing, as decimal text (see FavoritePort::decimal_text).
inline std::optional<QString> port_text(const std::optional<FavoritePort>& port)
{
    return port ? port->decimal_text() : std::nullopt;
}

// One favorites entry of favorites.json.
//
// Typed: `game`, `name` and `ip` when they are texts, `port` and `query_port` in whatever form they
// were written, and the join password with its bookkeeping. In memory `password` holds the plain
// password; the file holds it protected.
//
// Kept aside: every member the program does not know, and every known one of a type it cannot
// read ("name": 5, "password": false), in `other_members` exactly as read; and the names of all
// members in the order they were read, in `member_order`. A save writes the members back in that
// order, so a file saved without a change keeps its bytes. A missing member is never filled in;
// members the program adds (to a new favorite, or a password to one without) follow the read ones
// in the order game, name, ip, port, query_port, password.
struct Favorite final {
    std::optional<QString> game;
    std::optional<QString> name;
    std::optional<QString> ip;
    std::optional<FavoritePort> port;
    std::optional<FavoritePort> query_port;

    // The plain password: a text, or a whole number written without quotes. Nothing when the
    // member is missing, of another type, or could not be opened.
    std::optional<QString> password;
    // The stored (protected) form the password was read from. A save writes it back unchanged
    // while the plain password is still the one it opened to, so an untouched file does not
    // churn with new nonces on every save.
    std::optional<std::string> stored_password;
    std::string opened_password;
    // True when the password member is a protected form that could not be opened on this account
    // (a file copied from another user): `stored_password` is written back exactly as read and
    // a join of a protected server asks for the password.
    bool password_unopened = false;

    // The members not typed above, by name, as read.
    nlohmann::ordered_json other_members = nlohmann::ordered_json::object();
    // The names of all members, in the order they were read.
    std::vector<std::string> member_order;

    // The favorite of an entry of the file, which must be a JSON object. A protected password is
    // taken as plain text here; the store opens it.
    static Favorite from_json(nlohmann::ordered_json entry);

    // The entry as held: every member in its order, the password in the clear (or in its stored
    // form when it could not be opened). The store protects the password before anything is
    // written.
    nlohmann::ordered_json to_json_as_held() const;

    // The password to join with: empty when none, missing, or not opened.
    QString join_password() const { return password_unopened ? QString() : password.value_or(QString()); }

    // Replaces the password with a new plain one, where the old one stood.
    void set_password(const QString& plain)
    {
        password = plain;
        other_members.erase("password");
        stored_password.reset();
        opened_password.clear();
        password_unopened = false;
    }
};

}  // namespace lapwire::favorites
