#include "app/browser_core.h"

#include "core/texts.h"
#include "discovery/server_list_loader.h"
#include "favorites/favorites_book.h"

#include <QTimer>

namespace {

QString no_servers_text()
{
    return QStringLiteral("Steam hat keine aktiven AMS2 Server gemeldet.\n\n"
                          "Mögliche Gründe:\n"
                          "- Keine öffentlichen Server online\n"
                          "- Server sind nicht öffentlich gelistet\n"
                          "- Spiel nutzt Peer-to-Peer\n\n"
                          "Nutze 'Manuell Hinzufügen' für bekannte Server.");
}

}  // namespace

BrowserCore::BrowserCore(AppPaths paths, QObject* parent) : QObject(parent), paths_(std::move(paths))
{
    load_settings_file(paths_.settings_file(), settings_);
    favorites_ = std::make_unique<FavoritesBook>(paths_.favorites_file(), paths_.app_dir);
    favorites_->load();
    loader_ = new ServerListLoader(api_config_files(), this);
    connect_loader();
    after(std::chrono::milliseconds(500), [this] { load_servers(); });
}

BrowserCore::~BrowserCore()
{
    loader_->stop();
}

QString BrowserCore::t(const QString& key) const
{
    return translate(settings_.current_language, key);
}

bool BrowserCore::apply_settings(const SettingsValues& values)
{
    const QString previous_language = settings_.current_language;
    settings_ = values;
    if (settings_.current_language != previous_language) {
        emit language_changed();
    }
    return save_settings_file(paths_.settings_file(), settings_);
}

void BrowserCore::after(std::chrono::milliseconds delay, std::function<void()> task)
{
    ++delayed_tasks_;
    // With this object as the context the task is dropped with it.
    QTimer::singleShot(delay, this, [this, task = std::move(task)] {
        --delayed_tasks_;
        task();
    });
}

std::size_t BrowserCore::pending_tasks() const
{
    return delayed_tasks_ + (loader_->delivering() ? 1 : 0);
}

void BrowserCore::connect_loader()
{
    connect(loader_, &ServerListLoader::asking_api, this,
            [this] { emit load_progress(t(QStringLiteral("loading_api"))); });
    connect(loader_, &ServerListLoader::querying_api, this,
            [this](int appid) { emit load_progress(QStringLiteral("Frage Steam API ab (AppID %1)...").arg(appid)); });
    connect(loader_, &ServerListLoader::servers_found, this, [this](qulonglong total) {
        emit load_progress(QString::number(total) + u' ' + t(QStringLiteral("found_servers")));
    });
    connect(loader_, &ServerListLoader::record_ready, this, &BrowserCore::add_loaded_record);
    connect(loader_, &ServerListLoader::progress, this, [this](int count) {
        emit load_progress(QString::number(count) + u' ' + t(QStringLiteral("servers_loaded")) + QStringLiteral("..."));
    });
    connect(loader_, &ServerListLoader::finished, this, &BrowserCore::finish_load);
    connect(loader_, &ServerListLoader::no_servers, this, [this] {
        emit load_failed(LoadFailure::Empty, t(QStringLiteral("no_servers_found")), QStringLiteral("Keine Server"),
                         no_servers_text());
    });
    connect(loader_, &ServerListLoader::http_failed, this, [this](int code) {
        emit load_failed(LoadFailure::HttpStatus, QStringLiteral("❌ Steam API Fehler (HTTP %1)").arg(code),
                         QStringLiteral("API-Fehler"),
                         QStringLiteral("Steam Web API hat mit Fehlercode %1 geantwortet.\n\n"
                                        "Möglicherweise ist der API Key ungültig oder\n"
                                        "die Anfrage wurde blockiert.")
                             .arg(code));
    });
    connect(loader_, &ServerListLoader::failed, this, [this](const QString& msg) {
        emit load_failed(LoadFailure::Other, QStringLiteral("❌ Fehler: ") + msg, t(QStringLiteral("error")),
                         t(QStringLiteral("loading_error")) + u'\n' + msg);
    });
}

bool BrowserCore::load_running() const
{
    return loader_->is_running();
}

std::uint64_t BrowserCore::load_generation() const
{
    return loader_->generation();
}

void BrowserCore::hold_loads()
{
    loader_->hold();
}

void BrowserCore::load_servers()
{
    if (loader_->is_running()) {
        return;
    }
    servers_loaded_ = false;
    emit load_started();
    loader_->start();
}

void BrowserCore::add_loaded_record(const std::shared_ptr<ServerRecord>& record)
{
    emit record_loaded(record);
}

void BrowserCore::finish_load(int found_count)
{
    servers_loaded_ = true;
    emit load_finished(found_count);
    const std::uint64_t generation = loader_->generation();
    after(std::chrono::milliseconds(100), [this, generation] {
        if (generation == loader_->generation()) {
            emit live_status_due();
        }
    });
}

void BrowserCore::index_records(const std::vector<std::shared_ptr<ServerRecord>>& records)
{
    for (const auto& record : records) {
        server_index_.insert(record->address_key(), record);
    }
}

std::optional<JoinFailure> BrowserCore::join(const JoinRequest& request, bool vr_mode) const
{
    return join_server(request, vr_mode, settings_.vr_type);
}
