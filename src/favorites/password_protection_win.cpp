/*
 * Turns a password into text that DPAPI can open again, and back. Text goes to the DPAPI functions
 * as UTF-8 and returns as QString; an empty result from them becomes a PasswordFailure whose kind
 * tells a refusal, a foreign form and a failed opening apart. No state is kept between calls, so
 * stored text must carry DPAPI_STORED_PREFIX for unprotect to try it.
 */
#include "favorites/dpapi_win.h"
#include "favorites/password_protection.h"

#include <QByteArray>

namespace lapwire::favorites {

namespace {

// The view borrows the array's memory, so the array must outlive it.
std::string_view view_of(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// DPAPI protection for the signed-in Windows user; the work is done by the plain Win32 unit.
class DpapiPasswordProtector final : public PasswordProtector {
public:
    core::Result<QString, PasswordFailure> protect(const QString& plain) override
    {
        // The temporary UTF-8 array lives to the end of this statement, long enough for the call.
        const std::optional<std::string> stored = dpapi_protect_password(view_of(plain.toUtf8()));
        if (!stored) {
            return PasswordFailure{PasswordFailure::Kind::no_key, QStringLiteral("DPAPI refused to protect it")};
        }
        return QString::fromStdString(*stored);
    }

    core::Result<QString, PasswordFailure> unprotect(const QString& stored) override
    {
        // Named, since both views below borrow from it.
        const QByteArray bytes = stored.toUtf8();
        if (!view_of(bytes).starts_with(DPAPI_STORED_PREFIX)) {
            // Another scheme (a file from Linux) or not protected at all.
            return PasswordFailure{PasswordFailure::Kind::other_form,
                                   QStringLiteral("not a password protected on this system")};
        }
        const std::optional<std::string> plain = dpapi_unprotect_password(view_of(bytes));
        if (!plain) {
            return PasswordFailure{PasswordFailure::Kind::not_opened,
                                   QStringLiteral("DPAPI does not open it: damaged, or another user's")};
        }
        return QString::fromStdString(*plain);
    }
};

}  // namespace

std::unique_ptr<PasswordProtector> make_platform_password_protector(const QString&)
{
    return std::make_unique<DpapiPasswordProtector>();
}

}  // namespace lapwire::favorites
