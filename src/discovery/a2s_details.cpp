#include "discovery/a2s_details.h"

// Placeholder bodies; the parsers are written next.
QByteArray a2s_player_request(const QByteArray&) { return {}; }
QByteArray a2s_rules_request(const QByteArray&) { return {}; }
std::optional<std::vector<PlayerEntry>> parse_a2s_player(const QByteArray&) { return std::nullopt; }
std::optional<std::vector<ServerRule>> parse_a2s_rules(const QByteArray&) { return std::nullopt; }
bool is_a2s_split_datagram(const QByteArray&) { return false; }
A2sSplitAssembler::State A2sSplitAssembler::add(const QByteArray&) { return state_ = State::broken; }
