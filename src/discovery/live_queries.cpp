/*
 * Puts questions to listed servers on a worker thread and reports the answers by signals on the
 * owner's thread. Each class has a background query of its own, so starting or cancelling one does
 * not disturb the other. The live pass gathers its answers in copies and delivers them in a single
 * last task, while the roster collector posts each answer as it settles.
 */
#include "discovery/live_queries.h"

#include "discovery/a2s_query.h"
#include "discovery/background_query.h"
#include "discovery/server_entry.h"

namespace {

// Target i comes from record i; the indexes reported by the batches rely on this order.
std::vector<A2sTarget> targets_of(const std::vector<std::shared_ptr<ServerRecord>>& records)
{
    std::vector<A2sTarget> targets;
    targets.reserve(records.size());
    for (const auto& record : records) {
        targets.push_back(A2sTarget{record->ip, record->query_port});
    }
    return targets;
}

}  // namespace

LivePass::LivePass(QObject* parent) : QObject(parent), query_(new BackgroundQuery(this)) {}

void LivePass::start(std::vector<std::shared_ptr<ServerRecord>> records, std::chrono::milliseconds deadline)
{
    std::vector<ServerRecord> values;
    values.reserve(records.size());
    for (const auto& record : records) {
        values.push_back(*record);
    }
    // Has to come before the next statement, which moves the records into the job and would leave
    // nothing to read here.
    std::vector<A2sTarget> targets = targets_of(records);
    query_->run([this, records = std::move(records), values = std::move(values), targets = std::move(targets),
                 deadline](const BackgroundQuery::Run& run) mutable -> std::function<void()> {
        query_a2s_batch(
            targets, deadline,
            [&values](std::size_t index, std::optional<ServerInfo> info) {
                if (info) {
                    apply_live_info(values[index], *info);
                } else {
                    // The last values stand; only the ping says the server did not answer.
                    values[index].ping.reset();
                }
            },
            &run.cancel());
        if (run.cancelled()) {
            return {};
        }
        return [this, records = std::move(records), values = std::move(values)]() mutable {
            std::vector<LiveUpdate> updates;
            updates.reserve(records.size());
            for (std::size_t i = 0; i < records.size(); ++i) {
                updates.push_back(LiveUpdate{std::move(records[i]), std::move(values[i])});
            }
            emit finished(updates);
        };
    });
}

void LivePass::cancel()
{
    query_->cancel();
}

bool LivePass::running() const
{
    return query_->running();
}

RosterCollector::RosterCollector(QObject* parent) : QObject(parent), query_(new BackgroundQuery(this)) {}

void RosterCollector::start(const std::vector<std::shared_ptr<ServerRecord>>& records,
                            std::chrono::milliseconds deadline)
{
    // Only the targets go to the worker, so the records are not kept alive; a reported index
    // refers to the list as it was passed in.
    query_->run([this, targets = targets_of(records), deadline](const BackgroundQuery::Run& run) {
        query_a2s_player_batch(
            targets, deadline,
            [this, &run](std::size_t index, std::optional<std::vector<PlayerEntry>> players) {
                // The callback runs on the worker, so the players are moved into a task that emits
                // on the owner's thread.
                run.post([this, index, players = std::move(players)] { emit roster_settled(index, players); });
            },
            &run.cancel());
        // The returned task is queued behind the posted ones, so finished() follows the last
        // roster_settled(); a cancelled run returns an empty task and emits nothing.
        return run.cancelled() ? std::function<void()>() : [this] { emit finished(); };
    });
}

void RosterCollector::cancel()
{
    query_->cancel();
}

bool RosterCollector::running() const
{
    return query_->running();
}
