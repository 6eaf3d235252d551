#pragma once

#include "app/about_window.h"
#include "app/server_details_window.h"
#include "app/settings_window.h"
#include "core/paths.h"
#include "core/server_record.h"
#include "core/settings_store.h"
#include "ui_kit/dialogs.h"
#include "ui_kit/theme.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>


class FavoritesBook;
class FavoritesPanel;
class QLabel;
class QPushButton;
class QWidget;
class ServerListLoader;
class ServerListPanel;

// The application object: builds the main window's panels, connects what they ask for to the
// program's steps, and holds what the program has as a whole (settings, favorites, the records of
// the current load and the index of the last one). Everything runs on the UI thread; the load's
// worker reaches it only through the loader's signals.
class AMS2ServerBrowser final : public QObject {
    Q_OBJECT

public:
    // `dialogs` defaults to real modal dialogs; tests pass a recorder.
    AMS2ServerBrowser(QWidget* root, AppPaths paths, std::unique_ptr<Dialogs> dialogs = nullptr);
    ~AMS2ServerBrowser() override;

    AMS2ServerBrowser(const AMS2ServerBrowser&) = delete;
    AMS2ServerBrowser& operator=(const AMS2ServerBrowser&) = delete;

    // ---- Frame ----
    QString t(const QString& key) const;
    // Runs `task` on the UI thread after `delay`; never once this object is gone.
    void post_to_ui(std::chrono::milliseconds delay, std::function<void()> task);
    // Tasks posted and not yet run, a load's results still on their way counting as one (tests
    // wait for a load's last task with it).
    std::size_t pending_ui_tasks() const;

    // ---- Settings ----
    void open_settings();
    void apply_settings(const SettingsValues& values);
    void update_ui_language();
    const QString& current_language() const { return settings_.current_language; }
    bool vr_mode() const { return settings_.vr_mode; }
    const QString& vr_type() const { return settings_.vr_type; }

    // ---- About ----
    void open_info();
    // The date the ownership line's year is read from when the window opens; tests inject one.
    void set_today(std::function<QDate()> today) { today_ = std::move(today); }

    // ---- Server list ----
    void load_servers();
    void insert_and_store(const std::shared_ptr<ServerRecord>& record);
    void finalize_list(int found_count);
    bool servers_loaded() const { return servers_loaded_; }
    bool searching() const;
    std::uint64_t load_generation() const;
    // Keeps the start-up load from running (tests put records in place themselves).
    void hold_loads();
    const std::vector<std::shared_ptr<ServerRecord>>& current_servers() const { return current_servers_; }
    const QHash<QString, std::shared_ptr<ServerRecord>>& server_index() const { return server_index_; }

    // ---- Details ----
    // Opens the details of `record`; `stored_password` is a favorite's, for a wait for a seat.
    void open_details(const ServerRecord& record, const std::optional<QString>& stored_password = std::nullopt);
    // The pace and limit of a wait for a seat in details windows opened from now on.
    void set_seat_watch_timing(const SeatWatchTiming& timing) { seat_watch_timing_ = timing; }
    ServerDetailsWindow* details_window() const { return details_window_; }

    // ---- Joining ----
    // CONNECT of the server list: the selected record, without a password.
    void connect_to_selected_server(const ServerRecord& record);
    void connect_to_server(const QString& ip, const QString& port, const QString& name,
                           const QString& password = QString(), bool vr_mode = false);

    // ---- Parts, for tests and tools ----
    QWidget* root() const { return root_; }
    const Theme& theme() const { return theme_; }
    ServerListPanel* server_list() const { return server_list_; }
    FavoritesPanel* favorites_panel() const { return favorites_panel_; }
    FavoritesBook& favorites() const { return *favorites_; }
    QPushButton* settings_button() const { return settings_btn_; }
    QPushButton* info_button() const { return info_btn_; }
    QLabel* header_label() const { return header_label_; }
    QWidget* left_container() const { return left_container_; }
    QWidget* right_container() const { return right_container_; }
    SettingsWindow* settings_window() const { return settings_window_; }
    AboutWindow* info_window() const { return info_window_; }

signals:
    // Every new text of the status line, for screen readers and observers.
    void status_changed(const QString& text);

private:
    void load_settings();
    bool save_settings();
    void apply_window_dark_title_bar();
    void create_widgets();
    QWidget* create_header_bar();
    QPushButton* make_header_button(QWidget* bar, const char* icon_name, const QString& text, int point_size);
    void connect_loader();
    void connect_panels();
    enum class LoadFailure { Empty, HttpStatus, Other };
    void load_failed(const QString& status, const QString& title, const QString& text, LoadFailure kind);
    void refresh_favorites_list();
    ApiConfigFiles api_config_files() const
    {
        return {paths_.installation_config_file(), paths_.user_config_file()};
    }

    QWidget* root_ = nullptr;
    AppPaths paths_;
    std::unique_ptr<Dialogs> dialogs_;
    Theme theme_;
    SettingsValues settings_;
    QString settings_file_;
    std::unique_ptr<FavoritesBook> favorites_;
    std::function<QDate()> today_ = [] { return QDate::currentDate(); };

    bool servers_loaded_ = false;
    // Address key -> the record last loaded under it.
    QHash<QString, std::shared_ptr<ServerRecord>> server_index_;
    std::vector<std::shared_ptr<ServerRecord>> current_servers_;
    ServerListLoader* loader_ = nullptr;
    std::size_t delayed_tasks_ = 0;

    QPushButton* settings_btn_ = nullptr;
    QPushButton* info_btn_ = nullptr;
    QLabel* header_label_ = nullptr;
    QWidget* left_container_ = nullptr;
    QWidget* right_container_ = nullptr;
    ServerListPanel* server_list_ = nullptr;
    FavoritesPanel* favorites_panel_ = nullptr;
    QPointer<SettingsWindow> settings_window_;
    QPointer<AboutWindow> info_window_;
    QPointer<ServerDetailsWindow> details_window_;
    SeatWatchTiming seat_watch_timing_;
};
