#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace lapwire::core {

// One listed server, owned by the record lists of the load that made it.
struct ServerRecord final {
    QString name;
    QString map;  // track name, every "_" shown as a space
    // The player count as the list shows it ("12/24") and as numbers: the whole number before the
    // first "/" and the one after it; none where the server sent something else.
    QString players;
    std::optional<long long> player_count;
    std::optional<long long> max_players;
    bool password_protected = false;  // the server asks for a join password
    std::optional<int> ping;          // whole milliseconds; none is shown as "-"
    QString ip;
    int port = 27015;
    int query_port = 27015;

    // Sets the shown count and its numbers from the current and maximum counts as sent.
    void set_players(const QString& current, const QString& maximum) { set_players_text(current + u'/' + maximum); }
    // Sets the shown count ("12/24") and reads its numbers from it.
    void set_players_text(const QString& shown);

    QString ping_text() const { return ping ? QString::number(*ping) : QStringLiteral("-"); }
    // (address, game port as decimal text), the key of server_index and of the favorites status.
    QString address_key() const { return make_address_key(ip, QString::number(port)); }

    static QString make_address_key(const QString& ip, const QString& port_text)
    {
        return ip + QChar(u'\x1f') + port_text;
    }
};

// A record's values after its server was asked again, for the record they belong to.
struct LiveUpdate final {
    std::shared_ptr<ServerRecord> record;
    ServerRecord values;
};

// Address key -> the record last loaded under it: what a finished load listed, as the favorites'
// statuses read it.
using ServerIndex = QHash<QString, std::shared_ptr<ServerRecord>>;

// Python-like whole-number reading: optional sign, decimal digits, surrounding white space allowed.
bool parse_whole_number(const QString& text, long long& value);

}  // namespace lapwire::core
