#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace lapwire::ui {
struct Palette;
}

namespace lapwire::app {

// Makes `window` a child window of `root`: titled, of fixed size, dark, modal, deleted when
// closed, and centred over the main window.
void setup_child_window(QDialog* window, QWidget* root, const ui::Palette& colors, const QString& title, int width,
                        int height);

}  // namespace lapwire::app
