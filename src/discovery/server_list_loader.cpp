#include "discovery/server_list_loader.h"

#include "core/ams2_config.h"
#include "core/diagnostics.h"
#include "discovery/a2s_query.h"
#include "discovery/server_entry.h"
#include "discovery/steam_web_api.h"

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace lapwire::discovery {

namespace {

constexpr std::chrono::milliseconds LIVE_QUERY_TIMEOUT{500};
// Longest failure description shown in the status line and the error box.
constexpr qsizetype MAX_ERROR_TEXT = 300;

ServerListLoader::ApiAnswer ask_web_api(const ApiConfig& config, const std::atomic_bool* cancel)
{
    if (config.url_failure) {
        return *config.url_failure;
    }
    const QUrl url = build_server_list_url(config.service_url, config.key, core::AMS2_CONFIG.appid);
    core::Result<QByteArray, WebApiFailure> body = fetch_server_list(url, config.key, cancel);
    if (!body) {
        return std::move(body).error();
    }
    // A cancelled parse is left to the caller, which sees the cancel flag and reports nothing.
    return entries_from_body(*body, cancel);
}

// Records by the Web API's values, in the order received; a bad entry ends the walk, and the
// records made before it are still shown: the walk holds both.
struct Walk final {
    std::vector<core::ServerRecord> records;
    std::optional<WebApiFailure> failure;  // the bad entry that ended it
    int refused_addresses = 0;             // entries skipped for an address that is no IPv4 address
};

Walk records_from_entries(const std::vector<nlohmann::json>& entries)
{
    Walk walk;
    for (std::size_t i = 0; i < entries.size() && i < ServerListLoader::MAX_ENTRIES; ++i) {
        bool address_refused = false;
        auto record = record_from_entry(entries[i], &address_refused);
        if (!record) {
            walk.failure = std::move(record).error();
            break;
        }
        if (address_refused) {
            ++walk.refused_addresses;
        }
        if (*record) {
            walk.records.push_back(std::move(**record));
        }
    }
    return walk;
}

QString cut_to_shown_length(const QString& text)
{
    if (text.size() > MAX_ERROR_TEXT) {
        return text.left(MAX_ERROR_TEXT) + QStringLiteral("...");
    }
    return text;
}

// A failure as the status line and the error box show it: without the key, and short.
WebApiFailure as_shown(WebApiFailure failure, const QString& key)
{
    // A JSON error quotes the token it stopped in, which may be megabytes of a broken body; cut
    // only after the key is out, so that no piece of it is left at the cut. An argument cut so
    // is longer than the whole that is shown, whose cut then falls where it falls in English.
    failure.detail = cut_to_shown_length(redact_key(failure.detail, key));
    for (QString& arg : failure.words.args) {
        arg = cut_to_shown_length(redact_key(arg, key));
    }
    return failure;
}

}  // namespace

QString ServerListLoader::shown_words(const WebApiFailure& failure, const core::Translate& t)
{
    return cut_to_shown_length(failure.words.in(t));
}

ServerListLoader::ServerListLoader(ApiConfigFiles config_files, QObject* parent)
    : QObject(parent), config_files_(std::move(config_files)), query_(new BackgroundQuery(this))
{
}

ServerListLoader::~ServerListLoader()
{
    stop();
}

bool ServerListLoader::start()
{
    if (searching_) {
        return false;
    }
    searching_ = true;
    // The previous run, if any, has cleared `searching_` and is about to return: starting the new
    // one collects its thread and drops whatever of it has not been reported yet.
    query_->run([this, files = config_files_](const BackgroundQuery::Run& run) {
        load(run, files);
        searching_ = false;
        // Every signal has gone out as a posted task; the empty last one only ends delivering().
        return std::function<void()>();
    });
    return true;
}

void ServerListLoader::stop()
{
    // Cancelling aborts the request and the live queries within a few tens of milliseconds.
    query_->cancel();
}

void ServerListLoader::load(const BackgroundQuery::Run& run, const ApiConfigFiles& config_files)
{
    // Reads only the config paths it was started with; every effect goes through a posted task.
    run.post([this] { emit asking_api(); });
    const ApiConfig config = read_api_config(config_files);
    run.post([this] { emit querying_api(core::AMS2_CONFIG.appid); });
    const ApiAnswer answer = ask_web_api(config, &run.cancel());
    if (!run.cancelled()) {
        report_answer(run, answer, config.key);
    }
}

void ServerListLoader::report_answer(const BackgroundQuery::Run& run, const ApiAnswer& answer, const QString& key)
{
    if (!answer) {
        const WebApiFailure failure = as_shown(answer.error(), key);
        run.post([this, failure] { emit failed(failure); });
        return;
    }
    const std::vector<nlohmann::json>& entries = *answer;
    const auto total = static_cast<qulonglong>(entries.size());
    run.post([this, total] { emit servers_found(total); });
    if (entries.empty()) {
        run.post([this] { emit no_servers(); });
        return;
    }
    Walk walk = records_from_entries(entries);
    if (walk.refused_addresses > 0) {
        // A count only: what such an entry holds is not shown anywhere, the log included.
        run.post([refused = walk.refused_addresses] {
            core::print_line(QStringLiteral("Skipped %1 server entries of the Steam Web API answer whose address is"
                                            " not an IPv4 address")
                                 .arg(refused));
        });
    }
    const int found_count = query_live_details(run, walk.records);
    if (run.cancelled()) {
        return;
    }
    if (walk.failure) {
        const WebApiFailure failure = as_shown(*walk.failure, key);
        run.post([this, failure] { emit failed(failure); });
        return;
    }
    run.post([this, found_count] { emit finished(found_count); });
}

int ServerListLoader::query_live_details(const BackgroundQuery::Run& run, std::vector<core::ServerRecord>& records)
{
    std::vector<A2sTarget> targets;
    targets.reserve(records.size());
    for (const core::ServerRecord& record : records) {
        targets.push_back(A2sTarget{record.ip, record.query_port});
    }
    // Each record goes out in the order of the entries, with the live answer where one came.
    int found_count = 0;
    query_a2s_batch(
        targets, LIVE_QUERY_TIMEOUT,
        [&](std::size_t index, std::optional<ServerInfo> info) {
            auto record = std::make_shared<core::ServerRecord>(std::move(records[index]));
            if (info) {
                apply_live_info(*record, *info);
            }
            run.post([this, record] { emit record_ready(record); });
            ++found_count;
            if (found_count % 20 == 0) {
                run.post([this, found_count] { emit progress(found_count); });
            }
        },
        &run.cancel());
    return found_count;
}

}  // namespace lapwire::discovery
