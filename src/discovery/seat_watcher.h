#pragma once

#include "discovery/a2s_info.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <optional>

namespace lapwire::discovery {

class BackgroundQuery;

struct SeatWatchTiming final {
    // A full server is asked this often, counted from the start of one check to the next.
    std::chrono::milliseconds interval = std::chrono::seconds(5);
    // The wait ends after this long without a free seat.
    std::chrono::milliseconds limit = std::chrono::minutes(30);
    // How long one check waits for the server's answer.
    std::chrono::milliseconds answer_deadline = std::chrono::seconds(2);
};

// Watches a full server for a free seat: asks it for A2S_INFO at a steady pace and says so as
// soon as it reports fewer players than its maximum. Knows no widget; the asking happens on a
// worker thread.
class SeatWatcher final : public QObject {
    Q_OBJECT

public:
    SeatWatcher(QString ip, int query_port, SeatWatchTiming timing = {}, QObject* parent = nullptr);
    ~SeatWatcher() override;

    // Starts watching with a check right away; a running watch starts over, and nothing of its
    // checks is reported any more.
    void start();
    // Ends the watch; no signal follows.
    void stop();
    bool watching() const { return watching_; }

signals:
    // After every check: the server's answer, or nothing when it did not answer in time.
    void checked(const std::optional<ServerInfo>& info);
    // The server has a free seat; the watch has ended.
    void seat_free(const ServerInfo& info);
    // The time limit passed without a free seat; the watch has ended.
    void gave_up();

private:
    void check();
    void on_answer(const std::optional<ServerInfo>& info);

    QString ip_;
    int query_port_ = 0;
    SeatWatchTiming timing_;
    BackgroundQuery* query_ = nullptr;
    QTimer next_check_;
    QElapsedTimer since_start_;
    QElapsedTimer since_check_;
    bool watching_ = false;
    // Counts the watches started.
    std::uint64_t watch_ = 0;
};

}  // namespace lapwire::discovery
