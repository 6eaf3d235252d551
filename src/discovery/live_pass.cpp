#include "discovery/live_pass.h"

#include "discovery/a2s_query.h"
#include "discovery/background_query.h"
#include "discovery/roster_collector.h"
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
    if (on && !timer_.isActive()) {
        timer_.start();
    } else if (!on) {
        timer_.stop();
        cancel();
    }
}

bool LivePass::run_now()
{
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
        std::vector<bool> answered(values.size(), false);
        query_a2s_batch(
            targets, ANSWER_DEADLINE,
            [&values, &answered](std::size_t index, std::optional<ServerInfo> info) {
                if (info) {
                    apply_live_info(values[index], *info);
                    answered[index] = true;
                } else {
                    // The last values stand; only the ping says the server did not answer.
                    values[index].ping.reset();
                }
            },
            &run.cancel());
        if (run.cancelled()) {
            return {};
        }

        // Who drives where: of the servers that answered, those the collector's rule picks are
        // asked and the rest have nobody; the servers that did not answer keep their last roster.
        core::RosterList rosters;
        rosters.reserve(records.size());
        std::vector<A2sTarget> busy;
        std::vector<std::size_t> busy_rosters;
        for (std::size_t i = 0; i < records.size(); ++i) {
            core::ServerRoster roster{records[i], core::ServerRoster::State::silent, {}};
            if (answered[i] && roster_worth_asking(values[i])) {
                busy.push_back(targets[i]);
                busy_rosters.push_back(i);
            } else if (answered[i]) {
                roster.state = core::ServerRoster::State::answered;
            }
            rosters.push_back(std::move(roster));
        }
        if (!busy.empty()) {
            query_a2s_player_batch(
                busy, RosterCollector::ANSWER_DEADLINE,
                [&rosters, &busy_rosters](std::size_t index, std::optional<std::vector<PlayerEntry>> players) {
                    if (players) {
                        core::ServerRoster& roster = rosters[busy_rosters[index]];
                        roster.state = core::ServerRoster::State::answered;
                        roster.drivers = named_drivers(*players);
                    }
                },
                &run.cancel());
            if (run.cancelled()) {
                return {};
            }
        }
        return
            [this, records = std::move(records), values = std::move(values), rosters = std::move(rosters)]() mutable {
                std::vector<core::LiveUpdate> updates;
                updates.reserve(records.size());
                for (std::size_t i = 0; i < records.size(); ++i) {
                    updates.push_back(core::LiveUpdate{std::move(records[i]), std::move(values[i])});
                }
                emit finished(updates);
                emit rosters_read(rosters);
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

}  // namespace lapwire::discovery
