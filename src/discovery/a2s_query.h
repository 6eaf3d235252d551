#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The answer of the live A2S_INFO query.
struct ServerInfo final {
    QString server_name;
    QString map_name;
    int player_count = 0;
    int max_players = 0;
    bool password_protected = false;
    int ping = 0;  // whole milliseconds
};

// One blocking query; (none, none) on any failure.
std::pair<std::optional<ServerInfo>, std::optional<int>> query_a2s_info(const QString& ip, int port,
                                                                        double timeout_s = 1.0);

struct A2sTarget final {
    QString ip;
    int port = 0;
};

// Queries every target, each with its own deadline from its own send. Blocks the calling thread
// (which needs no event loop of its own) until every target is settled or `cancel` becomes true.
// on_settled is called on the calling thread, in target order: target i is reported once it and
// every earlier target are settled.
void query_a2s_batch(const std::vector<A2sTarget>& targets, std::chrono::milliseconds timeout,
                     const std::function<void(std::size_t, std::optional<ServerInfo>)>& on_settled,
                     const std::atomic_bool* cancel = nullptr);
