#include "app/server_browser.h"

// Placeholder until the About window lands.
void AMS2ServerBrowser::open_info() {}
