#include "app/server_browser.h"

#include "core/texts.h"
#include "server_list/server_list_rows.h"
#include "server_list/sort_order.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QStringList& sort_columns()
{
    static const QStringList columns = {QStringLiteral("name"), QStringLiteral("map"), QStringLiteral("players"),
                                        QStringLiteral("ping")};
    return columns;
}

int column_index(const QString& col)
{
    return static_cast<int>(sort_columns().indexOf(col)) + 1;  // column 0 is the lock cell
}

}  // namespace

QString list_view_style_sheet()
{
    // White list and headings with black text, whatever the desktop theme says.
    return QStringLiteral(
        "QTreeWidget { background: #ffffff; color: #000000; alternate-background-color: #ffffff;"
        " border: none; font-family: 'Segoe UI'; font-size: 9pt; }"
        "QTreeWidget::item { height: 22px; }"
        "QTreeWidget::item:selected { background: #b7ff00; color: #000000; }"
        "QHeaderView::section { background: #ffffff; color: #000000; border: none;"
        " border-bottom: 1px solid #d0d0d0; border-right: 1px solid #e6e6e6; padding: 4px;"
        " font-family: 'Segoe UI'; font-size: 9pt; font-weight: bold; }"
        "QScrollBar:vertical { background: #1a1a1a; width: 12px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #a0a0a0; min-height: 24px; border-radius: 4px; margin: 2px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }");
}

QPushButton* make_action_button(QWidget* parent, const QString& text, const QFont& font, const QString& background,
                                const QString& foreground, const QString& pressed, const QPixmap* icon,
                                int pad_x, int pad_y)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setAccessibleName(text.trimmed());
    if (icon) {
        button->setIcon(QIcon(*icon));
        button->setIconSize(icon->size());
    }
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                         " padding: %4px %5px; }"
                                         "QPushButton:pressed { background: %3; }"
                                         "QPushButton:focus { outline: 1px dotted %2; }")
                              .arg(background, foreground, pressed)
                              .arg(pad_y)
                              .arg(pad_x));
    return button;
}

void AMS2ServerBrowser::create_server_list(QWidget* parent)
{
    all_servers.clear();
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    if (QWidget* bar = create_filter_bar(parent)) {
        layout->addWidget(bar);
        layout->addSpacing(10);
    }

    // List area: the list, and the loading overlay laid over it when shown.
    list_area = new QWidget(parent);
    auto* area_layout = new QGridLayout(list_area);
    area_layout->setContentsMargins(0, 0, 0, 0);
    server_tree = new QTreeWidget(list_area);
    server_tree->setObjectName(QStringLiteral("server_tree"));
    server_tree->setColumnCount(5);
    server_tree->setRootIsDecorated(false);
    server_tree->setUniformRowHeights(true);
    server_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    server_tree->setSortingEnabled(false);
    server_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    server_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    server_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    server_tree->setStyleSheet(list_view_style_sheet());
    server_tree->setIconSize(QSize(16, 16));
    server_tree->setAccessibleName(QStringLiteral("Servers"));
    QHeaderView* header = server_tree->header();
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    server_tree->setColumnWidth(1, 280);
    // The name column takes what the window leaves over, the others keep their widths.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    auto* heading = server_tree->headerItem();
    heading->setTextAlignment(0, Qt::AlignCenter);
    heading->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    heading->setTextAlignment(2, Qt::AlignLeft | Qt::AlignVCenter);
    heading->setTextAlignment(3, Qt::AlignCenter);
    heading->setTextAlignment(4, Qt::AlignCenter);
    set_server_headings(*this);
    for (const QString& col : sort_columns()) {
        next_sort_reverse.insert(col, false);
    }
    connect(header, &QHeaderView::sectionClicked, this, [this](int index) {
        if (index < 1 || index > 4) {
            return;
        }
        const QString col = sort_columns().at(index - 1);
        sort_column(col, next_sort_reverse.value(col, false));
    });
    area_layout->addWidget(server_tree, 0, 0);

    loading_overlay = new QFrame(list_area);
    loading_overlay->setFrameShape(QFrame::NoFrame);
    loading_overlay->setAutoFillBackground(true);
    loading_overlay->setStyleSheet(QStringLiteral("QFrame { background: %1; }").arg(colors.bg_dark));
    auto* overlay_layout = new QVBoxLayout(loading_overlay);
    loading_spinner = new QLabel(t(QStringLiteral("loading")), loading_overlay);
    loading_spinner->setTextFormat(Qt::PlainText);
    loading_spinner->setAlignment(Qt::AlignCenter);
    QFont spinner_font(QStringLiteral("Segoe UI"), 16);
    spinner_font.setBold(true);
    loading_spinner->setFont(spinner_font);
    loading_spinner->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colors.accent));
    overlay_layout->addWidget(loading_spinner);
    area_layout->addWidget(loading_overlay, 0, 0);
    loading_overlay->hide();

    layout->addSpacing(5);
    layout->addWidget(list_area, 1);
    layout->addSpacing(5);

    // Button row.
    auto* buttons = new QWidget(parent);
    auto* buttons_layout = new QHBoxLayout(buttons);
    buttons_layout->setContentsMargins(0, 15, 0, 15);
    buttons_layout->setSpacing(10);
    const auto icon = [this](const char* name) -> const QPixmap* {
        const auto it = icons.find(QString::fromLatin1(name));
        return it == icons.end() ? nullptr : &it->second;
    };
    connect_btn = make_action_button(buttons, QString(), button_font(11), colors.accent, colors.text_black,
                                     colors.accent_hover, icon("connect_to_server"), 10, 12);
    add_fav_main_btn = make_action_button(buttons, QString(), button_font(10), colors.bg_light, colors.text,
                                          colors.bg_medium, icon("add_to_favorites"), 10, 12);
    refresh_btn = make_action_button(buttons, QString(), button_font(10), colors.bg_light, colors.text,
                                     colors.bg_medium, icon("reload"), 10, 12);
    set_server_list_button_texts(*this);
    connect(connect_btn, &QPushButton::clicked, this, &AMS2ServerBrowser::connect_to_selected_server);
    connect(add_fav_main_btn, &QPushButton::clicked, this, &AMS2ServerBrowser::add_selected_to_favorites);
    connect(refresh_btn, &QPushButton::clicked, this, &AMS2ServerBrowser::load_servers);
    buttons_layout->addWidget(connect_btn);
    buttons_layout->addWidget(add_fav_main_btn);
    buttons_layout->addStretch(1);
    buttons_layout->addWidget(refresh_btn);
    layout->addWidget(buttons);

    status_label = new QLabel(t(QStringLiteral("loading")), parent);
    status_label->setTextFormat(Qt::PlainText);
    status_label->setAlignment(Qt::AlignCenter);
    status_label->setFont(QFont(QStringLiteral("Segoe UI"), 9));
    status_label->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(colors.text_secondary, colors.bg_dark));
    status_label->setAccessibleName(t(QStringLiteral("status")));
    status_label->setAccessibleDescription(status_label->text());
    layout->addSpacing(10);
    layout->addWidget(status_label);
    layout->addSpacing(10);
}

void set_server_headings(AMS2ServerBrowser& app)
{
    QTreeWidgetItem* heading = app.server_tree->headerItem();
    const char* keys[] = {"password", "name", "track", "players", "ping"};
    const int widths[] = {50, 280, 160, 80, 60};
    QFont font(QStringLiteral("Segoe UI"), 9);
    font.setBold(true);
    const QFontMetrics metrics(font);
    for (int column = 0; column < 5; ++column) {
        const QString text = app.t(QString::fromLatin1(keys[column]));
        heading->setText(column, text);
        // A heading wider than its column ("Contraseña" over the lock cells) widens the column
        // instead of being cut off; the name column gives up the difference.
        if (column != 1) {
            app.server_tree->setColumnWidth(column, std::max(widths[column], metrics.horizontalAdvance(text) + 12));
        }
    }
}

void set_server_list_button_texts(AMS2ServerBrowser& app)
{
    const auto label = [&app](QPushButton* button, const char* key) {
        const QString text = QStringLiteral(" ") + upper(app.t(QString::fromLatin1(key)));
        button->setText(text);
        button->setAccessibleName(text.trimmed());
    };
    label(app.connect_btn, "connect");
    label(app.add_fav_main_btn, "add_favorite");
    label(app.refresh_btn, "refresh");
}

void AMS2ServerBrowser::show_loading_overlay()
{
    loading_overlay->show();
    loading_overlay->raise();
}

void AMS2ServerBrowser::hide_loading_overlay()
{
    loading_overlay->hide();
}

void AMS2ServerBrowser::set_status(const QString& text)
{
    status_label->setText(text);
    status_label->setAccessibleDescription(text);
    emit status_changed(text);
}

std::uint64_t AMS2ServerBrowser::insert_server_row(const ServerRecord& record, bool with_values)
{
    auto* item = new QTreeWidgetItem;
    const std::uint64_t id = next_row_id++;
    if (record.password) {
        if (red_lock_image) {
            item->setIcon(0, QIcon(*red_lock_image));
        } else {
            item->setText(0, QStringLiteral("🔴"));
        }
    }
    item->setText(1, record.name);
    item->setText(2, record.map);
    item->setText(3, with_values ? record.players : QString());
    item->setText(4, with_values ? record.ping_text() : QString());
    item->setTextAlignment(0, Qt::AlignCenter);
    item->setTextAlignment(3, Qt::AlignCenter);
    item->setTextAlignment(4, Qt::AlignCenter);
    item->setData(0, ROW_ID_ROLE, QVariant::fromValue<qulonglong>(id));
    item->setData(0, TAG_IP_ROLE, record.ip);
    item->setData(0, TAG_PORT_ROLE, record.port);
    item->setData(0, TAG_QUERY_PORT_ROLE, record.query_port);
    server_tree->addTopLevelItem(item);
    server_rows.insert(id, item);
    return id;
}

void AMS2ServerBrowser::delete_all_server_rows()
{
    server_rows.clear();
    server_tree->clear();
}

QTreeWidgetItem* AMS2ServerBrowser::server_row(std::uint64_t iid) const
{
    return server_rows.value(iid, nullptr);
}

QTreeWidgetItem* AMS2ServerBrowser::selected_server_row() const
{
    for (int i = 0; i < server_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = server_tree->topLevelItem(i);
        if (item->isSelected()) {
            return item;
        }
    }
    return nullptr;
}

void AMS2ServerBrowser::sort_column(const QString& col, bool reverse)
{
    _apply_sort_without_toggle(col, reverse);
    // The next click on this heading sorts the other way; other headings keep theirs.
    next_sort_reverse.insert(col, !reverse);
    last_sort_col = col;
    last_sort_reverse = reverse;
}

void AMS2ServerBrowser::_apply_sort_without_toggle(const std::optional<QString>& col, bool reverse)
{
    if (!col) {
        return;
    }
    const int column = column_index(*col);
    if (column < 1) {
        return;
    }
    QList<QTreeWidgetItem*> items = server_tree->invisibleRootItem()->takeChildren();
    std::vector<SortRow> rows;
    rows.reserve(static_cast<std::size_t>(items.size()));
    for (QTreeWidgetItem* item : items) {
        rows.push_back(SortRow{item->text(column), item->data(0, ROW_ID_ROLE).toULongLong()});
    }
    const std::vector<std::size_t> order = sorted_order(rows, *col, reverse);
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(items.size());
    QList<QTreeWidgetItem*> selected;
    for (std::size_t index : order) {
        sorted.push_back(items[static_cast<qsizetype>(index)]);
        if (sorted.back()->isSelected()) {
            selected.push_back(sorted.back());
        }
    }
    server_tree->addTopLevelItems(sorted);
    for (QTreeWidgetItem* item : selected) {
        item->setSelected(true);
    }
}
