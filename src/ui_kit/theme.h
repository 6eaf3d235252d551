#pragma once

#include "ui_kit/palette.h"

#include <QFont>
#include <QPixmap>
#include <QString>

#include <map>
#include <optional>

class QDialog;
class QLabel;
class QPushButton;
class QTreeView;
class QWidget;

namespace lapwire::ui {

// The font of every text that is not an action button or a heading in the custom font.
inline constexpr char UI_FONT_FAMILY[] = "Segoe UI";

QFont ui_font(int point_size, bool bold = false, bool underline = false);
// The font every widget starts from, and so every text the program draws; called once, after the
// QApplication is made, before any widget.
void set_up_application_font();

// What every panel draws with: the palette, the shipped icons and whether the custom font loaded.
// Filled once at start-up and read by the panels for the whole run.
struct Theme final {
    Palette colors;
    std::optional<QPixmap> red_lock_image;
    std::optional<QPixmap> header_image;
    std::map<QString, QPixmap> icons;
    bool custom_font_loaded = false;

    // "Russo One" when the custom font loaded, otherwise the UI font in bold, at `point_size`.
    QFont button_font(int point_size) const;
    // The shipped icon of that name, or null when it is missing or could not be read.
    const QPixmap* icon(const char* name) const;
};

// `text` as a tool tip that shows it character for character: escaped, so a name from the
// network is never read as markup, and on one line as the list cell would show it.
QString plain_tool_tip(const QString& text);

// Fills the widget's background with `color`.
void set_background(QWidget* widget, const QString& color);

// A label showing `text` as plain text in `color` on a transparent background.
QLabel* make_plain_label(QWidget* parent, const QString& text, const QFont& font, const QString& color);

// The white list style shared by the server list and the favorites list.
QString list_view_style_sheet(const Palette& colors);

// A flat list of rows in the white list style: several rows selectable, nothing editable, no
// horizontal scroll bar, fixed headings that do not move; `icon_side` is the size of its icons.
// A heading cut off by its column shows whole as a tool tip.
void set_up_list_view(QTreeView* view, const Palette& colors, int icon_side);
// A line of plain text in the middle of a list's white area, for what an empty list has to say;
// hidden until the caller sets its text and shows it.
QLabel* add_empty_list_line(QTreeView* view, const Palette& colors, const QString& object_name);
// Whether a heading's text is cut off by a column `section_width` wide, and the text such a
// column shows: the heading, or as much of it as fits with "…".
bool heading_is_cut(const QString& text, int section_width);
QString shown_heading(const QString& text, int section_width);

// How an action button looks: colours and the inner spacing around its text.
struct ButtonLook final {
    QString background;
    QString foreground;
    QString pressed;
    int pad_x = 10;
    int pad_y = 12;
};

// The primary (accent) and secondary (grey) looks of the panels' action buttons.
ButtonLook primary_button_look(const Palette& colors, int pad_x, int pad_y);
ButtonLook secondary_button_look(const Palette& colors, int pad_x, int pad_y);

// A flat action button of the panels; `icon` may be null. Its accessible name is its text.
QPushButton* make_action_button(QWidget* parent, const QString& text, const QFont& font, const ButtonLook& look,
                                const QPixmap* icon);

// Sets an action button's text (" " + text, as the buttons show it) and its accessible name.
void set_button_text(QPushButton* button, const QString& text);

// The Apply, Cancel and Close buttons of the child windows. They draw no focus frame of their
// own: the focus ring marks the one the keyboard is on.
QPushButton* make_window_button(QWidget* parent, const QString& text, const QString& background,
                                const QString& foreground, const QString& pressed, int pad_x = 20);

// The dark look of the Settings and About windows for a message box or a text prompt: dark
// background, white text, buttons like the window buttons (the default one in the accent colour
// with black text, the others grey with white text, none with an icon) and a white input field.
void apply_dark_dialog_look(QDialog* dialog, const Palette& colors);

}  // namespace lapwire::ui
