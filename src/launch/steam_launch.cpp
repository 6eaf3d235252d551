/*
 * Builds the two forms in which a join reaches Steam: one percent-encoded link, or a list of
 * separate arguments for VR mode. Nothing here checks the address, port or password, so callers
 * validate them first.
 */
#include "launch/steam_launch.h"

#include "core/ams2_config.h"
#include "core/server_address.h"

namespace lapwire::launch {

QString connect_argument_text(const QString& ip, int port, const QString& password)
{
    QString text = QStringLiteral("+connect ") + ip + u':' + QString::number(port);
    if (!password.isEmpty()) {
        text += QStringLiteral(" +password ") + password;
    }
    return text;
}

QString percent_encode(const QString& text)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        // Where char is signed, a byte such as 0xC3 is negative; unconverted, its shift would
        // index outside HEX.
        const auto c = static_cast<unsigned char>(byte);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '.' || c == '-' || c == '~' || c == '/';
        if (keep) {
            encoded += QChar(c);
        } else {
            encoded += u'%';
            // High half first: a space (0x20) becomes "%20", and "é", two bytes in UTF-8, becomes
            // "%C3%A9".
            encoded += QChar(HEX[c >> 4]);
            encoded += QChar(HEX[c & 0x0f]);
        }
    }
    return encoded;
}

QString steam_run_link(const QString& ip, int port, const QString& password)
{
    // Encoded as a whole, so the text's own "+", ":" and spaces become "%2B", "%3A" and "%20".
    return QStringLiteral("steam://run/") + QString::number(core::AMS2_CONFIG.appid) + QStringLiteral("//") +
        percent_encode(connect_argument_text(ip, port, password)) + u'/';
}

QStringList vr_launch_arguments(const QString& vr_type, const QString& ip, int port, const QString& password)
{
    QStringList arguments = {QStringLiteral("-applaunch"), QString::number(core::AMS2_CONFIG.appid),
                             QStringLiteral("-") + vr_type, QStringLiteral("+connect"),
                             ip + u':' + QString::number(port)};
    // Both items or neither, so "+password" never stands without a value.
    if (!password.isEmpty()) {
        arguments << QStringLiteral("+password") << password;
    }
    return arguments;
}

}  // namespace lapwire::launch
