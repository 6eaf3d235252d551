#include "app/settings_window.h"

#include "app/child_window.h"
#include "discovery/steam_web_api.h"
#include "ui_kit/button_row.h"
#include "ui_kit/dialogs.h"
#include "ui_kit/theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lapwire::app {

namespace {

// Radio buttons and check boxes on the dark window: white text, indicators filled with the
// medium grey and marked with the accent colour, unchanged while pressed.
QString choice_style(const ui::Palette& c)
{
    return QStringLiteral("QRadioButton, QCheckBox { color: %1; background: %2; spacing: 8px; }"
                          "QRadioButton:pressed, QCheckBox:pressed { color: %1; background: %2; }"
                          "QRadioButton::indicator { width: 12px; height: 12px; border-radius: 7px;"
                          " border: 1px solid %4; background: %3; }"
                          "QRadioButton::indicator:checked { background: qradialgradient(cx:0.5, cy:0.5, radius:0.5,"
                          " fx:0.5, fy:0.5, stop:0 %5, stop:0.5 %5, stop:0.6 %3, stop:1 %3); }"
                          "QCheckBox::indicator { width: 12px; height: 12px; border: 1px solid %4; background: %3; }"
                          "QCheckBox::indicator:checked { background: %5; border: 1px solid %4; }"
                          // A choice this computer does not offer (keeping running without a tray).
                          "QCheckBox:disabled { color: %4; }"
                          // The focus ring marks a choice reached by the keyboard; a clicked one shows nothing.
                          "QRadioButton:focus, QCheckBox:focus { outline: none; }"
                          "QLineEdit { background: %6; color: %7; border: 1px solid %4; padding: 3px;"
                          " selection-background-color: %5; selection-color: %8; }")
        .arg(c.text, c.bg_dark, c.bg_medium, c.text_secondary, c.accent, c.list_background, c.list_text, c.text_black);
}

// The one place a key is made; a fixed address, so this label alone may be rich text.
constexpr char API_KEY_PAGE[] = "https://steamcommunity.com/dev/apikey";
constexpr char API_KEY_PAGE_SHOWN[] = "steamcommunity.com/dev/apikey";
// Where the key goes unless the installation names another service.
constexpr char VALVE_API_HOST[] = "api.steampowered.com";

}  // namespace

SettingsWindow::SettingsWindow(QWidget* root, const ui::Theme& theme, core::Translate t,
                               const core::SettingsValues& current, ui::Dialogs& dialogs,
                               discovery::ApiConfigFiles config_files, bool tray_available)
    : QDialog(root), theme_(theme), t_(std::move(t)), choice_(current), dialogs_(dialogs),
      config_files_(std::move(config_files)), tray_available_(tray_available)
{
    setup_child_window(this, root, theme.colors, t_(QStringLiteral("settings")), 400, 600);
    setObjectName(QStringLiteral("settings_window"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* heading =
        ui::make_plain_label(this, t_(QStringLiteral("settings")), ui::ui_font(16, true), theme.colors.accent);
    heading->setAlignment(Qt::AlignCenter);
    // Spacing in the layout: a style sheet would override the label's own margins. Tight enough
    // that every choice fits within 720 pixels.
    layout->addSpacing(12);
    layout->addWidget(heading);
    layout->addSpacing(10);

    content_ = new QWidget(this);
    content_->setStyleSheet(choice_style(theme.colors));
    auto* content_layout = new QVBoxLayout(content_);
    content_layout->setContentsMargins(30, 10, 30, 10);
    content_layout->setSpacing(0);
    layout->addWidget(content_, 1);

    build_language_section(content_layout);
    // Some air between the sections, little enough for all of them to fit under 720 pixels.
    content_layout->addSpacing(7);
    build_vr_section(content_layout);
    content_layout->addSpacing(7);
    build_api_key_section(content_layout);
    content_layout->addSpacing(8);
    build_live_updates_choice(content_layout);
    build_notifications_section(content_layout);
    build_tray_section(content_layout);
    content_layout->addStretch(1);
    build_buttons(layout);
    // The window is as tall as its choices need (a long host in the notice of where the key goes
    // wraps to more lines): it grows by just that, about the same centre, and has no empty band.
    if (const int needed = layout->totalHeightForWidth(width()); needed != height()) {
        const int grown_by = needed - height();
        setFixedHeight(needed);
        move(x(), y() - grown_by / 2);
    }
}

void SettingsWindow::show_with_focus()
{
    show();
    // Keyboard focus starts on the language in force, not on whichever button comes first.
    if (chosen_language_) {
        chosen_language_->setFocus();
    }
}

void SettingsWindow::keep_refused_key()
{
    key_refused_ = true;
}

void SettingsWindow::focus_api_key()
{
    key_edit_->setFocus(Qt::OtherFocusReason);
}

void SettingsWindow::add_section_heading(QVBoxLayout* content_layout, const QString& text)
{
    QLabel* label = ui::make_plain_label(content_, text, ui::ui_font(11, true), theme_.colors.text);
    content_layout->addSpacing(10);
    content_layout->addWidget(label, 0, Qt::AlignLeft);
    content_layout->addSpacing(5);
}

QRadioButton* SettingsWindow::add_radio(QWidget* parent, const QString& object_name, const QString& text,
                                        int point_size, bool checked)
{
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(object_name);
    radio->setFont(ui::ui_font(point_size));
    radio->setCursor(Qt::PointingHandCursor);
    radio->setAccessibleName(text);
    radio->setChecked(checked);
    return radio;
}

void SettingsWindow::build_language_section(QVBoxLayout* content_layout)
{
    add_section_heading(content_layout, t_(QStringLiteral("language")));
    auto* group = new QButtonGroup(content_);
    const std::pair<const char*, const char*> languages[] = {
        {"en", "English"}, {"de", "Deutsch"}, {"fr", "Français"}, {"es", "Español"}, {"it", "Italiano"}};
    for (const auto& [code_text, name_text] : languages) {
        const QString code = QString::fromLatin1(code_text);
        QRadioButton* radio = add_radio(content_, QStringLiteral("language_") + code, QString::fromUtf8(name_text), 10,
                                        code == choice_.current_language);
        if (radio->isChecked()) {
            chosen_language_ = radio;
        }
        group->addButton(radio);
        connect(radio, &QRadioButton::toggled, this, [this, code](bool on) {
            if (on) {
                choice_.current_language = code;
            }
        });
        content_layout->addSpacing(2);
        content_layout->addWidget(radio, 0, Qt::AlignLeft);
        content_layout->addSpacing(1);
    }
}

void SettingsWindow::build_vr_section(QVBoxLayout* content_layout)
{
    // The VR section keeps its English headings in every language.
    add_section_heading(content_layout, t_(QStringLiteral("vr_heading")));
    QCheckBox* vr_check =
        add_check_box(QStringLiteral("vr_mode_cb"), t_(QStringLiteral("vr_mode")), 10, choice_.vr_mode);
    connect(vr_check, &QCheckBox::toggled, this, [this](bool on) { choice_.vr_mode = on; });
    content_layout->addSpacing(5);
    content_layout->addWidget(vr_check, 0, Qt::AlignLeft);
    content_layout->addSpacing(5);

    // The runtime can be chosen before VR is switched on, so these stay usable either way.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 5, 0, 0);
    row->setSpacing(0);
    row->addWidget(
        ui::make_plain_label(content_, t_(QStringLiteral("vr_type")), ui::ui_font(9), theme_.colors.text_secondary));
    row->addSpacing(10);
    auto* group = new QButtonGroup(content_);
    const std::pair<const char*, const char*> runtimes[] = {{"openvr", "SteamVR"}, {"oculus", "Oculus"}};
    for (const auto& [value_text, name_text] : runtimes) {
        const QString value = QString::fromLatin1(value_text);
        QRadioButton* radio = add_radio(content_, QStringLiteral("vr_type_") + value, QString::fromLatin1(name_text), 9,
                                        value == choice_.vr_type);
        group->addButton(radio);
        connect(radio, &QRadioButton::toggled, this, [this, value](bool on) {
            if (on) {
                choice_.vr_type = value;
            }
        });
        row->addSpacing(5);
        row->addWidget(radio);
        row->addSpacing(5);
    }
    row->addStretch(1);
    content_layout->addLayout(row);
}

void SettingsWindow::build_live_updates_choice(QVBoxLayout* content_layout)
{
    QCheckBox* live_check =
        add_check_box(QStringLiteral("live_updates_cb"), t_(QStringLiteral("live_updates")), 10, choice_.live_updates);
    connect(live_check, &QCheckBox::toggled, this, [this](bool on) {
        choice_.live_updates = on;
        if (watch_hint_) {
            watch_hint_->setVisible(!on);
        }
        show_tray_hint();
    });
    // The passes are what the history of player counts is made of: forgetting it sits beside them,
    // small, so that the window stays within 720 pixels.
    QPushButton* clear_history = ui::make_window_button(content_, t_(QStringLiteral("clear_history")),
                                                        theme_.colors.bg_light, theme_.colors.text,
                                                        theme_.colors.bg_medium, 10);
    clear_history->setObjectName(QStringLiteral("clear_history_btn"));
    clear_history->setFont(ui::ui_font(9));
    clear_history->setStyleSheet(clear_history->styleSheet().replace(QStringLiteral("padding: 8px"),
                                                                     QStringLiteral("padding: 3px")));
    connect(clear_history, &QPushButton::clicked, this, &SettingsWindow::history_clear_asked);
    content_layout->addWidget(live_check, 0, Qt::AlignLeft);
    content_layout->addSpacing(3);
    content_layout->addWidget(clear_history, 0, Qt::AlignLeft);
}

QCheckBox* SettingsWindow::add_check_box(const QString& object_name, const QString& text, int point_size, bool checked)
{
    auto* check = new QCheckBox(text, content_);
    check->setObjectName(object_name);
    check->setFont(ui::ui_font(point_size));
    check->setCursor(Qt::PointingHandCursor);
    check->setAccessibleName(text);
    check->setChecked(checked);
    return check;
}

void SettingsWindow::build_notifications_section(QVBoxLayout* content_layout)
{
    add_section_heading(content_layout, t_(QStringLiteral("notifications")));
    const std::pair<const char*, bool core::NotificationChoices::*> kinds[] = {
        {"notify_friends", &core::NotificationChoices::friends},
        {"notify_favorites", &core::NotificationChoices::favorites},
        {"notify_seat_wait", &core::NotificationChoices::seat_wait}};
    for (const auto& [key, member] : kinds) {
        const QString name = QString::fromLatin1(key);
        QCheckBox* check = add_check_box(name + QStringLiteral("_cb"), t_(name), 9, choice_.notifications.*member);
        connect(check, &QCheckBox::toggled, this, [this, member](bool on) { choice_.notifications.*member = on; });
        content_layout->addSpacing(2);
        content_layout->addWidget(check, 0, Qt::AlignLeft);
    }
    // Friends and favorites are only watched by the live list; the seat wait watches on its own.
    watch_hint_ = ui::make_plain_label(content_, t_(QStringLiteral("notify_needs_live_updates")), ui::ui_font(9),
                                       theme_.colors.text_secondary);
    watch_hint_->setObjectName(QStringLiteral("notify_needs_live_updates"));
    watch_hint_->setWordWrap(true);
    watch_hint_->setAccessibleName(watch_hint_->text());
    // Kept in the layout while hidden, so the window does not change height as the box is ticked.
    QSizePolicy keep = watch_hint_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    watch_hint_->setSizePolicy(keep);
    watch_hint_->setVisible(!choice_.live_updates);
    content_layout->addSpacing(4);
    content_layout->addWidget(watch_hint_);
}

void SettingsWindow::build_tray_section(QVBoxLayout* content_layout)
{
    // Under the notifications, without a heading of their own: the window has no height to spare.
    // Without a tray there is nothing to come back from, so closing the window has to end Lapwire:
    // the box is disabled and its text says why.
    QCheckBox* keep =
        add_check_box(QStringLiteral("keep_in_tray_cb"),
                      t_(tray_available_ ? QStringLiteral("keep_in_tray") : QStringLiteral("keep_in_tray_no_tray")), 9,
                      choice_.keep_in_tray);
    keep->setEnabled(tray_available_);
    connect(keep, &QCheckBox::toggled, this, [this](bool on) { choice_.keep_in_tray = on; });
    QCheckBox* start = add_check_box(QStringLiteral("start_with_computer_cb"),
                                     t_(QStringLiteral("start_with_computer")), 9, choice_.start_with_computer);
    connect(start, &QCheckBox::toggled, this, [this](bool on) { choice_.start_with_computer = on; });
    content_layout->addSpacing(4);
    for (QCheckBox* box : {keep, start}) {
        content_layout->addWidget(box, 0, Qt::AlignLeft);
        content_layout->addSpacing(2);
    }
    keep_box_ = keep;
    show_tray_hint();
}

void SettingsWindow::show_tray_hint()
{
    if (!keep_box_) {
        return;
    }
    // The whole sentence where the box's text is short: why there is no tray to keep running in,
    // or that nothing is watched while the window is hidden.
    const QString why = !tray_available_ ? t_(QStringLiteral("tray_unavailable"))
        : !choice_.live_updates          ? t_(QStringLiteral("tray_needs_live_updates"))
                                         : QString();
    keep_box_->setToolTip(why);
    keep_box_->setAccessibleDescription(why);
}

void SettingsWindow::build_api_key_section(QVBoxLayout* content_layout)
{
    const ui::Palette& colors = theme_.colors;
    const QString heading = t_(QStringLiteral("api_key"));
    add_section_heading(content_layout, heading);

    key_edit_ = new QLineEdit(content_);
    key_edit_->setObjectName(QStringLiteral("api_key_edit"));
    key_edit_->setFont(ui::ui_font(10));
    key_edit_->setEchoMode(QLineEdit::Password);
    key_edit_->setAccessibleName(heading);
    // Nothing that was typed here is worth keeping outside the field.
    key_edit_->setContextMenuPolicy(Qt::NoContextMenu);
    content_layout->addSpacing(5);
    content_layout->addWidget(key_edit_);

    QCheckBox* show_key = add_check_box(QStringLiteral("show_key_cb"), t_(QStringLiteral("show_key")), 9, false);
    connect(show_key, &QCheckBox::toggled, key_edit_,
            [this](bool on) { key_edit_->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    content_layout->addSpacing(5);
    content_layout->addWidget(show_key, 0, Qt::AlignLeft);

    // The sentence is escaped like any text; only the fixed link is markup.
    const QString link =
        QStringLiteral("<a href=\"%1\" style=\"color: %2;\">%3</a>")
            .arg(QString::fromLatin1(API_KEY_PAGE), colors.accent, QString::fromLatin1(API_KEY_PAGE_SHOWN));
    const QString sentence = t_(QStringLiteral("api_key_where"));
    auto* where = new QLabel(content_);
    where->setObjectName(QStringLiteral("api_key_where"));
    where->setFont(ui::ui_font(9));
    where->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colors.text_secondary));
    where->setTextFormat(Qt::RichText);
    where->setText(sentence.toHtmlEscaped().arg(link));
    where->setOpenExternalLinks(true);
    where->setTextInteractionFlags(Qt::TextBrowserInteraction);
    where->setWordWrap(true);
    where->setAccessibleName(sentence.arg(QString::fromLatin1(API_KEY_PAGE_SHOWN)));
    content_layout->addSpacing(5);
    content_layout->addWidget(where);

    const discovery::ApiConfig config = read_api_config(config_files_);
    // A service address set for the whole computer may send the key to someone other than Valve;
    // the user typing it should know whom. The host in its ASCII form, so that no look-alike
    // letters pass for Valve's name.
    const QString host = config.service_url.host(QUrl::EncodeUnicode);
    if (config.url_from_installation && host.compare(QString::fromLatin1(VALVE_API_HOST), Qt::CaseInsensitive) != 0) {
        QLabel* destination = ui::make_plain_label(content_, t_(QStringLiteral("api_key_sent_to")).arg(host),
                                                   ui::ui_font(9), colors.accent);
        destination->setObjectName(QStringLiteral("api_key_destination"));
        destination->setWordWrap(true);
        destination->setAccessibleName(destination->text());
        // Close under the line above: the window has no room to spare.
        content_layout->addSpacing(2);
        content_layout->addWidget(destination);
    }

    // Whether a key is set, never the key.
    const bool key_set = !config.key.isEmpty();
    QLabel* state =
        ui::make_plain_label(content_, t_(key_set ? QStringLiteral("api_key_set") : QStringLiteral("api_key_missing")),
                             ui::ui_font(9), key_set ? colors.text : colors.accent);
    state->setObjectName(QStringLiteral("api_key_state"));
    state->setWordWrap(true);
    state->setAccessibleName(state->text());
    content_layout->addSpacing(5);
    content_layout->addWidget(state);
}

void SettingsWindow::build_buttons(QVBoxLayout* layout)
{
    const ui::Palette& colors = theme_.colors;
    QPushButton* apply = make_window_button(this, colors, ui::WindowButtonRole::main, t_(QStringLiteral("apply")),
                                            QStringLiteral("apply_btn"));
    apply->setDefault(true);
    QPushButton* cancel = make_window_button(this, colors, ui::WindowButtonRole::other, t_(QStringLiteral("cancel")),
                                             QStringLiteral("cancel_btn"));
    connect(apply, &QPushButton::clicked, this, [this] {
        key_refused_ = false;
        emit applied(choice_, key_edit_->text());
        if (key_refused_) {
            key_edit_->setFocus(Qt::OtherFocusReason);
            return;
        }
        key_edit_->clear();
        close();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    layout->addLayout(ui::make_button_row({nullptr, apply, cancel, nullptr}, QMargins(0, 20, 0, 20)));
}

}  // namespace lapwire::app
