/*
 * Shows the drivers on the listed servers in a modal window, with a search, a friends-only filter,
 * and buttons to join, see a server's details and add or remove a friend. The rows, their order
 * and the filters live in results_model_; this class feeds it, keeps the selection over its
 * changes and words the lines around the table. Rosters come in through show_rosters and friends
 * through set_friends; these two and the checkbox run through keep_selection, while the search box
 * goes straight to update_after_results_changed, where all four paths meet. Joins, details and
 * friend changes only go out as signals.
 */
#include "app/find_driver_window.h"

#include "app/child_window.h"
#include "app/friend_action.h"
#include "core/network_text.h"
#include "server_list/driver_search.h"
#include "server_list/server_row_delegate.h"
#include "server_list/server_table_model.h"
#include "ui_kit/button_row.h"
#include "ui_kit/dialogs.h"
#include "ui_kit/theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <optional>

namespace lapwire::app {

namespace {

constexpr int WINDOW_WIDTH = 760;
constexpr int WINDOW_HEIGHT = 560;
// Servers named in the status line when some did not answer; the rest are counted.
constexpr int SILENT_NAMES_SHOWN = 3;

// The server list's delegate paints these rows too: the lock, and names cut off with a tool tip.
static_assert(int(list::DriverResultsModel::LockColumn) == int(list::ServerTableModel::LockColumn));
// The driver takes the place of the server's name and the server that of the map. Reordering
// either enum stops the build here instead of painting the wrong cells.
static_assert(int(list::DriverResultsModel::DriverColumn) == int(list::ServerTableModel::NameColumn));
static_assert(int(list::DriverResultsModel::ServerColumn) == int(list::ServerTableModel::MapColumn));

}  // namespace

// The layout has to exist before the build functions run, since each fetches it through layout()
// and appends to it; their order is the order on screen. build_buttons also needs the view that
// build_results makes. The status line stays empty until the first change of rosters, friends,
// search or filter. The window deletes itself on closing, so it has to be made with new.
FindDriverWindow::FindDriverWindow(QWidget* root, const ui::Theme& theme, core::Translate t, ui::Dialogs& dialogs)
    : QDialog(root), t_(std::move(t)), dialogs_(dialogs), results_model_(new list::DriverResultsModel(this))
{
    setup_child_window(this, root, theme.colors, t_(QStringLiteral("find_driver")), WINDOW_WIDTH, WINDOW_HEIGHT);
    setObjectName(QStringLiteral("find_driver_window"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 20, 25, 0);
    layout->setSpacing(0);
    build_search(theme);
    build_results(theme);
    build_buttons(theme);
    search_box_->setFocus();
}

void FindDriverWindow::build_search(const ui::Theme& theme)
{
    const ui::Palette& colors = theme.colors;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    QLabel* heading =
        ui::make_plain_label(this, t_(QStringLiteral("find_driver")), ui::ui_font(14, true), colors.accent);
    layout->addWidget(heading);
    layout->addSpacing(12);
    search_box_ = new QLineEdit(this);
    search_box_->setObjectName(QStringLiteral("driver_search"));
    search_box_->setFont(ui::ui_font(11));
    search_box_->setPlaceholderText(t_(QStringLiteral("driver_search")));
    search_box_->setAccessibleName(t_(QStringLiteral("driver_search")));
    // Has to come before the loop below: the button is a child of the field only once it is
    // enabled.
    search_box_->setClearButtonEnabled(true);
    // The clear button inside the field shows no text; screen readers get its name.
    for (QToolButton* clear : search_box_->findChildren<QToolButton*>()) {
        clear->setAccessibleName(t_(QStringLiteral("clear_search")));
    }
    search_box_->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %2; padding: 3px; }")
            .arg(colors.bg_medium, colors.text));
    // Typing does not put a selection back as keep_selection does; a search that leaves a single
    // row gets that row selected in update_after_results_changed.
    connect(search_box_, &QLineEdit::textChanged, this, [this](const QString& text) {
        results_model_->set_search(text);
        update_after_results_changed();
    });
    friends_only_box_ = new QCheckBox(t_(QStringLiteral("friends_only")), this);
    friends_only_box_->setObjectName(QStringLiteral("friends_only_cb"));
    friends_only_box_->setFont(ui::ui_font(10));
    friends_only_box_->setCursor(Qt::PointingHandCursor);
    friends_only_box_->setAccessibleName(friends_only_box_->text());
    friends_only_box_->setStyleSheet(
        QStringLiteral("QCheckBox { color: %1; background: transparent; spacing: 5px; }"
                       "QCheckBox::indicator { width: 13px; height: 13px; background: %2; border: 1px solid %3; }"
                       "QCheckBox::indicator:checked { background: %4; }")
            .arg(colors.text, colors.bg_medium, colors.text_secondary, colors.accent));
    // The filter adds and removes rows, so the selected driver's row number may change;
    // keep_selection finds the driver again where they are still listed.
    connect(friends_only_box_, &QCheckBox::toggled, this, [this](bool on) {
        keep_selection([this, on] {
            if (on) {
                results_model_->set_friends_only();
            } else {
                results_model_->set_all_drivers();
            }
        });
    });
    auto* search_row = new QHBoxLayout;
    search_row->setContentsMargins(0, 0, 0, 0);
    search_row->setSpacing(12);
    search_row->addWidget(search_box_, 1);
    search_row->addWidget(friends_only_box_);
    layout->addLayout(search_row);
    layout->addSpacing(6);
    live_updates_hint_ =
        ui::make_plain_label(this, t_(QStringLiteral("friends_live_hint")), ui::ui_font(9), colors.text_secondary);
    live_updates_hint_->setObjectName(QStringLiteral("friends_live_hint"));
    live_updates_hint_->setAccessibleName(live_updates_hint_->text());
    live_updates_hint_->setWordWrap(true);
    layout->addWidget(live_updates_hint_);
    layout->addSpacing(4);
    status_line_ = ui::make_plain_label(this, QString(), ui::ui_font(9), colors.text_secondary);
    status_line_->setObjectName(QStringLiteral("rosters_status"));
    status_line_->setWordWrap(true);
    // Holds some height for short texts, so that the table below moves less as the text grows and
    // shrinks.
    status_line_->setMinimumHeight(32);
    layout->addWidget(status_line_);
    layout->addSpacing(6);
}

// The table and the no-match line share one grid cell, so that the line lies over the middle of
// the empty table and takes no room of its own.
void FindDriverWindow::build_results(const ui::Theme& theme)
{
    auto* area = new QWidget(this);
    auto* area_layout = new QGridLayout(area);
    area_layout->setContentsMargins(0, 0, 0, 0);
    results_view_ = new QTreeView(area);
    results_view_->setObjectName(QStringLiteral("driver_results"));
    // Set before the header is touched: the sections sized below exist only once the view has a
    // model.
    results_view_->setModel(results_model_);
    set_up_list_view(results_view_, theme.colors, 16);
    results_view_->setSelectionMode(QAbstractItemView::SingleSelection);
    results_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    results_view_->setAccessibleName(t_(QStringLiteral("find_driver")));
    auto* delegate = new list::ServerRowDelegate(QColor(theme.colors.list_text), results_view_);
    delegate->set_lock_image(theme.red_lock_image);
    // Friends carry the server list's mark before their names.
    delegate->set_mark_color(QColor(theme.colors.accent));
    results_model_->set_friend_text(t_(QStringLiteral("friend_mark")));
    // The lock shows in one of two ways: as the theme's image, painted by the delegate, or, where
    // the theme has none, as the model's symbol.
    results_model_->set_lock_symbol_shown(!theme.red_lock_image);
    results_model_->set_not_seen_text(t_(QStringLiteral("friend_not_seen")));
    results_view_->setItemDelegate(delegate);
    results_model_->set_headings({t_(QStringLiteral("password")), t_(QStringLiteral("driver_column")),
                                  t_(QStringLiteral("name")), t_(QStringLiteral("players")),
                                  t_(QStringLiteral("ping"))});
    QHeaderView* header = results_view_->header();
    header->setSectionResizeMode(QHeaderView::Fixed);
    // The lock cells are as wide as the list's, whatever their heading (cut, with a tool tip).
    header->resizeSection(list::DriverResultsModel::LockColumn, 50);
    header->resizeSection(list::DriverResultsModel::DriverColumn, 200);
    header->resizeSection(list::DriverResultsModel::PlayersColumn, 80);
    header->resizeSection(list::DriverResultsModel::PingColumn, 60);
    // The server's name gets what the fixed columns leave: 760 less the two margins of 25 is 710,
    // less 50 + 200 + 80 + 60 leaves 320, from which the frame and a scroll bar still go.
    header->setSectionResizeMode(list::DriverResultsModel::ServerColumn, QHeaderView::Stretch);
    // A tree view's header stretches its last section by default, which would widen the ping
    // column as well.
    header->setStretchLastSection(false);
    // The headings sort; the window starts with the friends first, then by name, which the arrow
    // on the driver heading shows.
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    sort_results(list::DriverResultsModel::DriverColumn, Qt::AscendingOrder);
    // The header moves its arrow by itself before this signal arrives, so both branches set it
    // again from the order the model holds.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == list::DriverResultsModel::LockColumn) {
            // The lock does not sort: the arrow stays where it was.
            sort_results(results_model_->sort_column(), results_model_->sort_order());
            return;
        }
        // A new column starts ascending and a further click on it turns the order round. As the
        // window opens sorted by driver ascending, a first click on that heading gives descending,
        // while a first click on ping gives ascending.
        const bool again = section == results_model_->sort_column();
        sort_results(section,
                     again && results_model_->sort_order() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                 : Qt::AscendingOrder);
    });
    // A double click joins, as in the server list.
    connect(results_view_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // A friend seen on no server has a row without a server, which gets the message instead.
        // The pointer held here keeps the record alive while the signal's receivers run.
        if (const auto server = results_model_->server(index.row())) {
            emit join_requested(*server);
        } else if (results_model_->not_seen(index.row())) {
            warn_not_driving();
        }
    });
    area_layout->addWidget(results_view_, 0, 0);
    no_match_line_ =
        ui::make_plain_label(area, t_(QStringLiteral("no_driver_found")), ui::ui_font(11), theme.colors.list_text);
    no_match_line_->setObjectName(QStringLiteral("no_driver_match"));
    // Clicks on the text reach the table underneath.
    no_match_line_->setAttribute(Qt::WA_TransparentForMouseEvents);
    area_layout->addWidget(no_match_line_, 0, 0, Qt::AlignCenter);
    no_match_line_->hide();
    static_cast<QVBoxLayout*>(layout())->addWidget(area, 1);
}

void FindDriverWindow::build_buttons(const ui::Theme& theme)
{
    const ui::Palette& colors = theme.colors;
    connect_btn_ = make_window_button(this, colors, ui::WindowButtonRole::main,
                                      core::upper(t_(QStringLiteral("connect"))), QStringLiteral("connect_btn"));
    details_btn_ = make_window_button(this, colors, ui::WindowButtonRole::other,
                                      core::upper(t_(QStringLiteral("details"))), QStringLiteral("details_btn"));
    close_btn_ = make_window_button(this, colors, ui::WindowButtonRole::other, core::upper(t_(QStringLiteral("close"))),
                                    QStringLiteral("close_btn"));
    friend_btn_ = make_window_button(this, colors, ui::WindowButtonRole::other,
                                     core::upper(t_(QStringLiteral("add_friend"))), QStringLiteral("friend_btn"));
    // Works on the view's rows through the function given to it, which answers nothing for a row
    // outside the model, such as -1 when none is selected.
    friend_action_ = new FriendAction(
        results_view_, friend_btn_,
        [this](int row) {
            // A friend seen on no server has a row too, so that they can be removed from it.
            return row >= 0 && row < results_model_->rowCount() ? std::optional<QString>(results_model_->driver(row))
                                                                : std::nullopt;
        },
        t_, dialogs_, this);
    // The window changes no friend itself: the requests go out as its own signals, and the rows
    // follow when set_friends is called.
    connect(friend_action_, &FriendAction::add_requested, this, &FindDriverWindow::friend_add_requested);
    connect(friend_action_, &FriendAction::remove_requested, this, &FindDriverWindow::friend_remove_requested);
    // Both buttons take their server from selected_server_or_warn, so that a missing selection and
    // a friend who is not driving are answered alike.
    ui::emit_selection_on_click(connect_btn_, this, &FindDriverWindow::selected_server_or_warn,
                                &FindDriverWindow::join_requested);
    ui::emit_selection_on_click(details_btn_, this, &FindDriverWindow::selected_server_or_warn,
                                &FindDriverWindow::details_requested);
    connect(close_btn_, &QPushButton::clicked, this, &QDialog::close);
    static_cast<QVBoxLayout*>(layout())->addLayout(ui::make_button_row(
        {connect_btn_, details_btn_, friend_btn_, nullptr, close_btn_}, ui::WINDOW_BUTTON_ROW_MARGINS));
}

// The keys go to the friend button before the model changes, because keep_selection ends by
// updating that button, which should go by the new friends.
void FindDriverWindow::set_friends(const core::FriendsOnServers& friends_on)
{
    QSet<QString> keys;
    for (const core::FriendName& listed : friends_on.friends) {
        keys.insert(listed.key);
    }
    friend_action_->set_friend_keys(keys);
    keep_selection([this, &friends_on] { results_model_->set_friends_on(friends_on); });
}

// Every change of order goes through here, so that the arrow and the rows agree.
void FindDriverWindow::sort_results(int column, Qt::SortOrder order)
{
    results_view_->header()->setSortIndicator(column, order);
    results_model_->sort(column, order);
}

// The hint is for the time live updates are off, hence the reversed flag.
void FindDriverWindow::set_live_updates_on(bool on)
{
    live_updates_hint_->setVisible(!on);
}

// Runs `change` on the model, then selects the same driver on the same server again, whatever row
// they are in now: selected in row 4 and listed in row 1 afterwards, they are found in row 1. A
// driver who has left or moved to another server is not found, and nothing is put back. `change`
// runs before this returns, so callers may capture by reference.
void FindDriverWindow::keep_selection(const std::function<void()>& change)
{
    // The selection counts, not the current index: a screen reader selects without moving it.
    const int selected_row = ui::topmost_selected_row(results_view_);
    const QString selected_driver = results_model_->driver(selected_row);
    // Name and server are read before the change, as the row number means nothing after it. With
    // no selection the row is -1, which the model's driver() and server() have to accept. Holding
    // the old record also keeps its address from being reused, so that comparing pointers below
    // stays sound.
    const std::shared_ptr<core::ServerRecord> selected_server = results_model_->server(selected_row);
    change();
    for (int row = 0; selected_row >= 0 && row < results_model_->rowCount(); ++row) {
        // A friend on no server has a null server before and after, so the name alone decides. Of
        // two drivers with one name on one server, the first row is taken.
        if (results_model_->server(row) == selected_server && results_model_->driver(row) == selected_driver) {
            results_view_->selectionModel()->setCurrentIndex(
                results_model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            break;
        }
    }
    update_after_results_changed();
}

// The common end of each change to the rows. The row is selected first, so that the friend button
// is updated for the selection as it finally stands.
void FindDriverWindow::update_after_results_changed()
{
    // A search that leaves one driver has chosen them: CONNECT, DETAILS and the friend button act
    // on that row at once.
    if (results_model_->rowCount() == 1 && ui::topmost_selected_row(results_view_) < 0) {
        results_view_->selectionModel()->setCurrentIndex(
            results_model_->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    update_no_match_line();
    friend_action_->update();
    update_status_line();
}

void FindDriverWindow::show_rosters(const core::RosterList& rosters, const core::FriendsOnServers& friends_on,
                                    bool list_loaded, std::size_t asked, std::size_t settled)
{
    // Stored before the rows change: keep_selection ends in update_status_line, which reads all
    // three.
    list_loaded_ = list_loaded;
    asked_ = asked;
    settled_ = settled;
    // The selected driver stays selected when fresh rosters still list them on the same server.
    keep_selection([this, &rosters, &friends_on] { results_model_->set_rosters(rosters, friends_on); });
}

void FindDriverWindow::update_status_line()
{
    if (!list_loaded_) {
        status_line_->setText(t_(QStringLiteral("rosters_after_load")));
        return;
    }
    // Totals over all rosters, whatever the search or the filter hides. Only servers with a driver
    // count: rosters of 5, 0 and 2 drivers give 7 drivers on 2 servers.
    std::size_t drivers = 0;
    std::size_t servers = 0;
    QStringList silent;
    for (const core::ServerRoster& roster : results_model_->rosters()) {
        drivers += static_cast<std::size_t>(roster.drivers.size());
        servers += roster.drivers.isEmpty() ? 0 : 1;
        if (roster.state == core::ServerRoster::State::silent) {
            silent.append(roster.server->name);
        }
    }
    // How many friends drive comes first with friends only on (of those the search leaves);
    // otherwise, while a search is typed, how many of the drivers known so far it finds.
    QStringList lines;
    if (results_model_->friends_only()) {
        lines.append(t_(QStringLiteral("friends_driving"))
                         .arg(results_model_->friends_driving())
                         .arg(results_model_->friends_matching()));
    } else if (!search_box_->text().trimmed().isEmpty()) {
        lines.append(t_(QStringLiteral("driver_matches")).arg(results_model_->rowCount()).arg(drivers));
    }
    // While answers are still due, the progress takes the place of the totals and of the silent
    // servers, which are named once all have settled. With none asked, 0 of 0 counts as done.
    if (settled_ < asked_) {
        lines.append(t_(QStringLiteral("rosters_asking")).arg(settled_).arg(asked_));
        status_line_->setText(lines.join(u'\n'));
        return;
    }
    // The totals appear only where neither the friends nor a search has given a line.
    if (lines.isEmpty()) {
        lines.append(t_(QStringLiteral("rosters_done")).arg(drivers).arg(servers));
    }
    if (!silent.isEmpty()) {
        // Signed, so that fewer names than the limit give a negative number and no count: 2 silent
        // servers give -1 and both names, 5 give three names and "+2".
        const qsizetype more = silent.size() - SILENT_NAMES_SHOWN;
        QStringList named;
        for (const QString& name : silent.mid(0, SILENT_NAMES_SHOWN)) {
            named.append(core::quoted_name(name));
        }
        if (more > 0) {
            named.append(QStringLiteral("+%1").arg(more));
        }
        lines.append(t_(QStringLiteral("rosters_silent")).arg(named.join(QStringLiteral(", "))));
    }
    status_line_->setText(lines.join(u'\n'));
    // The tool tip has every silent server on a line of its own, those the status line only counts
    // included.
    status_line_->setToolTip(silent.isEmpty() ? QString() : ui::plain_tool_tip(silent.join(u'\n')));
}

// Leaves the selection, the friend button and the lines around the table alone, so it is for new
// values in the rows there are. A change that adds or removes rows has to go through
// keep_selection.
void FindDriverWindow::refresh_values()
{
    results_model_->refresh_values();
}

void FindDriverWindow::update_no_match_line()
{
    // Only when a search hides drivers there are: an empty list before the rosters is said by the
    // status line.
    // With friends only on and no friends at all, the line says how to get some.
    const bool no_friends = results_model_->friends_only() && results_model_->friends_count() == 0;
    // Having no friends is said at once, whatever is typed or known. Otherwise it takes all three:
    // no rows, a typed search (blanks do not count) and at least one roster.
    const bool nothing_found = no_friends ||
        (results_model_->rowCount() == 0 && !search_box_->text().trimmed().isEmpty() &&
         results_model_->rosters().size() > 0);
    // One label serves both cases, so its text is set anew each time.
    no_match_line_->setText(t_(no_friends ? QStringLiteral("no_friends_yet") : QStringLiteral("no_driver_found")));
    no_match_line_->setVisible(nothing_found);
    if (nothing_found) {
        no_match_line_->raise();
    }
}

std::shared_ptr<core::ServerRecord> FindDriverWindow::selected_server_or_warn()
{
    // Like the server list's buttons, act on the selected row; a selection made without moving the
    // current index (as a screen reader's is) counts, and a current row that is not selected does not.
    const int row = ui::topmost_selected_row(results_view_);
    // Asked before the server is fetched: such a friend has no server, so the code below would
    // tell the user to select a driver although one is selected.
    if (results_model_->not_seen(row)) {
        warn_not_driving();
        return nullptr;
    }
    // Null when nothing is selected; selection_or_warning then has the text to show for it.
    std::shared_ptr<core::ServerRecord> server = row >= 0 ? results_model_->server(row) : nullptr;
    return selection_or_warning(std::move(server), dialogs_, this, t_, QStringLiteral("select_driver"));
}

// Shared by the double click and the buttons, so that both say the same about a friend seen on no
// server.
void FindDriverWindow::warn_not_driving()
{
    dialogs_.warning(this, t_(QStringLiteral("find_driver")), t_(QStringLiteral("friend_not_driving")));
}

}  // namespace lapwire::app
