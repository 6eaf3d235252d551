#include "app/server_browser.h"

// Placeholders until joining lands.
void AMS2ServerBrowser::connect_to_selected_server() {}
void AMS2ServerBrowser::connect_to_server(const QString&, const QString&, const QString&, const QString&, bool) {}
