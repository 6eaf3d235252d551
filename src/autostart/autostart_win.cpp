/*
 * Turns starting with the computer on and off through one value under the current user's Run key.
 * The value's presence is the only state kept. The registry calls return their error codes
 * directly, and system_words turns such a code into the text of a Failure.
 */
#include "autostart/autostart.h"

#include <windows.h>

#include <string>

namespace lapwire::autostart {

namespace {

constexpr wchar_t RUN_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t VALUE_NAME[] = L"Lapwire";

QString system_words(LSTATUS status)
{
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `buffer`, hence
    // the cast, and LocalFree must release it. The text is trimmed of its closing line break; a
    // code without a text gives, for example, "error 5".
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(status), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString words = length > 0 ? QString::fromWCharArray(buffer, static_cast<qsizetype>(length)).trimmed()
                               : QStringLiteral("error %1").arg(status);
    if (buffer) {
        LocalFree(buffer);
    }
    return words;
}

}  // namespace

QString entry_place()
{
    return QStringLiteral("HKEY_CURRENT_USER\\") + QString::fromWCharArray(RUN_KEY) + u'\\' +
        QString::fromWCharArray(VALUE_NAME);
}

bool starts_with_computer()
{
    // Without a buffer the call only checks that the value is there and is a string; one of
    // another type counts as absent.
    return RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, VALUE_NAME, RRF_RT_REG_SZ, nullptr, nullptr, nullptr) ==
        ERROR_SUCCESS;
}

std::optional<Failure> set_start_with_computer(bool on, const QString& program)
{
    HKEY key = nullptr;
    if (!on) {
        LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_SET_VALUE, &key);
        if (status == ERROR_FILE_NOT_FOUND) {
            return std::nullopt;
        }
        if (status == ERROR_SUCCESS) {
            status = RegDeleteValueW(key, VALUE_NAME);
            RegCloseKey(key);
        }
        // Not found can come from opening the key or from deleting the value; both mean there is
        // nothing left to take away.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
            return Failure{Failure::Kind::not_removed, system_words(status)};
        }
        return std::nullopt;
    }
    // Opens the key, or makes it where it does not exist yet.
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        const std::wstring value = run_value(program).toStdWString();
        // The size is in bytes and takes in the closing null: 20 characters give 21 * 2 = 42.
        status = RegSetValueExW(key, VALUE_NAME, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS) {
        return Failure{Failure::Kind::not_set, system_words(status)};
    }
    return std::nullopt;
}

}  // namespace lapwire::autostart
