#pragma once

#include "discovery/a2s_query.h"
#include "discovery/steam_web_api.h"
#include "core/network_text.h"
#include "core/result.h"
#include "core/server_record.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <atomic>
#include <optional>
#include <vector>

namespace lapwire::discovery {

// The entries of a GetServerList answer (`response.servers`); a missing `response` or `servers`
// counts as no entries. WebApiFailure::Kind::bad_answer for a body that is not JSON or of the wrong
// shape, its detail in words for the status line. Takes time linear in the body's size; when
// `cancel` is given and becomes true, returns Kind::cancelled within a few milliseconds, whatever
// the body.
core::Result<std::vector<nlohmann::json>, WebApiFailure> entries_from_body(const QByteArray& body,
                                                                           const std::atomic_bool* cancel = nullptr);

// Turns one entry into a record by the Web API's values. Nothing for an entry without an address
// (skipped, not counted), and nothing either for one whose address is not a dotted IPv4 address
// (core::is_dotted_ipv4; a line break, U+202E, a host name, IPv6, "300.1.2.3", "01.2.3.4"): the
// address is network text that reaches the details window, error boxes and favorites.json, and
// the Web API names servers by IPv4 address only. `address_refused`, when given, tells the second
// kind apart. Kind::bad_answer for an entry that is not an object or whose members are of a type
// no server sends (objects or lists where a name or a number belongs).
core::Result<std::optional<core::ServerRecord>, WebApiFailure> record_from_entry(const nlohmann::json& entry,
                                                                                 bool* address_refused = nullptr);

// Replaces the Web API's values by the server's own answer. Names, tracks and player counts from
// the network go through network_text here and in record_from_entry.
void apply_live_info(core::ServerRecord& record, const ServerInfo& info);

}  // namespace lapwire::discovery
