#pragma once

#include "discovery/a2s_details.h"
#include "discovery/a2s_info.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace lapwire::discovery {

// One blocking query; the answer carries its round trip in `ping`. Nothing on any failure, for a
// time-out that is not positive, or when `cancel` becomes true. Needs a QCoreApplication; the
// calling thread needs no running event loop. Only IPv4 literals ("203.0.113.7") are asked: a host
// name is never looked up and gives nothing, here and in a batch.
std::optional<ServerInfo> query_a2s_info(const QString& ip, int port,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(1),
                                         const std::atomic_bool* cancel = nullptr);

struct A2sTarget final {
    QString ip;
    int port = 0;
};

// Pacing of a batch: requests leave this far apart, so that a burst of a few hundred cannot
// overrun a home router's connection table, and one socket serves at most this many targets.
inline constexpr std::chrono::microseconds A2S_SEND_INTERVAL{2000};
inline constexpr std::size_t A2S_TARGETS_PER_SOCKET = 32;

// Queries every target, each with its own deadline from its own send. Blocks the calling thread
// (which needs no event loop of its own) until every target is settled or `cancel` becomes true.
// on_settled is called on the calling thread, in target order: target i is reported once it and
// every earlier target are settled.
void query_a2s_batch(const std::vector<A2sTarget>& targets, std::chrono::milliseconds timeout,
                     const std::function<void(std::size_t, std::optional<ServerInfo>)>& on_settled,
                     const std::atomic_bool* cancel = nullptr);

// Asks every target for its players (A2S_PLAYER), paced and spread over sockets like
// query_a2s_batch: the challenge round first (a server answering the first request directly is
// accepted too), split answers reassembled. Each target has its own deadline from its first send.
// on_settled is called on the calling thread as each target settles, in whatever order they
// settle: with the roster, or nothing for a server that stayed silent or answered garbage.
// Blocks until every target is settled or `cancel` becomes true.
void query_a2s_player_batch(const std::vector<A2sTarget>& targets, std::chrono::milliseconds timeout,
                            const std::function<void(std::size_t, std::optional<std::vector<PlayerEntry>>)>& on_settled,
                            const std::atomic_bool* cancel = nullptr);

// What one server tells about itself on request; each part is missing when the server did not
// give it within the deadline (or gave something unusable).
struct ServerDetails final {
    std::optional<ServerInfo> info;  // ping filled in
    std::optional<std::vector<PlayerEntry>> players;
    std::optional<std::vector<ServerRule>> rules;
};

// Asks one server for A2S_INFO, A2S_PLAYER and A2S_RULES at once. Player and rules requests always
// begin with the challenge round (a server answering the first request directly is accepted too);
// answers split over several datagrams are reassembled. Only datagrams from the asked address and
// port count. Blocks the calling thread (which needs no event loop of its own) until all three are
// settled, the deadline (from the first send) has passed, or `cancel` becomes true. IPv4 literals
// only, as for query_a2s_info.
ServerDetails query_a2s_details(const QString& ip, int port, std::chrono::milliseconds timeout,
                                const std::atomic_bool* cancel = nullptr);

}  // namespace lapwire::discovery
