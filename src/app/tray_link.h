#pragma once

#include "watch/tray_contents.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace lapwire::ui {
class TrayIcon;
}

namespace lapwire::app {

class BrowserCore;
class MainWindow;

// Where the program's state meets its tray icon: the icon is shown wherever the desktop has a
// tray, its tool tip and menu follow the core (each load's end, each live pass, the rosters, the
// friends, the favorites and the settings), and what the user picks in its menu goes to the
// window or the core. The icon and the watch outlive a hidden window.
class TrayLink final : public QObject {
    Q_OBJECT

public:
    // `tray_available` says whether the desktop has a tray now; tests and platforms without one
    // give their own.
    TrayLink(BrowserCore& core, MainWindow& window, ui::TrayIcon& tray, std::function<bool()> tray_available = nullptr,
             QObject* parent = nullptr);

    // What the icon shows now.
    const watch::TrayContents& contents() const { return contents_; }
    // Makes the tool tip and menu afresh from the core, at once.
    void update_now();
    // How long it waits before looking for a missing tray again (5 s; tests take less).
    void set_tray_retry_interval(std::chrono::milliseconds interval);

signals:
    // The desktop still had no tray at the last look: a window waiting to be called from the tray
    // has to show itself instead.
    void tray_missing();

private:
    // Shows the icon when the desktop has a tray; a program started with the login may come up
    // before the desktop's panel does, so a missing tray is looked for again a few times.
    void show_when_tray_is_there();
    void update_soon();
    void on_item_chosen(int index);

    BrowserCore& core_;
    MainWindow& window_;
    ui::TrayIcon& tray_;
    std::function<bool()> tray_available_;
    watch::TrayContents contents_;
    // Gathers the changes that come together (a pass's values, its rosters, the friends' marks)
    // into one update.
    QTimer update_timer_;
    QTimer tray_retry_;
    int tray_tries_left_ = 5;
};

}  // namespace lapwire::app
