#pragma once

#include "core/server_record.h"
#include "discovery/steam_web_api.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

class QThread;
class UiDispatcher;

// Loads the game's server list: asks the Steam Web API on a worker thread, then asks every listed
// server (up to 200) for its live details. Every result reaches the UI thread as a task posted
// through the dispatcher and is reported there as a signal; a task of an older load is dropped.
// Knows no widget.
class ServerListLoader final : public QObject {
    Q_OBJECT

public:
    // At most this many entries of the Web API's answer are shown.
    static constexpr std::size_t MAX_ENTRIES = 200;

    // Every load reads `config_files` afresh, so a key stored since the last one is used.
    ServerListLoader(UiDispatcher& dispatcher, ApiConfigFiles config_files, QObject* parent = nullptr);
    // Cancels a running load and waits for its worker, which takes a few tens of milliseconds.
    ~ServerListLoader() override;

    ServerListLoader(const ServerListLoader&) = delete;
    ServerListLoader& operator=(const ServerListLoader&) = delete;

    // Starts a load; false, doing nothing, while one is running.
    bool start();
    bool is_running() const { return searching_; }
    // Counts the loads started; the signals only ever speak of the latest one.
    std::uint64_t generation() const { return generation_; }
    // Cancels the running load and waits for its worker to end.
    void stop();
    // Keeps the next start() from running, as a running load does (tests put records in place).
    void hold() { searching_ = true; }

    // The Web API's answer: the entries, or why there are none to show.
    struct ApiAnswer final {
        std::vector<nlohmann::json> entries;
        int http_status = 200;
        std::optional<QString> failure;
    };

signals:
    void asking_api();
    void querying_api(int appid);
    // The Web API listed `total` servers; their live details follow.
    void servers_found(qulonglong total);
    // One record, in the order of the Web API's entries.
    void record_ready(const std::shared_ptr<ServerRecord>& record);
    // Every 20 records.
    void progress(int count);
    void no_servers();
    // The Web API answered with an HTTP status other than 200.
    void http_failed(int status);
    // Any other failure; the text never holds the API key.
    void failed(const QString& message);
    void finished(int found_count);

private:
    void run(std::uint64_t generation, const ApiConfigFiles& config_files);
    void report_answer(std::uint64_t generation, const ApiAnswer& answer, const QString& key,
                       const std::atomic_bool& cancel);
    // Asks every record's server for its live details; returns how many records were reported.
    int query_live_details(std::uint64_t generation, std::vector<ServerRecord>& records, const std::atomic_bool& cancel);
    // Posts `emit_signal` to the UI thread, where it runs only if no newer load has started.
    void post(std::uint64_t generation, std::function<void()> emit_signal);

    UiDispatcher& dispatcher_;
    ApiConfigFiles config_files_;
    std::atomic_bool searching_{false};
    std::uint64_t generation_ = 0;
    QThread* worker_ = nullptr;
    std::shared_ptr<std::atomic_bool> cancel_;
};
