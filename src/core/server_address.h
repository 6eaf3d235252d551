#pragma once

#include <QString>

#include <optional>

namespace lapwire::core {

// The address and port of a server come from the network or a hand-edited file and end up on
// Steam's command line, so only an IPv4 address or a host name of letters, digits, dots and
// hyphens is accepted, and a port from 1 to 65535. A host of digits and dots alone must be a
// dotted IPv4 address (is_dotted_ipv4): "300.1.2.3" is no address, and "010.0.0.1" is 8.0.0.1 to
// some resolvers and 10.0.0.1 to others.
bool is_valid_server_host(const QString& host);

// Four decimal numbers from 0 to 255 joined by dots, none with a leading zero ("0" itself is
// fine): the only form in which the Steam Web API names a server.
bool is_dotted_ipv4(const QString& host);
std::optional<int> parse_server_port(const QString& port_text);

// True when the text holds a line break, a tab or any other control character: a join password
// with one would reach Steam's command line and link as it is.
bool has_control_characters(const QString& text);

// Why a join password would not reach the game as one password, or none when it would.
//
// In the link form the game's arguments are one text that Steam splits at white space, so
// "pw +connect 6.6.6.6:27015" would give the game a second +connect; on the VR command line the
// password is one argument, but one that starts with "+" or "-" reads as a command or a switch of
// its own. Which form a join takes is a setting that can change between storing a password and
// using it, so one rule holds for both: no control character, no white space (any Unicode space),
// and no "+" or "-" in front. Everything else (non-ASCII letters, "/", quotes, "+" inside) stays
// exactly as typed. The empty password means none and is fine.
enum class PasswordProblem { none, control_character, white_space, leading_switch };
PasswordProblem join_password_problem(const QString& password);

// The text key of the message that says why a typed password is refused; empty for none.
QString join_password_problem_text_key(PasswordProblem problem);

}  // namespace lapwire::core
