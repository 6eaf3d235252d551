#pragma once

#include "core/activity.h"
#include "core/join_request.h"
#include "core/server_address.h"
#include "core/server_record.h"
#include "core/texts.h"
#include "discovery/a2s_query.h"
#include "discovery/a2s_info.h"

#include <QDialog>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QDateTime;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeView;

namespace lapwire::discovery {
class ServerDetailsQuery;
}

namespace lapwire::charts {
class ActivityChart;
class WeekHeatMap;
}  // namespace lapwire::charts

namespace lapwire::watch {
class SeatWait;
class Watch;
}  // namespace lapwire::watch

namespace lapwire::ui {
class Dialogs;
struct Theme;
}  // namespace lapwire::ui

namespace lapwire::app {

class FriendAction;

class PlayerTableModel;
class RuleTableModel;

// The details of one server: what the list knows, then what the server itself says (players,
// settings, version, bots), asked when the window opens and on REFRESH. On a full server it can
// wait for a seat: the watch waits and joins the moment one frees, and the window shows how the
// wait goes. Everything from the server is shown as plain text. Closing the window cancels what it
// asks itself; a wait for a seat goes on until the user cancels it.
class ServerDetailsWindow final : public QDialog {
    Q_OBJECT

public:
    // `stored_password` is a favorite's usable password: a wait for a seat joins with it without
    // asking. Without one, the wait asks for a password whenever the server is protected, and an
    // empty answer starts no wait.
    ServerDetailsWindow(QWidget* root, const ui::Theme& theme, core::Translate t, ui::Dialogs& dialogs,
                        core::ServerRecord record, std::optional<QString> stored_password, watch::Watch& watch);
    ~ServerDetailsWindow() override;

    // What the history knows of this server as of `now`: its last 7 days and its usual week, or
    // one line saying there is no history yet. Until called, that line.
    void show_activity(const core::ActivityReader& activity, const QDateTime& now);
    // Where the history is read: at once, and again at every REFRESH, so that a window left open
    // shows the passes recorded since.
    using ActivitySource = std::function<const core::ActivityReader&()>;
    void set_activity_source(ActivitySource source);
    // The line shown instead of the charts; empty while they are shown.
    QString history_message() const;
    charts::ActivityChart* activity_chart() const { return activity_chart_; }
    charts::WeekHeatMap* week_map() const { return week_map_; }

    // Which form joins take now (the VR setting), by which a typed wait password is checked.
    void set_join_form_source(core::JoinFormSource source) { join_form_ = std::move(source); }
    // Asks the server again.
    void refresh();
    // Players at or above the maximum, by the freshest numbers known.
    bool server_full() const;
    bool waiting_for_seat() const;

    // ---- Parts, for tests and tools ----
    QLabel* value_label(
        const QString& field) const;  // "track", "players", "ping", "password", "address", "version", "bots"
    QWidget* value_row(const QString& field) const;
    QTreeView* players_view() const { return players_.view; }
    // ADD FRIEND or REMOVE FRIEND, for the driver selected in the player table.
    QPushButton* friend_button() const { return friend_btn_; }
    // The friends as their names fold, so that the friend action says whether the selected
    // driver is one.
    void set_friend_keys(const QSet<QString>& keys);
    QTreeView* rules_view() const { return rules_.view; }
    PlayerTableModel* players_model() const { return players_model_; }
    RuleTableModel* rules_model() const { return rules_model_; }
    // The line shown instead of a table while it is asked, when the server did not answer, or
    // when the answer is empty; empty while the table is shown.
    QString players_message() const;
    QString rules_message() const;
    QLabel* wait_status() const { return wait_status_; }
    QPushButton* wait_button() const { return wait_btn_; }
    QPushButton* connect_button() const { return connect_btn_; }
    QPushButton* refresh_button() const { return refresh_btn_; }
    QPushButton* close_button() const { return close_btn_; }

    // Closing ends every question of the window at once: nothing the server answers after this is
    // shown. A wait for a seat is the watch's and goes on; it is ended with CANCEL only.
    void done(int result) override;

signals:
    // The user wants this driver of the player table among the friends, or no longer.
    void friend_add_requested(const QString& driver);
    void friend_remove_requested(const QString& driver);
    // CONNECT: join the server shown. The request holds no password: the application decides
    // what the join carries, as for every other join.
    void join_requested(const core::JoinRequest& request);

private:
    // One of the window's tables, and the line shown in its place while the server is asked,
    // when it did not answer or when its answer is empty.
    struct TableArea final {
        QStackedWidget* stack = nullptr;
        QTreeView* view = nullptr;
        QLabel* message = nullptr;
    };

    void build_summary(const ui::Theme& theme);
    void build_tables(const ui::Theme& theme);
    void build_history(const ui::Theme& theme);
    void build_wait_line(const ui::Theme& theme);
    void build_buttons(const ui::Theme& theme);
    TableArea make_table(const ui::Theme& theme, QAbstractItemModel* model, const QString& name);
    void add_value_row(const QString& field, const QString& heading, const ui::Theme& theme);
    void set_value(const QString& field, const QString& text);
    void show_record();
    void show_details(const discovery::ServerDetails& details);
    static void show_message(const TableArea& table, const QString& text);
    static QString message_shown(const TableArea& table);
    // The answer's rows through `show`, or the line saying the server did not answer or has none
    // (`none_key`).
    template <typename Row, typename Show>
    void show_rows(const TableArea& table, const std::optional<std::vector<Row>>& rows, const QString& none_key,
                   Show show);
    void show_players_count(int players, int max_players);
    void on_wait_clicked();
    void start_wait(std::optional<QString> password);
    // Shows the wait for a seat on this server, if the watch has one.
    void follow(watch::SeatWait* wait);
    // Asks for the password of a protected server; nothing when the user cancels, answers with
    // nothing (which a message box says is no use here) or the window closed meanwhile.
    std::optional<QString> ask_password();
    void stop_wait();
    void on_seat_checked(const std::optional<discovery::ServerInfo>& info);
    void on_seat_free();
    void on_password_needed();
    void update_wait_button();

    core::Translate t_;
    // Until told otherwise, the strict form: a password typed here must reach the game in a link.
    core::JoinFormSource join_form_ = [] { return core::JoinForm::steam_link; };
    ActivitySource activity_;
    ui::Dialogs& dialogs_;
    core::ServerRecord record_;
    std::optional<QString> stored_password_;
    std::optional<int> fresh_players_;
    std::optional<int> fresh_max_players_;
    // Set once the window has been closed; it is deleted later.
    bool closed_ = false;
    // The password flag of the server's own answer, once it has given one.
    std::optional<bool> fresh_password_;

    QHash<QString, QLabel*> values_;
    QHash<QString, QWidget*> rows_;
    discovery::ServerDetailsQuery* query_ = nullptr;
    watch::Watch& watch_;
    // The wait shown; the watch's, and gone when it ends.
    QPointer<watch::SeatWait> wait_;
    std::vector<QMetaObject::Connection> wait_connections_;
    QWidget* summary_ = nullptr;
    QLabel* name_label_ = nullptr;
    QHBoxLayout* title_row_ = nullptr;
    QHBoxLayout* players_heading_row_ = nullptr;
    PlayerTableModel* players_model_ = nullptr;
    RuleTableModel* rules_model_ = nullptr;
    TableArea players_;
    TableArea rules_;
    QStackedWidget* history_ = nullptr;
    QLabel* history_message_ = nullptr;
    QWidget* history_charts_ = nullptr;
    charts::ActivityChart* activity_chart_ = nullptr;
    charts::WeekHeatMap* week_map_ = nullptr;
    QLabel* wait_status_ = nullptr;
    QPushButton* wait_btn_ = nullptr;
    QPushButton* connect_btn_ = nullptr;
    QPushButton* friend_btn_ = nullptr;
    FriendAction* friend_action_ = nullptr;
    QPushButton* refresh_btn_ = nullptr;
    QPushButton* close_btn_ = nullptr;
};

}  // namespace lapwire::app
