#include "app/server_browser.h"

// Placeholders until the filter bar lands.
QWidget* AMS2ServerBrowser::create_filter_bar(QWidget*) { return nullptr; }
void AMS2ServerBrowser::apply_filters() {}
