#include "app/server_browser.h"

// Placeholders until the Settings window lands.
void AMS2ServerBrowser::open_settings() {}
void AMS2ServerBrowser::apply_settings() {}
void AMS2ServerBrowser::update_ui_language() {}
