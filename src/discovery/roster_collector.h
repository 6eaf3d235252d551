#pragma once

#include "core/server_record.h"
#include "core/server_roster.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace lapwire::discovery {

class BackgroundQuery;
struct PlayerEntry;

// Who drives on the listed servers: asks those that reported players (A2S_PLAYER), off the UI
// thread and paced like a load, and keeps one roster per listed server, filled in as the answers
// come in. Servers that reported nobody are not asked and count as answered with nobody.
class RosterCollector final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds ANSWER_DEADLINE{1500};

    explicit RosterCollector(QObject* parent = nullptr);

    // Drops the rosters and any questions still out, then asks about `listed` (nothing for an
    // empty list).
    void collect(const std::vector<std::shared_ptr<core::ServerRecord>>& listed);
    void cancel();
    // Takes the rosters a live pass read, in one piece: each answered one replaces the roster of
    // the same server. A server that did not answer the pass keeps what it last said, so one lost
    // datagram does not empty a roster. Servers no longer listed are ignored.
    void take_pass_rosters(const core::RosterList& fresh);
    // Follows a live pass: of the servers that answered it (their values have a ping), those
    // roster_worth_asking() picks are asked who drives on them, paced like a load's, and the others
    // have nobody; a server that did not answer keeps its last roster. The answers are taken in
    // one piece: pass_values_due() hands the pass's values back first, so that the list's numbers,
    // the rosters and what follows from them change at one moment, then take_pass_rosters(), then
    // pass_rosters_read(), whether anything changed or not. A new collect() or cancel() drops it.
    void follow_pass(std::vector<core::LiveUpdate> updates);
    // True from follow_pass() until pass_rosters_read() (or a collect() or cancel()).
    bool following_pass() const { return following_pass_; }

    // One entry for each server of the last collect(), in its order.
    const core::RosterList& rosters() const { return rosters_; }
    // True while answers are still out.
    bool collecting() const { return settled_ < asked_.size(); }
    // True until the worker asking the servers has ended.
    bool running() const;
    // How many servers were asked, and how many of them have answered or timed out.
    std::size_t asked() const { return asked_.size(); }
    std::size_t settled() const { return settled_; }

signals:
    // A roster came in, a live pass brought new ones, or the rosters were dropped for a new list.
    void rosters_changed();
    // The values of the live pass followed, now that its rosters are in (see follow_pass).
    void pass_values_due(const std::vector<core::LiveUpdate>& updates);
    // The rosters a live pass made due are in and taken (see follow_pass).
    void pass_rosters_read();

private:
    void end_pass(const std::vector<core::LiveUpdate>& updates, const core::RosterList& fresh);
    void on_settled(std::size_t asked_index, const std::optional<std::vector<PlayerEntry>>& players);

    BackgroundQuery* query_ = nullptr;
    core::RosterList rosters_;
    // Which roster each asked server's answer belongs to.
    std::vector<std::size_t> asked_;
    std::size_t settled_ = 0;
    bool following_pass_ = false;
};

// Whether a server whose A2S_INFO gave these values is asked who drives on it: one that reported
// players, or a count that could not be read. One that said it is empty has nobody to name and
// counts as answered with nobody. The one rule of whom to ask, for a load's rosters and a live
// pass's alike.
bool roster_worth_asking(const core::ServerRecord& values);

// The names of a roster answer: players still connecting have no name yet and are left out.
QStringList named_drivers(const std::vector<PlayerEntry>& players);

}  // namespace lapwire::discovery
