#pragma once

namespace lapwire::ui {
class DesktopNotifier;
}

namespace lapwire::app {

class BrowserCore;
class MainWindow;

// Where the program's watching meets the desktop: what the watch finds worth telling goes to
// `notifier`, and a notification the user activates goes to `window` to be shown (its Join, to be
// joined). The watch runs the same whether the window is shown or not.
void connect_notifier(BrowserCore& core, MainWindow& window, ui::DesktopNotifier& notifier);

}  // namespace lapwire::app
