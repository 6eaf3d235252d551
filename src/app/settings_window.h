#pragma once

#include "core/settings_store.h"
#include "core/texts.h"

#include <QDialog>

class QBoxLayout;
class QRadioButton;
class QVBoxLayout;
struct Theme;

// The Settings window: language, VR mode and VR runtime. It works on a copy of the settings and
// hands it over when the user presses Apply; closing it any other way discards the copy.
class SettingsWindow final : public QDialog {
    Q_OBJECT

public:
    SettingsWindow(QWidget* root, const Theme& theme, Translate t, const SettingsValues& current);

    // Shows the window with the keyboard focus on the language in force.
    void show_with_focus();

    // The choices as they stand in the window.
    const SettingsValues& choice() const { return choice_; }

signals:
    void applied(const SettingsValues& values);

private:
    void build_language_section(QVBoxLayout* content_layout);
    void build_vr_section(QVBoxLayout* content_layout);
    void build_buttons(QVBoxLayout* layout);
    void add_section_heading(QVBoxLayout* content_layout, const QString& text);
    QRadioButton* add_radio(QWidget* parent, const QString& object_name, const QString& text, int point_size,
                            bool checked);

    const Theme& theme_;
    Translate t_;
    SettingsValues choice_;
    QWidget* content_ = nullptr;
    QRadioButton* chosen_language_ = nullptr;
};
