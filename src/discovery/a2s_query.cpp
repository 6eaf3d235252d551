#include "discovery/a2s_query.h"

// Placeholder until the live query lands: every server is silent.
std::pair<std::optional<ServerInfo>, std::optional<int>> query_a2s_info(const QString&, int, double)
{
    return {std::nullopt, std::nullopt};
}

void query_a2s_batch(const std::vector<A2sTarget>& targets, std::chrono::milliseconds,
                     const std::function<void(std::size_t, std::optional<ServerInfo>)>& on_settled,
                     const std::atomic_bool* cancel)
{
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (cancel && cancel->load()) {
            return;
        }
        on_settled(i, std::nullopt);
    }
}
