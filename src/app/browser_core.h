#pragma once

#include "core/join_request.h"
#include "core/paths.h"
#include "core/server_record.h"
#include "core/server_roster.h"
#include "core/settings_store.h"
#include "discovery/steam_web_api.h"
#include "launch/steam_join.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FavoritesBook;
class LivePass;
class RosterCollector;
class ServerListLoader;
struct PlayerEntry;

// What Lapwire holds and does as a whole, without a widget: the settings and their file, the
// favorites book, the loads of the server list and the index of what they listed, the rosters of
// the listed servers, the live passes that keep their numbers current, and the join.
// The main window shows it and asks it for things; it reports by signal. Everything runs on the
// UI thread; the load's worker reaches it only through the loader's signals.
class BrowserCore final : public QObject {
    Q_OBJECT

public:
    enum class LoadFailure { Empty, HttpStatus, Other };

    // Reads the settings and the favorites; the first load starts half a second later.
    explicit BrowserCore(AppPaths paths, QObject* parent = nullptr);
    ~BrowserCore() override;

    BrowserCore(const BrowserCore&) = delete;
    BrowserCore& operator=(const BrowserCore&) = delete;

    // ---- Settings ----
    const AppPaths& paths() const { return paths_; }
    const SettingsValues& settings() const { return settings_; }
    QString t(const QString& key) const;
    ApiConfigFiles api_config_files() const { return {paths_.installation_config_file(), paths_.user_config_file()}; }
    // Whether either config.json holds a Steam Web API key now (read afresh each time).
    bool api_key_set() const;
    // Takes the user's choices for this run and saves them; false, with a printed line, when the
    // file could not be written (the choices stay in force for this run either way).
    bool apply_settings(const SettingsValues& values);

    // ---- Favorites ----
    FavoritesBook& favorites() const { return *favorites_; }

    // ---- Loads ----
    // Starts a load; nothing while one is under way.
    void load_servers();
    bool load_running() const;
    std::uint64_t load_generation() const;
    // Keeps every load from running (tests put records in place themselves).
    void hold_loads();
    // A record of the running load, as the loader hands it over.
    void add_loaded_record(const std::shared_ptr<ServerRecord>& record);
    // The running load has ended with `found_count` servers listed.
    void finish_load(int found_count);
    // Takes the finished load's records: adds them to the index, keeps them for the live passes
    // and asks the servers that reported players who is driving.
    void take_listed_records(const std::vector<std::shared_ptr<ServerRecord>>& records);
    // The records of the latest finished load, in the order they arrived.
    const std::vector<std::shared_ptr<ServerRecord>>& listed_records() const { return listed_; }
    bool servers_loaded() const { return servers_loaded_; }
    // A server stays in the index once a load listed it.
    const ServerIndex& server_index() const { return server_index_; }
    // Delayed steps not yet run, a load's results still on their way counting as one (tests wait
    // for a load's last step with it).
    std::size_t pending_tasks() const;

    // ---- Rosters ----
    // One entry for each listed server of the latest finished load; empty during a load. Servers
    // that reported nobody are not asked and count as answered with nobody.
    const RosterList& rosters() const { return rosters_; }
    // True while answers are still out.
    bool rosters_collecting() const;
    // How many servers were asked, and how many of them have answered or timed out.
    std::size_t rosters_asked() const { return rosters_asked_; }
    std::size_t rosters_settled() const { return rosters_settled_; }

    // ---- Live passes ----
    static constexpr std::chrono::milliseconds LIVE_INTERVAL = std::chrono::seconds(30);
    // Asks the listed servers again now, unless a load or another pass runs or nothing is listed;
    // true when it started one. The timer calls it every interval while the setting is on.
    bool run_live_pass();
    bool live_pass_running() const;
    // The pace of the timer (tests shorten it).
    void set_live_interval(std::chrono::milliseconds interval);
    bool live_timer_active() const { return live_timer_.isActive(); }

    // ---- Joining ----
    std::optional<JoinFailure> join(const JoinRequest& request, bool vr_mode) const;

signals:
    void language_changed();
    void load_started();
    // A new text for the status line while a load runs.
    void load_progress(const QString& text);
    void record_loaded(const std::shared_ptr<ServerRecord>& record);
    void load_finished(int found_count);
    void load_failed(BrowserCore::LoadFailure kind, const QString& status, const QString& title, const QString& text);
    // A tenth of a second after a load's end, unless another load started since: time to show
    // the favorites' statuses by the new index.
    void live_status_due();
    // A roster came in (or the rosters were dropped for a new load).
    void rosters_changed();
    // A live pass has ended with these values; whoever shows the records writes them in.
    void live_values_ready(const std::vector<LiveUpdate>& updates);

private:
    void connect_loader();
    void after(std::chrono::milliseconds delay, std::function<void()> task);
    void collect_rosters();
    void on_roster_settled(std::size_t asked_index, const std::optional<std::vector<PlayerEntry>>& players);
    void follow_live_setting();

    AppPaths paths_;
    SettingsValues settings_;
    std::unique_ptr<FavoritesBook> favorites_;
    ServerListLoader* loader_ = nullptr;
    bool servers_loaded_ = false;
    ServerIndex server_index_;
    std::vector<std::shared_ptr<ServerRecord>> listed_;
    RosterList rosters_;
    RosterCollector* roster_query_ = nullptr;
    // Which roster each asked server's answer belongs to.
    std::vector<std::size_t> asked_rosters_;
    std::size_t rosters_asked_ = 0;
    std::size_t rosters_settled_ = 0;
    LivePass* live_pass_ = nullptr;
    QTimer live_timer_;
    std::size_t delayed_tasks_ = 0;
};
