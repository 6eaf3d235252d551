/*
 * Keeps one roster per listed server and fills it in two ways. collect() rebuilds the list and
 * updates each roster as its server settles, while follow_pass() gathers the rosters of a finished
 * pass on the worker and merges them in one step through end_pass(). Both use the same query, so
 * starting one cancels the other. The roster list itself is touched only on the owner's thread.
 */
#include "discovery/roster_collector.h"

#include "discovery/a2s_details.h"
#include "discovery/a2s_query.h"
#include "discovery/background_query.h"

#include <QHash>

namespace lapwire::discovery {

RosterCollector::RosterCollector(QObject* parent) : QObject(parent), query_(new BackgroundQuery(this)) {}

void RosterCollector::collect(const std::vector<std::shared_ptr<core::ServerRecord>>& listed)
{
    // Must come before the lists are cleared: tasks still queued from the old run carry indexes
    // into the old asked_, and cancelling drops them. run() would cancel too, but it is not
    // reached when there is nobody to ask.
    query_->cancel();
    following_pass_ = false;
    rosters_.clear();
    asked_.clear();
    settled_ = 0;
    std::vector<A2sTarget> targets;
    // asked_ maps a target's index to its place in rosters_. With player counts 0, 3 and unknown,
    // asked_ becomes {1, 2}, so an answer for target 0 belongs to roster 1; the server with 0
    // players counts as answered with no drivers.
    for (const auto& record : listed) {
        core::ServerRoster roster{record, core::ServerRoster::State::answered, {}};
        if (roster_worth_asking(*record)) {
            roster.state = core::ServerRoster::State::asking;
            asked_.push_back(rosters_.size());
            targets.push_back(A2sTarget{record->ip, record->query_port});
        }
        rosters_.push_back(std::move(roster));
    }
    if (!targets.empty()) {
        query_->run([this, targets = std::move(targets)](const BackgroundQuery::Run& run) {
            query_a2s_player_batch(
                targets, ANSWER_DEADLINE,
                [this, &run](std::size_t index, std::optional<std::vector<PlayerEntry>> players) {
                    // The batch calls back on the worker, so the roster change is posted to the
                    // owner's thread. The task must not capture run, which lives on the worker's
                    // stack.
                    run.post([this, index, players = std::move(players)] { on_settled(index, players); });
                },
                &run.cancel());
            return std::function<void()>();
        });
    }
    emit rosters_changed();
}

void RosterCollector::cancel()
{
    query_->cancel();
    following_pass_ = false;
}

bool RosterCollector::running() const
{
    return query_->running();
}

void RosterCollector::on_settled(std::size_t asked_index, const std::optional<std::vector<PlayerEntry>>& players)
{
    if (asked_index >= asked_.size()) {
        return;
    }
    core::ServerRoster& roster = rosters_[asked_[asked_index]];
    // A roster leaves the asking state once, so settled_ counts a server no more than once.
    if (roster.state != core::ServerRoster::State::asking) {
        return;
    }
    ++settled_;
    if (players) {
        roster.state = core::ServerRoster::State::answered;
        roster.drivers = named_drivers(*players);
    } else {
        roster.state = core::ServerRoster::State::silent;
    }
    emit rosters_changed();
}

void RosterCollector::take_pass_rosters(const core::RosterList& fresh)
{
    // Matches by record pointer, not by index, because the pass may have covered other servers
    // than rosters_ holds.
    QHash<const core::ServerRecord*, std::size_t> where;
    where.reserve(static_cast<qsizetype>(rosters_.size()));
    for (std::size_t i = 0; i < rosters_.size(); ++i) {
        where.insert(rosters_[i].server.get(), i);
    }
    bool changed = false;
    for (const core::ServerRoster& roster : fresh) {
        const auto found = where.constFind(roster.server.get());
        // A silent server keeps the drivers it had, and a server that is not in rosters_ is
        // skipped.
        if (roster.state != core::ServerRoster::State::answered || found == where.constEnd()) {
            continue;
        }
        core::ServerRoster& kept = rosters_[*found];
        if (kept.state != core::ServerRoster::State::answered || kept.drivers != roster.drivers) {
            kept.state = core::ServerRoster::State::answered;
            kept.drivers = roster.drivers;
            changed = true;
        }
    }
    if (changed) {
        emit rosters_changed();
    }
}

void RosterCollector::follow_pass(std::vector<core::LiveUpdate> updates)
{
    core::RosterList rosters;
    rosters.reserve(updates.size());
    std::vector<A2sTarget> busy;
    std::vector<std::size_t> busy_rosters;
    // No ping gives a silent roster, and a ping with 0 players an answered, empty one, which
    // clears old drivers in the merge. A ping with 3 players or an unknown count puts the server
    // in busy; its roster stays silent unless an answer comes.
    for (std::size_t i = 0; i < updates.size(); ++i) {
        const core::ServerRecord& values = updates[i].values;
        const bool answered = values.ping.has_value();
        core::ServerRoster roster{updates[i].record, core::ServerRoster::State::silent, {}};
        if (answered && roster_worth_asking(values)) {
            busy.push_back(A2sTarget{values.ip, values.query_port});
            busy_rosters.push_back(i);
        } else if (answered) {
            roster.state = core::ServerRoster::State::answered;
        }
        rosters.push_back(std::move(roster));
    }
    // With nobody to ask, the pass ends before this call returns. An earlier run still has to be
    // cancelled here, since no new run() does it.
    if (busy.empty()) {
        query_->cancel();
        end_pass(updates, rosters);
        return;
    }
    following_pass_ = true;
    query_->run([this, updates = std::move(updates), busy = std::move(busy), busy_rosters = std::move(busy_rosters),
                 rosters = std::move(rosters)](const BackgroundQuery::Run& run) mutable -> std::function<void()> {
        query_a2s_player_batch(
            busy, ANSWER_DEADLINE,
            [&rosters, &busy_rosters](std::size_t index, std::optional<std::vector<PlayerEntry>> players) {
                if (players) {
                    // Writes only to the worker's own list, so no lock is needed; index counts
                    // busy targets and busy_rosters leads back to the roster.
                    core::ServerRoster& roster = rosters[busy_rosters[index]];
                    roster.state = core::ServerRoster::State::answered;
                    roster.drivers = named_drivers(*players);
                }
            },
            &run.cancel());
        if (run.cancelled()) {
            return {};
        }
        return [this, updates = std::move(updates), rosters = std::move(rosters)] { end_pass(updates, rosters); };
    });
}

void RosterCollector::end_pass(const std::vector<core::LiveUpdate>& updates, const core::RosterList& fresh)
{
    // Cleared before the signals, so a directly connected slot already finds the pass over. The
    // new values go out ahead of the rosters that were read after them.
    following_pass_ = false;
    emit pass_values_due(updates);
    take_pass_rosters(fresh);
    emit pass_rosters_read();
}

bool roster_worth_asking(const core::ServerRecord& values)
{
    // An unknown count is treated as 1, so the server is asked; only a reported count of zero or
    // less skips it.
    return values.player_count.value_or(1) > 0;
}

QStringList named_drivers(const std::vector<PlayerEntry>& players)
{
    QStringList drivers;
    drivers.reserve(static_cast<qsizetype>(players.size()));
    for (const PlayerEntry& player : players) {
        // Players without a name are left out, so the result can be shorter than the player count.
        if (!player.name.isEmpty()) {
            drivers.append(player.name);
        }
    }
    return drivers;
}

}  // namespace lapwire::discovery
