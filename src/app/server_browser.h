#pragma once

#include "core/ams2_config.h"
#include "app/dialogs.h"
#include "app/palette.h"
#include "core/paths.h"
#include "core/settings_store.h"
#include "core/task_dispatch.h"
#include "discovery/server_record.h"
#include "favorites/favorite.h"
#include "favorites/password_protection.h"

#include <QDate>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The one application object: owns every piece of state and every action, all run on the UI
// thread. The only other thread is the worker of a server-list load.
//
// The widget-building and action methods live in the folder of their subsystem
// (src/server_list, src/favorites, src/launch); this header is the whole object.
class AMS2ServerBrowser final : public QObject {
    Q_OBJECT

public:
    // `dialogs` defaults to real modal dialogs; tests pass a recorder.
    AMS2ServerBrowser(QWidget* root, AppPaths paths, std::unique_ptr<Dialogs> dialogs = nullptr);
    ~AMS2ServerBrowser() override;

    AMS2ServerBrowser(const AMS2ServerBrowser&) = delete;
    AMS2ServerBrowser& operator=(const AMS2ServerBrowser&) = delete;

    // ---- Frame: texts, tasks, child windows (src/app/server_browser.cpp) ----
    QString t(const QString& key) const;
    void post_to_ui(int delay_ms, std::function<void()> task);
    // Tasks posted and not yet run (tests wait for a load's last task with it).
    std::size_t pending_ui_tasks() const { return dispatcher_.pending(); }
    QDialog* make_overlay(const QString& title, int width, int height);
    void apply_dark_title_bar(QWidget* window);
    void create_widgets();

    // ---- Settings store and window (settings_store.cpp, settings_window.cpp) ----
    void load_settings();
    void save_settings();
    void open_settings();
    void apply_settings();
    void update_ui_language();
    // Working copies of the Settings window's choices; they live only as long as the window.
    std::optional<SettingsValues> settings_choice;

    // ---- Images, icons, font (resources.cpp) ----
    void load_images();
    void load_custom_font();
    // "Russo One" when the custom font loaded, otherwise "Segoe UI" bold, at `point_size`.
    QFont button_font(int point_size) const;

    // ---- About window (about_window.cpp) ----
    void open_info();
    // The date the ownership line's year is read from when the window opens; tests inject one.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // ---- Server list retrieval (src/discovery/server_list_load.cpp) ----
    void load_servers();
    void insert_and_store(const std::shared_ptr<ServerRecord>& record);
    void finalize_list(int found_count);

    // ---- Server list panel and filters (src/server_list/) ----
    void create_server_list(QWidget* parent);
    // The filter bar with the search box; null when there is none.
    QWidget* create_filter_bar(QWidget* parent);
    void sort_column(const QString& col, bool reverse);
    void _apply_sort_without_toggle(const std::optional<QString>& col, bool reverse);
    void show_loading_overlay();
    void hide_loading_overlay();
    void set_status(const QString& text);
    void apply_filters();
    // Adds one row at the end of the server list and returns its id.
    std::uint64_t insert_server_row(const ServerRecord& record, bool with_values);
    void delete_all_server_rows();
    QTreeWidgetItem* server_row(std::uint64_t iid) const;
    // The topmost selected row in the list's current order, or null.
    QTreeWidgetItem* selected_server_row() const;

    // ---- Favorites (src/favorites/) ----
    std::vector<Favorite> load_favorites();
    bool save_favorites();
    void create_favorites_panel(QWidget* parent);
    void refresh_favorites_list();
    void add_selected_to_favorites();
    void add_server_manually();
    void connect_to_favorite();
    void change_favorite_password();
    void remove_favorite();

    // ---- Launch (src/launch/) ----
    void connect_to_selected_server();
    void connect_to_server(const QString& ip, const QString& port, const QString& name,
                           const QString& password = QString(), bool vr_mode = false);

    // ---- State ----
    QWidget* root = nullptr;
    Palette colors;
    AppPaths paths;
    std::unique_ptr<Dialogs> dialogs;

    bool servers_loaded = false;
    QHash<QString, std::shared_ptr<ServerRecord>> server_index;  // address key -> last record loaded under it
    std::vector<std::shared_ptr<ServerRecord>> current_servers;
    std::vector<std::shared_ptr<ServerRecord>> all_servers;
    std::atomic_bool searching{false};
    std::optional<QString> last_sort_col;
    bool last_sort_reverse = false;

    QString current_language = QStringLiteral("en");
    bool vr_mode = false;
    QString vr_type = QStringLiteral("openvr");
    QString settings_file;
    QString favorites_file;
    std::vector<Favorite> favorites;
    // Opens and seals the join passwords; made when the favorites are first read.
    std::unique_ptr<PasswordProtector> password_protector;
    // The favorites file could not be read at start-up: it is copied aside before a save replaces it.
    bool favorites_file_unreadable = false;

    std::optional<QPixmap> red_lock_image;
    std::optional<QPixmap> header_image;
    std::map<QString, QPixmap> icons;
    bool custom_font_loaded = false;

    // Filters and search.
    bool filter_empty = false;
    bool filter_full = false;
    bool filter_protected = false;
    QString search_var;

    // Widgets. Null until built.
    QWidget* header_bar = nullptr;
    QLabel* header_label = nullptr;
    QPushButton* info_btn = nullptr;
    QPushButton* settings_btn = nullptr;
    QWidget* left_container = nullptr;
    QWidget* right_container = nullptr;

    QWidget* filter_bar = nullptr;
    QLabel* hide_servers_label = nullptr;
    QCheckBox* hide_empty_cb = nullptr;
    QCheckBox* hide_full_cb = nullptr;
    QCheckBox* hide_private_cb = nullptr;
    QLabel* search_icon_label = nullptr;
    QLineEdit* search_entry = nullptr;

    QWidget* list_area = nullptr;
    QTreeWidget* server_tree = nullptr;
    QFrame* loading_overlay = nullptr;
    QLabel* loading_spinner = nullptr;
    QPushButton* connect_btn = nullptr;
    QPushButton* add_fav_main_btn = nullptr;
    QPushButton* refresh_btn = nullptr;
    QLabel* status_label = nullptr;

    QWidget* fav_heading = nullptr;
    QLabel* fav_header = nullptr;
    QTreeWidget* fav_tree = nullptr;
    QPushButton* connect_fav_btn = nullptr;
    QPushButton* pass_btn = nullptr;
    QPushButton* remove_fav_btn = nullptr;
    QPushButton* add_manual_btn = nullptr;
    std::optional<QPixmap> status_icon_online;
    std::optional<QPixmap> status_icon_offline;
    std::optional<QPixmap> status_icon_unknown;

    QPointer<QDialog> settings_window;
    QPointer<QDialog> info_window;

    // Sorting: the direction of each heading's next click, and row creation order.
    QHash<QString, bool> next_sort_reverse;
    std::uint64_t next_row_id = 1;
    QHash<std::uint64_t, QTreeWidgetItem*> server_rows;

    // Loads: each carries its generation so that a task posted by an older load is dropped.
    std::uint64_t load_generation = 0;

signals:
    // Every new text of the status line, for screen readers and observers.
    void status_changed(const QString& text);

private:
    void query_steam_servers(std::uint64_t generation);
    void stop_worker();

    UiDispatcher dispatcher_;
    QThread* worker_ = nullptr;
    std::shared_ptr<std::atomic_bool> cancel_worker_;
};
