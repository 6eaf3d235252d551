#pragma once

#include "core/favorite_alert.h"
#include "core/join_request.h"
#include "core/server_address.h"
#include "core/server_record.h"
#include "core/texts.h"
#include "favorites/favorite.h"
#include "favorites/favorites_model.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QTreeView;

namespace lapwire::ui {
class Dialogs;
struct Theme;
}  // namespace lapwire::ui

namespace lapwire::favorites {

class FavoritesBook;
class FavoritesList;

// The favorites' view of the right column: the list with a status dot and the player count of each
// favorite, and the buttons that join, change the password of, remove and add favorites. It asks
// the user what it needs and asks for each change by signal: the application makes it on the
// list, whose signals the panel's rows follow, and words a failed save.
class FavoritesPanel final : public QWidget {
    Q_OBJECT

public:
    using LiveIndex = FavoritesModel::LiveIndex;

    FavoritesPanel(const ui::Theme& theme, core::Translate t, ui::Dialogs& dialogs, const FavoritesList& list,
                   QWidget* parent = nullptr);

    void retranslate();
    // Which form joins take now (the VR setting), by which typed passwords are checked.
    void set_join_form_source(core::JoinFormSource source) { join_form_ = std::move(source); }

    // Online with its player count when the last load listed the favorite, offline when it did
    // not, unknown before any load has finished.
    void show_live_status(const LiveIndex& index, bool servers_loaded);
    // Shows the book's favorites again, by the live status last shown; the selection stays.
    void refresh_favorites_list();
    // A new load has started: the next refresh shows every dot as unknown, until the load's end
    // brings new statuses. Nothing is redrawn now.
    void forget_live_status() { model_->forget_live_status(); }

    // ---- The user's actions ----
    // Adds a server of the list, asking for its password when it is protected.
    void add_server(const core::ServerRecord& record);
    void add_server_manually();
    void connect_to_favorite();
    // The selected favorite's details: the record of the last load when it listed the server,
    // else one made from the favorite.
    void show_favorite_details();
    void change_favorite_password();
    void remove_favorite();
    // The menu of when the favorite at `index` is told it has drivers ("Tell me when it has"),
    // its current choice ticked; choosing one asks for it by alert_change_requested. The list's
    // context menu (right click, or the menu key on the selected row) shows it; it deletes itself
    // once closed.
    QMenu* make_alert_menu(std::size_t index);

    // ---- Parts, for the application's tests and tools ----
    QTreeView* view() const { return fav_tree_; }
    FavoritesModel* model() const { return model_; }
    QPushButton* connect_button() const { return connect_fav_btn_; }
    QPushButton* details_button() const { return details_btn_; }
    QPushButton* password_button() const { return pass_btn_; }
    QPushButton* remove_button() const { return remove_fav_btn_; }
    QPushButton* add_manually_button() const { return add_manual_btn_; }
    QLabel* empty_line() const { return empty_line_; }

signals:
    // Join this favorite's server. The request holds no password: the application decides what
    // the join carries (the stored password, or the one the user is asked for), as for every
    // other join.
    void join_requested(const core::JoinRequest& request);
    // Show this favorite's details.
    void details_requested(const core::ServerRecord& record);
    // Add this favorite (not yet listed at its address and port), with its password as typed.
    void add_requested(const lapwire::favorites::Favorite& favorite);
    // Remove the favorite at this position of the list.
    void remove_requested(std::size_t index);
    // Give the favorite at this position this join password. Asked for synchronously: the
    // confirmation follows once the change is made.
    void password_change_requested(std::size_t index, const QString& password);
    // Give the favorite at this position its own choice of when it is told it has drivers;
    // nothing: it follows the Settings box again.
    void alert_change_requested(std::size_t index, std::optional<lapwire::core::FavoriteAlert> alert);

private:
    void build_list(const ui::Theme& theme);
    void build_buttons(const ui::Theme& theme);
    void set_heading_widths();
    // Shown over an empty list only when the file could not be read at start-up.
    void update_empty_line();
    // The favorite at the topmost selected row's position, or a "no selection" warning and nothing.
    std::optional<std::size_t> selected_or_warn();
    std::optional<QString> ask(const QString& title, const QString& prompt, const QString& initial, bool masked);
    void show_alert_menu(const QPoint& at);

    core::Translate t_;
    // Until told otherwise, the strict form: a password typed here must reach the game in a link.
    core::JoinFormSource join_form_ = [] { return core::JoinForm::steam_link; };
    ui::Dialogs& dialogs_;
    const FavoritesList& list_;
    const FavoritesBook& book_;
    FavoritesModel* model_ = nullptr;

    QTreeView* fav_tree_ = nullptr;
    QPushButton* connect_fav_btn_ = nullptr;
    QPushButton* details_btn_ = nullptr;
    QPushButton* pass_btn_ = nullptr;
    QPushButton* remove_fav_btn_ = nullptr;
    QPushButton* add_manual_btn_ = nullptr;
    QLabel* empty_line_ = nullptr;
};

}  // namespace lapwire::favorites
