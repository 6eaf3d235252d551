#include "app/browser_core.h"

#include "core/diagnostics.h"
#include "core/texts.h"
#include "discovery/server_list_loader.h"
#include "favorites/favorites_book.h"
#include "favorites/friends_book.h"
#include "favorites/recent_servers.h"
#include "favorites/user_lists.h"
#include "history/history.h"

#include <QTimer>

namespace lapwire::app {

BrowserCore::BrowserCore(core::AppPaths paths, BrowserCoreOptions options, QObject* parent)
    : QObject(parent), paths_(std::move(paths))
{
    // What could not be read, or was left out, is said on the console; the program starts anyway.
    const auto print = [](const QStringList& lines) {
        for (const QString& line : lines) {
            core::print_line(line);
        }
    };
    print(load_settings_file(paths_.settings_file(), settings_));
    watch_ = new watch::Watch([this](const QString& key) { return t(key); }, std::move(options.clock), this);
    watch_->set_seat_wait_told(settings_.notifications.seat_wait);
    favorites_ = new favorites::FavoritesList(paths_.favorites_file(), paths_.app_dir, this,
                                              paths_.favorite_alerts_file());
    print(favorites_->load());
    friends_ = new favorites::FriendsList(paths_.friends_file(), this);
    print(friends_->load());
    recent_ = new favorites::RecentList(paths_.recent_file(), this);
    print(recent_->load());
    loader_ = new discovery::ServerListLoader(api_config_files(), this);
    connect_loader();
    rosters_ = new discovery::RosterCollector(this);
    friend_matcher_.set_friends(friends_->names());
    // Connected first, so that whoever hears of new rosters finds the friends on them matched.
    connect(rosters_, &discovery::RosterCollector::rosters_changed, this,
            [this] { friend_matcher_.update(rosters_->rosters()); });
    // A pass never overlaps a load, another pass or the rosters' questions: each would compete
    // for the same servers' answers, and a load replaces the records anyway.
    live_ = new discovery::LivePass(
        [this] { return servers_loaded_ ? model_.records() : std::vector<std::shared_ptr<core::ServerRecord>>(); },
        [this] { return !loader_->is_running() && !loader_->delivering() && !rosters_->running(); },
        options.live_interval, this);
    // The collector asks who drives where after a pass, and hands its values back with the rosters.
    live_->set_follow_up([this] { return rosters_->following_pass(); });
    connect(live_, &discovery::LivePass::finished, rosters_, &discovery::RosterCollector::follow_pass);
    connect(rosters_, &discovery::RosterCollector::pass_values_due, this, &BrowserCore::write_live_values);
    connect(rosters_, &discovery::RosterCollector::pass_rosters_read, this, [this] {
        update_friend_marks();
        feed_watch();
    });
    connect(rosters_, &discovery::RosterCollector::rosters_changed, this, [this] {
        // The marks and the watch once all are in: the list would otherwise be re-marked, and the
        // watch told, on every arriving roster.
        if (watch_when_collected_ && !rosters_->collecting()) {
            watch_when_collected_ = false;
            update_friend_marks();
            feed_watch();
        }
    });
    // Whoever changed the friends, the matches and the marks follow.
    connect(friends_, &favorites::FriendsList::changed, this, [this] {
        friend_matcher_.set_friends(friends_->names());
        update_friend_marks();
    });
    live_->set_enabled(settings_.live_updates);
    if (const QString file = paths_.history_file(); !file.isEmpty()) {
        // Opened on its own thread: the window does not wait for the file's check.
        history_ = new history::History(file, this);
        connect(history_, &history::History::paused, this,
                [this](const history::HistoryPause& pause) { emit history_paused(history_line(pause)); });
        connect(history_, &history::History::kept_aside, this, [this](const QString& copy) {
            core::print_line(t(QStringLiteral("history_kept_aside")).arg(copy));
        });
    }
    if (options.first_load) {
        after(*options.first_load, [this] { load_servers(); });
    } else {
        loader_->hold();
    }
}

BrowserCore::~BrowserCore()
{
    live_->set_enabled(false);
    rosters_->cancel();
    loader_->stop();
    delete history_;  // waits for its last write
}

const core::ActivityReader& BrowserCore::activity() const
{
    if (history_) {
        return history_->reader();
    }
    return no_activity_;
}

std::optional<QString> BrowserCore::clear_history()
{
    if (!history_) {
        return std::nullopt;
    }
    if (const std::optional<history::HistoryPause> pause = history_->clear()) {
        return history_line(*pause);
    }
    return std::nullopt;
}

QString BrowserCore::history_line(const history::HistoryPause& pause) const
{
    switch (pause.kind) {
    case history::HistoryPause::Kind::locked:
        return t(QStringLiteral("history_paused_locked"));
    case history::HistoryPause::Kind::read_only:
        return t(QStringLiteral("history_paused_read_only"));
    case history::HistoryPause::Kind::disk_full:
        return t(QStringLiteral("history_paused_full"));
    case history::HistoryPause::Kind::newer_version:
        return t(QStringLiteral("history_paused_newer"));
    case history::HistoryPause::Kind::failed:
        break;
    }
    return t(QStringLiteral("history_paused_failed")).arg(pause.detail);
}

void BrowserCore::record_history(std::vector<history::PassCount> pass)
{
    if (history_ && !pass.empty()) {
        history_->record(std::move(pass));
    }
}

const favorites::FavoritesBook& BrowserCore::favorites() const
{
    return favorites_->book();
}

const favorites::FriendsBook& BrowserCore::friends() const
{
    return friends_->book();
}

const favorites::RecentServers& BrowserCore::recent() const
{
    return recent_->book();
}

QString BrowserCore::t(const QString& key) const
{
    return core::translate(settings_.current_language, key);
}

bool BrowserCore::api_key_set() const
{
    return !read_api_config(api_config_files()).key.isEmpty();
}

bool BrowserCore::apply_settings(const core::SettingsValues& values)
{
    const QString previous_language = settings_.current_language;
    settings_ = values;
    live_->set_enabled(settings_.live_updates);
    if (!settings_.live_updates && rosters_->following_pass()) {
        rosters_->cancel();  // switched off: nothing of the running pass arrives
    }
    watch_->set_seat_wait_told(settings_.notifications.seat_wait);
    if (settings_.current_language != previous_language) {
        emit language_changed();
    }
    emit settings_applied();
    if (const std::optional<core::SettingsFailure> failure = save_settings_file(paths_.settings_file(), settings_)) {
        core::print_line(core::same_in_every_language(QStringLiteral("line_settings_not_saved")).arg(failure->detail));
        return false;
    }
    return true;
}

std::optional<ApiKeyFailure> BrowserCore::store_api_key(const QString& typed)
{
    if (typed.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QString> key = discovery::normalized_api_key(typed);
    if (!key) {
        return ApiKeyFailure{ApiKeyFailure::Kind::invalid, {}};
    }
    // Without a settings folder of the user's own the key would land beside the program, in the
    // installation's config.json that every user of the computer reads.
    const discovery::ApiConfigFiles files = api_config_files();
    if (files.user.isEmpty()) {
        return ApiKeyFailure{ApiKeyFailure::Kind::no_user_folder, {}};
    }
    const QString before = read_api_config(files).key;
    if (const std::optional<discovery::ConfigFileFailure> failure = discovery::store_api_key(files.user, *key)) {
        return ApiKeyFailure{ApiKeyFailure::Kind::not_saved, failure->detail};
    }
    if (before.compare(*key, Qt::CaseInsensitive) != 0) {
        // After the caller's other steps of the same Apply (a new language, say), so the load
        // speaks the language in force.
        after(std::chrono::milliseconds(0), [this] { load_servers(); });
    }
    return std::nullopt;
}

// Runs `task` later on this thread and counts it until then, so that `idle` knows about work that
// is still waiting. A delay of zero still lets the current call finish first.
void BrowserCore::after(std::chrono::milliseconds delay, std::function<void()> task)
{
    ++delayed_tasks_;
    // With this object as the context the task is dropped with it.
    QTimer::singleShot(delay, this, [this, task = std::move(task)] {
        // Lowered before the task runs, so a task that asks `idle` does not count itself, while
        // one that schedules more work raises the count again.
        --delayed_tasks_;
        task();
    });
}

// A load's follow-up holds this false through `delayed_tasks_`: for 100 ms after `finish_load` the
// count is at least 1. Rosters being collected and live passes do not count.
bool BrowserCore::idle() const
{
    return !loader_->is_running() && !loader_->delivering() && delayed_tasks_ == 0;
}

// ---- Loads ----

void BrowserCore::connect_loader()
{
    connect(loader_, &discovery::ServerListLoader::asking_api, this,
            [this] { emit load_progress(t(QStringLiteral("loading_api"))); });
    connect(loader_, &discovery::ServerListLoader::querying_api, this,
            [this](int appid) { emit load_progress(t(QStringLiteral("asking_api_for_app")).arg(appid)); });
    connect(loader_, &discovery::ServerListLoader::servers_found, this, [this](qulonglong total) {
        emit load_progress(QString::number(total) + u' ' + t(QStringLiteral("found_servers")));
    });
    connect(loader_, &discovery::ServerListLoader::record_ready, this,
            [this](const std::shared_ptr<core::ServerRecord>& record) { model_.append(record); });
    connect(loader_, &discovery::ServerListLoader::progress, this, [this](int count) {
        emit load_progress(QString::number(count) + u' ' + t(QStringLiteral("servers_loaded")) + QStringLiteral("..."));
    });
    connect(loader_, &discovery::ServerListLoader::finished, this, &BrowserCore::finish_load);
    connect(loader_, &discovery::ServerListLoader::no_servers, this, [this] {
        emit load_failed(LoadFailure{LoadFailure::Kind::empty, 0, {}});
    });
    connect(loader_, &discovery::ServerListLoader::failed, this, [this](const discovery::WebApiFailure& failure) {
        if (failure.kind == discovery::WebApiFailure::Kind::http_status) {
            emit load_failed(LoadFailure{LoadFailure::Kind::http_status, failure.http_status, {}});
        } else {
            const QString words =
                discovery::ServerListLoader::shown_words(failure, [this](const QString& key) { return t(key); });
            emit load_failed(LoadFailure{LoadFailure::Kind::other, 0, words});
        }
    });
}

bool BrowserCore::load_running() const
{
    return loader_->is_running();
}

void BrowserCore::load_servers()
{
    if (loader_->is_running()) {
        return;
    }
    // The old list has to be cleared before the loader starts, or its first records could be wiped
    // with it.
    begin_load();
    loader_->start();
}

// Goes through the same start and end as a real load, so signals, index, rosters and follow-up
// behave alike. It does not look for a running load; the caller ensures there is none, as both
// would append to the same model.
void BrowserCore::show_listed(std::vector<std::shared_ptr<core::ServerRecord>> records)
{
    begin_load();
    for (auto& record : records) {
        model_.append(std::move(record));
    }
    finish_load(model_.rowCount());
}

void BrowserCore::begin_load()
{
    // A new number makes the follow-up of an earlier load, if still waiting, drop its signal.
    ++generation_;
    servers_loaded_ = false;
    // A pass or rosters of the old list would only be dropped when the new one arrives.
    live_->cancel();
    // Cleared before the collector is emptied, so a roster change sent while nothing is being
    // collected cannot set off the watch.
    watch_when_collected_ = false;
    rosters_->collect({});
    model_.clear();
    emit load_started();
}

void BrowserCore::finish_load(int found_count)
{
    servers_loaded_ = true;
    model_.set_values_shown(true);
    for (const auto& record : model_.records()) {
        server_index_.insert(record->address_key(), record);
    }
    emit load_finished(found_count);
    // The counts of the servers that answered; the others' are only what the Web API last said.
    std::vector<history::PassCount> answered;
    for (const auto& record : model_.records()) {
        if (record->ping && record->player_count) {
            answered.push_back({record->address_key(), record->name, *record->player_count});
        }
    }
    record_history(std::move(answered));
    watch_when_collected_ = true;
    rosters_->collect(model_.records());
    const std::uint64_t generation = generation_;
    after(std::chrono::milliseconds(100), [this, generation] {
        if (generation == generation_) {
            emit live_status_due();
        }
    });
}

void BrowserCore::write_live_values(const std::vector<core::LiveUpdate>& updates)
{
    std::vector<history::PassCount> answered;
    for (const core::LiveUpdate& update : updates) {
        if (update.record && update.values.ping && update.values.player_count) {
            answered.push_back({update.record->address_key(), update.values.name, *update.values.player_count});
        }
    }
    record_history(std::move(answered));
    // The records are shared with the index, so the favorites read the new numbers from there.
    if (model_.update_values(updates)) {
        emit live_values_written();
    }
}

void BrowserCore::update_friend_marks()
{
    // Matched here for the marks, the watch and the find window alike; only the rosters changed
    // since the last update are matched again.
    friend_matcher_.update(rosters_->rosters());
    model_.set_friends_on(friends_on_servers().by_server);
}

void BrowserCore::feed_watch()
{
    watch::WatchPass pass;
    pass.records = model_.records();
    pass.rosters = rosters_->rosters();
    pass.friends = friends_on_servers();
    for (const favorites::Favorite& favorite : favorites_->favorites()) {
        const std::optional<QString> port = favorites::port_text(favorite.port);
        if (favorite.ip && port) {
            const QString key = core::ServerRecord::make_address_key(*favorite.ip, *port);
            pass.favorites.push_back(
                watch::WatchedFavorite{key, favorite.name.value_or(*favorite.ip), favorites_->alert_of(key)});
        }
    }
    pass.kinds = watch::NotificationKinds{settings_.notifications.friends, settings_.notifications.favorites};
    watch_->take_pass(pass);
}

std::optional<launch::FavoriteAtAddress> BrowserCore::favorite_at(const QString& ip, const QString& port) const
{
    const favorites::Favorite* favorite = favorites_->book().find(ip, port);
    if (!favorite) {
        return std::nullopt;
    }
    launch::FavoriteAtAddress at;
    if (favorite->password_unopened) {
        at.password = launch::FavoriteAtAddress::Password::unopened;
    } else if (const QString stored = favorite->join_password(); !stored.isEmpty()) {
        at.password = launch::FavoriteAtAddress::Password::stored;
        at.stored = stored;
    }
    return at;
}

launch::JoinIntent BrowserCore::join_intent(const core::JoinRequest& server, const std::optional<QString>& given,
                                            bool with_favorite_password) const
{
    launch::JoinIntent intent;
    intent.server = core::JoinRequest{server.ip, server.port, QString(), server.name};
    // The last values a load or a live pass brought, even while a new load runs.
    const auto listed = server_index_.constFind(core::ServerRecord::make_address_key(server.ip, server.port));
    intent.server_protected = listed == server_index_.constEnd() || !*listed || (*listed)->password_protected;
    intent.given_password = given;
    intent.form = join_form();
    intent.with_favorite_password = with_favorite_password;
    return intent;
}

launch::JoinDecision BrowserCore::plan_join(const core::JoinRequest& server, const std::optional<QString>& given,
                                            bool with_favorite_password) const
{
    return launch::decide_join(join_intent(server, given, with_favorite_password), favorite_at(server.ip, server.port));
}

std::optional<launch::JoinFailure> BrowserCore::join(const core::JoinRequest& request, bool vr_mode)
{
    std::optional<launch::JoinFailure> failure = launch::join_server(request, vr_mode, settings_.vr_type);
    // The list knows where the server answers queries, so the recent entry's details can ask it.
    const auto listed = server_index_.constFind(core::ServerRecord::make_address_key(request.ip, request.port));
    const int query_port = listed != server_index_.constEnd() && *listed ? (*listed)->query_port : 0;
    if (!failure) {
        // The game is on its way either way; a list that could not be written only costs the entry.
        if (const std::optional<favorites::RecentFailure> not_saved =
                recent_->record_join(request.name.isEmpty() ? request.ip : request.name, request.ip,
                                     request.port.toInt(), QDateTime::currentDateTimeUtc(), query_port)) {
            core::print_line(QStringLiteral("Error saving the recent servers: ") + not_saved->detail);
        }
    }
    return failure;
}

}  // namespace lapwire::app
