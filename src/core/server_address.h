#pragma once

#include <QString>

#include <optional>

namespace lapwire::core {

// The address and port of a server come from the network or a hand-edited file and end up on
// Steam's command line, so only an IPv4 address or a host name of letters, digits, dots and
// hyphens is accepted, and a port from 1 to 65535.
bool is_valid_server_host(const QString& host);
std::optional<int> parse_server_port(const QString& port_text);

// True when the text holds a line break, a tab or any other control character: a join password
// with one would reach Steam's command line and link as it is.
bool has_control_characters(const QString& text);

}  // namespace lapwire::core
