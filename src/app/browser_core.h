#pragma once

#include "core/activity.h"
#include "core/friend_match.h"
#include "core/join_request.h"
#include "core/notification.h"
#include "core/paths.h"
#include "core/server_record.h"
#include "core/settings_store.h"
#include "discovery/live_pass.h"
#include "discovery/roster_collector.h"
#include "discovery/steam_web_api.h"
#include "history/history_store.h"
#include "launch/join_gate.h"
#include "launch/steam_join.h"
#include "server_list/server_table_model.h"
#include "watch/watch.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lapwire::discovery {
class ServerListLoader;
}

namespace lapwire::history {
class History;
}

namespace lapwire::favorites {
class FavoritesBook;
class FavoritesList;
class FriendsBook;
class FriendsList;
class RecentList;
class RecentServers;
}  // namespace lapwire::favorites

namespace lapwire::app {

// Why a load ended without a list. The main window words it.
struct LoadFailure final {
    enum class Kind {
        empty,        // the Web API listed no server of the game
        http_status,  // it answered with another HTTP status than 200
        other,        // anything else; `detail` says what (never holding the key)
    };
    Kind kind = Kind::other;
    int http_status = 0;
    QString detail;
};

// Why a key typed into Settings was not stored.
struct ApiKeyFailure final {
    enum class Kind {
        invalid,         // not 32 hexadecimal characters
        no_user_folder,  // there is no settings folder of the user's own to keep it in
        not_saved,       // the file could not be written; `detail` says why, never holding the key
    };
    Kind kind = Kind::not_saved;
    QString detail;
};

// How a core starts; the program uses the defaults, tests and tools shorten or hold things.
struct BrowserCoreOptions final {
    // When the first load starts; none: no load ever starts (the caller lists records itself).
    std::optional<std::chrono::milliseconds> first_load = std::chrono::milliseconds(500);
    std::chrono::milliseconds live_interval = discovery::LivePass::INTERVAL;
    // The time the notification watch goes by; tests drive their own.
    std::function<watch::Watch::Clock::time_point()> clock = [] { return watch::Watch::Clock::now(); };
};

// What Lapwire holds and does as a whole, without a widget: the settings and their file, the
// favorites book, the loads of the server list with the list's model and the index of what they
// listed, and the join. The rosters of the listed servers and the live passes over them are
// services it owns and hands out; it feeds them each load's list and writes the passes' values
// into the list. The main window shows it and asks it for things; it reports by signal.
// Everything runs on the UI thread; the load's worker reaches it only through the loader's signals.
class BrowserCore final : public QObject {
    Q_OBJECT

public:
    explicit BrowserCore(core::AppPaths paths, BrowserCoreOptions options = {}, QObject* parent = nullptr);
    ~BrowserCore() override;

    BrowserCore(const BrowserCore&) = delete;
    BrowserCore& operator=(const BrowserCore&) = delete;

    // ---- Settings ----
    const core::AppPaths& paths() const { return paths_; }
    const core::SettingsValues& settings() const { return settings_; }
    QString t(const QString& key) const;
    discovery::ApiConfigFiles api_config_files() const
    {
        return {paths_.installation_config_file(), paths_.user_config_file()};
    }
    // Whether either config.json holds a Steam Web API key now (read afresh each time).
    bool api_key_set() const;
    // Takes the user's choices for this run and saves them; false, with a printed line, when the
    // file could not be written (the choices stay in force for this run either way).
    bool apply_settings(const core::SettingsValues& values);
    // Stores a key as typed into Settings in the user's own config.json, in its normal form; a
    // blank one leaves the stored key alone. A key other than the one stored before is tried at
    // once by a new load (unless one is under way: that one ends with the old key, and the next
    // REFRESH reads the new one).
    std::optional<ApiKeyFailure> store_api_key(const QString& typed);

    // ---- Favorites, friends and the servers joined lately ----
    // What the lists hold, to read.
    const favorites::FavoritesBook& favorites() const;
    const favorites::FriendsBook& friends() const;
    const favorites::RecentServers& recent() const;
    // The lists to change: each edit is saved and announced by the list's changed().
    favorites::FavoritesList& favorite_list() { return *favorites_; }
    favorites::FriendsList& friend_list() { return *friends_; }
    favorites::RecentList& recent_list() { return *recent_; }
    // Marks in the list the servers the friends drive on, by the rosters as they are now; done by
    // itself when a load's rosters are all in, after each live pass and whenever the friends
    // change.
    void update_friend_marks();
    // Where the friends drive, as matched at the last roster change or change of the friends: kept
    // up to date as each roster arrives (only that roster is matched), before anyone else hears
    // of it, so that it always goes with rosters().rosters(). The find window reads it; the list's
    // marks and the watch take it at the moments above.
    const core::FriendsOnServers& friends_on_servers() const { return friend_matcher_.result(); }

    // ---- Loads and the list ----
    // Starts a load; nothing while one is under way.
    void load_servers();
    bool servers_loaded() const { return servers_loaded_; }
    // The current load's records as the list's rows: filled as the load delivers them, their
    // players and ping shown once it has ended, and written by every live pass.
    list::ServerTableModel& list_model() { return model_; }
    // A server stays in the index once a load listed it.
    const core::ServerIndex& server_index() const { return server_index_; }

    // ---- Services over the listed servers ----
    discovery::RosterCollector& rosters() { return *rosters_; }
    // What is watched with or without a window: friends, favorites and the waits for a seat, and
    // the notifications they make due. The core feeds it each load's end and each live pass.
    watch::Watch& watch() { return *watch_; }
    // What the history of player counts knows, for the charts and the list's tool tips. Kept in
    // paths().history_file(), recorded at each load's end and each live pass; nothing where the
    // paths name no data folder.
    const core::ActivityReader& activity() const;
    // Forgets the history ("Clear history"); the line saying why it could not, or nothing.
    std::optional<QString> clear_history();
    // The history itself, where one is kept (tests and tools wait for it).
    history::History* history() const { return history_; }
    // The status line's words for a paused history.
    QString history_line(const history::HistoryPause& pause) const;

    // ---- Joining ----
    // What a join of `server` carries (launch::decide_join): by the favorite at its address, the
    // freshest password flag the loads have given for it (a server never listed counts as
    // protected), and `given`, a password the user gave for this join. Every place that joins
    // asks here first and starts the join with the request the decision gives.
    // `with_favorite_password` is false for the server list's CONNECT only.
    launch::JoinDecision plan_join(const core::JoinRequest& server, const std::optional<QString>& given = std::nullopt,
                                   bool with_favorite_password = true) const;
    // The intent plan_join decides on, in the form the VR setting gives the join now.
    launch::JoinIntent join_intent(const core::JoinRequest& server, const std::optional<QString>& given,
                                   bool with_favorite_password = true) const;
    core::JoinForm join_form() const { return core::join_form(settings_.vr_mode); }
    // The password of the favorite at this address as the gate reads it; nothing when the server
    // is no favorite.
    std::optional<launch::FavoriteAtAddress> favorite_at(const QString& ip, const QString& port) const;
    // The stored password a wait for a seat on this server joins with without asking.
    std::optional<QString> seat_wait_password(const QString& ip, const QString& port) const
    {
        return launch::usable_stored_password(favorite_at(ip, port), join_form());
    }
    // Starts the game joined to the server, with the request as plan_join gave it; a join that
    // started is kept among the recent servers (without its password).
    std::optional<launch::JoinFailure> join(const core::JoinRequest& request, bool vr_mode);

signals:
    void language_changed();
    // New settings are in force (whether or not their file could be written).
    void settings_applied();
    void load_started();
    // A new text for the status line while a load runs.
    void load_progress(const QString& text);
    void load_finished(int found_count);
    void load_failed(const LoadFailure& failure);
    // A tenth of a second after a load's end, unless another load started since: time to show
    // the favorites' statuses by the new index.
    void live_status_due();
    // A live pass's values are in the list (and, through the shared records, in the index).
    void live_values_written();
    // The history of player counts stopped being written; `line` says why, for the status line.
    void history_paused(const QString& line);

private:
    // Tests and tools look further in (app/browser_core_probe.h).
    friend class BrowserCoreProbe;

    void show_listed(std::vector<std::shared_ptr<core::ServerRecord>> records);
    bool load_running() const;
    bool idle() const;
    void connect_loader();
    void after(std::chrono::milliseconds delay, std::function<void()> task);
    void begin_load();
    void finish_load(int found_count);
    void write_live_values(const std::vector<core::LiveUpdate>& updates);
    // Hands what is known now to the watch.
    void feed_watch();
    // Hands the counts of the servers that answered to the history.
    void record_history(std::vector<history::PassCount> pass);

    core::AppPaths paths_;
    core::SettingsValues settings_;
    favorites::FavoritesList* favorites_ = nullptr;
    favorites::FriendsList* friends_ = nullptr;
    favorites::RecentList* recent_ = nullptr;
    watch::Watch* watch_ = nullptr;
    core::FriendMatcher friend_matcher_;
    // Set when a load's rosters are being collected: the watch looks once they are all in.
    bool watch_when_collected_ = false;
    discovery::ServerListLoader* loader_ = nullptr;
    list::ServerTableModel model_;
    core::ServerIndex server_index_;
    bool servers_loaded_ = false;
    std::uint64_t generation_ = 0;
    discovery::RosterCollector* rosters_ = nullptr;
    discovery::LivePass* live_ = nullptr;
    std::size_t delayed_tasks_ = 0;
    core::NoActivity no_activity_;
    history::History* history_ = nullptr;
};

}  // namespace lapwire::app
