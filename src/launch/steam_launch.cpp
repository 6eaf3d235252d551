#include "launch/steam_launch.h"

#include "core/ams2_config.h"

bool is_valid_server_host(const QString& host)
{
    if (host.isEmpty() || host.size() > 253) {
        return false;
    }
    for (const QChar c : host) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                        c == u'.' || c == u'-';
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
        const auto c = static_cast<unsigned char>(byte);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '.' || c == '-' || c == '~' || c == '/';
        if (keep) {
            encoded += QChar(c);
        } else {
            encoded += u'%';
            encoded += QChar(HEX[c >> 4]);
            encoded += QChar(HEX[c & 0x0f]);
        }
    }
    return encoded;
}

QString steam_run_link(const QString& ip, int port, const QString& password)
{
    return QStringLiteral("steam://run/") + QString::number(AMS2_CONFIG.appid) + QStringLiteral("//") +
           percent_encode(connect_argument_text(ip, port, password)) + u'/';
}

QStringList vr_launch_arguments(const QString& vr_type, const QString& ip, int port, const QString& password)
{
    QStringList arguments = {QStringLiteral("-applaunch"), QString::number(AMS2_CONFIG.appid),
                             QStringLiteral("-") + vr_type, QStringLiteral("+connect"),
                             ip + u':' + QString::number(port)};
    if (!password.isEmpty()) {
        arguments << QStringLiteral("+password") << password;
    }
    return arguments;
}
