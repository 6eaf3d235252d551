/*
 * Shows one server in a dialog, first from the record at hand and then from the server's own
 * answer. The constructor builds the widgets, fills them with show_record() and asks through
 * refresh(); the answer comes back by signal to show_details(). What the server last said is kept
 * in the fresh_ members, which outrank record_ when the window decides whether the server is full
 * or needs a password. A wait for a seat is run by the watch: the window follows it through
 * signals, and letting go of it is not the same as cancelling it. Closing sets closed_, which code
 * resuming after a password prompt checks before going on.
 */
#include "app/server_details_window.h"

#include "app/child_window.h"
#include "charts/activity_chart.h"
#include "charts/week_heat_map.h"
#include "app/friend_action.h"
#include "app/details_tables.h"
#include "core/network_text.h"
#include "discovery/server_details_query.h"
#include "ui_kit/button_row.h"
#include "ui_kit/dialogs.h"
#include "ui_kit/theme.h"
#include "watch/seat_wait.h"
#include "watch/watch.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTime>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace lapwire::app {

namespace {

constexpr int WINDOW_WIDTH = 640;
// The window keeps the height it had before the history's charts came in, so that it still fits a
// laptop's 768-pixel screen: the two tables gave up the room the charts take (they scroll).
constexpr int WINDOW_HEIGHT = 720;
// The history's charts, or the line saying there is none yet, in the same room either way.
constexpr int HISTORY_HEIGHT = 130;
// The charts' block takes its own height plus the 16 pixels of spacing build_history() puts above
// it, and each of the two tables gives up half of that: 205 - (130 + 16) / 2 = 205 - 73 = 132. A
// change to that spacing has to be repeated here.
constexpr int TABLE_HEIGHT = 205 - (HISTORY_HEIGHT + 16) / 2;
// What the chart of the last days spans.
constexpr std::int64_t LAST_DAYS_SECONDS = 7 * 24 * 3600;
// A value still awaited from the server, and one it did not give.
constexpr QChar WAITING{0x2026};
constexpr QChar UNKNOWN{u'-'};

// Local wall-clock time for the wait's status line, such as 18:04:09, so that the user can tell
// one check's report from the next.
QString now_text()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

// The order of the body matters: widgets first, then the answer's connection, then the first
// values and the first question. The theme is used while building and is not kept here.
ServerDetailsWindow::ServerDetailsWindow(QWidget* root, const ui::Theme& theme, core::Translate t, ui::Dialogs& dialogs,
                                         core::ServerRecord record, std::optional<QString> stored_password,
                                         watch::Watch& watch)
    : QDialog(root), t_(std::move(t)), dialogs_(dialogs), record_(std::move(record)),
      stored_password_(std::move(stored_password)), query_(new discovery::ServerDetailsQuery(this)), watch_(watch)
{
    // Reads record_ and not the parameter, which the initializer list has already moved from.
    setup_child_window(this, root, theme.colors, core::quoted_name(record_.name), WINDOW_WIDTH, WINDOW_HEIGHT);
    setObjectName(QStringLiteral("details_window"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 20, 25, 0);
    layout->setSpacing(0);

    // The call order is the order down the window. build_buttons() has to come last, as it puts
    // CONNECT into the row made by build_summary(), ADD FRIEND into the row made by
    // build_tables(), and hands the player table to the friend action.
    build_summary(theme);
    build_tables(theme);
    build_history(theme);
    build_wait_line(theme);
    build_buttons(theme);

    // Connected before refresh() asks, so that no answer can come while nobody listens.
    connect(query_, &discovery::ServerDetailsQuery::answered, this, &ServerDetailsWindow::show_details);

    // Needs the buttons to exist, since it ends in update_wait_button().
    show_record();
    refresh();
    // Opened again on a server the watch still waits on: the wait shows here again.
    if (watch::SeatWait* wait = watch_.seat_wait(record_.address_key())) {
        // Followed before the button is updated, because the button's text and visibility are read
        // from wait_. The status line says the server is being asked until the wait reports its
        // next check.
        follow(wait);
        wait_status_->setText(t_(QStringLiteral("asking_server")));
        update_wait_button();
    }
}

// Does not cancel a wait: follow(nullptr) disconnects from it and marks it as not shown, while the
// watch may keep it running. That is why the constructor looks for one under the same address key.
ServerDetailsWindow::~ServerDetailsWindow()
{
    // Before any widget goes: nothing asked may arrive any more.
    follow(nullptr);
    query_->cancel();
}

// CLOSE, the title bar and the close() in on_seat_free() come here too, as QDialog turns closing a
// visible dialog into reject(), which calls done(). closed_ outlasts the call for ask_password()
// and the delayed prompt in on_password_needed(), which may resume before the window is deleted.
void ServerDetailsWindow::done(int result)
{
    // At once, not when the deferred delete comes: an answer already on its way could otherwise
    // still find a free seat and join from a window the user has closed.
    closed_ = true;
    follow(nullptr);
    query_->cancel();
    QDialog::done(result);
}

// ---- Building ----

void ServerDetailsWindow::build_summary(const ui::Theme& theme)
{
    const ui::Palette& colors = theme.colors;
    name_label_ = ui::make_plain_label(this, record_.name, ui::ui_font(14, true), colors.accent);
    name_label_->setObjectName(QStringLiteral("details_name"));
    name_label_->setWordWrap(true);
    name_label_->setAccessibleName(record_.name);
    // The name, and CONNECT beside it (added with the other buttons): the row at the foot has
    // no room left for it in every language.
    title_row_ = new QHBoxLayout;
    title_row_->setContentsMargins(0, 0, 0, 0);
    title_row_->setSpacing(12);
    // The stretch gives the name the width CONNECT leaves over, and a long name wraps within it.
    title_row_->addWidget(name_label_, 1);
    static_cast<QVBoxLayout*>(layout())->addLayout(title_row_);
    static_cast<QVBoxLayout*>(layout())->addSpacing(12);

    summary_ = new QWidget(this);
    auto* grid = new QGridLayout(summary_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(30);
    grid->setVerticalSpacing(6);
    layout()->addWidget(summary_);
    // The first argument is the key set_value() finds the label by, the second the translated
    // heading. The two differ for the password, whose heading key is password_protected. The order
    // of the calls sets the places in the grid.
    add_value_row(QStringLiteral("track"), t_(QStringLiteral("track")), theme);
    add_value_row(QStringLiteral("address"), t_(QStringLiteral("address")), theme);
    add_value_row(QStringLiteral("players"), t_(QStringLiteral("players")), theme);
    add_value_row(QStringLiteral("ping"), t_(QStringLiteral("ping")), theme);
    add_value_row(QStringLiteral("password"), t_(QStringLiteral("password_protected")), theme);
    add_value_row(QStringLiteral("version"), t_(QStringLiteral("version")), theme);
    add_value_row(QStringLiteral("bots"), t_(QStringLiteral("bots")), theme);
}

// Adds a heading and an empty value to the summary, and registers both the value label and its row
// under `field`. The object names made from `field` let a widget be found from outside.
void ServerDetailsWindow::add_value_row(const QString& field, const QString& heading, const ui::Theme& theme)
{
    auto* row = new QWidget(summary_);
    row->setObjectName(QStringLiteral("row_") + field);
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(8);
    QLabel* name = ui::make_plain_label(row, heading + u':', ui::ui_font(10), theme.colors.text_secondary);
    QLabel* value = ui::make_plain_label(row, QString(), ui::ui_font(10, true), theme.colors.text);
    value->setObjectName(QStringLiteral("value_") + field);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row_layout->addWidget(name);
    row_layout->addWidget(value, 1);
    auto* grid = static_cast<QGridLayout*>(summary_->layout());
    const int index = static_cast<int>(values_.size());
    grid->addWidget(row, index / 2, index % 2);
    values_.insert(field, value);
    rows_.insert(field, row);
}

void ServerDetailsWindow::build_tables(const ui::Theme& theme)
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    players_model_ = new PlayerTableModel(t_, this);
    rules_model_ = new RuleTableModel(t_, this);
    // Returns the heading's row so that something can be put at its right end, past the stretch.
    // The players' row is kept for ADD FRIEND; the one for the settings is not needed again.
    const auto add_section = [&](const QString& heading) {
        layout->addSpacing(16);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(ui::make_plain_label(this, heading, ui::ui_font(11, true), theme.colors.text), 0,
                       Qt::AlignLeft | Qt::AlignBottom);
        row->addStretch(1);
        layout->addLayout(row);
        layout->addSpacing(5);
        return row;
    };
    players_heading_row_ = add_section(t_(QStringLiteral("players")));
    players_ = make_table(theme, players_model_, t_(QStringLiteral("players")));
    // Sized after make_table(), because the header has no sections until the view has its model.
    // The name takes the width left over by the two columns of 90 pixels.
    players_.view->header()->setSectionResizeMode(PlayerTableModel::NameColumn, QHeaderView::Stretch);
    players_.view->header()->resizeSection(PlayerTableModel::ScoreColumn, 90);
    players_.view->header()->resizeSection(PlayerTableModel::TimeColumn, 90);
    layout->addWidget(players_.stack);
    add_section(t_(QStringLiteral("settings")));
    rules_ = make_table(theme, rules_model_, t_(QStringLiteral("settings")));
    rules_.view->header()->setSectionResizeMode(RuleTableModel::NameColumn, QHeaderView::Stretch);
    rules_.view->header()->setSectionResizeMode(RuleTableModel::ValueColumn, QHeaderView::Stretch);
    layout->addWidget(rules_.stack);
}

// Builds a stack of two pages in the same fixed room: a centred message and the list itself.
// Swapping pages therefore leaves the widgets below in place. The message is added first, and a
// QStackedWidget shows its first page until told otherwise.
ServerDetailsWindow::TableArea ServerDetailsWindow::make_table(const ui::Theme& theme, QAbstractItemModel* model,
                                                               const QString& name)
{
    TableArea table;
    table.stack = new QStackedWidget(this);
    table.stack->setFixedHeight(TABLE_HEIGHT);
    table.message = ui::make_plain_label(table.stack, QString(), ui::ui_font(10), theme.colors.text_secondary);
    table.message->setAlignment(Qt::AlignCenter);
    table.message->setWordWrap(true);
    table.message->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3;")
                                     .arg(theme.colors.text_secondary, theme.colors.bg_medium, theme.colors.bg_light));
    table.view = new QTreeView(table.stack);
    set_up_list_view(table.view, theme.colors, 16);
    table.view->setSelectionMode(QAbstractItemView::SingleSelection);
    table.view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table.view->setAccessibleName(name);
    table.view->setModel(model);
    table.stack->addWidget(table.message);
    table.stack->addWidget(table.view);
    return table;
}

// Builds the history as a stack like the tables' one: a message, or the two charts side by side
// with equal stretch.
void ServerDetailsWindow::build_history(const ui::Theme& theme)
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addSpacing(16);
    history_ = new QStackedWidget(this);
    history_->setObjectName(QStringLiteral("history"));
    history_->setFixedHeight(HISTORY_HEIGHT);
    history_message_ = ui::make_plain_label(history_, QString(), ui::ui_font(10), theme.colors.text_secondary);
    history_message_->setObjectName(QStringLiteral("history_message"));
    history_message_->setAlignment(Qt::AlignCenter);
    history_message_->setWordWrap(true);
    history_message_->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border: 1px solid %3;")
            .arg(theme.colors.text_secondary, theme.colors.bg_medium, theme.colors.bg_light));
    history_charts_ = new QWidget(history_);
    auto* row = new QHBoxLayout(history_charts_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    const auto add_chart = [&](const QString& heading, QWidget* chart) {
        auto* column = new QVBoxLayout;
        column->setSpacing(5);
        column->addWidget(ui::make_plain_label(history_charts_, heading, ui::ui_font(11, true), theme.colors.text));
        column->addWidget(chart, 1);
        row->addLayout(column, 1);
    };
    activity_chart_ = new charts::ActivityChart(theme.colors, t_, history_charts_);
    week_map_ = new charts::WeekHeatMap(theme.colors, t_, history_charts_);
    add_chart(t_(QStringLiteral("last_days_title")), activity_chart_);
    add_chart(t_(QStringLiteral("typical_week_title")), week_map_);
    history_->addWidget(history_message_);
    history_->addWidget(history_charts_);
    layout->addWidget(history_);
    // No source is set yet during construction, so an empty reader is shown. This puts the line
    // about missing history in place until set_activity_source() brings a real one.
    show_activity(core::NoActivity(), QDateTime::currentDateTime());
}

// Draws the history as it stands at `now`. Both lookups use the record's address key, and the
// samples span the 604800 seconds up to `now`.
void ServerDetailsWindow::show_activity(const core::ActivityReader& activity, const QDateTime& now)
{
    const QString key = record_.address_key();
    const std::int64_t to = now.toSecsSinceEpoch();
    std::vector<core::PlayerCountSample> samples = activity.counts_between(key, to - LAST_DAYS_SECONDS, to);
    const core::WeekActivity week = activity.week_of_server(key);
    // The message appears if both sources are empty. With samples but no known week, or the
    // reverse, the charts are shown and one of them has nothing to draw.
    if (samples.empty() && !week.known()) {
        const QString line = t_(QStringLiteral("activity_no_history"));
        history_message_->setText(line);
        history_message_->setAccessibleName(line);
        history_->setCurrentWidget(history_message_);
        return;
    }
    // The limit the server itself gave comes before the record's. With neither, `seats` stays
    // unset and the chart is told so, rather than being given a made-up number.
    std::optional<int> seats = fresh_max_players_;
    if (!seats && record_.max_players) {
        seats = static_cast<int>(*record_.max_players);
    }
    // The samples are moved into the chart, so nothing after this line may read them. The range
    // passed is the same one they were asked for.
    activity_chart_->set_samples(std::move(samples), to - LAST_DAYS_SECONDS, to, seats);
    week_map_->set_week(week);
    history_->setCurrentWidget(history_charts_);
}

// Empty while the charts are shown, even though the label behind them still holds its last text.
QString ServerDetailsWindow::history_message() const
{
    return history_->currentWidget() == history_message_ ? history_message_->text() : QString();
}

// Sets up the line that tells how the wait is going. The minimum height reserves its room while it
// is empty, and the stretch below it takes spare height so that the buttons stay at the foot.
void ServerDetailsWindow::build_wait_line(const ui::Theme& theme)
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addSpacing(12);
    wait_status_ = ui::make_plain_label(this, QString(), ui::ui_font(10), theme.colors.accent);
    wait_status_->setObjectName(QStringLiteral("wait_status"));
    wait_status_->setWordWrap(true);
    wait_status_->setAlignment(Qt::AlignCenter);
    wait_status_->setMinimumHeight(36);
    layout->addWidget(wait_status_);
    layout->addStretch(1);
}

// Creates the buttons and connects them, then places them in three different rows: CONNECT beside
// the name, ADD FRIEND beside the players' heading and the others at the foot.
void ServerDetailsWindow::build_buttons(const ui::Theme& theme)
{
    const ui::Palette& colors = theme.colors;
    connect_btn_ = make_window_button(this, colors, ui::WindowButtonRole::main,
                                      core::upper(t_(QStringLiteral("connect"))), QStringLiteral("connect_btn"));
    wait_btn_ = make_window_button(this, colors, ui::WindowButtonRole::main,
                                   core::upper(t_(QStringLiteral("wait_for_seat"))), QStringLiteral("wait_btn"));
    refresh_btn_ = make_window_button(this, colors, ui::WindowButtonRole::other,
                                      core::upper(t_(QStringLiteral("refresh"))), QStringLiteral("refresh_btn"));
    close_btn_ = make_window_button(this, colors, ui::WindowButtonRole::other, core::upper(t_(QStringLiteral("close"))),
                                    QStringLiteral("close_btn"));
    friend_btn_ = make_window_button(this, colors, ui::WindowButtonRole::other,
                                     core::upper(t_(QStringLiteral("add_friend"))), QStringLiteral("friend_btn"));
    // The friend action works by row and gets the player's name from this function. It looks in
    // the model's present list at each call, since a new answer may have replaced the players. A
    // row outside the list, or a player without a name, gives nothing to add.
    friend_action_ = new FriendAction(
        players_.view, friend_btn_,
        [this](int row) -> std::optional<QString> {
            const auto& players = players_model_->players();
            if (row < 0 || static_cast<std::size_t>(row) >= players.size() ||
                players[static_cast<std::size_t>(row)].name.isEmpty()) {
                return std::nullopt;
            }
            return players[static_cast<std::size_t>(row)].name;
        },
        t_, dialogs_, this);
    connect(friend_action_, &FriendAction::add_requested, this, &ServerDetailsWindow::friend_add_requested);
    connect(friend_action_, &FriendAction::remove_requested, this, &ServerDetailsWindow::friend_remove_requested);
    // Sends the record's game port and an empty password. stored_password_ is not used here; it
    // serves the wait for a seat.
    connect(connect_btn_, &QPushButton::clicked, this, [this] {
        emit join_requested(core::JoinRequest{record_.ip, QString::number(record_.port), QString(), record_.name});
    });
    connect(wait_btn_, &QPushButton::clicked, this, &ServerDetailsWindow::on_wait_clicked);
    connect(refresh_btn_, &QPushButton::clicked, this, &ServerDetailsWindow::refresh);
    connect(close_btn_, &QPushButton::clicked, this, &QDialog::close);
    // ADD FRIEND acts on the player table's selected row and sits above it, small: in the bottom row
    // beside WAIT FOR A SEAT, REFRESH and CLOSE the longer languages' labels were cut.
    friend_btn_->setFont(ui::ui_font(9, true));
    // Works by finding this exact padding in the style the button was given. If that text changes
    // where the style is made, the replacement finds nothing and the button keeps its larger
    // padding.
    friend_btn_->setStyleSheet(
        friend_btn_->styleSheet().replace(QStringLiteral("padding: 8px 20px"), QStringLiteral("padding: 3px 10px")));
    players_heading_row_->addWidget(friend_btn_, 0, Qt::AlignRight | Qt::AlignBottom);
    static_cast<QVBoxLayout*>(layout())->addLayout(
        ui::make_button_row({wait_btn_, nullptr, refresh_btn_, close_btn_}, ui::WINDOW_BUTTON_ROW_MARGINS));
    title_row_->addWidget(connect_btn_, 0, Qt::AlignTop);
}

void ServerDetailsWindow::set_friend_keys(const QSet<QString>& keys)
{
    friend_action_->set_friend_keys(keys);
}

// ---- Showing ----

QLabel* ServerDetailsWindow::value_label(const QString& field) const
{
    // Null for a field that was not added in build_summary().
    return values_.value(field);
}

QWidget* ServerDetailsWindow::value_row(const QString& field) const
{
    return rows_.value(field);
}

// Keeps the accessible name equal to the visible text, so a screen reader reads the new value too.
// An unknown field is ignored.
void ServerDetailsWindow::set_value(const QString& field, const QString& text)
{
    if (QLabel* label = values_.value(field)) {
        label->setText(text);
        label->setAccessibleName(text);
    }
}

// Fills the summary from the record alone, before the server has answered. show_details() later
// overwrites these values, except the address, which stays the record's.
void ServerDetailsWindow::show_record()
{
    set_value(QStringLiteral("track"), record_.map);
    set_value(QStringLiteral("players"), record_.players.isEmpty() ? QStringLiteral("-") : record_.players);
    set_value(QStringLiteral("ping"), record_.ping_text());
    set_value(QStringLiteral("password"),
              t_(record_.password_protected ? QStringLiteral("yes") : QStringLiteral("no")));
    // A favorite's address comes from a file that may have been edited by hand: shown on one line.
    set_value(QStringLiteral("address"), core::network_text(record_.ip) + u':' + QString::number(record_.port));
    // Only the server itself tells these. Their rows are there from the start, so that nothing
    // below them moves when the answer comes.
    set_value(QStringLiteral("version"), QString(WAITING));
    set_value(QStringLiteral("bots"), QString(WAITING));
    update_wait_button();
}

// Brings the message page to the front. The rows of an earlier answer stay in the model behind it
// until new ones are set.
void ServerDetailsWindow::show_message(const TableArea& table, const QString& text)
{
    table.message->setText(text);
    table.message->setAccessibleName(text);
    table.stack->setCurrentWidget(table.message);
}

// Tells which page is in front by its text: empty means that the rows are shown.
QString ServerDetailsWindow::message_shown(const TableArea& table)
{
    return table.stack->currentWidget() == table.message ? table.message->text() : QString();
}

QString ServerDetailsWindow::players_message() const
{
    return message_shown(players_);
}

QString ServerDetailsWindow::rules_message() const
{
    return message_shown(rules_);
}

// Turns one part of the answer into a page. No value means the server did not answer that
// question, an empty list means it answered with nothing, and both become messages, though
// different ones. For rows, `show` fills the model before the view comes to the front, so old rows
// do not flash up.
template <typename Row, typename Show>
void ServerDetailsWindow::show_rows(const TableArea& table, const std::optional<std::vector<Row>>& rows,
                                    const QString& none_key, Show show)
{
    if (!rows) {
        show_message(table, t_(QStringLiteral("server_no_answer")));
    } else if (rows->empty()) {
        show_message(table, t_(none_key));
    } else {
        show(*rows);
        table.stack->setCurrentWidget(table.view);
    }
}

// Draws at once, because the refresh() made by the constructor ran before a source could be set.
// An empty source leaves the history as it was, and later refreshes then skip it too.
void ServerDetailsWindow::set_activity_source(ActivitySource source)
{
    activity_ = std::move(source);
    if (activity_) {
        show_activity(activity_(), QDateTime::currentDateTime());
    }
}

// Asks the server again and redraws the history. The tables go back to their waiting message,
// while the summary keeps its values until the answer replaces them.
void ServerDetailsWindow::refresh()
{
    if (activity_) {
        show_activity(activity_(), QDateTime::currentDateTime());
    }
    const QString asking = t_(QStringLiteral("asking_server"));
    show_message(players_, asking);
    show_message(rules_, asking);
    // The questions go to the query port; the port shown in the address and used for joining is a
    // different field of the record.
    query_->ask(record_.ip, record_.query_port);
}

// The answer has three parts, and each may be missing without the others: a server may give its
// summary yet not its rules. Each part is therefore handled for itself.
void ServerDetailsWindow::show_details(const discovery::ServerDetails& details)
{
    if (const auto& info = details.info) {
        name_label_->setText(info->server_name);
        name_label_->setAccessibleName(info->server_name);
        set_value(QStringLiteral("track"), core::track_display_name(info->map_name));
        // Also stores the counts, which server_full() reads when the wait button is updated at the
        // end.
        show_players_count(info->player_count, info->max_players);
        set_value(QStringLiteral("ping"), QString::number(info->ping));
        fresh_password_ = info->password_protected;
        set_value(QStringLiteral("password"), t_(*fresh_password_ ? QStringLiteral("yes") : QStringLiteral("no")));
        // A version that is missing and one that is empty are both shown as unknown.
        const bool has_version = info->version && !info->version->isEmpty();
        set_value(QStringLiteral("version"), has_version ? *info->version : QString(UNKNOWN));
        set_value(QStringLiteral("bots"), QString::number(info->bots));
    } else {
        // No answer: what is still awaited stays unknown; an earlier answer's values stay.
        for (const QString& field : {QStringLiteral("version"), QStringLiteral("bots")}) {
            // Still the waiting sign means that no answer has filled this field yet. After one
            // good answer, a later failed refresh finds real text here and leaves it.
            if (values_.value(field)->text() == QString(WAITING)) {
                set_value(field, QString(UNKNOWN));
            }
        }
    }
    show_rows(players_, details.players, QStringLiteral("no_players"),
              [this](const std::vector<discovery::PlayerEntry>& players) { players_model_->set_players(players); });
    show_rows(rules_, details.rules, QStringLiteral("no_rules"),
              [this](const std::vector<discovery::ServerRule>& rules) { rules_model_->set_rules(rules); });
    // Comes after the counts are stored: a server that has filled up gets the wait button now, and
    // one with a free seat loses it unless a wait is running.
    update_wait_button();
}

// Stores the counts as well as showing them, 12 and 20 as 12/20. It does not touch the wait
// button, so a caller outside a wait has to update that itself.
void ServerDetailsWindow::show_players_count(int players, int max_players)
{
    fresh_players_ = players;
    fresh_max_players_ = max_players;
    set_value(QStringLiteral("players"), QString::number(players) + u'/' + QString::number(max_players));
}

// ---- Waiting for a seat ----

bool ServerDetailsWindow::server_full() const
{
    // The server's own counts decide if there are any: with 20/20 in the record and 19/20 in the
    // answer, the server is not full. Without them the record decides, and a record lacking either
    // number counts as not full.
    if (fresh_players_ && fresh_max_players_) {
        return *fresh_players_ >= *fresh_max_players_;
    }
    return record_.player_count && record_.max_players && *record_.player_count >= *record_.max_players;
}

// Holding a wait is not enough, as one that has ended may still be held for a moment.
bool ServerDetailsWindow::waiting_for_seat() const
{
    return wait_ && wait_->waiting();
}

// Derives the button from the wait and the counts, so it has to be called after either changes.
// During a wait it reads CANCEL and stays visible even when a seat is free, or the user could not
// stop the wait.
void ServerDetailsWindow::update_wait_button()
{
    const bool waiting = waiting_for_seat();
    const QString text = core::upper(t_(waiting ? QStringLiteral("cancel") : QStringLiteral("wait_for_seat")));
    wait_btn_->setText(text);
    wait_btn_->setAccessibleName(text);
    wait_btn_->setVisible(waiting || server_full());
}

// One button does both: it cancels a running wait, or starts one.
void ServerDetailsWindow::on_wait_clicked()
{
    if (waiting_for_seat()) {
        stop_wait();
        return;
    }
    std::optional<QString> password = stored_password_;
    // A stored password is used without asking. Otherwise the server's latest word on protection
    // outranks the record's, so a server that has dropped its password brings up no prompt. For an
    // open server the wait starts with no password at all.
    if (!password && fresh_password_.value_or(record_.password_protected)) {
        password = ask_password();
        // No password here means the prompt was dismissed, left empty or outlived the window, and
        // no wait is started.
        if (!password) {
            return;
        }
    }
    // The wait's first check asks the server afresh: whatever it said before the prompt is not
    // acted on.
    start_wait(std::move(password));
}

// Returns a password that is not empty, or nothing. The prompt runs its own event loop, so the
// window may be closed by the time it returns; this is checked before another dialog is opened.
std::optional<QString> ServerDetailsWindow::ask_password()
{
    const QString title = t_(QStringLiteral("password"));
    std::optional<QString> answer =
        ask_join_password(dialogs_, this, t_, title, record_.name, join_form_(), core::PasswordNeed::required);
    if (closed_) {
        return std::nullopt;  // closed while the prompt was open
    }
    if (answer && answer->isEmpty()) {
        // The game refuses a protected server without its password, and the seat would be lost.
        dialogs_.warning(this, title, t_(QStringLiteral("password_required")));
        return std::nullopt;
    }
    return answer;
}

// Hands the password on to the watch and follows the wait it returns. The status line set here
// stands until the first check reports.
void ServerDetailsWindow::start_wait(std::optional<QString> password)
{
    wait_status_->setText(t_(QStringLiteral("asking_server")));
    follow(watch_.wait_for_seat(record_, std::move(password)));
    update_wait_button();
}

// Switches the window from one wait to another, or to none with null. The old wait is disconnected
// and marked as not shown before the new one is taken, so its signals can no longer change this
// window. Ending a wait is left to stop_wait() or to the watch.
void ServerDetailsWindow::follow(watch::SeatWait* wait)
{
    for (const QMetaObject::Connection& connection : wait_connections_) {
        disconnect(connection);
    }
    wait_connections_.clear();
    if (wait_) {
        wait_->set_shown(false);
    }
    wait_ = wait;
    if (!wait) {
        return;
    }
    wait->set_shown(true);
    // The connections are kept so that the next call can remove exactly these.
    wait_connections_ = {
        connect(wait, &watch::SeatWait::checked, this, &ServerDetailsWindow::on_seat_checked),
        connect(wait, &watch::SeatWait::seat_free, this, &ServerDetailsWindow::on_seat_free),
        connect(wait, &watch::SeatWait::password_needed, this, &ServerDetailsWindow::on_password_needed),
        connect(wait, &watch::SeatWait::gave_up, this,
                [this] {
                    // Let go first, so that update_wait_button() finds no wait and offers a new
                    // one if the server is still full. This disconnects the very function that is
                    // running, which Qt allows: it keeps the function alive until the call
                    // returns.
                    follow(nullptr);
                    wait_status_->setText(t_(QStringLiteral("seat_gave_up")));
                    update_wait_button();
                }),
    };
}

// The user's own cancel, and the one place here that ends a wait in the watch. It is found by the
// record's address key, as in the constructor.
void ServerDetailsWindow::stop_wait()
{
    watch_.cancel_seat_wait(record_.address_key());
    follow(nullptr);
    wait_status_->clear();
    update_wait_button();
}

// Reports one check of the wait. A check without an answer changes the status line alone: the last
// known counts stay, and the wait is not ended here.
void ServerDetailsWindow::on_seat_checked(const std::optional<discovery::ServerInfo>& info)
{
    if (!info) {
        wait_status_->setText(t_(QStringLiteral("seat_not_answering")).replace(QStringLiteral("{time}"), now_text()));
        return;
    }
    show_players_count(info->player_count, info->max_players);
    fresh_password_ = info->password_protected;
    set_value(QStringLiteral("password"), t_(*fresh_password_ ? QStringLiteral("yes") : QStringLiteral("no")));
    // A password that is missing and one that is empty count the same. The waiting text would be
    // wrong for a wait about to end, so the line is left as it is.
    if (info->password_protected && (!wait_ || wait_->password().value_or(QString()).isEmpty())) {
        return;  // the wait ends with password_needed right after
    }
    // The players' text is read back from the summary, where show_players_count() has just put it,
    // so the line and the summary show the same count, such as 20/20.
    wait_status_->setText(t_(QStringLiteral("seat_waiting"))
                              .replace(QStringLiteral("{players}"), values_.value(QStringLiteral("players"))->text())
                              .replace(QStringLiteral("{time}"), now_text()));
}

void ServerDetailsWindow::on_password_needed()
{
    // The server was given a password during the wait: the watch has ended it, and it starts again
    // once the user gives one. The prompt may stay open for minutes; the new wait asks the server
    // again before it joins.
    follow(nullptr);
    wait_status_->clear();
    update_wait_button();
    // Asked once the ended wait has finished telling: the prompt may run events for minutes, and
    // the watch lets the old wait go meanwhile.
    QTimer::singleShot(0, this, [this] {
        // The window may be closed between the signal and this call without being deleted yet.
        // Once it is deleted the call does not come, because the timer is bound to `this`.
        if (closed_) {
            return;
        }
        // Asks directly instead of going through on_wait_clicked(), which would take the stored
        // password again without a prompt. If the user gives none, the window stays open without a
        // wait.
        if (std::optional<QString> password = ask_password()) {
            start_wait(std::move(password));
        }
    });
}

// Lets go of the wait before closing. close() leads to done(), which calls follow(nullptr) once
// more and then finds nothing left to undo.
void ServerDetailsWindow::on_seat_free()
{
    // The watch asks for the join; the window has nothing more to show.
    follow(nullptr);
    wait_status_->setText(t_(QStringLiteral("seat_free")));
    close();
}

}  // namespace lapwire::app
