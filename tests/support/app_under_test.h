#pragma once

// Lapwire as a test drives it: the core and the main window over it, with the panels and child
// windows reached through the window's privates (the fixture is the window's friend), and the
// core's steps under the names the tests use.
#include "app/browser_core.h"
#include "app/browser_core_probe.h"
#include "app/main_window.h"
#include "app/notifier_link.h"
#include "favorites/favorites_book.h"
#include "favorites/user_lists.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"

#include <memory>
#include <vector>

struct AppUnderTest {
    AppUnderTest(const lapwire::core::AppPaths& paths, std::unique_ptr<lapwire::ui::Dialogs> dialogs,
                 lapwire::app::BrowserCoreOptions options = {})
        : core_(std::make_unique<lapwire::app::BrowserCore>(paths, options)),
          window_(std::make_unique<lapwire::app::MainWindow>(*core_, std::move(dialogs)))
    {
    }
    ~AppUnderTest()
    {
        // The window before the core it shows.
        window_.reset();
        core_.reset();
    }
    AppUnderTest(const AppUnderTest&) = delete;
    AppUnderTest& operator=(const AppUnderTest&) = delete;

    lapwire::app::MainWindow& window() const { return *window_; }

    // ---- The window's parts ----
    const lapwire::ui::Theme& theme() const { return window_->theme(); }
    lapwire::list::ServerListPanel* server_list() const { return window_->server_list_; }
    lapwire::favorites::FavoritesPanel* favorites_panel() const { return window_->favorites_panel_; }
    lapwire::favorites::FavoritesColumn* favorites_column() const { return window_->favorites_column_; }
    lapwire::favorites::RecentPanel* recent_panel() const { return window_->recent_panel_; }
    QPushButton* settings_button() const { return window_->settings_btn_; }
    QPushButton* info_button() const { return window_->info_btn_; }
    QLabel* header_label() const { return window_->header_label_; }
    QWidget* left_container() const { return window_->left_container_; }
    QWidget* right_container() const { return window_->right_container_; }
    lapwire::app::SettingsWindow* settings_window() const { return window_->settings_window_; }
    lapwire::app::AboutWindow* about_window() const { return window_->about_window_; }
    lapwire::app::ServerDetailsWindow* details_window() const { return window_->details_window_; }
    lapwire::app::FindDriverWindow* find_window() const { return window_->find_window_; }
    lapwire::app::RaceTimesWindow* race_times_window() const { return window_->race_times_window_; }
    QPushButton* race_times_button() const { return window_->race_times_btn_; }
    // The windows read this history instead of the core's; it outlives the window.
    void use_activity(const lapwire::core::ActivityReader& activity) const
    {
        window_->activity_ = [&activity]() -> const lapwire::core::ActivityReader& { return activity; };
    }

    // ---- What the user does ----
    void open_settings() const { window_->open_settings(); }
    void open_about() const { window_->open_about(); }
    void open_details(const lapwire::core::ServerRecord& record) const { window_->open_details(record); }
    // A join through the gate, as every place of the window asks for one.
    void join_server(const lapwire::core::JoinRequest& server, const std::optional<QString>& given = std::nullopt) const
    {
        window_->join_server(server, given);
    }
    void apply_settings(const lapwire::core::SettingsValues& values) const { window_->apply_settings(values); }
    void connect_to_server(const QString& ip, const QString& port, const QString& name,
                           const QString& password = QString(), bool vr_mode = false) const
    {
        window_->join(lapwire::core::JoinRequest{ip, port, password, name}, vr_mode);
    }
    // The desktop's notifications through `notifier`, wired as the program wires them.
    void use_notifier(lapwire::ui::DesktopNotifier& notifier) const
    {
        lapwire::app::connect_notifier(*core_, *window_, notifier);
    }
    void set_today(std::function<QDate()> today) const { window_->set_today(std::move(today)); }
    void set_seat_watch_timing(const lapwire::discovery::SeatWatchTiming& timing) const
    {
        core_->watch().set_seat_watch_timing(timing);
    }

    // ---- The core ----
    lapwire::app::BrowserCore& core() const { return *core_; }
    QString t(const QString& key) const { return core_->t(key); }
    const QString& current_language() const { return core_->settings().current_language; }
    bool vr_mode() const { return core_->settings().vr_mode; }
    const QString& vr_type() const { return core_->settings().vr_type; }
    lapwire::favorites::FavoritesList& favorites() const { return core_->favorite_list(); }
    void load_servers() const { core_->load_servers(); }
    bool load_running() const { return lapwire::app::BrowserCoreProbe::load_running(*core_); }
    std::uint64_t load_generation() const { return lapwire::app::BrowserCoreProbe::load_generation(*core_); }
    bool idle() const { return lapwire::app::BrowserCoreProbe::idle(*core_); }
    lapwire::discovery::LivePass& live() const { return lapwire::app::BrowserCoreProbe::live(*core_); }
    bool servers_loaded() const { return core_->servers_loaded(); }
    const lapwire::core::ServerIndex& server_index() const { return core_->server_index(); }
    // A row as a running load adds it: players and ping stay blank until the load ends.
    void add_loaded_record(const std::shared_ptr<lapwire::core::ServerRecord>& record) const
    {
        core_->list_model().append(record);
    }
    // A whole load that lists `records`.
    void show_listed(std::vector<std::shared_ptr<lapwire::core::ServerRecord>> records) const
    {
        lapwire::app::BrowserCoreProbe::show_listed(*core_, std::move(records));
    }
    // The records of the current load, as the list holds them.
    const std::vector<std::shared_ptr<lapwire::core::ServerRecord>>& current_servers() const
    {
        return core_->list_model().records();
    }

private:
    std::unique_ptr<lapwire::app::BrowserCore> core_;
    std::unique_ptr<lapwire::app::MainWindow> window_;
};
