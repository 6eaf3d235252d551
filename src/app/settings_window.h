#pragma once

#include "core/settings_store.h"
#include "core/texts.h"
#include "discovery/steam_web_api.h"

#include <QDialog>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

namespace lapwire::ui {
class Dialogs;
struct Theme;
}  // namespace lapwire::ui

namespace lapwire::app {

// The Settings window: language, VR mode, VR runtime, the Steam Web API key, the live list, the
// notifications and the tray (`tray_available`: whether the desktop has one to keep running in). It works on a copy
// of the settings and hands it over when the user presses Apply; closing it any other way
// discards the copy. The key is never shown: the field starts empty, and only a key typed into it
// is handed over on Apply, for the core to check and store.
class SettingsWindow final : public QDialog {
    Q_OBJECT

public:
    SettingsWindow(QWidget* root, const ui::Theme& theme, core::Translate t, const core::SettingsValues& current,
                   ui::Dialogs& dialogs, discovery::ApiConfigFiles config_files, bool tray_available = true);

    // Shows the window with the keyboard focus on the language in force.
    void show_with_focus();
    // Puts the keyboard into the Steam Web API key field.
    void focus_api_key();

    // The choices as they stand in the window.
    const core::SettingsValues& choice() const { return choice_; }

    // Called by the receiver of applied() when it refused the typed key: the window stays open
    // after the message, the typed text still in the field, so that the player can correct it.
    void keep_refused_key();

signals:
    // Apply: the choices, and the key field's text as typed (blank when nothing was typed; the
    // receiver checks and stores it).
    void applied(const core::SettingsValues& values, const QString& typed_key);
    // Clear History: the receiver forgets the player counts at once (nothing else of the window
    // is applied by it).
    void history_clear_asked();

private:
    void build_language_section(QVBoxLayout* content_layout);
    void build_vr_section(QVBoxLayout* content_layout);
    void build_api_key_section(QVBoxLayout* content_layout);
    void build_live_updates_choice(QVBoxLayout* content_layout);
    void build_notifications_section(QVBoxLayout* content_layout);
    void build_tray_section(QVBoxLayout* content_layout);
    // The keep-running box's sentence: why there is no tray, or what is not watched while hidden.
    void show_tray_hint();
    void build_buttons(QVBoxLayout* layout);
    void add_section_heading(QVBoxLayout* content_layout, const QString& text);
    QRadioButton* add_radio(QWidget* parent, const QString& object_name, const QString& text, int point_size,
                            bool checked);
    QCheckBox* add_check_box(const QString& object_name, const QString& text, int point_size, bool checked);

    const ui::Theme& theme_;
    core::Translate t_;
    core::SettingsValues choice_;
    ui::Dialogs& dialogs_;
    discovery::ApiConfigFiles config_files_;
    QWidget* content_ = nullptr;
    QLineEdit* key_edit_ = nullptr;
    bool key_refused_ = false;  // set by keep_refused_key() while applied() is handled
    QRadioButton* chosen_language_ = nullptr;
    QLabel* watch_hint_ = nullptr;  // says what the notifications of friends and favorites need
    bool tray_available_ = true;
    QCheckBox* keep_box_ = nullptr;
};

}  // namespace lapwire::app
