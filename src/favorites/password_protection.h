#pragma once

#include <QString>

#include <memory>
#include <optional>

// Protects join passwords at rest with the platform's per-user secret protection.
//
// Stored form: "lapwire-protected:1:<scheme>:<base64>", where <scheme> names the protection
// ("sodium" on Linux, "dpapi" on Windows). Nothing a user types as a password is mistaken for it
// unless it starts with that exact prefix.
class PasswordProtector {
public:
    virtual ~PasswordProtector() = default;

    // The stored form of `plain`, or nothing when protection is not possible right now.
    virtual std::optional<QString> protect(const QString& plain) = 0;
    // The plain password of a stored form, or nothing when it cannot be opened on this account
    // (another user's file, another system's scheme, damaged data).
    virtual std::optional<QString> unprotect(const QString& stored) = 0;

    static bool is_protected_form(const QString& value)
    {
        return value.startsWith(QStringLiteral("lapwire-protected:1:"));
    }
};

// The protector of this system. `key_dir` is the per-user folder where a key file may be kept
// when no Secret Service runs (Linux); Windows ignores it.
std::unique_ptr<PasswordProtector> make_platform_password_protector(const QString& key_dir);
