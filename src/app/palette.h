/*
 * Supplies a dark colour scheme as #rrggbb strings, complete as soon as an instance is
 * default-constructed.
 */
#pragma once

#include <QString>

// The named colours every panel uses.
struct Palette final {
    QString bg_dark = QStringLiteral("#0a0a0a");
    QString bg_medium = QStringLiteral("#1a1a1a");
    QString bg_light = QStringLiteral("#2a2a2a");
    QString accent = QStringLiteral("#b7ff00");
    // Lighter than accent: red rises from b7 to c9 and blue from 00 to 33, green staying at ff.
    QString accent_hover = QStringLiteral("#c9ff33");
    QString text = QStringLiteral("#ffffff");
    QString text_black = QStringLiteral("#000000");
    QString text_secondary = QStringLiteral("#a0a0a0");
    QString error = QStringLiteral("#ff3366");
};
