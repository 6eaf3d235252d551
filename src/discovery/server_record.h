#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// One listed server, owned by the record lists of the load that made it.
struct ServerRecord final {
    QString name;
    QString map;      // track name, every "_" shown as a space
    QString players;  // "12/24"
    bool password = false;
    std::optional<int> ping;  // whole milliseconds; none is shown as "-"
    QString ip;
    int port = 27015;
    int query_port = 27015;
    std::optional<std::uint64_t> iid;  // row id in the server list

    QString ping_text() const { return ping ? QString::number(*ping) : QStringLiteral("-"); }
    // (address, game port as decimal text), the key of server_index and of the favorites status.
    QString address_key() const { return make_address_key(ip, QString::number(port)); }

    static QString make_address_key(const QString& ip, const QString& port_text)
    {
        return ip + QChar(u'\x1f') + port_text;
    }
};
