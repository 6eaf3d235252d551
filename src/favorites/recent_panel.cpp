/*
 * Shows the recent servers in a tree view above the action buttons, and turns what the user does
 * into signals that carry a join request, a server record or a wish to clear the list. The panel
 * reads the list and leaves changing it to others. Its model is refreshed when the list reports a
 * change, each minute while visible, when the panel is shown, and on a new language or live
 * status. A row's number doubles as its position in the list, so the two have to be kept in step.
 */
#include "favorites/recent_panel.h"

#include "core/network_text.h"
#include "favorites/list_delegates.h"
#include "favorites/user_lists.h"
#include "ui_kit/button_row.h"
#include "ui_kit/dialogs.h"
#include "ui_kit/theme.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace lapwire::favorites {

namespace {

// The status dots' column, as the favorites' list has it.
constexpr int STATUS_WIDTH = 50;
constexpr int LIST_WIDTH = 350;
// Room around a cell's text: the item's margins and a little air.
constexpr int CELL_PADDING = 12;

// The widest text the joined column can show in the language: every kind of "ago" at its longest,
// and a date.
int joined_width(const QFontMetrics& metrics, const core::Translate& t)
{
    const QDateTime now(QDate(2026, 12, 28), QTime(23, 59), Qt::UTC);
    int widest = 0;
    // One sample for each branch of joined_ago_text(): now, 59 minutes, 23 hours, 36 hours for the
    // single day, 29 days, and 300 days, which is past the 30-day limit and so gives a date. The
    // counts have two digits where the branch allows it. A new branch there needs a sample here.
    for (const qint64 seconds_ago : {0LL, 59LL * 60, 23LL * 3600, 36LL * 3600, 29LL * 86400, 300LL * 86400}) {
        widest = std::max(widest, metrics.horizontalAdvance(joined_ago_text(now.addSecs(-seconds_ago), now, t)));
    }
    return widest;
}

}  // namespace

// The panel and its model keep a reference to the servers inside the list, so the list must
// outlive both. The list and the buttons are built before retranslate() runs, because they are
// made without texts and it writes to them all.
RecentPanel::RecentPanel(const ui::Theme& theme, core::Translate t, ui::Dialogs& dialogs, const RecentList& list,
                         QWidget* parent)
    : QWidget(parent), t_(std::move(t)), dialogs_(dialogs), recent_(list.book())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build_list(theme);
    build_buttons(theme);
    // A minute is the finest step the "ago" texts have, so ticking faster would change nothing on
    // screen.
    ago_timer_.setInterval(std::chrono::minutes(1));
    connect(&ago_timer_, &QTimer::timeout, this, [this] {
        // A hidden panel skips the tick and catches up in showEvent(). The model's own refresh is
        // enough here, since passing time does not reorder the servers and the selection stays.
        if (isVisible()) {
            model_->refresh();
        }
    });
    ago_timer_.start();
    retranslate();
    connect(&list, &RecentList::changed, this, &RecentPanel::refresh);
}

void RecentPanel::build_list(const ui::Theme& theme)
{
    model_ = new RecentModel(recent_, t_, &QDateTime::currentDateTimeUtc, this);
    view_ = new QTreeView(this);
    view_->setObjectName(QStringLiteral("recent_tree"));
    view_->setModel(model_);
    ui::set_up_list_view(view_, theme.colors, 12);
    view_->setItemDelegateForColumn(RecentModel::StatusColumn,
                                    new StatusDotDelegate(theme, RecentModel::StatusRole, view_));
    view_->setItemDelegateForColumn(RecentModel::NameColumn, new NameDelegate(view_));
    QHeaderView* header = view_->header();
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    view_->setMinimumWidth(LIST_WIDTH + 14);
    // An empty list says what will fill it, in the middle of the white area.
    empty_line_ = ui::add_empty_list_line(view_, theme.colors, QStringLiteral("recent_empty"));
    // The number of rows changes only through a reset, so this catches the list becoming empty or
    // filled whichever caller started the refresh.
    connect(model_, &QAbstractItemModel::modelReset, this, &RecentPanel::update_empty_line);
    connect(view_, &QTreeView::doubleClicked, this, &RecentPanel::connect_to_recent);
    // The cast relies on the constructor having installed a QVBoxLayout before calling this
    // method.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(view_, 1);
    layout->addSpacing(10);
}

void RecentPanel::build_buttons(const ui::Theme& theme)
{
    const ui::Palette& colors = theme.colors;
    auto* buttons = new QWidget(this);
    buttons->setStyleSheet(QStringLiteral("background: %1;").arg(colors.bg_dark));
    auto* buttons_layout = new QVBoxLayout(buttons);
    buttons_layout->setContentsMargins(0, 5, 0, 5);
    buttons_layout->setSpacing(6);
    // The buttons start with empty texts; retranslate() fills them in, and does so again on a
    // language change.
    connect_btn_ = ui::make_action_button(buttons, QString(), theme.button_font(10),
                                          ui::primary_button_look(colors, 10, 10), theme.icon("connect_to_server"));
    details_btn_ = ui::make_action_button(buttons, QString(), theme.button_font(9),
                                          ui::secondary_button_look(colors, 10, 8), theme.icon("details"));
    add_favorite_btn_ =
        ui::make_action_button(buttons, QString(), theme.button_font(9), ui::secondary_button_look(colors, 10, 8),
                               theme.icon("add_to_favorites"));
    // A copy of the secondary look in which just the text colour differs, so the other buttons are
    // not affected.
    ui::ButtonLook clear_look = ui::secondary_button_look(colors, 10, 8);
    clear_look.foreground = colors.error;
    clear_btn_ =
        ui::make_action_button(buttons, QString(), theme.button_font(9), clear_look, theme.icon("delete_favorite"));
    for (QPushButton* button : {connect_btn_, details_btn_, add_favorite_btn_, clear_btn_}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons_layout->addWidget(button);
    }
    connect(connect_btn_, &QPushButton::clicked, this, &RecentPanel::connect_to_recent);
    connect(details_btn_, &QPushButton::clicked, this, &RecentPanel::show_recent_details);
    connect(add_favorite_btn_, &QPushButton::clicked, this, &RecentPanel::add_recent_to_favorites);
    connect(clear_btn_, &QPushButton::clicked, this, &RecentPanel::clear_recent);
    layout()->addWidget(buttons);
}

void RecentPanel::retranslate()
{
    view_->setAccessibleName(t_(QStringLiteral("recent_servers")));
    // The order must match RecentModel::Column, because headerData() picks a heading by its
    // section number.
    model_->set_headings({t_(QStringLiteral("status")), t_(QStringLiteral("server")), t_(QStringLiteral("players")),
                          t_(QStringLiteral("joined_column"))});
    // Measured again for each language, since the width of the joined column depends on the
    // translated texts.
    set_heading_widths();
    empty_line_->setText(t_(QStringLiteral("no_recent")));
    empty_line_->setAccessibleName(empty_line_->text());
    ui::set_button_text(connect_btn_, core::upper(t_(QStringLiteral("connect"))));
    ui::set_button_text(details_btn_, core::upper(t_(QStringLiteral("details"))));
    ui::set_button_text(add_favorite_btn_, core::upper(t_(QStringLiteral("add_favorite"))));
    ui::set_button_text(clear_btn_, core::upper(t_(QStringLiteral("clear_recent"))));
    // The "ago" texts are in the language too.
    model_->refresh();
    update_empty_line();
}

void RecentPanel::set_heading_widths()
{
    // The dots, the players and the times are as wide as what they show needs, whatever their
    // heading: a heading wider than that is cut, and its tool tip shows it whole. The name takes
    // the rest of the list.
    const QFontMetrics cells(ui::ui_font(9));
    // Room for two digits on both sides of the slash.
    const int players = cells.horizontalAdvance(QStringLiteral("88/88")) + CELL_PADDING;
    const int joined = joined_width(cells, t_) + CELL_PADDING;
    view_->setColumnWidth(RecentModel::StatusColumn, STATUS_WIDTH);
    view_->setColumnWidth(RecentModel::PlayersColumn, players);
    view_->setColumnWidth(RecentModel::JoinedColumn, joined);
    // If the players took 50 and the times 90, the name would get 350 - 50 - 50 - 90 = 160. With
    // times 230 wide just 20 would be left, so the floor of 80 applies.
    view_->setColumnWidth(RecentModel::NameColumn, std::max(80, LIST_WIDTH - STATUS_WIDTH - players - joined));
    // Replaces the fixed mode for this one column, which from then on follows the width of the
    // view. The section has to exist already, so the model must be set on the view first.
    view_->header()->setSectionResizeMode(RecentModel::NameColumn, QHeaderView::Stretch);
}

void RecentPanel::update_empty_line()
{
    empty_line_->setVisible(model_->rowCount() == 0);
}

void RecentPanel::show_live_status(const core::ServerIndex& index, bool servers_loaded)
{
    model_->set_live_status(index, servers_loaded);
}

void RecentPanel::refresh()
{
    // A join moves its server to the top; the selection goes with the servers, not the rows.
    QSet<QString> selected;
    // The keys are collected before the model refreshes, because a reset clears the selection.
    // With B selected in A, B, C, joining C gives C, A, B, and B is found again by its key in the
    // last row.
    for (const QModelIndex& row : view_->selectionModel()->selectedRows()) {
        selected.insert(row.data(RecentModel::AddressRole).toString());
    }
    model_->refresh();
    if (!selected.isEmpty()) {
        QItemSelection selection;
        // A selected server that has left the list matches no row and simply drops out of the
        // selection.
        for (int row = 0; row < model_->rowCount(); ++row) {
            if (selected.contains(model_->index(row, 0).data(RecentModel::AddressRole).toString())) {
                selection.select(model_->index(row, 0), model_->index(row, RecentModel::ColumnCount - 1));
            }
        }
        // The whole selection is applied in one call, replacing whatever the refresh left, so
        // listeners do not see it grow row by row.
        view_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    update_empty_line();
}

void RecentPanel::showEvent(QShowEvent* event)
{
    // The times went on while another view was in front.
    model_->refresh();
    QWidget::showEvent(event);
}

std::optional<std::size_t> RecentPanel::selected_or_warn()
{
    // The model builds row i from entry i of the list, so the row number can be used as the index.
    // A negative row, or one past the end of the list, counts as no selection. Callers must stop
    // when nothing comes back.
    const int topmost = ui::topmost_selected_row(view_);
    const std::optional<std::size_t> index = topmost >= 0 && static_cast<std::size_t>(topmost) < recent_.size()
        ? std::optional<std::size_t>(static_cast<std::size_t>(topmost))
        : std::nullopt;
    return ui::selection_or_warning(index, dialogs_, window(), t_, QStringLiteral("select_server"));
}

core::ServerRecord RecentPanel::record_of(const RecentServer& server) const
{
    const QString port = QString::number(server.port);
    const core::ServerIndex& index = model_->live_index();
    // forget_live_status() clears the loaded flag but keeps the old index, so the flag is checked
    // as well as the lookup. The end test has to come before the entry is read, and a null entry
    // falls through to the record made below.
    if (const auto live = index.constFind(core::ServerRecord::make_address_key(server.ip, port));
        model_->servers_loaded() && live != index.constEnd() && *live) {
        return **live;
    }
    core::ServerRecord record;
    // The same fallback as in the model's row_for(), so the record carries the name the row shows.
    record.name = server.name.trimmed().isEmpty() ? server.ip + u':' + port : server.name;
    record.ip = server.ip;
    record.port = server.port;
    // Asked on its game port when the list never said where it answers queries.
    record.query_port = server.query_port > 0 ? server.query_port : server.port;
    return record;
}

void RecentPanel::connect_to_recent()
{
    const std::optional<std::size_t> index = selected_or_warn();
    if (!index) {
        return;
    }
    // The address and port come from the recent entry, while the name comes from the record, which
    // is the live one when the last load had the server.
    const RecentServer& server = recent_.at(*index);
    const core::ServerRecord record = record_of(server);
    emit join_requested(core::JoinRequest{server.ip, QString::number(server.port), QString(), record.name});
}

void RecentPanel::show_recent_details()
{
    const std::optional<std::size_t> index = selected_or_warn();
    if (!index) {
        return;
    }
    const RecentServer& server = recent_.at(*index);
    emit details_requested(record_of(server));
}

void RecentPanel::add_recent_to_favorites()
{
    const std::optional<std::size_t> index = selected_or_warn();
    if (!index) {
        return;
    }
    // record_of() returns a record of its own, so a receiver that changes the recent list does not
    // disturb what it was handed.
    emit add_to_favorites_requested(record_of(recent_.at(*index)));
}

void RecentPanel::clear_recent()
{
    // With nothing to clear, the user is not asked.
    if (recent_.size() == 0) {
        return;
    }
    if (!dialogs_.question(window(), t_(QStringLiteral("confirm")), t_(QStringLiteral("clear_recent_confirm")))) {
        return;
    }
    // The rows are still there at this point. They go when the list reports its change and
    // refresh() runs, which also brings up the empty line.
    emit clear_requested();
}

}  // namespace lapwire::favorites
