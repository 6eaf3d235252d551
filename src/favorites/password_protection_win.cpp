#include "favorites/dpapi_win.h"
#include "favorites/password_protection.h"

#include <QByteArray>

namespace {

std::string_view view_of(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// DPAPI protection for the signed-in Windows user; the work is done by the plain Win32 unit.
class DpapiPasswordProtector final : public PasswordProtector {
public:
    std::optional<QString> protect(const QString& plain) override
    {
        const std::optional<std::string> stored = dpapi_protect_password(view_of(plain.toUtf8()));
        if (!stored) {
            return std::nullopt;
        }
        return QString::fromStdString(*stored);
    }

    std::optional<QString> unprotect(const QString& stored) override
    {
        const std::optional<std::string> plain = dpapi_unprotect_password(view_of(stored.toUtf8()));
        if (!plain) {
            return std::nullopt;
        }
        return QString::fromStdString(*plain);
    }
};

}  // namespace

std::unique_ptr<PasswordProtector> make_platform_password_protector(const QString&)
{
    return std::make_unique<DpapiPasswordProtector>();
}
