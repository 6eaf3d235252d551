#include "app/child_window.h"

#include "core/dark_title_bar.h"
#include "ui_kit/theme.h"

#include <QDialog>
#include <QWidget>

namespace lapwire::app {

void setup_child_window(QDialog* window, QWidget* root, const ui::Palette& colors, const QString& title, int width,
                        int height)
{
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->setFixedSize(width, height);
    ui::set_background(window, colors.bg_dark);
    // The main window takes no input while the child is open.
    window->setWindowModality(Qt::ApplicationModal);
#ifdef Q_OS_WIN
    // winId() makes the native window there and then. A child window's title bar that stays
    // light is not worth a line of its own.
    static_cast<void>(core::apply_dark_title_bar_native(static_cast<std::uintptr_t>(window->winId())));
#endif
    const QRect main = root->geometry();
    window->move(main.x() + main.width() / 2 - width / 2, main.y() + main.height() / 2 - height / 2);
}

}  // namespace lapwire::app
