/*
 * Builds the server list panel and turns clicks, shortcuts and filter changes into calls on the
 * list's proxy or into signals for the rest of the program. Records stay in the model, the proxy
 * decides which of them show and in what order, and the tree displays the proxy, so row numbers
 * seen here are proxy rows and must be mapped before they reach the model. The header's sort arrow
 * is the only store of the current order: filter passes read the column and direction back from
 * it. A load runs from begin_load() to finish_load(), while follow_live_values() refreshes the
 * list in place and keeps selection and scroll position. The overlay, the key guidance and the "no
 * match" line share one grid cell with the tree, so being shown and raised decides what the user
 * sees.
 */
#include "server_list/server_list_panel.h"

#include "server_list/filter_bar.h"
#include "server_list/server_filter_proxy.h"
#include "server_list/server_row_delegate.h"
#include "server_list/server_table_model.h"
#include "ui_kit/button_row.h"
#include "ui_kit/dialogs.h"
#include "ui_kit/theme.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace lapwire::list {

namespace {

// A range test, so it relies on the name, track, players and ping columns lying next to each other
// in the model's enum with the lock column outside them. The "no column" value -1 fails it too.
bool is_sortable(int column)
{
    return column >= ServerTableModel::NameColumn && column <= ServerTableModel::PingColumn;
}

// Clicks on the lock heading never reach the header: they would move its sort arrow there,
// and that column does not sort.
class LockHeadingGuard final : public QObject {
public:
    // The header is also the guard's parent, so the guard is deleted with it and needs no owner of
    // its own.
    explicit LockHeadingGuard(QHeaderView* header) : QObject(header), header_(header) {}

protected:
    // Returning true ends the event here, so the header neither moves its arrow nor emits
    // sectionClicked. The guard is installed on the header's viewport, so the mouse position is
    // already in the coordinates that logicalIndexAt() expects.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Press, release and double click are held back together, so the header never sees half a
        // click. These types also make the cast to QMouseEvent below valid.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
            event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            return header_->logicalIndexAt(mouse->position().toPoint()) == ServerTableModel::LockColumn;
        }
        // Everything else passes, so painting, hovering and tool tips work on the lock heading as
        // well.
        return false;
    }

private:
    QHeaderView* header_;
};

// The one place a Steam Web API key is made.
constexpr char API_KEY_PAGE[] = "https://steamcommunity.com/dev/apikey";
// The same address without its scheme, for the link's caption and spoken name; the full form above
// is what the browser opens.
constexpr char API_KEY_PAGE_SHOWN[] = "steamcommunity.com/dev/apikey";

// A loading text is recognised by its first word in any of the five languages.
bool is_loading_text(const QString& text)
{
    // The match is case-sensitive and finds the word anywhere in the text: "Loading 12 servers"
    // counts, "loading" does not. A new interface language needs its word here, or its loading
    // text will not follow a language change.
    for (const char* word : {"Lade", "Loading", "Chargement", "Cargando", "Caricamento"}) {
        if (text.contains(QString::fromLatin1(word))) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The order matters. The proxy and the layout come first because the build steps use them, and
// each step adds its part below the previous one. retranslate() comes last since it writes to
// widgets from all of them. `t` has been moved from by the time the body runs, so only t_ may be
// used here.
ServerListPanel::ServerListPanel(ServerTableModel& model, const ui::Theme& theme, core::Translate t,
                                 ui::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), t_(std::move(t)), dialogs_(dialogs), model_(&model)
{
    // The lock is marked in one way only: with an image in the theme the model's symbol is
    // switched off, and the row delegate gets the image in build_list_view().
    model_->set_lock_symbol_shown(!theme.red_lock_image);
    proxy_ = new ServerFilterProxy(model_, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    filter_bar_ = new FilterBar(theme, t_, this);
    connect(filter_bar_, &FilterBar::filters_changed, this, &ServerListPanel::apply_filters);
    // Where only servers with friends are shown, a change of where they drive filters again as a
    // live pass does: the selection and the scroll stay. Otherwise the marks are merely repainted.
    connect(model_, &ServerTableModel::friends_changed, this, [this] {
        if (filter_bar_->filters().friends_racing) {
            follow_live_values();
        }
    });
    layout->addWidget(filter_bar_);
    layout->addSpacing(10);

    build_list_area(theme);
    layout->addSpacing(5);
    // The only widget added with a stretch factor, so the list takes the height that the bar,
    // buttons and status line leave over.
    layout->addWidget(list_area_, 1);
    layout->addSpacing(5);

    build_buttons(theme);
    build_status_line(theme);
    build_shortcuts();
    retranslate();
}

void ServerListPanel::build_shortcuts()
{
    // Anywhere in the window: Ctrl+F goes to the search box, F5 loads the list again as REFRESH
    // does (the application refuses it while a load runs, as it refuses the button).
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        QLineEdit* box = filter_bar_->search_box();
        box->setFocus(Qt::ShortcutFocusReason);
        // With the old search selected, typing replaces it at once.
        box->selectAll();
    });
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, this, &ServerListPanel::refresh_requested);
    auto* find_driver = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), this);
    connect(find_driver, &QShortcut::activated, this, &ServerListPanel::find_driver_requested);
}

ServerListPanel::~ServerListPanel() = default;

// All four parts go into grid cell (0, 0) and therefore lie on top of each other.
void ServerListPanel::build_list_area(const ui::Theme& theme)
{
    // The list, and the loading overlay laid over it when shown.
    list_area_ = new QWidget(this);
    auto* area_layout = new QGridLayout(list_area_);
    area_layout->setContentsMargins(0, 0, 0, 0);
    build_list_view(theme);
    area_layout->addWidget(server_tree_, 0, 0);
    build_overlay(theme);
    area_layout->addWidget(loading_overlay_, 0, 0);
    // Hidden explicitly, as are the two parts below: a child that was never hidden would appear
    // together with the panel.
    loading_overlay_->hide();
    build_key_guidance(theme);
    area_layout->addWidget(key_guidance_, 0, 0);
    key_guidance_->hide();
    // One centred line instead of an empty white table when the filters or the search leave
    // nothing of a load; clicks go through to the list beneath.
    no_match_label_ = ui::make_plain_label(list_area_, QString(), ui::ui_font(11), theme.colors.list_text);
    no_match_label_->setObjectName(QStringLiteral("no_match"));
    no_match_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    area_layout->addWidget(no_match_label_, 0, 0, Qt::AlignCenter);
    no_match_label_->hide();
    // These signals cover the ways the proxy's row count can change. Showing or hiding the overlay
    // emits none of them, so those methods call update_no_match_line() themselves.
    connect(proxy_, &QAbstractItemModel::rowsInserted, this, &ServerListPanel::update_no_match_line);
    connect(proxy_, &QAbstractItemModel::rowsRemoved, this, &ServerListPanel::update_no_match_line);
    connect(proxy_, &QAbstractItemModel::modelReset, this, &ServerListPanel::update_no_match_line);
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, &ServerListPanel::update_no_match_line);
}

// Compares the unfiltered count with the shown one. With 40 records and 0 shown rows the line
// appears; with 0 records it stays hidden, because then no filter is to blame for the empty list.
void ServerListPanel::update_no_match_line()
{
    // Only when there are records to hide and nothing covers the list.
    const bool everything_hidden = model_->rowCount() > 0 && proxy_->rowCount() == 0;
    if (everything_hidden && !loading_overlay_shown()) {
        no_match_label_->show();
        no_match_label_->raise();
    } else {
        no_match_label_->hide();
    }
}

bool ServerListPanel::no_match_line_shown() const
{
    // isHidden() tells the line's own state. isVisible() would also be false while the window
    // itself is not on screen. The overlay and the key guidance are asked in the same way.
    return !no_match_label_->isHidden();
}

void ServerListPanel::build_list_view(const ui::Theme& theme)
{
    server_tree_ = new QTreeView(list_area_);
    server_tree_->setObjectName(QStringLiteral("server_tree"));
    // The model is set before the per-column calls below, since the header has no sections to
    // configure until then.
    server_tree_->setModel(proxy_);
    set_up_list_view(server_tree_, theme.colors, 16);
    // The tree is the delegate's parent because setItemDelegate() does not take ownership.
    auto* delegate = new ServerRowDelegate(QColor(theme.colors.list_text), server_tree_);
    delegate->set_lock_image(theme.red_lock_image);
    delegate->set_mark_color(QColor(theme.colors.accent));
    server_tree_->setItemDelegate(delegate);
    QHeaderView* header = server_tree_->header();
    // Without clickable sections the header would not emit sectionClicked, and the connection
    // below would never fire.
    header->setSectionsClickable(true);
    // The heading the list is sorted by carries the platform's arrow; no heading has one until
    // the first sort.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    server_tree_->setColumnWidth(ServerTableModel::NameColumn, 280);
    // The name column takes what the window leaves over, the others keep their widths.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(ServerTableModel::NameColumn, QHeaderView::Stretch);
    // A scroll area gets its mouse events through its viewport, so the filter has to sit there and
    // not on the header. Qt asks the filter installed last first, which puts the guard ahead of
    // the header's own handling.
    header->viewport()->installEventFilter(new LockHeadingGuard(header));
    connect(header, &QHeaderView::sectionClicked, this, &ServerListPanel::on_heading_clicked);
}

void ServerListPanel::build_overlay(const ui::Theme& theme)
{
    loading_overlay_ = new QFrame(list_area_);
    loading_overlay_->setFrameShape(QFrame::NoFrame);
    loading_overlay_->setAutoFillBackground(true);
    loading_overlay_->setStyleSheet(QStringLiteral("QFrame { background: %1; }").arg(theme.colors.bg_dark));
    auto* overlay_layout = new QVBoxLayout(loading_overlay_);
    // Starts with a real loading text so that retranslate() recognises it and keeps it in the
    // current language.
    loading_spinner_ = ui::make_plain_label(loading_overlay_, t_(QStringLiteral("loading")), ui::ui_font(16, true),
                                            theme.colors.accent);
    loading_spinner_->setAlignment(Qt::AlignCenter);
    overlay_layout->addWidget(loading_spinner_);
}

// The labels and the settings button are created empty; retranslate() gives them their texts and
// spoken names.
void ServerListPanel::build_key_guidance(const ui::Theme& theme)
{
    const ui::Palette& colors = theme.colors;
    key_guidance_ = new QFrame(list_area_);
    key_guidance_->setObjectName(QStringLiteral("api_key_guidance"));
    key_guidance_->setFrameShape(QFrame::NoFrame);
    key_guidance_->setAutoFillBackground(true);
    // The object name keeps the rule to this frame. QLabel is a QFrame as well, so a plain QFrame
    // rule would reach the labels inside.
    key_guidance_->setStyleSheet(QStringLiteral("QFrame#api_key_guidance { background: %1; }").arg(colors.bg_dark));
    auto* layout = new QVBoxLayout(key_guidance_);
    layout->setContentsMargins(40, 20, 40, 20);
    layout->setSpacing(0);
    const auto centred_label = [this](const QFont& font, const QString& color) {
        QLabel* label = ui::make_plain_label(key_guidance_, QString(), font, color);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return label;
    };
    key_guidance_title_ = centred_label(ui::ui_font(14, true), colors.accent);
    key_guidance_text_ = centred_label(ui::ui_font(10), colors.text);
    key_settings_btn_ = make_action_button(key_guidance_, QString(), theme.button_font(10),
                                           ui::primary_button_look(colors, 14, 10), nullptr);
    key_settings_btn_->setObjectName(QStringLiteral("api_key_settings_button"));
    connect(key_settings_btn_, &QPushButton::clicked, this, &ServerListPanel::api_key_settings_requested);
    key_get_label_ = centred_label(ui::ui_font(9), colors.text_secondary);
    // Plain text drawn as a link: a flat button takes the keyboard and carries a name; the desktop
    // opens the page in the browser, as the About window's links do.
    key_link_ = new QPushButton(QString::fromLatin1(API_KEY_PAGE_SHOWN), key_guidance_);
    key_link_->setObjectName(QStringLiteral("api_key_link"));
    key_link_->setFont(ui::ui_font(10, false, true));
    key_link_->setFlat(true);
    key_link_->setCursor(Qt::PointingHandCursor);
    key_link_->setToolTip(QString::fromLatin1(API_KEY_PAGE));
    key_link_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 0; }"
                       "QPushButton:focus { outline: none; }")
            .arg(colors.accent));
    connect(key_link_, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(API_KEY_PAGE))); });
    // This stretch and the equal one at the end keep the block vertically centred.
    layout->addStretch(1);
    layout->addWidget(key_guidance_title_);
    layout->addSpacing(12);
    layout->addWidget(key_guidance_text_);
    layout->addSpacing(20);
    layout->addWidget(key_settings_btn_, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(key_get_label_);
    layout->addSpacing(4);
    layout->addWidget(key_link_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

// Raised over whatever else shares the cell. After a load it has to be called later than
// finish_load(), which hides the guidance again.
void ServerListPanel::show_api_key_guidance()
{
    key_guidance_->show();
    key_guidance_->raise();
}

void ServerListPanel::hide_api_key_guidance()
{
    key_guidance_->hide();
}

bool ServerListPanel::api_key_guidance_shown() const
{
    return !key_guidance_->isHidden();
}

// Connect, add to favorites and details act on a server, so their clicks go through
// selected_or_warn() before the signal is emitted. Refresh and find driver need no selection and
// are connected straight to their signals.
void ServerListPanel::build_buttons(const ui::Theme& theme)
{
    auto* buttons = new QWidget(this);
    connect_btn_ = make_action_button(buttons, QString(), theme.button_font(11),
                                      primary_button_look(theme.colors, 10, 12), theme.icon("connect_to_server"));
    add_fav_main_btn_ = make_action_button(buttons, QString(), theme.button_font(10),
                                           secondary_button_look(theme.colors, 10, 12), theme.icon("add_to_favorites"));
    details_btn_ = make_action_button(buttons, QString(), theme.button_font(10),
                                      secondary_button_look(theme.colors, 10, 12), theme.icon("details"));
    refresh_btn_ = make_action_button(buttons, QString(), theme.button_font(10),
                                      secondary_button_look(theme.colors, 10, 12), theme.icon("reload"));
    find_driver_btn_ = make_action_button(buttons, QString(), theme.button_font(10),
                                          secondary_button_look(theme.colors, 10, 12), theme.icon("search"));
    find_driver_btn_->setObjectName(QStringLiteral("find_driver_button"));
    ui::emit_selection_on_click(connect_btn_, this, &ServerListPanel::selected_or_warn,
                                &ServerListPanel::join_requested);
    ui::emit_selection_on_click(add_fav_main_btn_, this, &ServerListPanel::selected_or_warn,
                                &ServerListPanel::add_to_favorites_requested);
    ui::emit_selection_on_click(details_btn_, this, &ServerListPanel::selected_or_warn,
                                &ServerListPanel::details_requested);
    connect(refresh_btn_, &QPushButton::clicked, this, &ServerListPanel::refresh_requested);
    connect(find_driver_btn_, &QPushButton::clicked, this, &ServerListPanel::find_driver_requested);
    buttons->setLayout(
        ui::make_button_row({connect_btn_, add_fav_main_btn_, details_btn_, find_driver_btn_, nullptr, refresh_btn_},
                            QMargins(0, 15, 0, 15)));
    layout()->addWidget(buttons);
}

void ServerListPanel::build_status_line(const ui::Theme& theme)
{
    status_label_ = new QLabel(t_(QStringLiteral("loading")), this);
    // Status texts are shown literally; by default QLabel would render anything that looks like
    // markup as rich text.
    status_label_->setTextFormat(Qt::PlainText);
    status_label_->setAlignment(Qt::AlignCenter);
    status_label_->setFont(ui::ui_font(9));
    status_label_->setStyleSheet(
        QStringLiteral("color: %1; background: %2;").arg(theme.colors.text_secondary, theme.colors.bg_dark));
    status_label_->setAccessibleDescription(status_label_->text());
    // addSpacing() belongs to QBoxLayout, not QLayout. The cast holds because the constructor gave
    // the panel a QVBoxLayout, so replacing that layout's type means changing this line too.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addSpacing(10);
    layout->addWidget(status_label_);
    layout->addSpacing(10);
}

// Runs at the end of construction and again for a language change, so it must be repeatable and
// needs all widgets built. The status text is left alone, because whoever set it has to set it
// again in the new language.
void ServerListPanel::retranslate()
{
    filter_bar_->retranslate();
    model_->set_friends_text(t_(QStringLiteral("friends_on_server")));
    model_->set_usual_text(t_(QStringLiteral("usual_at_this_time")));
    set_headings();
    server_tree_->setAccessibleName(t_(QStringLiteral("server_list")));
    ui::set_button_text(connect_btn_, core::upper(t_(QStringLiteral("connect"))));
    ui::set_button_text(add_fav_main_btn_, core::upper(t_(QStringLiteral("add_favorite"))));
    ui::set_button_text(details_btn_, core::upper(t_(QStringLiteral("details"))));
    ui::set_button_text(refresh_btn_, core::upper(t_(QStringLiteral("refresh"))));
    // The button's text may be shorter than the action's name (the row has little room in some
    // languages); the magnifier and the spoken name say the rest.
    ui::set_button_text(find_driver_btn_, core::upper(t_(QStringLiteral("find_driver_button"))));
    find_driver_btn_->setAccessibleName(t_(QStringLiteral("find_driver")));
    find_driver_btn_->setToolTip(t_(QStringLiteral("find_driver")) + QStringLiteral(" (Ctrl+Shift+F)"));
    status_label_->setAccessibleName(t_(QStringLiteral("status")));
    no_match_label_->setText(t_(QStringLiteral("no_match")));
    for (auto [label, key] :
         {std::pair{key_guidance_title_, "api_key_needed_title"}, std::pair{key_guidance_text_, "api_key_needed"},
          std::pair{key_get_label_, "api_key_get"}}) {
        label->setText(t_(QString::fromLatin1(key)));
        label->setAccessibleName(label->text());
    }
    ui::set_button_text(key_settings_btn_, core::upper(t_(QStringLiteral("api_key_enter"))));
    key_link_->setAccessibleName(t_(QStringLiteral("api_key_where")).arg(QString::fromLatin1(API_KEY_PAGE_SHOWN)));
    // The overlay still holds the text of the previous language here, which is why
    // is_loading_text() tries the words of all five. A recognised text is replaced whole,
    // including any numbers it carried; other texts stay as they are.
    if (is_loading_text(loading_spinner_->text())) {
        loading_spinner_->setText(t_(QStringLiteral("loading")));
    }
}

// Both arrays are indexed by column, so their order must follow the model's columns and each needs
// ColumnCount entries. As an example, a players heading 90 pixels wide gives max(80, 90 + 12) =
// 102, while one of 40 pixels keeps the minimum of 80.
void ServerListPanel::set_headings()
{
    const char* keys[] = {"password", "name", "track", "players", "ping"};
    const int widths[] = {50, 280, 160, 80, 60};
    const QFontMetrics metrics(ui::ui_font(9, true));
    QStringList headings;
    for (int column = 0; column < ServerTableModel::ColumnCount; ++column) {
        headings.push_back(t_(QString::fromLatin1(keys[column])));
        // The lock cells keep their width in every language: a heading wider than that
        // ("Contraseña") is cut, and its tool tip shows it whole, so that the names keep the room.
        // A sorting heading keeps room for its arrow; the name column takes what is left.
        if (column == ServerTableModel::LockColumn) {
            server_tree_->setColumnWidth(column, widths[column]);
        } else if (column != ServerTableModel::NameColumn) {
            server_tree_->setColumnWidth(column,
                                         std::max(widths[column], metrics.horizontalAdvance(headings.back()) + 12));
        }
    }
    model_->set_headings(headings);
}

// Clicking ping, then name, then ping again sorts ascending, ascending and descending, since a
// heading's next direction is not reset by using another one.
void ServerListPanel::on_heading_clicked(int section)
{
    if (is_sortable(section)) {
        sort_column(section, next_sort_order(section));
    }
}

// Changes only what covers the list; the model, the filters and the sort arrow are not touched.
void ServerListPanel::begin_load(const QString& overlay_text)
{
    hide_api_key_guidance();
    show_loading_overlay();
    loading_spinner_->setText(overlay_text);
}

// Calls sort_rows() and not sort_column(), so next_sort_order_ is not written: on a players
// heading never clicked before, the first click after a load still sorts ascending. Only the order
// is set here; no filter pass is started.
void ServerListPanel::finish_load()
{
    hide_loading_overlay();
    hide_api_key_guidance();
    // Most players first; the heading's own next click direction stays as it was.
    sort_rows(ServerTableModel::PlayersColumn, Qt::DescendingOrder);
}

// Row numbers change with the pass, so the server is remembered by its record, and that record's
// new row is looked up afterwards. Only the topmost selected server is kept: a selection of
// several rows shrinks to one.
void ServerListPanel::follow_live_values()
{
    // The proxy keeps its rows where they were until the filter pass below.
    const std::shared_ptr<core::ServerRecord> selected = selected_record();
    const QModelIndex before = server_tree_->currentIndex();
    // Measured before the pass, while the old layout still stands. If the row was in view at
    // position 45 and moves to 300, the list scrolls after it; if it was out of view, this method
    // does not scroll to it.
    const bool selected_in_view =
        selected && before.isValid() && server_tree_->viewport()->rect().intersects(server_tree_->visualRect(before));
    const int scroll = server_tree_->verticalScrollBar()->value();
    // One repaint for the whole change instead of one per step.
    server_tree_->setUpdatesEnabled(false);
    proxy_->apply_filters(filter_bar_->filters(), filter_bar_->search_text(), sorted_column(), sorted_order());
    server_tree_->verticalScrollBar()->setValue(scroll);
    // Cleared in any case, so nothing stays selected when the server is now hidden.
    server_tree_->clearSelection();
    // Two ways to end without a selection: a row of -1 means there was no selected record or the
    // model does not know it, and an invalid mapped index means the filters hide it.
    if (const int row = selected ? model_->row_of(selected.get()) : -1; row >= 0) {
        const QModelIndex shown = proxy_->mapFromSource(model_->index(row, 0));
        if (shown.isValid()) {
            // Makes the row current as well as selected, so the arrow keys continue from the same
            // server.
            server_tree_->selectionModel()->setCurrentIndex(
                shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            if (selected_in_view) {
                server_tree_->scrollTo(shown, QAbstractItemView::EnsureVisible);
            }
        }
    }
    // Has to be reached on every path: an early return above would leave the list without
    // repaints.
    server_tree_->setUpdatesEnabled(true);
    update_no_match_line();
}

void ServerListPanel::show_loading_overlay()
{
    loading_overlay_->show();
    loading_overlay_->raise();
    // Comes after show(), because the check reads the overlay's state; called earlier, it could
    // leave the line up beneath the overlay.
    update_no_match_line();
}

void ServerListPanel::hide_loading_overlay()
{
    loading_overlay_->hide();
    // Again after the change: asked while the overlay still counted as shown, the line would stay
    // hidden over an empty list.
    update_no_match_line();
}

bool ServerListPanel::loading_overlay_shown() const
{
    return !loading_overlay_->isHidden();
}

QString ServerListPanel::loading_text() const
{
    return loading_spinner_->text();
}

// The spoken description is kept equal to the text. The signal goes out last, so a receiver that
// calls status_text() gets the new text, and it is emitted even when the text is the same as
// before.
void ServerListPanel::set_status(const QString& text)
{
    status_label_->setText(text);
    status_label_->setAccessibleDescription(text);
    emit status_changed(text);
}

QString ServerListPanel::status_text() const
{
    return status_label_->text();
}

void ServerListPanel::sort_column(int column, Qt::SortOrder order)
{
    // Repeats the heading's check because this method is public; it also keeps columns that do not
    // sort out of next_sort_order_.
    if (!is_sortable(column)) {
        return;
    }
    sort_rows(column, order);
    // The next click on this heading sorts the other way; other headings keep theirs.
    next_sort_order_[column] = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

// value() does not insert, so a heading that was never used leaves no entry behind.
Qt::SortOrder ServerListPanel::next_sort_order(int column) const
{
    return next_sort_order_.value(column, Qt::AscendingOrder);
}

// Sets arrow and rows together; calling the proxy alone would leave an arrow that later filter
// passes read as the wrong order. On a click the header has already moved its arrow by its own
// rule, and the call here puts it to the order really used.
void ServerListPanel::sort_rows(int column, Qt::SortOrder order)
{
    // Descending is the larger value first: names Z to A, most players first.
    server_tree_->header()->setSortIndicator(column, order);
    proxy_->sort(column, order);
}

// Before the first sort this is -1, which the filter passes hand on to the proxy as "arrival
// order".
int ServerListPanel::sorted_column() const
{
    return server_tree_->header()->sortIndicatorSection();
}

Qt::SortOrder ServerListPanel::sorted_order() const
{
    return server_tree_->header()->sortIndicatorOrder();
}

// The user's own filter change, unlike follow_live_values(), drops the selection and does not
// restore the scroll position.
void ServerListPanel::apply_filters()
{
    // As a list built afresh: no row stays selected, and the order the arrow shows is applied again.
    server_tree_->clearSelection();
    proxy_->apply_filters(filter_bar_->filters(), filter_bar_->search_text(), sorted_column(), sorted_order());
    update_no_match_line();
}

std::shared_ptr<core::ServerRecord> ServerListPanel::selected_record() const
{
    return record_shown_at(ui::topmost_selected_row(server_tree_));
}

// Walks the shown rows, so hidden servers are neither selected nor counted: three keys, one of
// them filtered out, give 2. The result counts rows, not keys, so a key given twice counts once
// and two rows with the same key count as two.
int ServerListPanel::select_servers(const QStringList& address_keys)
{
    const QSet<QString> wanted(address_keys.cbegin(), address_keys.cend());
    QItemSelection selection;
    QModelIndex first;
    int count = 0;
    for (int row = 0; row < proxy_->rowCount(); ++row) {
        if (!wanted.contains(model_->record(proxy_->record_row(row)).address_key())) {
            continue;
        }
        const QModelIndex index = proxy_->index(row, 0);
        // Only the first column's cell is collected; the Rows flag at the final select() widens it
        // to the whole row.
        selection.select(index, index);
        ++count;
        if (!first.isValid()) {
            first = index;
        }
    }
    // Done before the check for a match, so a call that finds nothing returns 0 with the old
    // selection gone.
    server_tree_->clearSelection();
    if (!first.isValid()) {
        return 0;
    }
    // NoUpdate moves only the current row; the rows themselves are selected together in the next
    // call.
    server_tree_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    server_tree_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    server_tree_->scrollTo(first);
    return count;
}

// Filtering and sorting make a shown row differ from its record's row, so the number goes through
// record_row() before the model is asked. Rows outside the shown range, negative ones included,
// end at the check with null.
std::shared_ptr<core::ServerRecord> ServerListPanel::record_shown_at(int row) const
{
    if (row < 0 || row >= proxy_->rowCount()) {
        return nullptr;
    }
    return model_->record_at(proxy_->record_row(row));
}

int ServerListPanel::shown_count() const
{
    return proxy_->rowCount();
}

std::shared_ptr<core::ServerRecord> ServerListPanel::selected_or_warn()
{
    return selection_or_warning(selected_record(), dialogs_, window(), t_, QStringLiteral("select_server"));
}

}  // namespace lapwire::list
