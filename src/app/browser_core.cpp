#include "app/browser_core.h"

#include "core/diagnostics.h"
#include "core/texts.h"
#include "discovery/live_queries.h"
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
    roster_query_ = new RosterCollector(this);
    connect(roster_query_, &RosterCollector::roster_settled, this, &BrowserCore::on_roster_settled);
    live_pass_ = new LivePass(this);
    connect(live_pass_, &LivePass::finished, this, &BrowserCore::live_values_ready);
    live_timer_.setInterval(LIVE_INTERVAL);
    connect(&live_timer_, &QTimer::timeout, this, &BrowserCore::run_live_pass);
    follow_live_setting();
    after(std::chrono::milliseconds(500), [this] { load_servers(); });
}

BrowserCore::~BrowserCore()
{
    live_timer_.stop();
    live_pass_->cancel();
    roster_query_->cancel();
    loader_->stop();
}

QString BrowserCore::t(const QString& key) const
{
    return translate(settings_.current_language, key);
}

bool BrowserCore::api_key_set() const
{
    return !read_api_config(api_config_files()).key.isEmpty();
}

bool BrowserCore::apply_settings(const SettingsValues& values)
{
    const QString previous_language = settings_.current_language;
    settings_ = values;
    follow_live_setting();
    if (settings_.current_language != previous_language) {
        emit language_changed();
    }
    if (const std::optional<SettingsFailure> failure = save_settings_file(paths_.settings_file(), settings_)) {
        print_line(QStringLiteral("Error saving settings: ") + failure->detail);
        return false;
    }
    return true;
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
    // A pass or rosters of the old list would only be dropped when the new one arrives.
    live_pass_->cancel();
    listed_.clear();
    emit load_started();
    // With nothing listed this only cancels the old questions and empties the rosters.
    collect_rosters();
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

void BrowserCore::take_listed_records(const std::vector<std::shared_ptr<ServerRecord>>& records)
{
    for (const auto& record : records) {
        server_index_.insert(record->address_key(), record);
    }
    listed_ = records;
    collect_rosters();
}

// ---- Rosters ----

void BrowserCore::collect_rosters()
{
    roster_query_->cancel();
    rosters_.clear();
    asked_rosters_.clear();
    std::vector<std::shared_ptr<ServerRecord>> asked;
    for (const auto& record : listed_) {
        ServerRoster roster{record, ServerRoster::State::answered, {}};
        // A server that said it is empty has nobody to name; one whose count is unreadable is asked.
        if (record->player_count.value_or(1) > 0) {
            roster.state = ServerRoster::State::asking;
            asked_rosters_.push_back(rosters_.size());
            asked.push_back(record);
        }
        rosters_.push_back(std::move(roster));
    }
    rosters_asked_ = asked.size();
    rosters_settled_ = 0;
    if (!asked.empty()) {
        roster_query_->start(asked);
    }
    emit rosters_changed();
}

void BrowserCore::on_roster_settled(std::size_t asked_index, const std::optional<std::vector<PlayerEntry>>& players)
{
    if (asked_index >= asked_rosters_.size()) {
        return;
    }
    ServerRoster& roster = rosters_[asked_rosters_[asked_index]];
    if (roster.state != ServerRoster::State::asking) {
        return;
    }
    ++rosters_settled_;
    if (players) {
        roster.state = ServerRoster::State::answered;
        for (const PlayerEntry& player : *players) {
            if (!player.name.isEmpty()) {
                roster.drivers.append(player.name);
            }
        }
    } else {
        roster.state = ServerRoster::State::silent;
    }
    emit rosters_changed();
}

bool BrowserCore::rosters_collecting() const
{
    return rosters_settled_ < rosters_asked_;
}

// ---- Live passes ----

void BrowserCore::follow_live_setting()
{
    if (settings_.live_updates && !live_timer_.isActive()) {
        live_timer_.start();
    } else if (!settings_.live_updates) {
        live_timer_.stop();
        live_pass_->cancel();
    }
}

void BrowserCore::set_live_interval(std::chrono::milliseconds interval)
{
    live_timer_.setInterval(interval);
}

bool BrowserCore::run_live_pass()
{
    // A pass never overlaps a load, another pass or the rosters' questions: each would compete
    // for the same servers' answers, and a load replaces the records anyway.
    if (loader_->is_running() || loader_->delivering() || !servers_loaded_ || listed_.empty() ||
        live_pass_->running() || roster_query_->running()) {
        return false;
    }
    live_pass_->start(listed_);
    return true;
}

bool BrowserCore::live_pass_running() const
{
    return live_pass_->running();
}

std::optional<JoinFailure> BrowserCore::join(const JoinRequest& request, bool vr_mode) const
{
    return join_server(request, vr_mode, settings_.vr_type);
}
