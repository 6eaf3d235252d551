#include "server_list/filter_bar.h"

#include "ui_kit/theme.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace lapwire::list {

FilterBar::FilterBar(const ui::Theme& theme, core::Translate t, QWidget* parent) : QFrame(parent), t_(std::move(t))
{
    const ui::Palette& colors = theme.colors;
    setObjectName(QStringLiteral("filter_bar"));
    ui::set_background(this, colors.bg_light);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(0);

    check_box_style_ = QStringLiteral("QCheckBox { color: %1; background: %2; spacing: 5px; }"
                                      "QCheckBox::indicator { width: 13px; height: 13px; background: %3;"
                                      " border: 1px solid %4; }"
                                      "QCheckBox::indicator:checked { background: %5; }"
                                      "QCheckBox:pressed { color: %1; background: %2; }")
                           .arg(colors.text, colors.bg_light, colors.bg_medium, colors.text_secondary, colors.accent);
    // Not one of the "hide" boxes: it keeps servers rather than hiding them, so it comes before
    // their label rather than being read as one of them.
    friends_racing_cb_ = make_check_box(QStringLiteral("friends_racing"));
    friends_racing_cb_->setObjectName(QStringLiteral("friends_racing_cb"));
    layout->addWidget(friends_racing_cb_);
    layout->addSpacing(12);
    connect(friends_racing_cb_, &QCheckBox::toggled, this, &FilterBar::filters_changed);

    hide_servers_label_ = new QLabel(this);
    hide_servers_label_->setTextFormat(Qt::PlainText);
    hide_servers_label_->setFont(ui::ui_font(9, true));
    hide_servers_label_->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(colors.text, colors.bg_light));
    layout->addWidget(hide_servers_label_);
    layout->addSpacing(5);

    hide_empty_cb_ = make_check_box(QStringLiteral("empty"));
    hide_full_cb_ = make_check_box(QStringLiteral("full"));
    hide_private_cb_ = make_check_box(QStringLiteral("password_protected"));
    for (QCheckBox* box : {hide_empty_cb_, hide_full_cb_, hide_private_cb_}) {
        layout->addSpacing(5);
        layout->addWidget(box);
        layout->addSpacing(5);
        connect(box, &QCheckBox::toggled, this, &FilterBar::filters_changed);
    }
    layout->addStretch(1);

    build_search(theme);
    retranslate();
}

QCheckBox* FilterBar::make_check_box(const QString& key)
{
    auto* box = new QCheckBox(t_(key), this);
    box->setFont(ui::ui_font(9));
    box->setCursor(Qt::PointingHandCursor);
    box->setStyleSheet(check_box_style_);
    return box;
}

void FilterBar::build_search(const ui::Theme& theme)
{
    auto* bar_layout = static_cast<QHBoxLayout*>(layout());
    if (const QPixmap* icon = theme.icon("search")) {
        search_icon_label_ = new QLabel(this);
        search_icon_label_->setPixmap(*icon);
        search_icon_label_->setStyleSheet(QStringLiteral("background: %1;").arg(theme.colors.bg_light));
        bar_layout->addWidget(search_icon_label_);
        bar_layout->addSpacing(5);
    }
    search_entry_ = new QLineEdit(this);
    search_entry_->setObjectName(QStringLiteral("search_entry"));
    search_entry_->setFont(ui::ui_font(9));
    search_entry_->setFrame(false);
    search_entry_->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %2; padding: 1px; }")
            .arg(theme.colors.list_background, theme.colors.list_text));
    // Twenty-four characters of the box's font, plus the border and padding: room for the hint
    // beside the clear button, which the box keeps free even while it is empty.
    search_entry_->setFixedWidth(QFontMetrics(search_entry_->font()).averageCharWidth() * 24 + 6);
    // A cross inside the box empties it with one click; Esc does the same from the keyboard.
    search_entry_->setClearButtonEnabled(true);
    search_entry_->installEventFilter(this);
    // Every keystroke filters, not only Enter.
    connect(search_entry_, &QLineEdit::textChanged, this, &FilterBar::filters_changed);
    bar_layout->addWidget(search_entry_);
}

void FilterBar::retranslate()
{
    hide_servers_label_->setText(t_(QStringLiteral("hide_servers")));
    const auto label = [this](QCheckBox* box, const char* key) {
        box->setText(t_(QString::fromLatin1(key)));
        box->setAccessibleName(box->text());
    };
    label(hide_empty_cb_, "empty");
    label(hide_full_cb_, "full");
    label(hide_private_cb_, "password_protected");
    label(friends_racing_cb_, "friends_racing");
    // The search box has no visible label: it is named after what it does, in the user's language.
    const QString search = t_(QStringLiteral("search"));
    search_entry_->setAccessibleName(search);
    search_entry_->setPlaceholderText(t_(QStringLiteral("search_placeholder")));
    // The clear button inside the box shows no text; screen readers get its name.
    for (QToolButton* clear : search_entry_->findChildren<QToolButton*>()) {
        clear->setAccessibleName(t_(QStringLiteral("clear_search")));
    }
    if (search_icon_label_) {
        search_icon_label_->setAccessibleName(search);
    }
}

bool FilterBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == search_entry_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Esc in an empty box is left to the window, as if the box had not seen it.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !search_entry_->text().isEmpty()) {
            search_entry_->clear();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

FilterState FilterBar::filters() const
{
    return FilterState{hide_empty_cb_->isChecked(), hide_full_cb_->isChecked(), hide_private_cb_->isChecked(),
                       friends_racing_cb_->isChecked()};
}

QString FilterBar::search_text() const
{
    return search_entry_->text();
}

}  // namespace lapwire::list
