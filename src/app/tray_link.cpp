/*
 * Keeps a tray icon in step with the core and carries its menu choices back. Change signals from
 * the core and its lists all lead to update_soon, whose zero-length timer runs update_now once
 * control is back in the event loop. That gathers the facts, turns them into contents_ and hands
 * tool tip and menu to the icon. A chosen item comes back as an index into the same contents_, so
 * the menu and contents_ must always be replaced together. Apart from this, a repeating timer
 * looks for a tray until one is there or the tries run out.
 */
#include "app/tray_link.h"

#include "app/browser_core.h"
#include "app/main_window.h"
#include "discovery/roster_collector.h"
#include "favorites/favorites_book.h"
#include "favorites/user_lists.h"
#include "ui_kit/tray_icon.h"

#include <chrono>

namespace lapwire::app {

// Core, window and tray are held as references, so all three must outlive this object. An empty
// `tray_available` is replaced here by the real desktop check, so tray_available_ can be called
// without a test.
TrayLink::TrayLink(BrowserCore& core, MainWindow& window, ui::TrayIcon& tray, std::function<bool()> tray_available,
                   QObject* parent)
    : QObject(parent), core_(core), window_(window), tray_(tray),
      tray_available_(tray_available ? std::move(tray_available) : [] { return ui::TrayIcon::desktop_has_tray(); })
{
    // Single shot with no wait: starting it again while it is pending still gives one timeout, so
    // a burst of signals makes one menu.
    update_timer_.setSingleShot(true);
    update_timer_.setInterval(std::chrono::milliseconds(0));
    connect(&update_timer_, &QTimer::timeout, this, &TrayLink::update_now);
    connect(&core_, &BrowserCore::load_started, this, &TrayLink::update_soon);
    connect(&core_, &BrowserCore::load_finished, this, &TrayLink::update_soon);
    connect(&core_, &BrowserCore::live_values_written, this, &TrayLink::update_soon);
    connect(&core_, &BrowserCore::settings_applied, this, &TrayLink::update_soon);
    connect(&core_.rosters(), &discovery::RosterCollector::rosters_changed, this, &TrayLink::update_soon);
    connect(&core_.friend_list(), &favorites::FriendsList::changed, this, &TrayLink::update_soon);
    connect(&core_.favorite_list(), &favorites::FavoritesList::changed, this, &TrayLink::update_soon);
    connect(&tray_, &ui::TrayIcon::menu_item_chosen, this, &TrayLink::on_item_chosen);

    tray_retry_.setInterval(std::chrono::seconds(5));
    connect(&tray_retry_, &QTimer::timeout, this, &TrayLink::show_when_tray_is_there);
    // The tool tip and menu are filled before the first look for a tray, so the icon does not come
    // up empty.
    update_now();
    show_when_tray_is_there();
}

void TrayLink::show_when_tray_is_there()
{
    if (tray_available_()) {
        tray_retry_.stop();
        tray_.show();
        return;
    }
    // With 5 tries, the look in the constructor and the next four each start the timer; the sixth,
    // about 25 s in at the default interval, gives up and emits tray_missing. The constructor's
    // own look therefore does not emit it, and a listener connected afterwards still hears it.
    if (tray_tries_left_-- > 0) {
        tray_retry_.start();
    } else {
        tray_retry_.stop();
        emit tray_missing();
    }
}

void TrayLink::set_tray_retry_interval(std::chrono::milliseconds interval)
{
    tray_retry_.setInterval(interval);
}

void TrayLink::update_soon()
{
    update_timer_.start();
}

void TrayLink::update_now()
{
    // This update covers whatever a pending one would have shown.
    update_timer_.stop();
    watch::TrayFacts facts;
    facts.servers_loaded = core_.servers_loaded();
    facts.listed = core_.list_model().records();
    facts.friends = core_.friends_on_servers();
    for (const favorites::Favorite& favorite : core_.favorites().favorites()) {
        // A favorite without an IP address, or whose port gives no decimal text, has no address
        // key and is left out.
        if (const std::optional<QString> port = favorite.port ? favorite.port->decimal_text() : std::nullopt;
            favorite.ip && port) {
            facts.favorite_keys.append(core::ServerRecord::make_address_key(*favorite.ip, *port));
        }
    }
    facts.index = core_.server_index();
    facts.live_updates = core_.settings().live_updates;
    contents_ = watch::tray_contents(facts, [this](const QString& key) { return core_.t(key); });

    tray_.set_tool_tip(contents_.tool_tip);
    std::vector<ui::TrayMenuItem> items;
    items.reserve(contents_.entries.size());
    for (const watch::TrayEntry& entry : contents_.entries) {
        // One menu item for each entry, in the same order; a separator is a flag on its item and
        // takes no index of its own, which on_item_chosen relies on.
        items.push_back({entry.label, entry.separator_before});
    }
    tray_.set_menu(items);
}

void TrayLink::on_item_chosen(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= contents_.entries.size()) {
        return;
    }
    // A copy, since update_now replaces contents_ and a reference into it would dangle if an
    // update ran during the calls below.
    const watch::TrayEntry entry = contents_.entries[static_cast<std::size_t>(index)];
    switch (entry.kind) {
    case watch::TrayEntry::Kind::show_window:
        window_.bring_to_front();
        break;
    case watch::TrayEntry::Kind::server:
        window_.show_server(entry.address_key);
        break;
    case watch::TrayEntry::Kind::race_times:
        window_.show_race_times();
        break;
    case watch::TrayEntry::Kind::refresh:
        core_.load_servers();
        break;
    case watch::TrayEntry::Kind::quit:
        window_.quit_program();
        break;
    }
}

}  // namespace lapwire::app
