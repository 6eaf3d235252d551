#pragma once

#include "core/server_record.h"

#include <QString>

namespace lapwire::favorites {

// Whether a saved server (a favorite, a recently joined one) is up, as the last finished load saw it.
enum class LiveStatus {
    unknown,  // no load has finished yet
    online,   // the last finished load listed its address and game port
    offline,  // a finished load did not
};

struct LiveState final {
    LiveStatus status = LiveStatus::unknown;
    QString players;  // the listed record's count ("7/24"), when online
};

// Looks a server up by address and game port (as decimal text) in a finished load's records; with
// `servers_loaded` false, every server is unknown.
LiveState live_state(const core::ServerIndex& index, bool servers_loaded, const QString& ip, const QString& port_text);

}  // namespace lapwire::favorites
