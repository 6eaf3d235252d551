#pragma once

#include <QString>

namespace lapwire::ui {

// The named colours every panel uses.
struct Palette final {
    QString bg_dark = QStringLiteral("#0a0a0a");
    QString bg_medium = QStringLiteral("#1a1a1a");
    QString bg_light = QStringLiteral("#2a2a2a");
    QString accent = QStringLiteral("#b7ff00");
    QString accent_hover = QStringLiteral("#c9ff33");
    QString text = QStringLiteral("#ffffff");
    QString text_black = QStringLiteral("#000000");
    QString text_secondary = QStringLiteral("#a0a0a0");
    QString error = QStringLiteral("#ff3366");

    // Outside the named set: the lists, their headings and the search box are white with black
    // text, and the favorites' status dots have their own three colours.
    QString list_background = QStringLiteral("#ffffff");
    QString list_text = QStringLiteral("#000000");
    QString dot_online = QStringLiteral("#2ecc40");
    QString dot_offline = QStringLiteral("#ff3366");
    QString dot_unknown = QStringLiteral("#a0a0a0");
};

}  // namespace lapwire::ui
