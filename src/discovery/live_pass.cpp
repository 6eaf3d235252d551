/*
 * Turns timer ticks and direct run_now() calls into passes over the owner's records. start()
 * copies the record values on the owner's thread, the worker updates those copies from the
 * answers, and the last task pairs each record with its new values and emits finished(). Records,
 * values and targets share one index from start to end, so none may be filtered or reordered
 * alone.
 */
#include "discovery/live_pass.h"

#include "discovery/a2s_query.h"
#include "discovery/background_query.h"
#include "discovery/server_entry.h"

namespace lapwire::discovery {

LivePass::LivePass(Records records, Gate may_start, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), records_(std::move(records)), may_start_(std::move(may_start)), query_(new BackgroundQuery(this))
{
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, &LivePass::run_now);
}

void LivePass::set_enabled(bool on)
{
    // Starting an active QTimer restarts its interval, so without this check repeated calls would
    // keep putting off the next pass.
    if (on && !timer_.isActive()) {
        timer_.start();
    } else if (!on) {
        timer_.stop();
        cancel();
    }
}

bool LivePass::run_now()
{
    // BackgroundQuery::run() cancels whatever is running, so a tick during a slow pass has to be
    // dropped here or it would discard that pass's answers.
    if (running() || !may_start_()) {
        return false;
    }
    std::vector<std::shared_ptr<core::ServerRecord>> records = records_();
    if (records.empty()) {
        return false;
    }
    start(std::move(records));
    return true;
}

void LivePass::start(std::vector<std::shared_ptr<core::ServerRecord>> records)
{
    std::vector<core::ServerRecord> values;
    values.reserve(records.size());
    std::vector<A2sTarget> targets;
    targets.reserve(records.size());
    for (const auto& record : records) {
        values.push_back(*record);
        targets.push_back(A2sTarget{record->ip, record->query_port});
    }
    query_->run([this, records = std::move(records), values = std::move(values),
                 targets = std::move(targets)](const BackgroundQuery::Run& run) mutable -> std::function<void()> {
        query_a2s_batch(
            targets, ANSWER_DEADLINE,
            [&values](std::size_t index, std::optional<ServerInfo> info) {
                if (info) {
                    apply_live_info(values[index], *info);
                } else {
                    // The last values stand; only the ping says the server did not answer.
                    values[index].ping.reset();
                }
            },
            &run.cancel());
        // A cancelled batch may leave targets unsettled, so the half-updated values are not handed
        // over.
        if (run.cancelled()) {
            return {};
        }

        return [this, records = std::move(records), values = std::move(values)]() mutable {
            std::vector<core::LiveUpdate> updates;
            updates.reserve(records.size());
            for (std::size_t i = 0; i < records.size(); ++i) {
                updates.push_back(core::LiveUpdate{std::move(records[i]), std::move(values[i])});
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
    return query_->running() || (follow_up_ && follow_up_());
}

}  // namespace lapwire::discovery
