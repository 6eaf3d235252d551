/*
 * Answers from an index already in memory. The key is built by ServerRecord itself, so both sides
 * match in form, and an entry holding a null record counts as offline.
 */
#include "favorites/live_status.h"

namespace lapwire::favorites {

LiveState live_state(const core::ServerIndex& index, bool servers_loaded, const QString& ip, const QString& port_text)
{
    LiveState state;
    if (!servers_loaded) {
        return state;
    }
    const auto found = index.constFind(core::ServerRecord::make_address_key(ip, port_text));
    if (found != index.constEnd() && *found) {
        state.status = LiveStatus::online;
        state.players = (*found)->players;
    } else {
        state.status = LiveStatus::offline;
    }
    return state;
}

}  // namespace lapwire::favorites
