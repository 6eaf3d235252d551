#include "app/server_browser.h"

#include <QFont>

// Placeholders until the shipped images and font land.
void AMS2ServerBrowser::load_images() {}
void AMS2ServerBrowser::load_custom_font() {}

QFont AMS2ServerBrowser::button_font(int point_size) const
{
    if (custom_font_loaded) {
        return QFont(QStringLiteral("Russo One"), point_size);
    }
    QFont font(QStringLiteral("Segoe UI"), point_size);
    font.setBold(true);
    return font;
}
