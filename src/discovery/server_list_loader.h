#pragma once

#include "core/result.h"
#include "core/server_record.h"
#include "discovery/background_query.h"
#include "discovery/steam_web_api.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace lapwire::discovery {

// Loads the game's server list: asks the Steam Web API on a worker thread, then asks every listed
// server (up to 200) for its live details. Every result reaches the owner's thread as a task of
// the load's BackgroundQuery run and is reported there as a signal; a task of an older load is
// dropped. Knows no widget.
class ServerListLoader final : public QObject {
    Q_OBJECT

public:
    // At most this many entries of the Web API's answer are shown.
    static constexpr std::size_t MAX_ENTRIES = 200;

    // Every load reads `config_files` afresh, so a key stored since the last one is used.
    explicit ServerListLoader(ApiConfigFiles config_files, QObject* parent = nullptr);
    // Cancels a running load and waits for its worker, which takes a few tens of milliseconds.
    ~ServerListLoader() override;

    ServerListLoader(const ServerListLoader&) = delete;
    ServerListLoader& operator=(const ServerListLoader&) = delete;

    // Starts a load; false, doing nothing, while one is running.
    bool start();
    // False once the worker is done, possibly before its last results have been reported.
    bool is_running() const { return searching_; }
    // True until every result of the latest load has been reported (or the load was stopped).
    bool delivering() const { return query_->running(); }
    // Counts the loads started; the signals only ever speak of the latest one.
    std::uint64_t generation() const { return query_->generation(); }
    // Cancels the running load and waits for its worker to end.
    void stop();
    // Keeps the next start() from running, as a running load does (tests put records in place).
    void hold() { searching_ = true; }

    // The Web API's answer: the entries, or why there are none to show.
    using ApiAnswer = core::Result<std::vector<nlohmann::json>, WebApiFailure>;

    // A failure of failed() in the words of the language `t` speaks, as the status line and the
    // error box show it: cut to a length.
    static QString shown_words(const WebApiFailure& failure, const core::Translate& t);

signals:
    void asking_api();
    void querying_api(int appid);
    // The Web API listed `total` servers; their live details follow.
    void servers_found(qulonglong total);
    // One record, in the order of the Web API's entries.
    void record_ready(const std::shared_ptr<core::ServerRecord>& record);
    // Every 20 records.
    void progress(int count);
    void no_servers();
    // The load ended without a list: an HTTP status other than 200 (Kind::http_status), or any
    // other failure, whose words never hold the API key and are cut to a length for the status
    // line (see shown_words). A cancelled load says nothing.
    void failed(const WebApiFailure& failure);
    void finished(int found_count);

private:
    // These run on the worker; every signal goes out as a task posted through `run`.
    void load(const BackgroundQuery::Run& run, const ApiConfigFiles& config_files);
    void report_answer(const BackgroundQuery::Run& run, const ApiAnswer& answer, const QString& key);
    // Asks every record's server for its live details; returns how many records were reported.
    int query_live_details(const BackgroundQuery::Run& run, std::vector<core::ServerRecord>& records);

    ApiConfigFiles config_files_;
    std::atomic_bool searching_{false};
    BackgroundQuery* query_ = nullptr;
};

}  // namespace lapwire::discovery
