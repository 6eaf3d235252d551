#include "favorites/favorites_panel.h"

#include "core/ams2_config.h"
#include "core/network_text.h"
#include "core/server_address.h"
#include "favorites/favorites_book.h"
#include "favorites/manual_entry.h"
#include "ui_kit/button_row.h"
#include "ui_kit/dialogs.h"
#include "ui_kit/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace lapwire::favorites {

namespace {

// A 12x12 transparent image holding a filled circle that touches all four edges.
std::optional<QPixmap> make_status_dot(const QColor& color)
{
    QPixmap dot(12, 12);
    if (dot.isNull()) {
        return std::nullopt;
    }
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    if (!painter.isActive()) {
        return std::nullopt;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 12, 12));
    painter.end();
    return dot;
}

// Draws the status cell's dot in the middle of the cell, in the colour of the row's status.
class StatusDotDelegate final : public QStyledItemDelegate {
public:
    StatusDotDelegate(const ui::Theme& theme, QObject* parent) : QStyledItemDelegate(parent)
    {
        dots_ = {make_status_dot(QColor(theme.colors.dot_unknown)), make_status_dot(QColor(theme.colors.dot_online)),
                 make_status_dot(QColor(theme.colors.dot_offline))};
        // All three or none: a list where only some statuses show would mislead.
        if (std::any_of(dots_.begin(), dots_.end(), [](const auto& dot) { return !dot; })) {
            dots_ = {};
        }
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.icon = QIcon();
        plain.features &= ~QStyleOptionViewItem::HasDecoration;
        plain.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style) {
            style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
        }
        const auto status = static_cast<std::size_t>(index.data(FavoritesModel::StatusRole).toInt());
        if (status < dots_.size() && dots_[status]) {
            const QSize size = option.decorationSize.boundedTo(QSize(12, 12));
            QRect target(QPoint(0, 0), size);
            target.moveCenter(option.rect.center());
            painter->drawPixmap(target, *dots_[status]);
        }
    }

private:
    // By FavoritesModel::Status: unknown, online, offline.
    std::array<std::optional<QPixmap>, 3> dots_;
};

// Paints the name column as usual and shows a name cut off by the column in full as a tool tip.
class NameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (!event || event->type() != QEvent::ToolTip) {
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        // The room the style gives the text, less the margins it draws it with.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget).width() - 2 * margin;
        if (!cell.text.isEmpty() && QFontMetrics(cell.font).horizontalAdvance(cell.text) > room) {
            QToolTip::showText(event->globalPos(), ui::plain_tool_tip(cell.text), view->viewport(),
                               view->visualRect(index));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
};

}  // namespace

FavoritesPanel::FavoritesPanel(const ui::Theme& theme, core::Translate t, ui::Dialogs& dialogs, FavoritesBook& book,
                               QWidget* parent)
    : QWidget(parent), t_(std::move(t)), dialogs_(dialogs), book_(book)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build_heading(theme);
    build_list(theme);
    build_buttons(theme);
    retranslate();
}

void FavoritesPanel::build_heading(const ui::Theme& theme)
{
    fav_heading_ = new QWidget(this);
    fav_heading_->setObjectName(QStringLiteral("fav_heading"));
    fav_heading_->setAutoFillBackground(true);
    fav_heading_->setStyleSheet(QStringLiteral("#fav_heading { background: %1; }").arg(theme.colors.bg_light));
    auto* heading_layout = new QHBoxLayout(fav_heading_);
    heading_layout->setContentsMargins(0, 10, 0, 10);
    heading_layout->setSpacing(0);
    heading_layout->addStretch(1);
    if (const QPixmap* headline = theme.icon("favorites_headline")) {
        auto* icon_label = new QLabel(fav_heading_);
        icon_label->setPixmap(*headline);
        icon_label->setContentsMargins(0, 10, 8, 10);
        icon_label->setStyleSheet(QStringLiteral("background: transparent;"));
        heading_layout->addWidget(icon_label);
    }
    fav_header_ = new QLabel(fav_heading_);
    fav_header_->setTextFormat(Qt::PlainText);
    fav_header_->setFont(theme.button_font(13));
    fav_header_->setStyleSheet(
        QStringLiteral("color: %1; background: %2; padding: 10px 0;").arg(theme.colors.accent, theme.colors.bg_light));
    heading_layout->addWidget(fav_header_);
    heading_layout->addStretch(1);
    layout()->addWidget(fav_heading_);
    static_cast<QVBoxLayout*>(layout())->addSpacing(10);
}

void FavoritesPanel::build_list(const ui::Theme& theme)
{
    model_ = new FavoritesModel(book_, this);
    fav_tree_ = new QTreeView(this);
    fav_tree_->setObjectName(QStringLiteral("fav_tree"));
    fav_tree_->setModel(model_);
    set_up_list_view(fav_tree_, theme.colors, 12);
    fav_tree_->setItemDelegateForColumn(FavoritesModel::StatusColumn, new StatusDotDelegate(theme, fav_tree_));
    fav_tree_->setItemDelegateForColumn(FavoritesModel::NameColumn, new NameDelegate(fav_tree_));
    QHeaderView* header = fav_tree_->header();
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    const int widths[] = {50, 220, 80};
    for (int column = 0; column < 3; ++column) {
        fav_tree_->setColumnWidth(column, widths[column]);
    }
    // The columns and the scroll bar set the panel's width.
    fav_tree_->setMinimumWidth(50 + 220 + 80 + 14);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(fav_tree_, 1);
    layout->addSpacing(10);
}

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
    ui::ButtonLook remove_look = ui::secondary_button_look(colors, 10, 8);
    remove_look.foreground = colors.error;
    remove_fav_btn_ =
        make_action_button(buttons, QString(), theme.button_font(9), remove_look, theme.icon("delete_favorite"));
    add_manual_btn_ = make_action_button(buttons, QString(), theme.button_font(9),
                                         ui::secondary_button_look(colors, 10, 8), theme.icon("add_to_favorites"));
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

void FavoritesPanel::retranslate()
{
    const QString favorites = t_(QStringLiteral("favorites"));
    fav_header_->setText(core::upper(favorites));
    fav_header_->setAccessibleName(core::upper(favorites));
    fav_tree_->setAccessibleName(favorites);
    model_->set_headings({t_(QStringLiteral("status")), t_(QStringLiteral("server")), t_(QStringLiteral("players"))});
    set_heading_widths();
    ui::set_button_text(connect_fav_btn_, core::upper(t_(QStringLiteral("connect_favorite"))));
    ui::set_button_text(details_btn_, core::upper(t_(QStringLiteral("details"))));
    ui::set_button_text(pass_btn_, t_(QStringLiteral("change_password")));
    ui::set_button_text(remove_fav_btn_, core::upper(t_(QStringLiteral("remove_favorite"))));
    ui::set_button_text(add_manual_btn_, core::upper(t_(QStringLiteral("add_manually"))));
}

void FavoritesPanel::set_heading_widths()
{
    // A heading wider than its column ("Estado" over the dots) widens that column, and the name
    // column gives the difference back so the panel keeps its width.
    const QFontMetrics metrics(ui::ui_font(9, true));
    const auto heading = [this](int column) { return model_->headerData(column, Qt::Horizontal).toString(); };
    const int status_width = std::max(50, metrics.horizontalAdvance(heading(FavoritesModel::StatusColumn)) + 12);
    const int players_width = std::max(80, metrics.horizontalAdvance(heading(FavoritesModel::PlayersColumn)) + 12);
    fav_tree_->setColumnWidth(0, status_width);
    fav_tree_->setColumnWidth(2, players_width);
    fav_tree_->setColumnWidth(1, std::max(150, 220 - (status_width - 50) - (players_width - 80)));
}

void FavoritesPanel::show_live_status(const LiveIndex& index, bool servers_loaded)
{
    model_->set_live_status(index, servers_loaded);
}

void FavoritesPanel::refresh_favorites_list()
{
    model_->refresh();
}

std::optional<std::size_t> FavoritesPanel::selected_or_warn()
{
    const int topmost = ui::topmost_selected_row(fav_tree_);
    const std::optional<std::size_t> index = topmost >= 0 && static_cast<std::size_t>(topmost) < book_.size()
        ? std::optional<std::size_t>(static_cast<std::size_t>(topmost))
        : std::nullopt;
    return selection_or_warning(index, dialogs_, window(), t_, QStringLiteral("select_favorite"));
}

bool FavoritesPanel::save_favorites()
{
    if (const std::optional<FavoritesFailure> failure = book_.save()) {
        dialogs_.error(window(), t_(QStringLiteral("error")),
                       t_(QStringLiteral("save_favorites_error")) + u'\n' + failure->detail);
        return false;
    }
    return true;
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
    if (book_.contains(record.ip, QString::number(record.port))) {
        dialogs_.information(window(), t_(QStringLiteral("info")),
                             core::quoted_name(record.name) + u' ' + t_(QStringLiteral("already_in_favorites")));
        return;
    }
    QString password;
    if (record.password_protected) {
        const std::optional<QString> answer =
            ask_join_password(dialogs_, window(), t_, t_(QStringLiteral("password")), record.name);
        if (!answer) {
            return;
        }
        password = *answer;
    }
    book_.add(FavoritesBook::make(record.name, record.ip, record.port, record.query_port, password));
    model_->favorite_added();
    save_favorites();
}

void FavoritesPanel::add_server_manually()
{
    const ManualEntryPrompts prompts{
        [this](const QString& title, const QString& prompt, const QString& initial, bool masked) {
            return ask(title, prompt, initial, masked);
        },
        [this](const QString& title, const QString& message) { dialogs_.warning(window(), title, message); },
        t_(QStringLiteral("password_control_chars"))};
    const std::optional<ManualServer> server = ask_manual_server(prompts, core::AMS2_CONFIG.default_port);
    if (!server) {
        return;
    }
    if (book_.contains(server->ip, QString::number(server->port))) {
        dialogs_.information(window(), t_(QStringLiteral("info")), t_(QStringLiteral("server_already_favorite")));
        return;
    }
    book_.add(FavoritesBook::make(server->name, server->ip, server->port, server->port, server->password));
    model_->favorite_added();
    save_favorites();
}

void FavoritesPanel::connect_to_favorite()
{
    const std::optional<std::size_t> index = selected_or_warn();
    if (!index) {
        return;
    }
    const Favorite& favorite = book_.at(*index);
    const std::optional<QString> port = port_text(favorite.port);
    if (!favorite.ip || !port || !favorite.name) {
        return;
    }
    QString password = favorite.join_password();
    // A hand-written or copied file may hold one; it is never passed on to Steam.
    if (core::has_control_characters(password)) {
        dialogs_.error(window(), t_(QStringLiteral("error")), t_(QStringLiteral("stored_password_control_chars")));
        return;
    }
    if (favorite.password_unopened && protected_server(*favorite.ip, *port)) {
        // The stored password cannot be opened on this account (sealed by another user, or the
        // keyring stayed locked). The game would refuse the join without it, so the user is
        // asked, as a wait for a seat does; the stored one is kept as it is.
        const QString title = t_(QStringLiteral("password"));
        const std::optional<QString> answer =
            ask_join_password(dialogs_, window(), t_, title, *favorite.name, core::PasswordNeed::required);
        if (!answer) {
            return;
        }
        if (answer->isEmpty()) {
            dialogs_.warning(window(), title, t_(QStringLiteral("password_required")));
            return;
        }
        password = *answer;
    }
    emit join_requested(core::JoinRequest{*favorite.ip, *port, password, *favorite.name});
}

bool FavoritesPanel::protected_server(const QString& ip, const QString& port) const
{
    // The last values a load or a live pass brought, even while a new load runs.
    const LiveIndex& live_index = model_->live_index();
    if (const auto live = live_index.constFind(core::ServerRecord::make_address_key(ip, port));
        live != live_index.constEnd() && *live) {
        return (*live)->password_protected;
    }
    // Never listed: a favorite holding a password was a protected server when it was stored.
    return true;
}

void FavoritesPanel::show_favorite_details()
{
    const std::optional<std::size_t> index = selected_or_warn();
    if (!index) {
        return;
    }
    const Favorite& favorite = book_.at(*index);
    const std::optional<QString> game_port_text = port_text(favorite.port);
    const std::optional<int> parsed_port = game_port_text ? core::parse_server_port(*game_port_text) : std::nullopt;
    if (!favorite.ip || !parsed_port || !favorite.name) {
        dialogs_.error(window(), t_(QStringLiteral("error")), t_(QStringLiteral("incomplete_server_info")));
        return;
    }
    const int port = parsed_port.value();
    core::ServerRecord record;
    const LiveIndex& live_index = model_->live_index();
    if (const auto live =
            live_index.constFind(core::ServerRecord::make_address_key(*favorite.ip, QString::number(port)));
        model_->servers_loaded() && live != live_index.constEnd() && *live) {
        record = **live;
    } else {
        record.name = *favorite.name;
        record.ip = *favorite.ip;
        record.port = port;
        // A favorite without a usable query port is asked on its game port.
        const std::optional<QString> query_port_text = port_text(favorite.query_port);
        const std::optional<int> parsed_query_port =
            query_port_text ? core::parse_server_port(*query_port_text) : std::nullopt;
        record.query_port = parsed_query_port.value_or(port);
    }
    // A stored password with a control character is refused where it would be used: join_server()
    // never passes one on to Steam.
    emit details_requested(record, favorite.known_join_password());
}

void FavoritesPanel::change_favorite_password()
{
    const std::optional<std::size_t> index = selected_or_warn();
    if (!index) {
        return;
    }
    const std::optional<QString> name = book_.at(*index).name;
    if (!name) {
        return;
    }
    const std::optional<QString> answer =
        ask_join_password(dialogs_, window(), t_, t_(QStringLiteral("change_password")), *name);
    if (!answer) {
        return;
    }
    book_.set_password(*index, *answer);
    // A failed save has shown its error box; the password is changed in memory either way, so the
    // confirmation follows.
    save_favorites();
    dialogs_.information(window(), t_(QStringLiteral("success")),
                         t_(QStringLiteral("password_changed")) + u' ' + core::quoted_name(*name) + u'!');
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
    book_.remove(*index);
    model_->favorite_removed(static_cast<int>(*index));
    save_favorites();
}

}  // namespace lapwire::favorites
