#include "app/server_browser.h"

#include "core/diagnostics.h"
#include "core/texts.h"
#include "favorites/favorites_panel.h"
#include "favorites/favorites_store.h"
#include "launch/steam_launch.h"
#include "server_list/server_list_rows.h"

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

const QString& unknown_name()
{
    static const QString name = QStringLiteral("Unbekannt");
    return name;
}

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

// Draws the status cell's dot in the middle of the cell; item views put icons at the left.
class CentredDotDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        const QIcon icon = plain.icon;
        plain.icon = QIcon();
        plain.features &= ~QStyleOptionViewItem::HasDecoration;
        plain.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style) {
            style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
        }
        if (!icon.isNull()) {
            const QSize size = option.decorationSize.boundedTo(QSize(12, 12));
            QRect target(QPoint(0, 0), size);
            target.moveCenter(option.rect.center());
            icon.paint(painter, target);
        }
    }
};

// The favorite at the topmost selected row's position, or nothing without a selection.
std::optional<std::size_t> selected_favorite(const AMS2ServerBrowser& app)
{
    for (int i = 0; i < app.fav_tree->topLevelItemCount(); ++i) {
        if (app.fav_tree->topLevelItem(i)->isSelected()) {
            const auto index = static_cast<std::size_t>(i);
            if (index < app.favorites.size()) {
                return index;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool has_favorite_at(const std::vector<Favorite>& favorites, const QString& ip, const QString& port_text)
{
    for (const Favorite& favorite : favorites) {
        const std::optional<QString> fav_ip = favorite.text("ip");
        const std::optional<QString> fav_port = favorite.port_text();
        if (fav_ip && fav_port && *fav_ip == ip && *fav_port == port_text) {
            return true;
        }
    }
    return false;
}

Favorite new_favorite(const QString& name, const QString& ip, int port, int query_port, const QString& password)
{
    Favorite favorite;
    favorite.data["game"] = AMS2_CONFIG.game_name_text().toStdString();
    favorite.data["name"] = name.toStdString();
    favorite.data["ip"] = ip.toStdString();
    favorite.data["port"] = port;
    favorite.data["query_port"] = query_port;
    favorite.data["password"] = password.toStdString();
    return favorite;
}

}  // namespace

std::vector<Favorite> AMS2ServerBrowser::load_favorites()
{
    if (!password_protector) {
        password_protector = make_platform_password_protector(paths.app_dir);
    }
    FavoritesReadResult result = read_favorites_file(favorites_file, password_protector.get());
    if (result.error) {
        print_line(QStringLiteral("Fehler beim Laden der Favoriten: ") + *result.error);
        favorites_file_unreadable = true;
    }
    for (std::size_t i = 0; i < result.favorites.size(); ++i) {
        if (result.favorites[i].password_unopened) {
            print_line(QStringLiteral("The stored password of favorite %1 cannot be opened on this account;"
                                      " it is kept as it is and the server is joined without it")
                           .arg(i + 1));
        }
    }
    return std::move(result.favorites);
}

bool AMS2ServerBrowser::save_favorites()
{
    std::optional<QString> failure;
    if (favorites_file_unreadable) {
        // Hand-edited favorites with a stray comma are kept, not replaced by what was understood.
        failure = keep_unreadable_file_aside(favorites_file);
        if (!failure) {
            favorites_file_unreadable = false;
        }
    }
    if (!failure) {
        if (!password_protector) {
            password_protector = make_platform_password_protector(paths.app_dir);
        }
        failure = write_favorites_file(favorites_file, favorites, password_protector.get());
    }
    if (failure) {
        dialogs->error(root, t(QStringLiteral("error")), t(QStringLiteral("save_favorites_error")) + u'\n' + *failure);
        return false;
    }
    return true;
}

void AMS2ServerBrowser::create_favorites_panel(QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const auto icon = [this](const char* name) -> const QPixmap* {
        const auto it = icons.find(QString::fromLatin1(name));
        return it == icons.end() ? nullptr : &it->second;
    };

    // 1. Heading strip.
    fav_heading = new QWidget(parent);
    fav_heading->setObjectName(QStringLiteral("fav_heading"));
    fav_heading->setAutoFillBackground(true);
    fav_heading->setStyleSheet(QStringLiteral("#fav_heading { background: %1; }").arg(colors.bg_light));
    auto* heading_layout = new QHBoxLayout(fav_heading);
    heading_layout->setContentsMargins(0, 10, 0, 10);
    heading_layout->setSpacing(0);
    heading_layout->addStretch(1);
    if (const QPixmap* headline = icon("favorites_headline")) {
        auto* icon_label = new QLabel(fav_heading);
        icon_label->setPixmap(*headline);
        icon_label->setContentsMargins(0, 10, 8, 10);
        icon_label->setStyleSheet(QStringLiteral("background: transparent;"));
        heading_layout->addWidget(icon_label);
    }
    fav_header = new QLabel(fav_heading);
    fav_header->setTextFormat(Qt::PlainText);
    fav_header->setFont(button_font(13));
    fav_header->setStyleSheet(QStringLiteral("color: %1; background: %2; padding: 10px 0;").arg(colors.accent, colors.bg_light));
    heading_layout->addWidget(fav_header);
    heading_layout->addStretch(1);
    layout->addWidget(fav_heading);
    layout->addSpacing(10);

    // 2. The list.
    fav_tree = new QTreeWidget(parent);
    fav_tree->setObjectName(QStringLiteral("fav_tree"));
    fav_tree->setColumnCount(3);
    fav_tree->setRootIsDecorated(false);
    fav_tree->setUniformRowHeights(true);
    fav_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fav_tree->setSortingEnabled(false);
    fav_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fav_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fav_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fav_tree->setStyleSheet(list_view_style_sheet());
    fav_tree->setIconSize(QSize(12, 12));
    fav_tree->setItemDelegateForColumn(0, new CentredDotDelegate(fav_tree));
    QHeaderView* header = fav_tree->header();
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    header->setSectionResizeMode(QHeaderView::Fixed);
    const int widths[] = {50, 220, 80};
    for (int column = 0; column < 3; ++column) {
        fav_tree->setColumnWidth(column, widths[column]);
    }
    auto* heading = fav_tree->headerItem();
    heading->setTextAlignment(0, Qt::AlignCenter);
    heading->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    heading->setTextAlignment(2, Qt::AlignCenter);
    // The columns and the scroll bar set the panel's width.
    fav_tree->setMinimumWidth(50 + 220 + 80 + 14);
    layout->addWidget(fav_tree, 1);
    layout->addSpacing(10);

    // 3. Status dots.
    status_icon_online = make_status_dot(QColor(0x2e, 0xcc, 0x40));
    status_icon_offline = make_status_dot(QColor(0xff, 0x33, 0x66));
    status_icon_unknown = make_status_dot(QColor(0xa0, 0xa0, 0xa0));
    if (!status_icon_online || !status_icon_offline || !status_icon_unknown) {
        status_icon_online.reset();
        status_icon_offline.reset();
        status_icon_unknown.reset();
    }

    // 4. Button column.
    auto* buttons = new QWidget(parent);
    buttons->setStyleSheet(QStringLiteral("background: %1;").arg(colors.bg_dark));
    auto* buttons_layout = new QVBoxLayout(buttons);
    buttons_layout->setContentsMargins(0, 5, 0, 5);
    buttons_layout->setSpacing(6);  // 3 px above and below each button
    connect_fav_btn = make_action_button(buttons, QString(), button_font(10), colors.accent, colors.text_black,
                                         colors.accent_hover, icon("connect_to_server"), 10, 10);
    pass_btn = make_action_button(buttons, QString(), button_font(9), colors.bg_light, colors.text, colors.bg_medium,
                                  icon("change_password"), 10, 8);
    remove_fav_btn = make_action_button(buttons, QString(), button_font(9), colors.bg_light, colors.error,
                                        colors.bg_medium, icon("delete_favorite"), 10, 8);
    add_manual_btn = make_action_button(buttons, QString(), button_font(9), colors.bg_light, colors.text,
                                        colors.bg_medium, icon("add_to_favorites"), 10, 8);
    for (QPushButton* button : {connect_fav_btn, pass_btn, remove_fav_btn, add_manual_btn}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons_layout->addWidget(button);
    }
    connect(connect_fav_btn, &QPushButton::clicked, this, &AMS2ServerBrowser::connect_to_favorite);
    connect(pass_btn, &QPushButton::clicked, this, &AMS2ServerBrowser::change_favorite_password);
    connect(remove_fav_btn, &QPushButton::clicked, this, &AMS2ServerBrowser::remove_favorite);
    connect(add_manual_btn, &QPushButton::clicked, this, &AMS2ServerBrowser::add_server_manually);
    layout->addWidget(buttons);

    set_favorites_texts(*this);

    // 5. Rows.
    refresh_favorites_list();
}

void set_favorites_texts(AMS2ServerBrowser& app)
{
    if (!app.fav_tree) {
        return;
    }
    const QString favorites = app.t(QStringLiteral("favorites"));
    app.fav_header->setText(upper(favorites));
    app.fav_header->setAccessibleName(upper(favorites));
    app.fav_tree->setAccessibleName(favorites);
    QTreeWidgetItem* heading = app.fav_tree->headerItem();
    heading->setText(0, app.t(QStringLiteral("status")));
    heading->setText(1, app.t(QStringLiteral("server")));
    heading->setText(2, app.t(QStringLiteral("players")));
    // A heading wider than its column ("Estado" over the dots) widens that column, and the name
    // column gives the difference back so the panel keeps its width.
    QFont heading_font(QStringLiteral("Segoe UI"), 9);
    heading_font.setBold(true);
    const QFontMetrics metrics(heading_font);
    const int status_width = std::max(50, metrics.horizontalAdvance(heading->text(0)) + 12);
    const int players_width = std::max(80, metrics.horizontalAdvance(heading->text(2)) + 12);
    app.fav_tree->setColumnWidth(0, status_width);
    app.fav_tree->setColumnWidth(2, players_width);
    app.fav_tree->setColumnWidth(1, std::max(150, 220 - (status_width - 50) - (players_width - 80)));
    const auto label = [](QPushButton* button, const QString& text) {
        button->setText(QStringLiteral(" ") + text);
        button->setAccessibleName(text);
    };
    label(app.connect_fav_btn, upper(app.t(QStringLiteral("connect_favorite"))));
    label(app.pass_btn, app.t(QStringLiteral("change_password")));
    label(app.remove_fav_btn, upper(app.t(QStringLiteral("remove_favorite"))));
    label(app.add_manual_btn, upper(app.t(QStringLiteral("add_manually"))));
}

void AMS2ServerBrowser::refresh_favorites_list()
{
    if (!fav_tree) {
        return;
    }
    fav_tree->clear();
    for (const Favorite& favorite : favorites) {
        const QString ip = favorite.text("ip").value_or(QString());
        const QString port = favorite.port_text().value_or(QString::number(AMS2_CONFIG.default_port));
        const std::optional<QPixmap>* dot = &status_icon_unknown;
        QString players;
        if (servers_loaded) {
            const auto found = server_index.constFind(ServerRecord::make_address_key(ip, port));
            if (found != server_index.constEnd() && *found) {
                dot = &status_icon_online;
                players = (*found)->players;
            } else {
                dot = &status_icon_offline;
            }
        }
        auto* item = new QTreeWidgetItem;
        if (*dot) {
            item->setIcon(0, QIcon(**dot));
        }
        item->setText(1, favorite.text("name").value_or(unknown_name()));
        item->setText(2, players);
        item->setTextAlignment(0, Qt::AlignCenter);
        item->setTextAlignment(2, Qt::AlignCenter);
        fav_tree->addTopLevelItem(item);
    }
}

void AMS2ServerBrowser::add_selected_to_favorites()
{
    QTreeWidgetItem* row = selected_server_row();
    if (!row) {
        dialogs->warning(root, t(QStringLiteral("no_selection")), t(QStringLiteral("select_server")));
        return;
    }
    const QString ip = row->data(0, TAG_IP_ROLE).toString();
    bool port_ok = false;
    const int port = row->data(0, TAG_PORT_ROLE).toInt(&port_ok);
    if (row->columnCount() < 3 || ip.isEmpty() || !port_ok) {
        dialogs->error(root, t(QStringLiteral("error")), t(QStringLiteral("incomplete_server_info")));
        return;
    }
    bool query_ok = false;
    int query_port = row->data(0, TAG_QUERY_PORT_ROLE).toInt(&query_ok);
    if (!query_ok) {
        query_port = port;
    }
    const QString name = row->text(1);
    if (has_favorite_at(favorites, ip, QString::number(port))) {
        dialogs->information(root, t(QStringLiteral("info")), name + u' ' + t(QStringLiteral("already_in_favorites")));
        return;
    }
    QString password;
    const bool is_protected = !row->icon(0).isNull() || !row->text(0).isEmpty();
    if (is_protected) {
        const std::optional<QString> answer =
            dialogs->ask_text(root, t(QStringLiteral("password")),
                              t(QStringLiteral("password_for")) + u' ' + name + QStringLiteral(":\n") +
                                  t(QStringLiteral("leave_empty")),
                              QString(), true);
        if (!answer) {
            return;
        }
        password = *answer;
    }
    favorites.push_back(new_favorite(name, ip, port, query_port, password));
    save_favorites();
    refresh_favorites_list();
}

void AMS2ServerBrowser::add_server_manually()
{
    const QString first_title = QStringLiteral("AMS2 Server Hinzufügen");
    const QString title = QStringLiteral("Server Hinzufügen");
    const auto ask = [this](const QString& box_title, const QString& prompt, const QString& initial,
                            bool masked) { return dialogs->ask_text(root, box_title, prompt, initial, masked); };

    const std::optional<QString> name = ask(first_title, QStringLiteral("Server Name:"), QString(), false);
    if (!name || name->trimmed().isEmpty()) {
        return;
    }
    const std::optional<QString> ip_answer = ask(title, QStringLiteral("Server IP-Adresse:"), QString(), false);
    if (!ip_answer || ip_answer->trimmed().isEmpty()) {
        return;
    }
    const QString ip = ip_answer->trimmed();
    // The address ends up on Steam's command line: refuse anything but a plain address or host name.
    if (!is_valid_server_host(ip)) {
        dialogs->warning(root, title,
                         QStringLiteral("„%1“ ist keine gültige Server-Adresse.\n"
                                        "Erlaubt sind eine IPv4-Adresse wie 192.168.1.20 oder ein Hostname "
                                        "aus Buchstaben, Ziffern, Punkten und Bindestrichen.")
                             .arg(ip));
        return;
    }
    const std::optional<QString> port_answer = ask(title, QStringLiteral("Server Port:"),
                                                   QString::number(AMS2_CONFIG.default_port), false);
    if (!port_answer || port_answer->trimmed().isEmpty()) {
        return;
    }
    const std::optional<int> port = parse_server_port(*port_answer);
    if (!port) {
        dialogs->warning(root, title,
                         QStringLiteral("„%1“ ist kein gültiger Port.\nErlaubt ist eine Zahl von 1 bis 65535.")
                             .arg(port_answer->trimmed()));
        return;
    }
    const std::optional<QString> password =
        ask(title, QStringLiteral("Passwort (optional, leer lassen wenn kein Passwort):"), QString(), true);

    if (has_favorite_at(favorites, ip, QString::number(*port))) {
        dialogs->information(root, t(QStringLiteral("info")), t(QStringLiteral("server_already_favorite")));
        return;
    }
    favorites.push_back(new_favorite(*name, ip, *port, *port, password.value_or(QString())));
    save_favorites();
    refresh_favorites_list();
}

void AMS2ServerBrowser::connect_to_favorite()
{
    const std::optional<std::size_t> index = selected_favorite(*this);
    if (!index) {
        dialogs->warning(root, t(QStringLiteral("no_selection")), t(QStringLiteral("select_favorite")));
        return;
    }
    const Favorite& favorite = favorites[*index];
    const std::optional<QString> ip = favorite.text("ip");
    const std::optional<QString> port = favorite.port_text();
    const std::optional<QString> name = favorite.text("name");
    if (!ip || !port || !name) {
        return;
    }
    connect_to_server(*ip, *port, *name, favorite.join_password(), vr_mode);
}

void AMS2ServerBrowser::change_favorite_password()
{
    const std::optional<std::size_t> index = selected_favorite(*this);
    if (!index) {
        dialogs->warning(root, t(QStringLiteral("no_selection")), t(QStringLiteral("select_favorite")));
        return;
    }
    const std::optional<QString> name = favorites[*index].text("name");
    if (!name) {
        return;
    }
    const std::optional<QString> answer = dialogs->ask_text(
        root, t(QStringLiteral("change_password")),
        t(QStringLiteral("password_for")) + u' ' + *name + QStringLiteral(":\n") + t(QStringLiteral("leave_empty")),
        QString(), true);
    if (!answer) {
        return;
    }
    favorites[*index].set_password(*answer);
    // A failed save has shown its error box; the password is changed in memory either way, so the
    // confirmation follows.
    save_favorites();
    dialogs->information(root, t(QStringLiteral("success")), t(QStringLiteral("password_changed")) + u' ' + *name + u'!');
    refresh_favorites_list();
}

void AMS2ServerBrowser::remove_favorite()
{
    const std::optional<std::size_t> index = selected_favorite(*this);
    if (!index) {
        dialogs->warning(root, t(QStringLiteral("no_selection")), t(QStringLiteral("select_favorite")));
        return;
    }
    // The favorite at the selected row's position: with two favorites of the same name, the one
    // the user picked. A favorite without a name is asked about under the name its row shows.
    const QString name = favorites[*index].text("name").value_or(unknown_name());
    if (!dialogs->question(root, t(QStringLiteral("confirm")), name + u' ' + t(QStringLiteral("remove_favorite_confirm")))) {
        return;
    }
    favorites.erase(favorites.begin() + static_cast<std::ptrdiff_t>(*index));
    save_favorites();
    refresh_favorites_list();
}
