#include "app/server_browser.h"

#include "core/texts.h"
#include "favorites/favorites_panel.h"
#include "server_list/server_list_rows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QFont ui_font(int point_size, bool bold = false)
{
    QFont font(QStringLiteral("Segoe UI"), point_size);
    font.setBold(bold);
    return font;
}

QLabel* make_label(QWidget* parent, const QString& text, const QFont& font, const QString& color)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

// Radio buttons and check boxes on the dark window: white text, indicators filled with the
// medium grey and marked with the accent colour, unchanged while pressed.
QString choice_style(const Palette& c)
{
    return QStringLiteral(
               "QRadioButton, QCheckBox { color: %1; background: %2; spacing: 8px; }"
               "QRadioButton:pressed, QCheckBox:pressed { color: %1; background: %2; }"
               "QRadioButton::indicator { width: 12px; height: 12px; border-radius: 7px;"
               " border: 1px solid %4; background: %3; }"
               "QRadioButton::indicator:checked { background: qradialgradient(cx:0.5, cy:0.5, radius:0.5,"
               " fx:0.5, fy:0.5, stop:0 %5, stop:0.5 %5, stop:0.6 %3, stop:1 %3); }"
               "QCheckBox::indicator { width: 12px; height: 12px; border: 1px solid %4; background: %3; }"
               "QCheckBox::indicator:checked { background: %5; border: 1px solid %4; }"
               "QRadioButton:focus, QCheckBox:focus { outline: none; }"
               "QRadioButton::indicator:focus, QCheckBox::indicator:focus { border: 1px solid %1; }")
        .arg(c.text, c.bg_dark, c.bg_medium, c.text_secondary, c.accent);
}

QPushButton* make_window_button(QWidget* parent, const QString& text, const QString& background,
                                const QString& foreground, const QString& pressed, const QString& focus)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(ui_font(10, true));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(text);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; padding: 8px 20px; }"
                                         "QPushButton:pressed { background: %3; }"
                                         // A thin frame instead of a dotted box drawn over the text;
                                         // the padding shrinks by the frame so the size stays.
                                         "QPushButton:focus { outline: none; border: 1px solid %4; padding: 7px 19px; }")
                              .arg(background, foreground, pressed, focus));
    return button;
}

// A loading text is recognised by its first word in any of the five languages.
bool is_loading_text(const QString& text)
{
    for (const char* word : {"Lade", "Loading", "Chargement", "Cargando", "Caricamento"}) {
        if (text.contains(QString::fromLatin1(word))) {
            return true;
        }
    }
    return false;
}

}  // namespace

void AMS2ServerBrowser::open_settings()
{
    if (settings_window) {
        settings_window->raise();
        settings_window->activateWindow();
        return;
    }
    settings_choice = SettingsValues{current_language, vr_mode, vr_type};

    QDialog* window = make_overlay(t(QStringLiteral("settings")), 400, 560);
    window->setObjectName(QStringLiteral("settings_window"));
    settings_window = window;
    // Closing by any way other than Apply discards the working copies with the window.
    connect(window, &QObject::destroyed, this, [this] { settings_choice.reset(); });

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QLabel* heading = make_label(window, t(QStringLiteral("settings")), ui_font(16, true), colors.accent);
    heading->setAlignment(Qt::AlignCenter);
    // Spacing in the layout: a style sheet would override the label's own margins.
    layout->addSpacing(20);
    layout->addWidget(heading);
    layout->addSpacing(20);

    auto* content = new QWidget(window);
    content->setStyleSheet(choice_style(colors));
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(30, 10, 30, 10);
    content_layout->setSpacing(0);
    layout->addWidget(content, 1);

    const auto section_heading = [&](const QString& text) {
        QLabel* label = make_label(content, text, ui_font(11, true), colors.text);
        content_layout->addSpacing(10);
        content_layout->addWidget(label, 0, Qt::AlignLeft);
        content_layout->addSpacing(5);
    };

    section_heading(t(QStringLiteral("language")));
    auto* language_group = new QButtonGroup(content);
    QRadioButton* chosen_language = nullptr;
    const std::pair<const char*, const char*> languages[] = {
        {"en", "English"}, {"de", "Deutsch"}, {"fr", "Français"}, {"es", "Español"}, {"it", "Italiano"}};
    for (const auto& [code_text, name_text] : languages) {
        const QString code = QString::fromLatin1(code_text);
        auto* radio = new QRadioButton(QString::fromUtf8(name_text), content);
        radio->setObjectName(QStringLiteral("language_") + code);
        radio->setFont(ui_font(10));
        radio->setCursor(Qt::PointingHandCursor);
        radio->setAccessibleName(radio->text());
        radio->setChecked(code == settings_choice->current_language);
        if (radio->isChecked()) {
            chosen_language = radio;
        }
        language_group->addButton(radio);
        connect(radio, &QRadioButton::toggled, this, [this, code](bool on) {
            if (on && settings_choice) {
                settings_choice->current_language = code;
            }
        });
        content_layout->addSpacing(2);
        content_layout->addWidget(radio, 0, Qt::AlignLeft);
        content_layout->addSpacing(2);
    }

    // An empty line between the two sections.
    content_layout->addSpacing(20);

    // The VR section keeps its English headings in every language.
    section_heading(QStringLiteral("VR Mode"));
    auto* vr_check = new QCheckBox(t(QStringLiteral("vr_mode")), content);
    vr_check->setObjectName(QStringLiteral("vr_mode_cb"));
    vr_check->setFont(ui_font(10));
    vr_check->setCursor(Qt::PointingHandCursor);
    vr_check->setAccessibleName(vr_check->text());
    vr_check->setChecked(settings_choice->vr_mode);
    connect(vr_check, &QCheckBox::toggled, this, [this](bool on) {
        if (settings_choice) {
            settings_choice->vr_mode = on;
        }
    });
    content_layout->addSpacing(5);
    content_layout->addWidget(vr_check, 0, Qt::AlignLeft);
    content_layout->addSpacing(5);

    // The runtime can be chosen before VR is switched on, so these stay usable either way.
    auto* vr_type_row = new QHBoxLayout;
    vr_type_row->setContentsMargins(20, 5, 0, 0);
    vr_type_row->setSpacing(0);
    QLabel* vr_type_label = make_label(content, QStringLiteral("VR Type:"), ui_font(9), colors.text_secondary);
    vr_type_row->addWidget(vr_type_label);
    vr_type_row->addSpacing(10);
    auto* vr_type_group = new QButtonGroup(content);
    const std::pair<const char*, const char*> runtimes[] = {{"openvr", "SteamVR"}, {"oculus", "Oculus"}};
    for (const auto& [value_text, name_text] : runtimes) {
        const QString value = QString::fromLatin1(value_text);
        auto* radio = new QRadioButton(QString::fromLatin1(name_text), content);
        radio->setObjectName(QStringLiteral("vr_type_") + value);
        radio->setFont(ui_font(9));
        radio->setCursor(Qt::PointingHandCursor);
        radio->setAccessibleName(radio->text());
        radio->setChecked(value == settings_choice->vr_type);
        vr_type_group->addButton(radio);
        connect(radio, &QRadioButton::toggled, this, [this, value](bool on) {
            if (on && settings_choice) {
                settings_choice->vr_type = value;
            }
        });
        vr_type_row->addSpacing(5);
        vr_type_row->addWidget(radio);
        vr_type_row->addSpacing(5);
    }
    vr_type_row->addStretch(1);
    content_layout->addLayout(vr_type_row);
    content_layout->addStretch(1);

    auto* button_row = new QHBoxLayout;
    button_row->setContentsMargins(0, 20, 0, 20);
    button_row->setSpacing(10);
    button_row->addStretch(1);
    QPushButton* apply = make_window_button(window, t(QStringLiteral("apply")), colors.accent, colors.text_black,
                                            colors.accent_hover, colors.text_black);
    apply->setObjectName(QStringLiteral("apply_btn"));
    apply->setDefault(true);
    QPushButton* cancel = make_window_button(window, t(QStringLiteral("cancel")), colors.bg_light, colors.text,
                                             colors.bg_medium, colors.text_secondary);
    cancel->setObjectName(QStringLiteral("cancel_btn"));
    connect(apply, &QPushButton::clicked, this, &AMS2ServerBrowser::apply_settings);
    connect(cancel, &QPushButton::clicked, window, &QDialog::close);
    button_row->addWidget(apply);
    button_row->addWidget(cancel);
    button_row->addStretch(1);
    layout->addLayout(button_row);

    window->show();
    // Keyboard focus starts on the language in force, not on whichever button comes first.
    if (chosen_language) {
        chosen_language->setFocus();
    }
}

void AMS2ServerBrowser::apply_settings()
{
    if (!settings_choice) {
        return;
    }
    const QString previous_language = current_language;
    current_language = settings_choice->current_language;
    vr_mode = settings_choice->vr_mode;
    vr_type = settings_choice->vr_type;
    save_settings();
    if (current_language != previous_language) {
        update_ui_language();
    }
    if (settings_window) {
        settings_window->close();
    }
    settings_choice.reset();
}

void AMS2ServerBrowser::update_ui_language()
{
    const auto key = [this](const char* k) { return t(QString::fromLatin1(k)); };

    if (root) {
        root->setWindowTitle(key("title"));
    }

    if (hide_servers_label) {
        hide_servers_label->setText(key("hide_servers"));
    }
    const auto label_check = [](QCheckBox* box, const QString& text) {
        if (box) {
            box->setText(text);
            box->setAccessibleName(text);
        }
    };
    label_check(hide_empty_cb, key("empty"));
    label_check(hide_private_cb, key("password_protected"));
    label_check(hide_full_cb, key("full"));

    if (connect_btn && add_fav_main_btn && refresh_btn) {
        set_server_list_button_texts(*this);
    }

    // The favorites panel's own helper also covers its button for adding a server by hand.
    if (fav_header && fav_tree && connect_fav_btn && pass_btn && remove_fav_btn && add_manual_btn) {
        set_favorites_texts(*this);
    }

    if (server_tree) {
        set_server_headings(*this);
    }

    if (status_label) {
        // Replaces whatever the line showed, a failure text included.
        set_status(servers_loaded ? QString::number(current_servers.size()) + u' ' + key("servers_loaded")
                                  : key("loading"));
        status_label->setAccessibleName(key("status"));
    }

    if (loading_spinner && is_loading_text(loading_spinner->text())) {
        loading_spinner->setText(key("loading"));
    }

    // The header buttons show icons or symbols; only their spoken names follow the language.
    if (settings_btn) {
        settings_btn->setAccessibleName(key("settings"));
        settings_btn->setToolTip(key("settings"));
    }
    if (info_btn) {
        info_btn->setAccessibleName(key("info"));
        info_btn->setToolTip(key("info"));
    }
}
