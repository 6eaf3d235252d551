#include "app/server_browser.h"

#include <QWidget>

// Placeholders until the favorites land.
std::vector<Favorite> AMS2ServerBrowser::load_favorites() { return {}; }
bool AMS2ServerBrowser::save_favorites() { return true; }
void AMS2ServerBrowser::create_favorites_panel(QWidget*) {}
void AMS2ServerBrowser::refresh_favorites_list() {}
void AMS2ServerBrowser::add_selected_to_favorites() {}
void AMS2ServerBrowser::add_server_manually() {}
void AMS2ServerBrowser::connect_to_favorite() {}
void AMS2ServerBrowser::change_favorite_password() {}
void AMS2ServerBrowser::remove_favorite() {}
