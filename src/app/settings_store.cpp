#include "app/settings_store.h"

// Placeholder until the settings store lands.
void load_settings_file(const QString&, SettingsValues&) {}
bool save_settings_file(const QString&, const SettingsValues&) { return true; }
