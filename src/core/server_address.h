#pragma once

#include <QString>

#include <functional>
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

// The two ways a join reaches the game: a Steam link whose arguments are one text, or, in VR
// mode, the Steam executable started with a list of arguments.
enum class JoinForm { steam_link, vr_command_line };
// Where a place that asks for a password learns which form the next join takes (the VR setting).
using JoinFormSource = std::function<JoinForm()>;
inline JoinForm join_form(bool vr_mode) { return vr_mode ? JoinForm::vr_command_line : JoinForm::steam_link; }

// Why a join password would not reach the game as one password in `form`, or none when it would.
//
// In the link form the game's arguments are one text that Steam splits at white space, so
// "pw +connect 6.6.6.6:27015" would give the game a second +connect: white space (any Unicode
// space) is refused there. On the VR command line the password stays one argument, spaces and
// all, but in either form one that starts with "+" or "-" reads as a command or a switch of its
// own, and a control character is refused everywhere. Everything else (non-ASCII letters, "/",
// quotes, "+" inside) stays exactly as typed. The empty password means none and is fine. The VR
// setting can change between storing a password and using it, so a stored password is checked
// again against the form of each join.
enum class PasswordProblem { none, control_character, white_space, leading_switch };
PasswordProblem join_password_problem(const QString& password, JoinForm form);

// The text key of the message that says why a typed password is refused; empty for none.
QString join_password_problem_text_key(PasswordProblem problem);

}  // namespace lapwire::core
