#include "app/settings_window.h"

#include "app/child_window.h"
#include "ui_kit/theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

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
               // The focus ring marks a choice reached by the keyboard; a clicked one shows nothing.
               "QRadioButton:focus, QCheckBox:focus { outline: none; }")
        .arg(c.text, c.bg_dark, c.bg_medium, c.text_secondary, c.accent);
}

}  // namespace

SettingsWindow::SettingsWindow(QWidget* root, const Theme& theme, Translate t, const SettingsValues& current)
    : QDialog(root), theme_(theme), t_(std::move(t)), choice_(current)
{
    setup_child_window(this, root, theme.colors, t_(QStringLiteral("settings")), 400, 560);
    setObjectName(QStringLiteral("settings_window"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* heading = make_plain_label(this, t_(QStringLiteral("settings")), ui_font(16, true), theme.colors.accent);
    heading->setAlignment(Qt::AlignCenter);
    // Spacing in the layout: a style sheet would override the label's own margins.
    layout->addSpacing(20);
    layout->addWidget(heading);
    layout->addSpacing(20);

    content_ = new QWidget(this);
    content_->setStyleSheet(choice_style(theme.colors));
    auto* content_layout = new QVBoxLayout(content_);
    content_layout->setContentsMargins(30, 10, 30, 10);
    content_layout->setSpacing(0);
    layout->addWidget(content_, 1);

    build_language_section(content_layout);
    // An empty line between the two sections.
    content_layout->addSpacing(20);
    build_vr_section(content_layout);
    content_layout->addStretch(1);
    build_buttons(layout);
}

void SettingsWindow::show_with_focus()
{
    show();
    // Keyboard focus starts on the language in force, not on whichever button comes first.
    if (chosen_language_) {
        chosen_language_->setFocus();
    }
}

void SettingsWindow::add_section_heading(QVBoxLayout* content_layout, const QString& text)
{
    QLabel* label = make_plain_label(content_, text, ui_font(11, true), theme_.colors.text);
    content_layout->addSpacing(10);
    content_layout->addWidget(label, 0, Qt::AlignLeft);
    content_layout->addSpacing(5);
}

QRadioButton* SettingsWindow::add_radio(QWidget* parent, const QString& object_name, const QString& text,
                                        int point_size, bool checked)
{
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(object_name);
    radio->setFont(ui_font(point_size));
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
        content_layout->addSpacing(2);
    }
}

void SettingsWindow::build_vr_section(QVBoxLayout* content_layout)
{
    // The VR section keeps its English headings in every language.
    add_section_heading(content_layout, QStringLiteral("VR Mode"));
    auto* vr_check = new QCheckBox(t_(QStringLiteral("vr_mode")), content_);
    vr_check->setObjectName(QStringLiteral("vr_mode_cb"));
    vr_check->setFont(ui_font(10));
    vr_check->setCursor(Qt::PointingHandCursor);
    vr_check->setAccessibleName(vr_check->text());
    vr_check->setChecked(choice_.vr_mode);
    connect(vr_check, &QCheckBox::toggled, this, [this](bool on) { choice_.vr_mode = on; });
    content_layout->addSpacing(5);
    content_layout->addWidget(vr_check, 0, Qt::AlignLeft);
    content_layout->addSpacing(5);

    // The runtime can be chosen before VR is switched on, so these stay usable either way.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 5, 0, 0);
    row->setSpacing(0);
    row->addWidget(make_plain_label(content_, QStringLiteral("VR Type:"), ui_font(9), theme_.colors.text_secondary));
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

void SettingsWindow::build_buttons(QVBoxLayout* layout)
{
    const Palette& colors = theme_.colors;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 20, 0, 20);
    row->setSpacing(10);
    row->addStretch(1);
    QPushButton* apply = make_window_button(this, t_(QStringLiteral("apply")), colors.accent, colors.text_black,
                                            colors.accent_hover);
    apply->setObjectName(QStringLiteral("apply_btn"));
    apply->setDefault(true);
    QPushButton* cancel = make_window_button(this, t_(QStringLiteral("cancel")), colors.bg_light, colors.text,
                                             colors.bg_medium);
    cancel->setObjectName(QStringLiteral("cancel_btn"));
    connect(apply, &QPushButton::clicked, this, [this] {
        emit applied(choice_);
        close();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    row->addWidget(apply);
    row->addWidget(cancel);
    row->addStretch(1);
    layout->addLayout(row);
}
