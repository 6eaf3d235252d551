#pragma once

#include "core/server_record.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace lapwire::discovery {

class BackgroundQuery;

// Keeps the listed servers' numbers current. While switched on it asks them for A2S_INFO again
// every interval, off the UI thread and paced like a load, and hands the new values over in one
// piece when every server has answered or timed out, so the list re-sorts once per pass. A server
// that does not answer keeps its values with no ping. The records themselves are only read and
// written on the owner's thread: the worker works on copies.
class LivePass final : public QObject {
    Q_OBJECT

public:
    // As long as a load waits for each server.
    static constexpr std::chrono::milliseconds ANSWER_DEADLINE{500};
    static constexpr std::chrono::milliseconds INTERVAL = std::chrono::seconds(30);

    // The records a pass asks, read when it starts.
    using Records = std::function<std::vector<std::shared_ptr<core::ServerRecord>>()>;
    // Whether the owner lets a pass start now: a load, or other questions to the same servers,
    // would compete for their answers.
    using Gate = std::function<bool()>;

    // Whether what the owner does with a pass's values still runs (the rosters it asks after
    // them): the pass counts as running until then.
    using FollowUp = std::function<bool()>;

    LivePass(Records records, Gate may_start, std::chrono::milliseconds interval = INTERVAL, QObject* parent = nullptr);

    void set_follow_up(FollowUp running) { follow_up_ = std::move(running); }

    // Runs a pass every interval while on; off also cancels the running pass.
    void set_enabled(bool on);
    bool enabled() const { return timer_.isActive(); }
    // Starts a pass now unless one runs, the gate is closed or there is nothing to ask; true when
    // it started one.
    bool run_now();
    // Cancels the running pass; its answer never arrives. A follow-up is the owner's to cancel.
    void cancel();
    // While a pass asks, and while its follow-up runs.
    bool running() const;

signals:
    // The new values, one for each record asked, in the same order; a server that did not answer
    // has no ping. Who drives where is the RosterCollector's to ask (RosterCollector::follow_pass).
    void finished(const std::vector<core::LiveUpdate>& updates);

private:
    void start(std::vector<std::shared_ptr<core::ServerRecord>> records);

    Records records_;
    Gate may_start_;
    FollowUp follow_up_;
    BackgroundQuery* query_ = nullptr;
    QTimer timer_;
};

}  // namespace lapwire::discovery
