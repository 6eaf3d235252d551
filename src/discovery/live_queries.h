#pragma once

#include "core/server_record.h"
#include "discovery/a2s_details.h"

#include <QObject>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class BackgroundQuery;

// Asks the listed servers for A2S_INFO again, off the UI thread and paced like a load, and hands
// the new values over in one piece when every server has answered or timed out, so the list
// re-sorts once per pass. A server that does not answer keeps its values with no ping. The records
// themselves are only read and written on the owner's thread: the worker works on copies.
class LivePass final : public QObject {
    Q_OBJECT

public:
    // As long as a load waits for each server.
    static constexpr std::chrono::milliseconds ANSWER_DEADLINE{500};

    explicit LivePass(QObject* parent = nullptr);

    // Starts a pass over these records; a running pass is cancelled first.
    void start(std::vector<std::shared_ptr<ServerRecord>> records,
               std::chrono::milliseconds deadline = ANSWER_DEADLINE);
    // Cancels the running pass; its answer never arrives.
    void cancel();
    bool running() const;

signals:
    // The new values, one for each record given, in the same order.
    void finished(const std::vector<LiveUpdate>& updates);

private:
    BackgroundQuery* query_ = nullptr;
};

// Asks the listed servers that reported players who is driving (A2S_PLAYER), off the UI thread,
// paced like a load, and reports each roster as it comes in.
class RosterCollector final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds ANSWER_DEADLINE{1500};

    explicit RosterCollector(QObject* parent = nullptr);

    // Asks the servers of `records` (indexes into the list are what the signals report); a
    // running collection is cancelled first.
    void start(const std::vector<std::shared_ptr<ServerRecord>>& records,
               std::chrono::milliseconds deadline = ANSWER_DEADLINE);
    void cancel();
    bool running() const;

signals:
    // Server `index` answered with these players, or not at all.
    void roster_settled(std::size_t index, const std::optional<std::vector<PlayerEntry>>& players);
    // Every server has answered or timed out.
    void finished();

private:
    BackgroundQuery* query_ = nullptr;
};
