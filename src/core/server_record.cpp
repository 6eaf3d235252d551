#include "core/server_record.h"

#include <QStringList>

namespace lapwire::core {

void ServerRecord::set_players_text(const QString& shown)
{
    players = shown;
    // Read from the joined text, so that a count holding a "/" of its own is read as it is shown.
    long long value = 0;
    player_count.reset();
    if (parse_whole_number(players.section(u'/', 0, 0), value)) {
        player_count = value;
    }
    max_players.reset();
    const QStringList parts = players.split(u'/');
    if (parts.size() == 2 && parse_whole_number(parts[1], value)) {
        max_players = value;
    }
}

bool parse_whole_number(const QString& text, long long& value)
{
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    if (i < trimmed.size() && (trimmed.at(i) == u'+' || trimmed.at(i) == u'-')) {
        ++i;
    }
    if (i == trimmed.size()) {
        return false;
    }
    for (qsizetype k = i; k < trimmed.size(); ++k) {
        if (trimmed.at(k) < u'0' || trimmed.at(k) > u'9') {
            return false;
        }
    }
    bool ok = false;
    value = trimmed.toLongLong(&ok, 10);
    return ok;
}

}  // namespace lapwire::core
