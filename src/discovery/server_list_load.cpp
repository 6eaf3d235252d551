/*
 * Loads the server list from the Steam Web API into the browser window and adds what the servers
 * themselves answer. load_servers() clears the old list and starts a worker running
 * query_steam_servers(), which fetches, parses and queries, and changes the window only through
 * posted tasks. Those call insert_and_store() for each record and finalize_list() after the last
 * one if nothing failed. load_generation ties a task to its load, `searching` keeps a second load
 * from starting, and cancel_worker_ lets stop_worker() end the worker early.
 */
#include "app/server_browser.h"

#include "core/diagnostics.h"
#include "discovery/a2s_query.h"
#include "discovery/server_entry.h"
#include "discovery/steam_web_api.h"

#include <QLabel>
#include <QThread>
#include <QTreeWidgetItem>

#include <chrono>

namespace {
constexpr std::size_t MAX_ENTRIES = 200;
constexpr std::chrono::milliseconds LIVE_QUERY_TIMEOUT{500};
// Longest failure description shown in the status line and the error box.
constexpr qsizetype MAX_ERROR_TEXT = 300;

QString no_servers_text()
{
    return QStringLiteral(
        "Steam hat keine aktiven AMS2 Server gemeldet.\n\n"
        "Mögliche Gründe:\n"
        "- Keine öffentlichen Server online\n"
        "- Server sind nicht öffentlich gelistet\n"
        "- Spiel nutzt Peer-to-Peer\n\n"
        "Nutze 'Manuell Hinzufügen' für bekannte Server.");
}
}  // namespace

void AMS2ServerBrowser::load_servers()
{
    if (searching) {
        return;
    }
    searching = true;
    servers_loaded = false;

    show_loading_overlay();
    loading_spinner->setText(t(QStringLiteral("loading_steam")));
    set_status(QStringLiteral("Lade AMS2 Server von Steam..."));

    delete_all_server_rows();
    all_servers = {};
    current_servers = {};

    // The previous worker has cleared `searching` and is about to return; collect its thread.
    stop_worker();
    // Tasks the previous load posted but that have not run yet carry its number: once this goes
    // from 4 to 5, those of load 4 do nothing.
    const std::uint64_t generation = ++load_generation;
    // A new flag for each load, as the old one stays set once cancelled. It has to be in place
    // before start(), because the worker copies the pointer.
    cancel_worker_ = std::make_shared<std::atomic_bool>(false);
    worker_ = QThread::create([this, generation] { query_steam_servers(generation); });
    worker_->setObjectName(QStringLiteral("lapwire-load"));
    worker_->start();
}

void AMS2ServerBrowser::stop_worker()
{
    if (!worker_) {
        return;
    }
    // The order matters: the flag makes the worker finish early, wait() blocks until it has, and
    // only then may the QThread be deleted, since destroying a running one is fatal.
    if (cancel_worker_) {
        cancel_worker_->store(true);
    }
    // Cancelling aborts the request and the live queries within a few tens of milliseconds.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
}

void AMS2ServerBrowser::query_steam_servers(std::uint64_t generation)
{
    // Runs on the worker thread: it reads only the fixed paths, and every effect goes through a
    // posted task that is dropped when a newer load has started by the time it runs.
    const auto post = [this, generation](int delay_ms, std::function<void()> task) {
        post_to_ui(delay_ms, [this, generation, task = std::move(task)] {
            if (generation == load_generation) {
                task();
            }
        });
    };
    // Only the pointer is kept until the task runs, so `key` has to be a string literal or live as
    // long as one.
    const auto post_status_key = [&post, this](const char* key) {
        post(0, [this, key] { set_status(t(QString::fromLatin1(key))); });
    };
    const std::shared_ptr<std::atomic_bool> cancel = cancel_worker_;

    // Declared outside the try block because the handler needs the key to redact it from the
    // message.
    ApiConfig config;
    try {
        post_status_key("loading_api");
        config = read_api_config(paths.config_file());
        post(0, [this] {
            set_status(QStringLiteral("Frage Steam API ab (AppID %1)...").arg(AMS2_CONFIG.appid));
        });
        if (!config.url_error.isEmpty()) {
            throw BadApiAnswer(config.url_error.toStdString());
        }
        const QUrl url = build_server_list_url(config.service_url, config.key, AMS2_CONFIG.appid);
        const HttpResult answer = fetch_server_list(url, config.key, cancel.get());
        if (cancel->load()) {
            searching = false;
            return;
        }
        // Status 0 comes with an error text instead of an HTTP code and takes the common failure
        // path below; codes other than 200 get their own message and return.
        if (answer.status == 0) {
            throw BadApiAnswer(answer.error.toStdString());
        }
        if (answer.status != 200) {
            const int code = answer.status;
            post(0, [this] { hide_loading_overlay(); });
            post(0, [this, code] { set_status(QStringLiteral("❌ Steam API Fehler (HTTP %1)").arg(code)); });
            post(0, [this, code] {
                dialogs->error(root, QStringLiteral("API-Fehler"),
                               QStringLiteral("Steam Web API hat mit Fehlercode %1 geantwortet.\n\n"
                                              "Möglicherweise ist der API Key ungültig oder\n"
                                              "die Anfrage wurde blockiert.")
                                   .arg(code));
            });
            searching = false;
            return;
        }

        const std::vector<nlohmann::json> entries = entries_from_body(answer.body);
        const auto total = static_cast<qulonglong>(entries.size());
        post(0, [this, total] { set_status(QString::number(total) + u' ' + t(QStringLiteral("found_servers"))); });
        if (entries.empty()) {
            post_status_key("no_servers_found");
            post(0, [this] { hide_loading_overlay(); });
            post(0, [this] { dialogs->information(root, QStringLiteral("Keine Server"), no_servers_text()); });
            searching = false;
            return;
        }

        // Records by the Web API's values, in the order received; a bad entry ends the walk, and
        // the records made before it are still shown.
        std::vector<ServerRecord> records;
        std::optional<std::string> walk_error;
        // The limit counts entries, not records: if 10 of the first 200 have no address, 190
        // records remain and entry 201 is not looked at.
        for (std::size_t i = 0; i < entries.size() && i < MAX_ENTRIES; ++i) {
            try {
                if (auto record = record_from_entry(entries[i])) {
                    records.push_back(std::move(*record));
                }
            } catch (const std::exception& e) {
                walk_error = e.what();
                break;
            }
        }

        std::vector<A2sTarget> targets;
        targets.reserve(records.size());
        for (const ServerRecord& record : records) {
            targets.push_back(A2sTarget{record.ip, record.query_port});
        }
        int found_count = 0;
        // The callback uses locals by reference, and found_count is read afterwards, so this
        // relies on the batch making its last call before it returns.
        query_a2s_batch(
            targets, LIVE_QUERY_TIMEOUT,
            [&](std::size_t index, std::optional<ServerInfo> info) {
                // Moves the record out, so each index may be used only once. The shared pointer
                // lets the posted task own the record after this function has ended.
                auto record = std::make_shared<ServerRecord>(std::move(records[index]));
                if (info) {
                    apply_live_info(*record, *info);
                }
                post(0, [this, record] { insert_and_store(record); });
                ++found_count;
                if (found_count % 20 == 0) {
                    post(0, [this, found_count] {
                        set_status(QString::number(found_count) + u' ' + t(QStringLiteral("servers_loaded")) +
                                   QStringLiteral("..."));
                    });
                }
            },
            cancel.get());
        if (cancel->load()) {
            searching = false;
            return;
        }
        // Thrown only now, so that the rows of the good records are posted ahead of the error
        // message.
        if (walk_error) {
            throw BadApiAnswer(*walk_error);
        }
        post(0, [this, found_count] { finalize_list(found_count); });
    } catch (const std::exception& e) {
        QString msg = redact_key(QString::fromUtf8(e.what()), config.key);
        // A JSON error quotes the token it stopped in, which may be megabytes of a broken body;
        // cut only after the key is out, so that no piece of it is left at the cut.
        if (msg.size() > MAX_ERROR_TEXT) {
            msg = msg.left(MAX_ERROR_TEXT) + QStringLiteral("...");
        }
        post(0, [this, msg] { set_status(QStringLiteral("❌ Fehler: ") + msg); });
        post(0, [this, msg] { dialogs->error(root, t(QStringLiteral("error")), t(QStringLiteral("loading_error")) + u'\n' + msg); });
        post(0, [this] { hide_loading_overlay(); });
    }
    // Reached after success and after a caught failure; the early returns clear the flag
    // themselves. Left set, it would make load_servers() refuse every later load.
    searching = false;
}

void AMS2ServerBrowser::insert_and_store(const std::shared_ptr<ServerRecord>& record)
{
    current_servers.push_back(record);
    all_servers.push_back(record);
    // Both lists hold the same object, so the row id set here is visible through either.
    record->iid = insert_server_row(*record, false);
}

void AMS2ServerBrowser::finalize_list(int found_count)
{
    servers_loaded = true;
    for (const auto& record : current_servers) {
        if (record->iid) {
            if (QTreeWidgetItem* row = server_row(*record->iid)) {
                row->setText(3, record->players);
                row->setText(4, record->ping_text());
            }
        }
        server_index.insert(record->address_key(), record);
    }
    set_status(QString::number(found_count) + u' ' + t(QStringLiteral("servers_loaded")));
    hide_loading_overlay();
    last_sort_col = QStringLiteral("players");
    last_sort_reverse = true;
    _apply_sort_without_toggle(last_sort_col, last_sort_reverse);
    // The guard in query_steam_servers() does not cover this delayed task, so it checks for
    // itself: a load started within the 100 ms makes it do nothing.
    const std::uint64_t generation = load_generation;
    post_to_ui(100, [this, generation] {
        if (generation == load_generation) {
            refresh_favorites_list();
        }
    });
}
