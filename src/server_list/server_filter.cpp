#include "server_list/server_filter.h"

#include "core/driver_name.h"

namespace lapwire::list {

QString search_term(const QString& search_text)
{
    // trimmed() strips exactly the characters with the Unicode White_Space property.
    return core::unicode_lower(search_text).trimmed();
}

bool is_filtered_out(const core::ServerRecord& record, const FilterState& filters, const QString& term,
                     qsizetype friends_on)
{
    if (filters.friends_racing && friends_on <= 0) {
        return true;
    }
    if (!term.isEmpty() && !core::unicode_lower(record.name).contains(term) &&
        !core::unicode_lower(record.map).contains(term)) {
        return true;
    }
    // A count that is not a whole number neither hides the server as empty nor as full.
    if (filters.filter_empty && record.player_count == 0) {
        return true;
    }
    if (filters.filter_protected && record.password_protected) {
        return true;
    }
    if (filters.filter_full && record.player_count && record.max_players && *record.max_players > 0 &&
        *record.player_count >= *record.max_players) {
        return true;
    }
    return false;
}

}  // namespace lapwire::list
