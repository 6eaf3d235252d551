#pragma once

#include "core/join_request.h"
#include "core/server_record.h"
#include "core/texts.h"
#include "favorites/recent_model.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QTreeView;

namespace lapwire::ui {
class Dialogs;
struct Theme;
}  // namespace lapwire::ui

namespace lapwire::favorites {

class RecentList;

// The recent servers' view of the right column: the servers the user joined, newest first, with a
// status dot and the players as the favorites have them and when each was last joined, and the
// buttons that join one again, open its details, keep it as a favorite and clear the list. The
// clearing is asked for by signal; the rows follow the list's changes by themselves.
class RecentPanel final : public QWidget {
    Q_OBJECT

public:
    RecentPanel(const ui::Theme& theme, core::Translate t, ui::Dialogs& dialogs, const RecentList& list,
                QWidget* parent = nullptr);

    void retranslate();

    // As the favorites: online with players when the last load listed the server, else offline,
    // unknown before any load has finished.
    void show_live_status(const core::ServerIndex& index, bool servers_loaded);
    void forget_live_status() { model_->forget_live_status(); }
    // The list changed, or time went by: the rows and their "ago" texts are worked out again.
    void refresh();

    // ---- The user's actions ----
    void connect_to_recent();
    void show_recent_details();
    void add_recent_to_favorites();
    // Asks first, then asks for the clearing by signal.
    void clear_recent();

    // ---- Parts, for the application's tests and tools ----
    QTreeView* view() const { return view_; }
    RecentModel* model() const { return model_; }
    QLabel* empty_line() const { return empty_line_; }
    QPushButton* connect_button() const { return connect_btn_; }
    QPushButton* details_button() const { return details_btn_; }
    QPushButton* add_favorite_button() const { return add_favorite_btn_; }
    QPushButton* clear_button() const { return clear_btn_; }

signals:
    // Join this server. The request holds no password: the application decides what the join
    // carries (a favorite's stored password, or none), as for every other join.
    void join_requested(const core::JoinRequest& request);
    void details_requested(const core::ServerRecord& record);
    void add_to_favorites_requested(const core::ServerRecord& record);
    // Empty the list: the user said yes.
    void clear_requested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build_list(const ui::Theme& theme);
    void build_buttons(const ui::Theme& theme);
    void set_heading_widths();
    void update_empty_line();
    // The topmost selected recent server, or a "no selection" warning and nothing.
    std::optional<std::size_t> selected_or_warn();
    // The listed record when the last load had it, else one made from the recent entry.
    core::ServerRecord record_of(const RecentServer& server) const;

    core::Translate t_;
    ui::Dialogs& dialogs_;
    const RecentServers& recent_;
    RecentModel* model_ = nullptr;
    QTreeView* view_ = nullptr;
    QLabel* empty_line_ = nullptr;
    QPushButton* connect_btn_ = nullptr;
    QPushButton* details_btn_ = nullptr;
    QPushButton* add_favorite_btn_ = nullptr;
    QPushButton* clear_btn_ = nullptr;
    // "2 min ago" becomes "3 min ago" while the panel is shown.
    QTimer ago_timer_;
};

}  // namespace lapwire::favorites
