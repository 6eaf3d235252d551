#pragma once

#include <QString>

// The three user choices that outlive a run.
struct SettingsValues final {
    QString current_language = QStringLiteral("en");
    bool vr_mode = false;
    QString vr_type = QStringLiteral("openvr");  // "openvr" or "oculus"
};

// Reads settings.json into values. A missing file keeps the values; a broken one prints
// "Error loading settings: {e}" and falls back to English. vr_type is "openvr" or "oculus",
// whatever the file says.
void load_settings_file(const QString& path, SettingsValues& values);

// Writes settings.json atomically; prints "Error saving settings: {e}" and returns false on failure.
bool save_settings_file(const QString& path, const SettingsValues& values);
