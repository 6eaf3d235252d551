#pragma once

#include "core/friend_match.h"
#include "core/server_record.h"
#include "core/server_roster.h"
#include "core/texts.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace lapwire::list {
class DriverResultsModel;
}

namespace lapwire::ui {
class Dialogs;
struct Theme;
}  // namespace lapwire::ui

namespace lapwire::app {

class FriendAction;

// Where are my friends racing: a search field over the drivers of every listed server, with the
// server each one is on, its players and ping, and a lock where it is protected. A result is
// joined or opened in the details window. Says while the rosters are still coming and which
// servers did not answer. "Friends only" shows the friends instead: where each is driving, and
// those seen on no server. Everything from the servers is shown as plain text. Friends carry the
// server list's mark; the results start with the friends first, then by name, and every heading but
// the lock's sorts them.
class FindDriverWindow final : public QDialog {
    Q_OBJECT

public:
    FindDriverWindow(QWidget* root, const ui::Theme& theme, core::Translate t, ui::Dialogs& dialogs);

    // The rosters as they stand, with the friends found on them: `list_loaded` is false before a
    // load has finished (nothing is known yet), `asked` servers were asked and `settled` of them
    // have answered or timed out.
    void show_rosters(const core::RosterList& rosters, const core::FriendsOnServers& friends_on, bool list_loaded,
                      std::size_t asked, std::size_t settled);
    // The listed servers' numbers changed in place.
    void refresh_values();

    // ---- Parts, for tests and tools ----
    QLineEdit* search_box() const { return search_box_; }
    QCheckBox* friends_only_box() const { return friends_only_box_; }
    // Says that live updates tell when friends start driving; shown while they are off.
    QLabel* live_updates_hint() const { return live_updates_hint_; }
    QTreeView* results_view() const { return results_view_; }
    list::DriverResultsModel* results_model() const { return results_model_; }
    QLabel* status_line() const { return status_line_; }
    QLabel* no_match_line() const { return no_match_line_; }
    QPushButton* connect_button() const { return connect_btn_; }
    QPushButton* details_button() const { return details_btn_; }
    // ADD FRIEND or REMOVE FRIEND, for the selected driver.
    QPushButton* friend_button() const { return friend_btn_; }

    // The friends as listed and where they are found on the rosters shown: what "Friends only"
    // shows, and what the friend action matches the selected driver against.
    void set_friends(const core::FriendsOnServers& friends_on);
    // Whether the list updates itself every 30 seconds: the hint shows only while it does not.
    void set_live_updates_on(bool on);
    QPushButton* close_button() const { return close_btn_; }

signals:
    // CONNECT on a result: join its server as the server list's CONNECT would.
    void join_requested(const core::ServerRecord& server);
    void details_requested(const core::ServerRecord& server);
    // The user wants this driver among the friends, or no longer.
    void friend_add_requested(const QString& driver);
    void friend_remove_requested(const QString& driver);

private:
    void build_search(const ui::Theme& theme);
    void build_results(const ui::Theme& theme);
    void build_buttons(const ui::Theme& theme);
    // Runs `change` to the results and selects again the row that was selected, when it is still
    // there: the same driver on the same server, or the same friend seen nowhere.
    void keep_selection(const std::function<void()>& change);
    // Orders the results by a column and puts the heading's arrow there.
    void sort_results(int column, Qt::SortOrder order);
    // After the results changed: the lines under and over them and the friend button.
    void update_after_results_changed();
    void update_no_match_line();
    // The rosters' state as last shown, and how many drivers the search finds.
    void update_status_line();
    // The server of the selected result, or a warning and null: "select a driver", or that the
    // selected friend is not driving.
    std::shared_ptr<core::ServerRecord> selected_server_or_warn();
    void warn_not_driving();

    core::Translate t_;
    ui::Dialogs& dialogs_;
    list::DriverResultsModel* results_model_ = nullptr;
    QLineEdit* search_box_ = nullptr;
    QCheckBox* friends_only_box_ = nullptr;
    QLabel* live_updates_hint_ = nullptr;
    QTreeView* results_view_ = nullptr;
    QLabel* status_line_ = nullptr;
    QLabel* no_match_line_ = nullptr;
    QPushButton* connect_btn_ = nullptr;
    QPushButton* details_btn_ = nullptr;
    QPushButton* friend_btn_ = nullptr;
    FriendAction* friend_action_ = nullptr;
    QPushButton* close_btn_ = nullptr;
    bool list_loaded_ = false;
    std::size_t asked_ = 0;
    std::size_t settled_ = 0;
};

}  // namespace lapwire::app
