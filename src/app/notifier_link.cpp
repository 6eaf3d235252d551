#include "app/notifier_link.h"

#include "app/browser_core.h"
#include "app/main_window.h"
#include "ui_kit/desktop_notifier.h"
#include "watch/watch.h"

#include <QPointer>

namespace lapwire::app {

void connect_notifier(BrowserCore& core, MainWindow& window, ui::DesktopNotifier& notifier)
{
    // Handed over even while the notifier knows no service: it keeps trying, and one may come.
    QObject::connect(&core.watch(), &watch::Watch::notifications_due, &notifier,
                     [notifier = QPointer<ui::DesktopNotifier>(&notifier)](const std::vector<core::Notification>& due) {
                         for (const core::Notification& notification : due) {
                             notifier->show(notification);
                         }
                     });
    window.use_notifier(notifier);
    // A notification's Join goes through the window's one way to join, as every join does.
    QObject::connect(&notifier, &ui::DesktopNotifier::join_requested, &window, &MainWindow::join_notified_server);
}

}  // namespace lapwire::app
