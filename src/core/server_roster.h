#pragma once

#include "core/server_record.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace lapwire::core {

// Who drives on one listed server, as its A2S_PLAYER answer said after the last load.
struct ServerRoster final {
    enum class State {
        asking,    // the question is still out
        answered,  // `drivers` holds the answer (possibly nobody)
        silent,    // no usable answer came in time
    };

    std::shared_ptr<ServerRecord> server;
    State state = State::asking;
    // The names as sent (cut like every text from the network); players still connecting have no
    // name yet and are left out.
    QStringList drivers;
};

using RosterList = std::vector<ServerRoster>;

}  // namespace lapwire::core
