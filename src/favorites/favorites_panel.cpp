/*
 * Shows the book's favorites in a tree view above five buttons and turns what the user does there
 * into signals; the list and its book are held as const, so no handler here changes a favorite
 * itself. Handlers that act on a chosen favorite get its position from selected_or_warn, which
 * takes a row number as a position in the book, so the model's rows and the book must keep the
 * same order. Changes come back through the list's added and removed signals, which drive the
 * model. Live status enters by show_live_status and stays in the model, where the details handler
 * looks it up.
 */
#include "favorites/favorites_panel.h"

#include "core/ams2_config.h"
#include "core/network_text.h"
#include "core/server_address.h"
#include "favorites/favorites_book.h"
#include "favorites/list_delegates.h"
#include "favorites/manual_entry.h"
#include "favorites/user_lists.h"
#include "ui_kit/button_row.h"
#include "ui_kit/dialogs.h"
#include "ui_kit/theme.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace lapwire::favorites {

// The dialogs, the list and the list's book are kept by reference, so they must outlive the panel.
FavoritesPanel::FavoritesPanel(const ui::Theme& theme, core::Translate t, ui::Dialogs& dialogs,
                               const FavoritesList& list, QWidget* parent)
    : QWidget(parent), t_(std::move(t)), dialogs_(dialogs), list_(list), book_(list.book())
{
    // Giving the layout this parent installs it as the panel's layout, which build_list and
    // build_buttons fetch again by layout(). It therefore has to exist before either runs.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build_list(theme);
    build_buttons(theme);
    // Comes after both build steps because it writes to the tree, the model, the buttons and the
    // empty line without checking for null.
    retranslate();
    // Rows added and removed are inserted and taken out, so that the selection stays where it was.
    connect(&list, &FavoritesList::added, model_, [this] { model_->favorite_added(); });
    // With model_ as the context object, Qt drops the connection when the model is destroyed, so a
    // later signal from the list cannot reach a dead model.
    connect(&list, &FavoritesList::removed, model_, [this](int row) { model_->favorite_removed(row); });
}

// Makes the model before the view and the delegates that depend on it, then puts the list at the
// top of the panel's layout.
void FavoritesPanel::build_list(const ui::Theme& theme)
{
    model_ = new FavoritesModel(book_, this);
    fav_tree_ = new QTreeView(this);
    fav_tree_->setObjectName(QStringLiteral("fav_tree"));
    fav_tree_->setModel(model_);
    set_up_list_view(fav_tree_, theme.colors, 12);
    // A view does not take ownership of its delegates, so each gets the tree as parent and is
    // deleted with it.
    fav_tree_->setItemDelegateForColumn(FavoritesModel::StatusColumn,
                                        new StatusDotDelegate(theme, FavoritesModel::StatusRole, fav_tree_));
    fav_tree_->setItemDelegateForColumn(FavoritesModel::NameColumn, new NameDelegate(fav_tree_));
    QHeaderView* header = fav_tree_->header();
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // The same three widths appear again in the minimum width below (50 + 220 + 80 + 14 = 364) and
    // in set_heading_widths, so a change to one belongs in all three places.
    const int widths[] = {50, 220, 80};
    for (int column = 0; column < 3; ++column) {
        fav_tree_->setColumnWidth(column, widths[column]);
    }
    // The columns and the scroll bar set the panel's width.
    fav_tree_->setMinimumWidth(50 + 220 + 80 + 14);
    // A file that could not be read leaves the list empty; the empty place says why and where
    // what it held is kept, so the player does not think the favorites are lost.
    empty_line_ = ui::add_empty_list_line(fav_tree_, theme.colors, QStringLiteral("favorites_empty"));
    // Whether the line shows depends on the book's size, so it is checked again after each kind of
    // row change: a full refresh, an added row and a removed one.
    connect(model_, &QAbstractItemModel::modelReset, this, &FavoritesPanel::update_empty_line);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &FavoritesPanel::update_empty_line);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &FavoritesPanel::update_empty_line);
    fav_tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Under the custom policy the view opens no menu itself but emits this signal, with the
    // position in the viewport's coordinates.
    connect(fav_tree_, &QWidget::customContextMenuRequested, this, &FavoritesPanel::show_alert_menu);
    // The cast holds because the constructor installs a QVBoxLayout before calling here. The
    // stretch of 1 below gives the list the spare height, while the buttons added later keep their
    // own.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(fav_tree_, 1);
    layout->addSpacing(10);
}

void FavoritesPanel::show_alert_menu(const QPoint& at)
{
    // The menu key names no row by its place: then the row the keyboard is on.
    QModelIndex row = fav_tree_->indexAt(at);
    // A right click on the empty area below the rows also lands here and gets the current row's
    // menu.
    if (!row.isValid()) {
        row = fav_tree_->currentIndex();
    }
    // There may be no current row at all, and the row number is checked against the book because
    // it is used as a position there.
    if (!row.isValid() || static_cast<std::size_t>(row.row()) >= book_.size()) {
        return;
    }
    // Both the cell's rectangle and the clicked point are in viewport coordinates, so one
    // mapToGlobal on the viewport serves either. Without a row under the point, the menu opens at
    // the lower left corner of the current cell.
    const QRect cell = fav_tree_->visualRect(row);
    const QPoint where = fav_tree_->indexAt(at).isValid() ? at : cell.bottomLeft();
    // popup returns at once instead of waiting for a choice, so the list can change while the menu
    // is open; the menu's actions carry the position, not a reference to the favorite.
    make_alert_menu(static_cast<std::size_t>(row.row()))->popup(fav_tree_->viewport()->mapToGlobal(where));
}

// Builds the choices from scratch at each call, so the tick reflects the list at that moment and
// the texts are in the current language.
QMenu* FavoritesPanel::make_alert_menu(std::size_t index)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("alert_menu"));
    const QString title = t_(QStringLiteral("alert_menu"));
    menu->setTitle(title);
    menu->setAccessibleName(title);
    // The heading, as a line that cannot be chosen: a screen reader says it before the choices.
    menu->addAction(title)->setEnabled(false);
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    // Nothing here means that the favorite has no choice of its own and follows the settings.
    const std::optional<core::FavoriteAlert> chosen = list_.alert_at(index);
    // Adds one choice; the key serves both as the text's key and as the action's object name, by
    // which the action can be found whatever the language.
    const auto add = [&](const char* key, std::optional<core::FavoriteAlert> alert) {
        QAction* action = menu->addAction(t_(QString::fromLatin1(key)));
        action->setObjectName(QString::fromLatin1(key));
        action->setCheckable(true);
        // Two empty optionals compare equal, so a favorite without its own choice ticks
        // "alert_as_settings". One set to four matches only "alert_four".
        action->setChecked(alert == chosen);
        group->addAction(action);
        // The inner lambda copies index and alert, because it runs long after add and its
        // parameters are gone.
        connect(action, &QAction::triggered, this, [this, index, alert] {
            // The row may have gone while the menu was open.
            if (index < book_.size()) {
                emit alert_change_requested(index, alert);
            }
        });
    };
    add("alert_as_settings", std::nullopt);
    add("alert_off", core::FavoriteAlert::off);
    add("alert_alive", core::FavoriteAlert::alive);
    add("alert_four", core::FavoriteAlert::four);
    add("alert_eight", core::FavoriteAlert::eight);
    add("alert_full", core::FavoriteAlert::full);
    return menu;
}

// Shows the line only when the file was unreadable at start and the book is still empty, so the
// first favorite added hides it. retranslate also calls this, which puts a visible line into the
// new language.
void FavoritesPanel::update_empty_line()
{
    const bool show = book_.unreadable_at_start() && book_.size() == 0;
    empty_line_->setVisible(show);
    if (!show) {
        return;
    }
    // An empty name means no copy was kept, so the text must not promise one and any earlier tool
    // tip is cleared.
    const QString& kept = book_.kept_aside_as();
    if (kept.isEmpty()) {
        empty_line_->setText(t_(QStringLiteral("favorites_unreadable")));
        empty_line_->setToolTip(QString());
    } else {
        // The line has room for the file name only and the tool tip gives the full path: for
        // "C:/data/old.json" the line names "old.json", and on Windows the tip reads
        // "C:\data\old.json".
        empty_line_->setText(t_(QStringLiteral("favorites_unreadable_kept")).arg(QFileInfo(kept).fileName()));
        empty_line_->setToolTip(QDir::toNativeSeparators(kept));
    }
    // Read back from the label, so it has to follow the setText in both branches.
    empty_line_->setAccessibleName(empty_line_->text());
}

// Makes the buttons with empty texts, which retranslate fills in, and appends them to the panel's
// layout. It has to run after build_list, or the buttons would stand above the list.
void FavoritesPanel::build_buttons(const ui::Theme& theme)
{
    const ui::Palette& colors = theme.colors;
    auto* buttons = new QWidget(this);
    buttons->setStyleSheet(QStringLiteral("background: %1;").arg(colors.bg_dark));
    auto* buttons_layout = new QVBoxLayout(buttons);
    buttons_layout->setContentsMargins(0, 5, 0, 5);
    buttons_layout->setSpacing(6);  // 3 px above and below each button
    connect_fav_btn_ = make_action_button(buttons, QString(), theme.button_font(10),
                                          ui::primary_button_look(colors, 10, 10), theme.icon("connect_to_server"));
    details_btn_ = make_action_button(buttons, QString(), theme.button_font(9),
                                      ui::secondary_button_look(colors, 10, 8), theme.icon("details"));
    pass_btn_ = make_action_button(buttons, QString(), theme.button_font(9), ui::secondary_button_look(colors, 10, 8),
                                   theme.icon("change_password"));
    // A copy of the secondary look in which only the foreground differs, to set the removing
    // button apart from its neighbours.
    ui::ButtonLook remove_look = ui::secondary_button_look(colors, 10, 8);
    remove_look.foreground = colors.error;
    remove_fav_btn_ =
        make_action_button(buttons, QString(), theme.button_font(9), remove_look, theme.icon("delete_favorite"));
    add_manual_btn_ = make_action_button(buttons, QString(), theme.button_font(9),
                                         ui::secondary_button_look(colors, 10, 8), theme.icon("add_to_favorites"));
    // The order in this list is the order on screen. Each button takes the full width and keeps
    // its own height.
    for (QPushButton* button : {connect_fav_btn_, details_btn_, pass_btn_, remove_fav_btn_, add_manual_btn_}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons_layout->addWidget(button);
    }
    connect(connect_fav_btn_, &QPushButton::clicked, this, &FavoritesPanel::connect_to_favorite);
    connect(details_btn_, &QPushButton::clicked, this, &FavoritesPanel::show_favorite_details);
    connect(pass_btn_, &QPushButton::clicked, this, &FavoritesPanel::change_favorite_password);
    connect(remove_fav_btn_, &QPushButton::clicked, this, &FavoritesPanel::remove_favorite);
    connect(add_manual_btn_, &QPushButton::clicked, this, &FavoritesPanel::add_server_manually);
    layout()->addWidget(buttons);
}

// Can run any number of times: it replaces texts and widths and creates nothing.
void FavoritesPanel::retranslate()
{
    const QString favorites = t_(QStringLiteral("favorites"));
    fav_tree_->setAccessibleName(favorites);
    // The headings are matched to the columns by position, so they must stay in the order of
    // FavoritesModel::Column.
    model_->set_headings({t_(QStringLiteral("status")), t_(QStringLiteral("server")), t_(QStringLiteral("players"))});
    set_heading_widths();
    ui::set_button_text(connect_fav_btn_, core::upper(t_(QStringLiteral("connect_favorite"))));
    ui::set_button_text(details_btn_, core::upper(t_(QStringLiteral("details"))));
    ui::set_button_text(pass_btn_, t_(QStringLiteral("change_password")));
    ui::set_button_text(remove_fav_btn_, core::upper(t_(QStringLiteral("remove_favorite"))));
    ui::set_button_text(add_manual_btn_, core::upper(t_(QStringLiteral("add_manually"))));
    update_empty_line();
}

void FavoritesPanel::set_heading_widths()
{
    // The dots and the players keep their widths in every language: a heading wider than its
    // column ("Estado" over the dots) is cut, and its tool tip shows it whole. The name takes the
    // rest of the list.
    fav_tree_->setColumnWidth(FavoritesModel::StatusColumn, 50);
    fav_tree_->setColumnWidth(FavoritesModel::PlayersColumn, 80);
    fav_tree_->setColumnWidth(FavoritesModel::NameColumn, 220);
    // From here the header works out the name's width itself: a viewport 400 px wide leaves it 400
    // - 50 - 80 = 270.
    fav_tree_->header()->setSectionResizeMode(FavoritesModel::NameColumn, QHeaderView::Stretch);
}

void FavoritesPanel::show_live_status(const LiveIndex& index, bool servers_loaded)
{
    model_->set_live_status(index, servers_loaded);
}

void FavoritesPanel::refresh_favorites_list()
{
    model_->refresh();
}

// Acts on one favorite even when several rows are selected. The position is good only until the
// list changes, so callers use it at once and do not keep it.
std::optional<std::size_t> FavoritesPanel::selected_or_warn()
{
    // A negative row stands for no selection. The sign is tested before the cast, which would turn
    // -1 into a huge unsigned number.
    const int topmost = ui::topmost_selected_row(fav_tree_);
    const std::optional<std::size_t> index = topmost >= 0 && static_cast<std::size_t>(topmost) < book_.size()
        ? std::optional<std::size_t>(static_cast<std::size_t>(topmost))
        : std::nullopt;
    return selection_or_warning(index, dialogs_, window(), t_, QStringLiteral("select_favorite"));
}

std::optional<QString> FavoritesPanel::ask(const QString& title, const QString& prompt, const QString& initial,
                                           bool masked)
{
    return dialogs_.ask_text(window(), title, prompt, initial, masked);
}

void FavoritesPanel::add_server(const core::ServerRecord& record)
{
    if (record.ip.isEmpty()) {
        dialogs_.error(window(), t_(QStringLiteral("error")), t_(QStringLiteral("incomplete_server_info")));
        return;
    }
    // A server counts as listed by its address and game port alone, whatever its name. The check
    // comes before the password question, so nobody types a password for a server already in the
    // list.
    if (book_.contains(record.ip, QString::number(record.port))) {
        dialogs_.information(window(), t_(QStringLiteral("info")),
                             core::quoted_name(record.name) + u' ' + t_(QStringLiteral("already_in_favorites")));
        return;
    }
    QString password;
    if (record.password_protected) {
        // Only a missing answer ends the action here, with nothing added; an answer that is
        // present is passed on as it is.
        const std::optional<QString> answer =
            ask_join_password(dialogs_, window(), t_, t_(QStringLiteral("password")), record.name, join_form_());
        if (!answer) {
            return;
        }
        password = *answer;
    }
    emit add_requested(FavoritesBook::make(record.name, record.ip, record.port, record.query_port, password));
}

void FavoritesPanel::add_server_manually()
{
    // The callbacks lend ask_manual_server this panel's dialogs and texts. The join form is asked
    // for here, when the entry starts, so it follows the setting of that moment.
    const ManualEntryPrompts prompts{
        [this](const QString& title, const QString& prompt, const QString& initial, bool masked) {
            return ask(title, prompt, initial, masked);
        },
        [this](const QString& title, const QString& message) { dialogs_.warning(window(), title, message); },
        [this](core::PasswordProblem problem) { return t_(core::join_password_problem_text_key(problem)); },
        join_form_()};
    const std::optional<ManualServer> server = ask_manual_server(prompts, core::AMS2_CONFIG.default_port);
    if (!server) {
        return;
    }
    if (book_.contains(server->ip, QString::number(server->port))) {
        dialogs_.information(window(), t_(QStringLiteral("info")), t_(QStringLiteral("server_already_favorite")));
        return;
    }
    // The entry gives a single port, which is stored as both game port and query port: 27015 typed
    // becomes 27015 for each.
    emit add_requested(FavoritesBook::make(server->name, server->ip, server->port, server->port, server->password));
}

void FavoritesPanel::connect_to_favorite()
{
    const std::optional<std::size_t> index = selected_or_warn();
    if (!index) {
        return;
    }
    const Favorite& favorite = book_.at(*index);
    const std::optional<QString> port = port_text(favorite.port);
    // Each of these may be absent from a stored entry and is dereferenced below, so an entry
    // lacking one asks for no join.
    if (!favorite.ip || !port || !favorite.name) {
        return;
    }
    emit join_requested(core::JoinRequest{*favorite.ip, *port, QString(), *favorite.name});
}

void FavoritesPanel::show_favorite_details()
{
    const std::optional<std::size_t> index = selected_or_warn();
    if (!index) {
        return;
    }
    const Favorite& favorite = book_.at(*index);
    const std::optional<QString> game_port_text = port_text(favorite.port);
    // Two steps that may each fail: the stored port may have no text form, and its text may not
    // parse as a port. Either leaves parsed_port empty and leads to the error below.
    const std::optional<int> parsed_port = game_port_text ? core::parse_server_port(*game_port_text) : std::nullopt;
    if (!favorite.ip || !parsed_port || !favorite.name) {
        dialogs_.error(window(), t_(QStringLiteral("error")), t_(QStringLiteral("incomplete_server_info")));
        return;
    }
    const int port = parsed_port.value();
    core::ServerRecord record;
    const LiveIndex& live_index = model_->live_index();
    // servers_loaded has to be tested as well as the key, since forget_live_status only clears
    // that flag and leaves the old records in the index. The last test rejects an entry that holds
    // a null pointer.
    if (const auto live =
            live_index.constFind(core::ServerRecord::make_address_key(*favorite.ip, QString::number(port)));
        model_->servers_loaded() && live != live_index.constEnd() && *live) {
        record = **live;
    } else {
        // Only the name, the address and the two ports are known from a favorite; the other
        // members keep their defaults.
        record.name = *favorite.name;
        record.ip = *favorite.ip;
        record.port = port;
        // A favorite without a usable query port is asked on its game port.
        const std::optional<QString> query_port_text = port_text(favorite.query_port);
        const std::optional<int> parsed_query_port =
            query_port_text ? core::parse_server_port(*query_port_text) : std::nullopt;
        record.query_port = parsed_query_port.value_or(port);
    }
    emit details_requested(record);
}

void FavoritesPanel::change_favorite_password()
{
    const std::optional<std::size_t> index = selected_or_warn();
    if (!index) {
        return;
    }
    // A copy, not a reference into the book: the signal below changes the list, and the name is
    // still needed for the confirmation.
    const std::optional<QString> name = book_.at(*index).name;
    if (!name) {
        return;
    }
    const std::optional<QString> answer =
        ask_join_password(dialogs_, window(), t_, t_(QStringLiteral("change_password")), *name, join_form_());
    if (!answer) {
        return;
    }
    // A failed save has shown its error box by now; the password is changed in memory either way,
    // so the confirmation follows.
    emit password_change_requested(*index, *answer);
    dialogs_.information(window(), t_(QStringLiteral("success")),
                         t_(QStringLiteral("password_changed")) + u' ' + core::quoted_name(*name) + u'!');
    // A changed password is neither an added nor a removed row, so the connections made in the
    // constructor do not cover it and the rows are worked out again here.
    refresh_favorites_list();
}

void FavoritesPanel::remove_favorite()
{
    const std::optional<std::size_t> index = selected_or_warn();
    if (!index) {
        return;
    }
    // The favorite at the selected row's position: with two favorites of the same name, the one
    // the user picked. A favorite without a name is asked about under the name its row shows.
    const QString name = model_->index(static_cast<int>(*index), FavoritesModel::NameColumn).data().toString();
    if (!dialogs_.question(window(), t_(QStringLiteral("confirm")),
                           core::quoted_name(name) + u' ' + t_(QStringLiteral("remove_favorite_confirm")))) {
        return;
    }
    // No refresh is needed here, because the list's removed signal takes the row out of the model.
    emit remove_requested(*index);
}

}  // namespace lapwire::favorites
