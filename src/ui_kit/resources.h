#pragma once

#include <QString>

class QWidget;

namespace lapwire::ui {

struct Theme;

// The shipped images and font, read into the theme. A missing file leaves its place empty (the
// widgets then show plain text or symbols); one that is there but unreadable prints a line.

// The lock, the header (at most 800 px wide) and the icons from `resource_dir`/images, and the
// program's icon for `window` and every later window. Without the header the icon set counts as
// absent.
void load_theme_images(Theme& theme, const QString& resource_dir, QWidget* window);

// Registers the shipped font for this process; the theme says whether its family is usable.
void load_custom_font(Theme& theme, const QString& font_dir);

}  // namespace lapwire::ui
