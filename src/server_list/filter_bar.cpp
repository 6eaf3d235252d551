#include "app/server_browser.h"

#include "server_list/server_filter.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

QCheckBox* make_filter_check_box(QWidget* parent, const QString& text, const Palette& colors)
{
    auto* box = new QCheckBox(text, parent);
    box->setFont(QFont(QStringLiteral("Segoe UI"), 9));
    box->setAccessibleName(text);
    box->setCursor(Qt::PointingHandCursor);
    box->setStyleSheet(QStringLiteral("QCheckBox { color: %1; background: %2; spacing: 5px; }"
                                      "QCheckBox::indicator { width: 13px; height: 13px; background: %3;"
                                      " border: 1px solid %4; }"
                                      "QCheckBox::indicator:checked { background: %5; }"
                                      "QCheckBox:pressed { color: %1; background: %2; }")
                           .arg(colors.text, colors.bg_light, colors.bg_medium, colors.text_secondary, colors.accent));
    return box;
}

}  // namespace

QWidget* AMS2ServerBrowser::create_filter_bar(QWidget* parent)
{
    filter_bar = new QFrame(parent);
    filter_bar->setObjectName(QStringLiteral("filter_bar"));
    filter_bar->setAutoFillBackground(true);
    QPalette bar_palette = filter_bar->palette();
    bar_palette.setColor(QPalette::Window, QColor(colors.bg_light));
    filter_bar->setPalette(bar_palette);

    auto* layout = new QHBoxLayout(filter_bar);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(0);

    hide_servers_label = new QLabel(t(QStringLiteral("hide_servers")), filter_bar);
    hide_servers_label->setTextFormat(Qt::PlainText);
    QFont label_font(QStringLiteral("Segoe UI"), 9);
    label_font.setBold(true);
    hide_servers_label->setFont(label_font);
    hide_servers_label->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(colors.text, colors.bg_light));
    layout->addWidget(hide_servers_label);
    layout->addSpacing(5);

    hide_empty_cb = make_filter_check_box(filter_bar, t(QStringLiteral("empty")), colors);
    hide_full_cb = make_filter_check_box(filter_bar, t(QStringLiteral("full")), colors);
    hide_private_cb = make_filter_check_box(filter_bar, t(QStringLiteral("password_protected")), colors);
    hide_empty_cb->setChecked(filter_empty);
    hide_full_cb->setChecked(filter_full);
    hide_private_cb->setChecked(filter_protected);
    for (QCheckBox* box : {hide_empty_cb, hide_full_cb, hide_private_cb}) {
        layout->addSpacing(5);
        layout->addWidget(box);
        layout->addSpacing(5);
    }
    connect(hide_empty_cb, &QCheckBox::toggled, this, [this](bool on) {
        filter_empty = on;
        apply_filters();
    });
    connect(hide_full_cb, &QCheckBox::toggled, this, [this](bool on) {
        filter_full = on;
        apply_filters();
    });
    connect(hide_private_cb, &QCheckBox::toggled, this, [this](bool on) {
        filter_protected = on;
        apply_filters();
    });

    layout->addStretch(1);

    const auto search_icon = icons.find(QStringLiteral("search"));
    if (search_icon != icons.end()) {
        search_icon_label = new QLabel(filter_bar);
        search_icon_label->setPixmap(search_icon->second);
        search_icon_label->setStyleSheet(QStringLiteral("background: %1;").arg(colors.bg_light));
        search_icon_label->setAccessibleName(QStringLiteral("Search"));
        layout->addWidget(search_icon_label);
        layout->addSpacing(5);
    }

    search_entry = new QLineEdit(filter_bar);
    search_entry->setObjectName(QStringLiteral("search_entry"));
    search_entry->setAccessibleName(QStringLiteral("Search"));
    search_entry->setFont(QFont(QStringLiteral("Segoe UI"), 9));
    search_entry->setFrame(false);
    search_entry->setStyleSheet(
        QStringLiteral("QLineEdit { background: #ffffff; color: #000000; border: 1px solid #000000; padding: 1px; }"));
    // Twenty characters of the box's font, plus the border and padding.
    search_entry->setFixedWidth(QFontMetrics(search_entry->font()).averageCharWidth() * 20 + 6);
    search_entry->setText(search_var);
    // Every keystroke filters, not only Enter.
    connect(search_entry, &QLineEdit::textChanged, this, [this](const QString& text) {
        search_var = text;
        apply_filters();
    });
    layout->addWidget(search_entry);

    return filter_bar;
}

void AMS2ServerBrowser::apply_filters()
{
    const FilterState filters{filter_empty, filter_full, filter_protected};
    const QString term = search_term(search_var);

    // One repaint for the whole rebuild instead of one per row.
    server_tree->setUpdatesEnabled(false);
    delete_all_server_rows();
    for (const auto& record : all_servers) {
        if (is_filtered_out(*record, filters, term)) {
            continue;
        }
        // Players and ping stay blank until the load has finished, as in the load's own rows.
        record->iid = insert_server_row(*record, servers_loaded);
    }
    if (last_sort_col) {
        _apply_sort_without_toggle(last_sort_col, last_sort_reverse);
    }
    server_tree->setUpdatesEnabled(true);
}
