#pragma once

#include "core/result.h"

#include <QString>

#include <memory>

namespace lapwire::favorites {

// Why a password could not be protected or opened.
struct PasswordFailure final {
    enum class Kind {
        no_key,      // no key can be found or made right now: nothing is protected or opened
        other_form,  // not the stored form of this system (another system's scheme, or no stored form)
        not_opened,  // damaged, or sealed for another user: it does not open on this account
    };
    Kind kind;
    QString detail;  // why, in words for a log line; never the password
};

// Protects join passwords at rest with the platform's per-user secret protection.
//
// Stored form: "lapwire-protected:1:<scheme>:<base64>", where <scheme> names the protection
// ("sodium" on Linux, "dpapi" on Windows). Nothing a user types as a password is mistaken for it
// unless it starts with that exact prefix.
class PasswordProtector {
public:
    virtual ~PasswordProtector() = default;

    // The stored form of `plain`, or Kind::no_key when protection is not possible right now.
    virtual core::Result<QString, PasswordFailure> protect(const QString& plain) = 0;
    // The plain password of a stored form, or why it cannot be opened on this account.
    virtual core::Result<QString, PasswordFailure> unprotect(const QString& stored) = 0;

    static bool is_protected_form(const QString& value)
    {
        return value.startsWith(QStringLiteral("lapwire-protected:1:"));
    }
};

// The protector of this system. `key_dir` is the per-user folder where a key file may be kept
// when no Secret Service runs (Linux); Windows ignores it.
std::unique_ptr<PasswordProtector> make_platform_password_protector(const QString& key_dir);

}  // namespace lapwire::favorites
