#pragma once

#include "app/about_window.h"
#include "app/browser_core.h"
#include "app/find_driver_window.h"
#include "app/race_times_window.h"
#include "app/server_details_window.h"
#include "app/settings_window.h"
#include "autostart/autostart.h"
#include "ui_kit/dialogs.h"
#include "ui_kit/theme.h"

#include <QDate>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCloseEvent;
class QLabel;
class QPushButton;

struct AppUnderTest;

namespace lapwire::favorites {
class FavoritesColumn;
class FavoritesPanel;
class RecentPanel;
struct Favorite;
struct FavoritesFailure;
}  // namespace lapwire::favorites

namespace lapwire::ui {
class DesktopNotifier;
}

namespace lapwire::list {
class ServerListPanel;
}

namespace lapwire::app {

// Lapwire's window: the header with the Settings and About buttons, the server list on the left
// and the favorites on the right, and the child windows (Settings, About, a server's details). It
// shows what the core reports and turns what the panels ask for into the core's steps, with the
// boxes that go with them.
class MainWindow final : public QWidget {
    Q_OBJECT

public:
    // `dialogs` defaults to real modal dialogs; tests pass a recorder.
    explicit MainWindow(BrowserCore& core, std::unique_ptr<ui::Dialogs> dialogs = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    const ui::Theme& theme() const { return theme_; }

    void open_settings();
    // The Settings window with the keyboard in its Steam Web API key field.
    void open_settings_at_api_key();
    void open_about();
    // Opens the details of `record`; a wait for a seat there joins with the stored password of the
    // favorite at its address when that one is usable, else asks on a protected server.
    void open_details(const core::ServerRecord& record);
    // The one way every join goes, whatever asked for it (the server list, a favorite, a recent
    // server, a wait for a seat, a notification or the tray): the core decides what the join
    // carries, the user is asked for a password when that is needed, and then the game starts.
    // `given` is a password the user already gave for this join (a wait for a seat's);
    // `with_favorite_password` is false for the server list's CONNECT, which joins without one.
    void join_server(const core::JoinRequest& server, const std::optional<QString>& given = std::nullopt,
                     bool with_favorite_password = true);
    // Opens the find window over the rosters the core holds; asks nothing new.
    void open_find_driver();
    // Shows what the user activates on `notifier`: this window at the front with that server's
    // details (the summary of friends: with "Friends racing" ticked). What is shown on the desktop
    // is the watch's to say (connect_notifier).
    void use_notifier(ui::DesktopNotifier& notifier);
    // The Join of a notification about the server with this address key: joined as any join, a
    // favorite's stored password with it; the window comes to the front only when the join needs
    // the user (a password to type) or the server is no longer known.
    void join_notified_server(const QString& address_key);
    // Restored, shown, raised and given the keyboard.
    void bring_to_front();
    // This window at the front with the details of the listed server with this address key
    // (core::ServerRecord::address_key), as a notification or the tray's menu asks.
    void show_server(const QString& address_key);

    // ---- Running in the tray ----
    // Whether the desktop has a tray now; the program asks the desktop, tests say.
    void set_tray_available(std::function<bool()> available);
    bool tray_available() const { return tray_available_(); }
    // Closing the window hides it and Lapwire goes on watching: the user chose so and there is a
    // tray to come back from.
    bool keeps_running_hidden() const;
    // Ends Lapwire (the tray's Quit): the child windows close and the event loop ends. Everything
    // the program keeps is saved as it changes.
    void quit_program();
    // Whether the window waits in the tray: started in the background, or closed into the tray,
    // and not shown since. A failed load there only says so in the status line, for when the
    // window comes back; a box would pop up out of nowhere, perhaps at login before the network is
    // up, and the next load may well succeed.
    void set_waiting_in_tray(bool waiting) { waiting_in_tray_ = waiting; }
    bool waiting_in_tray() const { return waiting_in_tray_; }
    // Makes or takes away the entry that starts Lapwire with the computer; the program uses the
    // system's (autostart::set_start_with_computer), tests their own.
    using Autostart = std::function<std::optional<autostart::Failure>(bool on)>;
    void set_autostart(Autostart autostart) { autostart_ = std::move(autostart); }

    // Selects these servers (by address key) in the server list and says how many it showed.
    int show_servers_in_list(const QStringList& address_keys);

    // The date the About window's ownership line reads its year from; tests fix one.
    void set_today(std::function<QDate()> today) { today_ = std::move(today); }

public slots:
    // "When do people race?": the game's usual week, opened from the header or the tray; brought
    // to the front when it is open.
    void show_race_times();

signals:
    // Every new text of the status line, for screen readers and observers.
    void status_changed(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The test fixture reaches the panels and child windows through this.
    friend struct ::AppUnderTest;

    QString t(const QString& key) const { return core_.t(key); }
    void apply_window_dark_title_bar();
    void create_widgets();
    QWidget* create_header_bar();
    QPushButton* make_header_button(QWidget* bar, const char* icon_name, const QString& text, int point_size);
    void connect_core();
    void connect_panels();

    // Apply in the Settings window: the typed key, if any, then the other choices.
    void on_settings_applied(const core::SettingsValues& values, const QString& typed_key);
    void apply_settings(const core::SettingsValues& values);
    // The event loop ends with the last window closed unless the window hides into the tray.
    void follow_quit_rule() const;
    void update_ui_language();
    void on_load_started();
    void on_load_finished(int found_count);
    void on_load_failed(const LoadFailure& failure);
    void show_favorites_status();
    void show_rosters();
    // A roster came in: shown at once when it was the last, else with the next refresh.
    void on_rosters_changed();
    void on_live_values_written();
    // CONNECT of the server list (without a password, even for a favorite: the game asks), or
    // of the find window (`with_favorite_password`: a favorite's stored one goes with it).
    void join_listed_server(const core::ServerRecord& record, bool with_favorite_password);
    // Adds the server to the favorites, asking for its password when protected, and shows them.
    void add_to_favorites(const core::ServerRecord& record);
    // Starts the join as decided, or says why it could not start.
    void join(const core::JoinRequest& request, bool vr_mode);
    // Asks for the password the decision needs; nothing when the user cancelled or gave none
    // where one is needed (which a box says).
    std::optional<QString> ask_join_password_for(const core::JoinRequest& server, const launch::JoinDecision& decision);
    QSet<QString> friend_keys() const;
    void add_friend(const QString& driver);
    void remove_friend(const QString& driver);
    // The friends changed: the open windows that show them follow.
    void on_friends_changed();
    // ---- The lists' changes, asked for by the panels, and the boxes a failed save shows ----
    void connect_lists();
    void add_favorite(const favorites::Favorite& favorite);
    void remove_favorite(std::size_t index);
    void set_favorite_password(std::size_t index, const QString& password);
    void clear_recent();
    void show_favorites_not_saved(const std::optional<favorites::FavoritesFailure>& failure);
    void on_notification_activated(const QString& address_key);
    void on_friends_summary_activated();

    BrowserCore& core_;
    // Where the windows read the history of player counts: the core's, asked afresh each time
    // (it may open while the program runs).
    RaceTimesWindow::ActivitySource activity_ = [this]() -> const core::ActivityReader& { return core_.activity(); };
    std::unique_ptr<ui::Dialogs> dialogs_;
    ui::Theme theme_;
    std::function<QDate()> today_ = [] { return QDate::currentDate(); };
    std::function<bool()> tray_available_;
    Autostart autostart_;
    bool waiting_in_tray_ = false;

    QPushButton* settings_btn_ = nullptr;
    QPushButton* info_btn_ = nullptr;
    QPushButton* race_times_btn_ = nullptr;
    QLabel* header_label_ = nullptr;
    QWidget* left_container_ = nullptr;
    QWidget* right_container_ = nullptr;
    list::ServerListPanel* server_list_ = nullptr;
    favorites::FavoritesColumn* favorites_column_ = nullptr;
    favorites::FavoritesPanel* favorites_panel_ = nullptr;
    favorites::RecentPanel* recent_panel_ = nullptr;
    QPointer<SettingsWindow> settings_window_;
    QPointer<AboutWindow> about_window_;
    QPointer<ServerDetailsWindow> details_window_;
    QPointer<FindDriverWindow> find_window_;
    QPointer<RaceTimesWindow> race_times_window_;
    // Gathers the rosters arriving one by one into one refresh of the find window every tenth of
    // a second: each refresh folds every name again.
    QTimer roster_refresh_;
};

}  // namespace lapwire::app
