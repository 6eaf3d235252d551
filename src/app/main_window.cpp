/*
 * Builds the main window and carries requests between its panels, the child windows and the
 * BrowserCore they share. Panels and child windows ask by signal; the handlers here call the core
 * and show a box when it reports a failure. News from the core comes back the same way and is
 * handed to the panels and to those child windows that are open. Joins from lists, notifications
 * and seat waits meet in join_server(), which plans, asks for a password if need be and then
 * starts the join. Whether closing hides or ends the window follows from the tray setting and the
 * tray itself, and load failures show no box while it waits there.
 */
#include "app/main_window.h"

#include "core/dark_title_bar.h"
#include "core/diagnostics.h"
#include "core/driver_name.h"
#include "core/network_text.h"
#include "core/server_address.h"
#include "core/texts.h"
#include "favorites/favorites_book.h"
#include "favorites/favorites_column.h"
#include "favorites/favorites_panel.h"
#include "favorites/recent_panel.h"
#include "favorites/friends_book.h"
#include "favorites/user_lists.h"
#include "server_list/filter_bar.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"
#include "ui_kit/desktop_notifier.h"
#include "ui_kit/dialogs.h"
#include "ui_kit/focus_ring.h"
#include "ui_kit/resources.h"
#include "ui_kit/tray_icon.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QShowEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lapwire::app {

namespace {

// Brings an open child window to the front; false when there is none.
template <typename Window> bool raise_if_open(const QPointer<Window>& window)
{
    // A QPointer becomes null by itself when its window is deleted, so a window that is gone
    // counts as not open and the caller makes a new one.
    if (!window) {
        return false;
    }
    window->raise();
    window->activateWindow();
    return true;
}

}  // namespace

// Without `dialogs` the boxes are Qt's own. The order of the steps matters: the header bar reads
// the images and icons from the theme, so these are loaded before create_widgets(), and
// connect_core() and connect_panels() connect to panels that exist only after it.
MainWindow::MainWindow(BrowserCore& core, std::unique_ptr<ui::Dialogs> dialogs, QWidget* parent)
    : QWidget(parent), core_(core), dialogs_(dialogs ? std::move(dialogs) : ui::make_qt_dialogs()),
      tray_available_([] { return ui::TrayIcon::desktop_has_tray(); }), autostart_([](bool on) {
          return autostart::set_start_with_computer(on, QCoreApplication::applicationFilePath());
      })
{
    // Fixed-size window with the dark background.
    setFixedSize(1100, 750);
    ui::set_background(this, theme_.colors.bg_dark);
    setObjectName(QStringLiteral("lapwire_main_window"));
    // Title and dark title bar (Windows only).
    setWindowTitle(t(QStringLiteral("title")));
    apply_window_dark_title_bar();
    // Images, icons and the font.
    load_theme_images(theme_, core_.paths().resource_dir, this);
    load_custom_font(theme_, core_.paths().font_dir);
    create_widgets();
    connect_core();
    connect_panels();
    // The accent ring around the control the keyboard is on, in this window, the Settings and
    // About windows and the message boxes alike.
    new ui::FocusRing(theme_.colors, this);
    follow_quit_rule();
}

// create_widgets() gave the model a function that captures this window. An empty one takes its
// place, so that the model cannot call into a window that is gone.
MainWindow::~MainWindow()
{
    // The list's model is the core's and outlives the window.
    core_.list_model().set_usual_players({});
}

// ---- Running in the tray ----

void MainWindow::set_tray_available(std::function<bool()> available)
{
    tray_available_ = std::move(available);
    // The rule in force was worked out with the former function, so it is worked out again with
    // the new one.
    follow_quit_rule();
}

bool MainWindow::keeps_running_hidden() const
{
    // Both must hold, and the tray is asked at each call since it can come and go while the
    // program runs. With the setting on but no tray the answer is false, as a hidden window would
    // have no icon to bring it back.
    return core_.settings().keep_in_tray && tray_available_();
}

// Has to be called again whenever the setting or the tray function changes, because Qt keeps the
// last value it was given. With the setting on and a tray present it sets false, so the event loop
// goes on with no window visible; in the other cases the last window to close ends the program.
void MainWindow::follow_quit_rule() const
{
    QApplication::setQuitOnLastWindowClosed(!keeps_running_hidden());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The session ending closes for good; so does a desktop that has lost its tray meanwhile.
    if (keeps_running_hidden() && !qApp->isSavingSession()) {
        // An ignored close event leaves the window as it is, so hiding it is a step of its own.
        event->ignore();
        hide();
        // Lets on_load_failed() leave out its boxes until showEvent() clears the flag.
        waiting_in_tray_ = true;
        return;
    }
    // A start in the background held the event loop open for the hidden window; a window closed
    // for good ends it as always.
    follow_quit_rule();
    QWidget::closeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    // Cleared here rather than in bring_to_front(), so that a plain show() ends the waiting as
    // well.
    waiting_in_tray_ = false;
    QWidget::showEvent(event);
}

void MainWindow::quit_program()
{
    // The pointers have different types, and the cast gives them a common one for the loop. A null
    // one is passed over.
    for (QWidget* window : {static_cast<QWidget*>(settings_window_), static_cast<QWidget*>(about_window_),
                            static_cast<QWidget*>(details_window_), static_cast<QWidget*>(find_window_)}) {
        if (window) {
            window->close();
        }
    }
    QCoreApplication::quit();
}

// A title bar that cannot be darkened does not stop the window: the reason is printed and
// construction goes on. On other systems this does nothing.
void MainWindow::apply_window_dark_title_bar()
{
#ifdef Q_OS_WIN
    // winId() makes the native window there and then; nothing needs to run before it.
    if (const std::optional<core::TitleBarFailure> failure =
            core::apply_dark_title_bar_native(static_cast<std::uintptr_t>(winId()))) {
        core::print_line(core::same_in_every_language(QStringLiteral("line_dark_title_bar"))
                             .arg(QString::fromStdString(failure->detail)));
    }
#endif
}

// ---- Settings ----

void MainWindow::open_settings()
{
    // A Settings window already open is raised as it is, so what has been typed in it is not
    // replaced by the stored values.
    if (raise_if_open(settings_window_)) {
        return;
    }
    // Whether there is a tray is asked once, as the window is made. The texts go through a
    // function instead, which looks each one up when it is needed.
    settings_window_ = new SettingsWindow(
        this, theme_, [this](const QString& key) { return t(key); }, core_.settings(), *dialogs_,
        core_.api_config_files(), tray_available_());
    connect(settings_window_, &SettingsWindow::applied, this, &MainWindow::on_settings_applied);
    connect(settings_window_, &SettingsWindow::history_clear_asked, this, [this] {
        // clear_history() answers with a text when there is something to report, and that text is
        // shown; with no answer the line says that the history was cleared.
        server_list_->set_status(core_.clear_history().value_or(t(QStringLiteral("history_cleared"))));
    });
    settings_window_->show_with_focus();
}

void MainWindow::open_settings_at_api_key()
{
    // Whether it raised a window or made one, settings_window_ is set afterwards, which the next
    // line relies on.
    open_settings();
    settings_window_->focus_api_key();
}

// The key and the other settings are handled apart. The key is stored first and a failure gets its
// box, but the values are applied in any case, so a mistyped key does not hold back a new
// language, for instance.
void MainWindow::on_settings_applied(const core::SettingsValues& values, const QString& typed_key)
{
    // The key's box, if any, comes first and in the language the window was filled in.
    if (const std::optional<ApiKeyFailure> failure = core_.store_api_key(typed_key)) {
        // The box belongs over the Settings window while there is one; if it has closed already,
        // this window takes its place.
        QWidget* parent = settings_window_ ? static_cast<QWidget*>(settings_window_) : this;
        const QString title = t(QStringLiteral("api_key"));
        switch (failure->kind) {
        case ApiKeyFailure::Kind::invalid:
            dialogs_->warning(parent, title, t(QStringLiteral("api_key_invalid")));
            // A typing mistake: the window stays open with the text, to be corrected.
            if (settings_window_) {
                settings_window_->keep_refused_key();
            }
            break;
        case ApiKeyFailure::Kind::no_user_folder:
            dialogs_->error(parent, title, t(QStringLiteral("api_key_no_user_folder")));
            break;
        case ApiKeyFailure::Kind::not_saved:
            dialogs_->error(parent, title,
                            t(QStringLiteral("api_key_not_saved")) + QStringLiteral("\n\n") + failure->detail);
            break;
        }
    }
    // Comes after the key's box because it can change the language, and the box should match the
    // window the user filled in.
    apply_settings(values);
}

void MainWindow::apply_settings(const core::SettingsValues& values)
{
    // A copy, because start_with_computer may have to be put back before the values reach the
    // core.
    core::SettingsValues chosen = values;
    // Compared while core_.settings() still holds the old values, so this has to come before
    // core_.apply_settings(). The system's entry is touched only on a difference: on against on
    // calls nothing, while off against on asks for its removal, and if that fails the setting
    // stays on.
    if (chosen.start_with_computer != core_.settings().start_with_computer) {
        if (const std::optional<autostart::Failure> failure = autostart_(chosen.start_with_computer)) {
            // The setting says what the system does: unchanged when the system's entry is.
            chosen.start_with_computer = core_.settings().start_with_computer;
            const QString key = failure->kind == autostart::Failure::Kind::not_set
                ? QStringLiteral("autostart_not_set")
                : QStringLiteral("autostart_not_removed");
            dialogs_->error(this, t(QStringLiteral("error")), t(key).arg(failure->detail));
        }
    }
    // The choices stay in force for this run either way; the box says they will not outlive it.
    if (!core_.apply_settings(chosen)) {
        dialogs_->error(this, t(QStringLiteral("error")), t(QStringLiteral("save_settings_error")));
    }
    // The choice to stay in the tray may have changed just now, and Qt must know before the next
    // window closes.
    follow_quit_rule();
    if (find_window_) {
        find_window_->set_live_updates_on(core_.settings().live_updates);
    }
}

// Runs when the core says that the language changed, and renews texts that were set once and would
// otherwise stay in the old language. The status line is written anew from the present state: with
// a finished load and 42 rows it shows 42 and the words for loaded servers, before that the word
// for loading.
void MainWindow::update_ui_language()
{
    setWindowTitle(t(QStringLiteral("title")));
    server_list_->retranslate();
    favorites_column_->retranslate();
    // Replaces whatever the line showed, a failure text included.
    server_list_->set_status(core_.servers_loaded() ? QString::number(core_.list_model().rowCount()) + u' ' +
                                     t(QStringLiteral("servers_loaded"))
                                                    : t(QStringLiteral("loading")));
    // An open race times window is kept and given its new texts, so it need not be closed and
    // opened again.
    if (race_times_window_) {
        race_times_window_->retranslate();
    }
    // The header buttons show icons or symbols; only their spoken names follow the language.
    for (auto [button, key] : {std::pair{race_times_btn_, "race_times_title"}, std::pair{settings_btn_, "settings"},
                               std::pair{info_btn_, "info"}}) {
        button->setAccessibleName(t(QString::fromLatin1(key)));
        button->setToolTip(t(QString::fromLatin1(key)));
    }
}

// ---- About ----

void MainWindow::open_about()
{
    if (raise_if_open(about_window_)) {
        return;
    }
    about_window_ = new AboutWindow(this, theme_, today_());
    about_window_->show();
}

// ---- Details ----

void MainWindow::open_details(const core::ServerRecord& record)
{
    // Checked before anything is closed: a record without an address brings a box and leaves a
    // details window already open in place.
    if (record.ip.isEmpty()) {
        dialogs_->error(this, t(QStringLiteral("error")), t(QStringLiteral("server_data_not_found")));
        return;
    }
    // There is one details window at a time. Unlike the other child windows it is replaced and not
    // raised, since the open one may be showing another server.
    if (details_window_) {
        details_window_->close();
    }
    // The record's port is a number while the core looks up the seat wait's password by text,
    // hence the conversion. The watch is handed in too, and a wait that falls due is answered in
    // connect_core(), not by this window.
    details_window_ = new ServerDetailsWindow(
        this, theme_, [this](const QString& key) { return t(key); }, *dialogs_, record,
        core_.seat_wait_password(record.ip, QString::number(record.port)), core_.watch());
    // A function and not a value, so that the window gets the join form in force when it asks.
    details_window_->set_join_form_source([this] { return core_.join_form(); });
    connect(details_window_, &ServerDetailsWindow::join_requested, this,
            [this](const core::JoinRequest& request) { join_server(request); });
    connect(details_window_, &ServerDetailsWindow::friend_add_requested, this, &MainWindow::add_friend);
    connect(details_window_, &ServerDetailsWindow::friend_remove_requested, this, &MainWindow::remove_friend);
    // The friends, like the activity source, are handed over before the window shows, so its
    // friend button is right from the start. Later changes come through on_friends_changed().
    details_window_->set_friend_keys(friend_keys());
    details_window_->set_activity_source(activity_);
    details_window_->show();
}

// ---- When people race ----

void MainWindow::show_race_times()
{
    // The main window comes up first when it is hidden or minimised, and the race times window is
    // then raised or shown after it.
    bring_to_front();
    if (raise_if_open(race_times_window_)) {
        // An open window may hold older figures, so raising it also reads them again.
        race_times_window_->reload();
        return;
    }
    race_times_window_ = new RaceTimesWindow(
        this, theme_, [this](const QString& key) { return t(key); }, activity_);
    connect(race_times_window_, &RaceTimesWindow::servers_chosen, this, [this](const QStringList& keys) {
        // Passes on the list's answer together with the number of servers asked for, so that the
        // window can set one against the other; servers chosen from the history need not be in the
        // present list.
        race_times_window_->show_selected(show_servers_in_list(keys), static_cast<int>(keys.size()));
    });
    race_times_window_->show();
}

int MainWindow::show_servers_in_list(const QStringList& address_keys)
{
    return server_list_->select_servers(address_keys);
}

// ---- Notifications ----

void MainWindow::use_notifier(ui::DesktopNotifier& notifier)
{
    // The notifier is connected but not stored, so it stays with whoever made it.
    connect(&notifier, &ui::DesktopNotifier::activated, this, &MainWindow::on_notification_activated);
    connect(&notifier, &ui::DesktopNotifier::friends_summary_activated, this,
            &MainWindow::on_friends_summary_activated);
    // Said once, in the status line, and nothing else changes: Lapwire works as before.
    connect(&notifier, &ui::DesktopNotifier::unavailable, this,
            [this] { server_list_->set_status(t(QStringLiteral("notifications_unavailable"))); });
}

void MainWindow::on_notification_activated(const QString& address_key)
{
    show_server(address_key);
}

void MainWindow::show_server(const QString& address_key)
{
    bring_to_front();
    // An address that is not in the index gives a null pointer, and then the main window alone
    // comes up. The local shared pointer keeps the record alive while open_details() works with
    // it, even if the index changes meanwhile.
    const std::shared_ptr<core::ServerRecord> record = core_.server_index().value(address_key);
    // A child window already open keeps its place: the user may be typing in it.
    if (record && !QApplication::activeModalWidget()) {
        open_details(*record);
    }
}

// Plans the join once just to learn whether it can go ahead without the user; join_server() then
// plans it again and acts on it. A join that needs no question leaves a hidden window hidden,
// while a password prompt or a refusal brings it up first.
void MainWindow::join_notified_server(const QString& address_key)
{
    const std::shared_ptr<core::ServerRecord> record = core_.server_index().value(address_key);
    // A server that has left the list since the notification, or has no address, cannot be joined.
    // The window comes up without an error box, so the user can look for it there.
    if (!record || record->ip.isEmpty()) {
        bring_to_front();
        return;
    }
    const core::JoinRequest server{record->ip, QString::number(record->port), QString(), record->name};
    // A password prompt over a hidden or minimised window would be easy to miss.
    if (core_.plan_join(server).kind != launch::JoinDecision::Kind::join) {
        bring_to_front();
    }
    join_server(server);
}

void MainWindow::on_friends_summary_activated()
{
    bring_to_front();
    // The list then shows the servers where friends drive, the summary's ones among them.
    server_list_->filter_bar()->friends_racing_box()->setChecked(true);
}

void MainWindow::bring_to_front()
{
    // Takes away the minimised flag alone and leaves the window's other states as they are. The
    // calls below cover the remaining cases: show() for a window hidden in the tray, raise() and
    // activateWindow() for one behind others.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

// ---- Find a driver ----

void MainWindow::open_find_driver()
{
    if (raise_if_open(find_window_)) {
        return;
    }
    find_window_ = new FindDriverWindow(
        this, theme_, [this](const QString& key) { return t(key); }, *dialogs_);
    connect(find_window_, &FindDriverWindow::join_requested, this,
            [this](const core::ServerRecord& record) { join_listed_server(record, true); });
    connect(find_window_, &FindDriverWindow::details_requested, this,
            [this](const core::ServerRecord& record) { open_details(record); });
    connect(find_window_, &FindDriverWindow::friend_add_requested, this, &MainWindow::add_friend);
    connect(find_window_, &FindDriverWindow::friend_remove_requested, this, &MainWindow::remove_friend);
    find_window_->set_friends(core_.friends_on_servers());
    find_window_->set_live_updates_on(core_.settings().live_updates);
    // Fills the window before it is shown. It has to come after find_window_ is set, because
    // show_rosters() does nothing without a window.
    show_rosters();
    find_window_->show();
}

// ---- Friends ----

QSet<QString> MainWindow::friend_keys() const
{
    QSet<QString> keys;
    for (const QString& name : core_.friends().names()) {
        keys.insert(core::driver_name_key(name));
    }
    return keys;
}

void MainWindow::add_friend(const QString& driver)
{
    // The open windows are not refreshed here: the friends list's changed signal leads to
    // on_friends_changed(). Of the two failures, not_added is a warning about the name, while the
    // other is an error about the file.
    const std::optional<favorites::FriendsFailure> failure = core_.friend_list().add(driver);
    if (failure && failure->kind == favorites::FriendsFailure::Kind::not_added) {
        dialogs_->warning(this, t(QStringLiteral("error")), t(QStringLiteral("friend_not_added")));
    } else if (failure) {
        // The change holds for this run even when the file cannot be written; the box says so.
        dialogs_->error(this, t(QStringLiteral("error")), t(QStringLiteral("friends_not_saved")).arg(failure->detail));
    }
}

// As with adding, the windows hear of the change through the list's signal, and the one thing to
// report here is a save that failed.
void MainWindow::remove_friend(const QString& driver)
{
    if (const std::optional<favorites::FriendsFailure> failure = core_.friend_list().remove(driver)) {
        dialogs_->error(this, t(QStringLiteral("error")), t(QStringLiteral("friends_not_saved")).arg(failure->detail));
    }
}

// The two windows need the friends in different forms: the find window wants to know where each
// was found, the details window just the folded names for its friend button.
void MainWindow::on_friends_changed()
{
    if (find_window_) {
        find_window_->set_friends(core_.friends_on_servers());
    }
    if (details_window_) {
        details_window_->set_friend_keys(friend_keys());
    }
}

// ---- The user's lists ----

void MainWindow::connect_lists()
{
    connect(&core_.friend_list(), &favorites::FriendsList::changed, this, &MainWindow::on_friends_changed);
    connect(favorites_panel_, &favorites::FavoritesPanel::add_requested, this, &MainWindow::add_favorite);
    connect(favorites_panel_, &favorites::FavoritesPanel::remove_requested, this, &MainWindow::remove_favorite);
    connect(favorites_panel_, &favorites::FavoritesPanel::password_change_requested, this,
            &MainWindow::set_favorite_password);
    connect(favorites_panel_, &favorites::FavoritesPanel::alert_change_requested, this,
            [this](std::size_t index, std::optional<core::FavoriteAlert> alert) {
                // The choice holds for this run either way; the box says it will not outlive it.
                if (const auto failure = core_.favorite_list().set_alert(index, alert)) {
                    dialogs_->error(this, t(QStringLiteral("error")),
                                    t(QStringLiteral("favorite_alerts_not_saved")) + u'\n' + failure->detail);
                }
            });
    connect(recent_panel_, &favorites::RecentPanel::clear_requested, this, &MainWindow::clear_recent);
}

// A failed save of the favorites: the change stays in memory and on screen for this run.
void MainWindow::show_favorites_not_saved(const std::optional<favorites::FavoritesFailure>& failure)
{
    // No failure means the save went well, so callers can pass on the list's answer without
    // looking at it.
    if (failure) {
        dialogs_->error(this, t(QStringLiteral("error")),
                        t(QStringLiteral("save_favorites_error")) + u'\n' + failure->detail);
    }
}

void MainWindow::add_favorite(const favorites::Favorite& favorite)
{
    show_favorites_not_saved(core_.favorite_list().add(favorite));
}

void MainWindow::remove_favorite(std::size_t index)
{
    show_favorites_not_saved(core_.favorite_list().remove(index));
}

void MainWindow::set_favorite_password(std::size_t index, const QString& password)
{
    show_favorites_not_saved(core_.favorite_list().set_password(index, password));
}

void MainWindow::clear_recent()
{
    if (const std::optional<favorites::RecentFailure> failure = core_.recent_list().clear()) {
        dialogs_->error(this, t(QStringLiteral("error")), t(QStringLiteral("recent_not_saved")).arg(failure->detail));
    }
}

void MainWindow::on_rosters_changed()
{
    // Nothing is lost by leaving early: open_find_driver() fetches the rosters as they stand when
    // the window opens.
    if (!find_window_) {
        return;
    }
    // The last change is shown at once. The pending timer is stopped first, as it would draw the
    // same rosters a second time.
    if (!core_.rosters().collecting()) {
        roster_refresh_.stop();
        show_rosters();
    } else if (!roster_refresh_.isActive()) {
        // Started only when it is not running. Changes at 0, 30 and 80 ms thus share one redraw at
        // about 100 ms; starting it again at each change would put the redraw off for as long as
        // answers keep coming quickly.
        roster_refresh_.start();
    }
}

void MainWindow::show_rosters()
{
    // The timer can still fire after the find window has closed, so the pointer is checked here as
    // well.
    if (find_window_) {
        const discovery::RosterCollector& rosters = core_.rosters();
        find_window_->show_rosters(rosters.rosters(), core_.friends_on_servers(), core_.servers_loaded(),
                                   rosters.asked(), rosters.settled());
    }
}

// ---- Widgets ----

void MainWindow::create_widgets()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(create_header_bar());

    // Main container with the two panels, 20 px apart.
    auto* main_container = new QWidget(this);
    ui::set_background(main_container, theme_.colors.bg_dark);
    auto* main_layout = new QHBoxLayout(main_container);
    main_layout->setContentsMargins(15, 10, 15, 10);
    main_layout->setSpacing(20);
    left_container_ = new QWidget(main_container);
    ui::set_background(left_container_, theme_.colors.bg_dark);
    right_container_ = new QWidget(main_container);
    ui::set_background(right_container_, theme_.colors.bg_dark);
    // Asks for 320 px; the favorites list's columns and scroll bar set the actual width.
    right_container_->setMinimumWidth(320);
    // Stretch 1 against 0 gives the server list all the width the right side does not need. In a
    // window of 1100 px, two margins of 15, the gap of 20 and a right side of 320 leave it 730 px.
    main_layout->addWidget(left_container_, 1);
    main_layout->addWidget(right_container_, 0);
    outer->addWidget(main_container, 1);

    // Looks the text up at each call, so that retranslate() on a panel gets the new language from
    // the same function.
    const core::Translate translate_now = [this](const QString& key) { return t(key); };
    server_list_ = new list::ServerListPanel(core_.list_model(), theme_, translate_now, *dialogs_, left_container_);
    // The players cell's tip says what the history knows of this hour, asked when it shows.
    core_.list_model().set_usual_players(
        [this](const QString& address_key) { return activity_().usual_at(address_key, QDateTime::currentDateTime()); });
    auto* left_layout = new QVBoxLayout(left_container_);
    left_layout->setContentsMargins(0, 0, 0, 0);
    left_layout->addWidget(server_list_);
    favorites_column_ = new favorites::FavoritesColumn(theme_, translate_now, *dialogs_, core_.favorite_list(),
                                                       core_.recent_list(), right_container_);
    // Both panels come from the column and are kept here as well, because the requests and the
    // live status go to them directly.
    favorites_panel_ = favorites_column_->favorites_panel();
    favorites_panel_->set_join_form_source([this] { return core_.join_form(); });
    recent_panel_ = favorites_column_->recent_panel();
    auto* right_layout = new QVBoxLayout(right_container_);
    right_layout->setContentsMargins(0, 0, 0, 0);
    right_layout->addWidget(favorites_column_);
}

QWidget* MainWindow::create_header_bar()
{
    auto* header_bar = new QWidget(this);
    header_bar->setObjectName(QStringLiteral("header_bar"));
    ui::set_background(header_bar, theme_.colors.bg_medium);
    auto* layout = new QHBoxLayout(header_bar);
    layout->setContentsMargins(0, 0, 10, 0);
    layout->setSpacing(0);
    // Without the image the bar has just its buttons, and header_label_ is left as it was.
    if (theme_.header_image) {
        header_label_ = new QLabel(header_bar);
        header_label_->setPixmap(*theme_.header_image);
        header_label_->setFixedSize(theme_.header_image->size());
        header_label_->setAccessibleName(QStringLiteral("Lapwire"));
        // The 15 px around the image come from a layout, which keeps them whatever style applies.
        auto* header_box = new QVBoxLayout;
        header_box->setContentsMargins(15, 15, 15, 15);
        header_box->addWidget(header_label_);
        layout->addLayout(header_box);
    }
    // Takes up the free width, which keeps the buttons at the right edge with or without the
    // image.
    layout->addStretch(1);

    race_times_btn_ = make_header_button(header_bar, "race_times", QStringLiteral("◷"), 20);
    race_times_btn_->setObjectName(QStringLiteral("race_times_btn"));
    race_times_btn_->setAccessibleName(t(QStringLiteral("race_times_title")));
    race_times_btn_->setToolTip(t(QStringLiteral("race_times_title")));
    connect(race_times_btn_, &QPushButton::clicked, this, &MainWindow::show_race_times);
    settings_btn_ = make_header_button(header_bar, "settings", QStringLiteral("⚙"), 20);
    info_btn_ = make_header_button(header_bar, "info", QStringLiteral("ℹ️"), 18);
    settings_btn_->setAccessibleName(t(QStringLiteral("settings")));
    settings_btn_->setToolTip(t(QStringLiteral("settings")));
    info_btn_->setAccessibleName(t(QStringLiteral("info")));
    info_btn_->setToolTip(t(QStringLiteral("info")));
    connect(settings_btn_, &QPushButton::clicked, this, &MainWindow::open_settings);
    connect(info_btn_, &QPushButton::clicked, this, &MainWindow::open_about);
    // The layout's own spacing is 0, so the gaps come from these boxes: 15 px to the right of the
    // race times button, 15 px to the left of the info button, none beside the settings button.
    // The bar's right margin adds 10 px at the edge.
    auto* race_times_box = new QVBoxLayout;
    race_times_box->setContentsMargins(0, 15, 15, 15);
    race_times_box->addWidget(race_times_btn_);
    layout->addLayout(race_times_box);
    auto* settings_box = new QVBoxLayout;
    settings_box->setContentsMargins(0, 15, 0, 15);
    settings_box->addWidget(settings_btn_);
    auto* info_box = new QVBoxLayout;
    info_box->setContentsMargins(15, 15, 0, 15);
    info_box->addWidget(info_btn_);
    layout->addLayout(settings_box);
    layout->addLayout(info_box);
    return header_bar;
}

// Gives the button the theme's icon, or `text` as a symbol when there is none; `point_size` counts
// only for the symbol. Neither says anything useful to a screen reader, so the caller has to set
// the accessible name.
QPushButton* MainWindow::make_header_button(QWidget* bar, const char* icon_name, const QString& text, int point_size)
{
    auto* button = new QPushButton(bar);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    if (const QPixmap* icon = theme_.icon(icon_name)) {
        button->setIcon(QIcon(*icon));
        button->setIconSize(icon->size());
        // The pressed state repeats the normal background, so that a click does not make the
        // button flash in the style's own colour.
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: %1; padding: 0; }"
                                             "QPushButton:pressed { background: %1; }")
                                  .arg(theme_.colors.bg_medium));
    } else {
        button->setText(text);
        button->setFont(ui::ui_font(point_size));
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: %1; color: %2; padding: 0 2px; }"
                                             "QPushButton:pressed { background: %1; }")
                                  .arg(theme_.colors.bg_medium, theme_.colors.accent));
    }
    return button;
}

void MainWindow::connect_panels()
{
    // Goes straight to the core; what the load does to this window comes back through the signals
    // in connect_core().
    connect(server_list_, &list::ServerListPanel::refresh_requested, &core_, &BrowserCore::load_servers);
    connect(server_list_, &list::ServerListPanel::status_changed, this, &MainWindow::status_changed);
    connect(server_list_, &list::ServerListPanel::join_requested, this,
            [this](const core::ServerRecord& record) { join_listed_server(record, false); });
    connect(server_list_, &list::ServerListPanel::add_to_favorites_requested, this, &MainWindow::add_to_favorites);
    connect(server_list_, &list::ServerListPanel::details_requested, this,
            [this](const core::ServerRecord& record) { open_details(record); });
    connect(server_list_, &list::ServerListPanel::find_driver_requested, this, &MainWindow::open_find_driver);
    connect(server_list_, &list::ServerListPanel::api_key_settings_requested, this,
            &MainWindow::open_settings_at_api_key);
    connect(favorites_panel_, &favorites::FavoritesPanel::details_requested, this,
            [this](const core::ServerRecord& record) { open_details(record); });
    // The favorites and recent panels send a finished JoinRequest, which goes to join_server() as
    // it is. A ServerRecord from the server list passes through join_listed_server() first, where
    // its address is checked and the request is built.
    connect(favorites_panel_, &favorites::FavoritesPanel::join_requested, this,
            [this](const core::JoinRequest& request) { join_server(request); });
    connect(recent_panel_, &favorites::RecentPanel::join_requested, this,
            [this](const core::JoinRequest& request) { join_server(request); });
    connect(recent_panel_, &favorites::RecentPanel::details_requested, this,
            [this](const core::ServerRecord& record) { open_details(record); });
    connect(recent_panel_, &favorites::RecentPanel::add_to_favorites_requested, this, &MainWindow::add_to_favorites);
    connect_lists();
}

void MainWindow::add_to_favorites(const core::ServerRecord& record)
{
    // The count before and after tells whether a favorite was really added: 4 becoming 5 turns the
    // column to the favorites, while 4 staying 4 leaves the view the user had.
    const std::size_t before = core_.favorites().size();
    favorites_panel_->add_server(record);
    // A favorite just added is shown, whichever view of the column was in front.
    if (core_.favorites().size() > before) {
        favorites_column_->show_view(favorites::FavoritesColumn::FavoritesView);
    }
}

// ---- Loads ----

void MainWindow::connect_core()
{
    // The language can change long after construction, so the texts set while building the widgets
    // are renewed from here.
    connect(&core_, &BrowserCore::language_changed, this, &MainWindow::update_ui_language);
    connect(&core_, &BrowserCore::load_started, this, &MainWindow::on_load_started);
    connect(&core_, &BrowserCore::load_progress, server_list_, &list::ServerListPanel::set_status);
    // Said once when the history stops being written; the list and its loads go on as before.
    connect(&core_, &BrowserCore::history_paused, server_list_, &list::ServerListPanel::set_status);
    connect(&core_, &BrowserCore::load_finished, this, &MainWindow::on_load_finished);
    connect(&core_, &BrowserCore::load_failed, this, &MainWindow::on_load_failed);
    connect(&core_, &BrowserCore::live_status_due, this, &MainWindow::show_favorites_status);
    // Collects the changes that arrive while rosters are coming in; on_rosters_changed() decides
    // when it starts and stops.
    roster_refresh_.setSingleShot(true);
    roster_refresh_.setInterval(std::chrono::milliseconds(100));
    connect(&roster_refresh_, &QTimer::timeout, this, &MainWindow::show_rosters);
    connect(&core_.rosters(), &discovery::RosterCollector::rosters_changed, this, &MainWindow::on_rosters_changed);
    connect(&core_, &BrowserCore::live_values_written, this, &MainWindow::on_live_values_written);
    // A wait for a seat joins whether or not its details window is still open; the wait has its
    // password already: the stored one, or the one typed when it started.
    connect(&core_.watch(), &watch::Watch::join_due, this,
            [this](const core::JoinRequest& request) { join_server(request, request.password); });
}

void MainWindow::on_live_values_written()
{
    server_list_->follow_live_values();
    // The records are shared with the index, so the favorites read the new numbers from there.
    show_favorites_status();
    // The rows are the same and just their numbers differ, so the window reads them again without
    // being handed the rosters anew.
    if (find_window_) {
        find_window_->refresh_values();
    }
}

void MainWindow::on_load_started()
{
    // From here on the favorites' dots are unknown again at their next redraw.
    favorites_panel_->forget_live_status();
    recent_panel_->forget_live_status();
    server_list_->begin_load(t(QStringLiteral("loading_steam")));
    server_list_->set_status(t(QStringLiteral("loading_ams2_servers")));
}

// The number comes with the signal. It is not kept, which is why update_ui_language() counts the
// model's rows when it writes this line again.
void MainWindow::on_load_finished(int found_count)
{
    server_list_->set_status(QString::number(found_count) + u' ' + t(QStringLiteral("servers_loaded")));
    server_list_->finish_load();
}

// The status line gets the failure in each case, while the box is left out when the window waits
// in the tray. An HTTP answer of 403, say, puts that number in the line and, with the window in
// use, in the box too.
void MainWindow::on_load_failed(const LoadFailure& failure)
{
    // An empty list and an HTTP error take the overlay away before their box; any other failure
    // shows its box over the overlay and removes it afterwards.
    if (failure.kind != LoadFailure::Kind::other) {
        server_list_->hide_loading_overlay();
    }
    switch (failure.kind) {
    case LoadFailure::Kind::empty:
        server_list_->set_status(t(QStringLiteral("no_servers_found")));
        // A box over a window hidden in the tray would come up out of nowhere. The status line
        // keeps the message until the window is shown again.
        if (!waiting_in_tray_) {
            dialogs_->information(this, t(QStringLiteral("no_servers_title")), t(QStringLiteral("no_servers_text")));
        }
        break;
    case LoadFailure::Kind::http_status:
        server_list_->set_status(t(QStringLiteral("api_http_status")).arg(failure.http_status));
        if (!waiting_in_tray_) {
            dialogs_->error(this, t(QStringLiteral("api_error_title")),
                            t(QStringLiteral("api_http_text")).arg(failure.http_status));
        }
        break;
    case LoadFailure::Kind::other:
        server_list_->set_status(t(QStringLiteral("load_failed_status")).arg(failure.detail));
        if (!waiting_in_tray_) {
            dialogs_->error(this, t(QStringLiteral("error")),
                            t(QStringLiteral("loading_error")) + u'\n' + failure.detail);
        }
        break;
    }
    // For the kind `other` this is where the overlay goes. For the first two kinds it has gone
    // already and the call is a repeat.
    server_list_->hide_loading_overlay();
    // Without a key no load can succeed: after the box, the list's place says what to do. Read
    // now, so that a key stored while this load ran is not asked for again.
    if (!core_.api_key_set()) {
        server_list_->show_api_key_guidance();
    }
}

// Both panels get the same index and the same load state, so a server that stands in both shows
// the same status.
void MainWindow::show_favorites_status()
{
    favorites_panel_->show_live_status(core_.server_index(), core_.servers_loaded());
    recent_panel_->show_live_status(core_.server_index(), core_.servers_loaded());
}

// ---- Joining ----

void MainWindow::join_listed_server(const core::ServerRecord& record, bool with_favorite_password)
{
    // Without an address there is nothing to connect to, so this ends before a password is planned
    // or asked for.
    if (record.ip.isEmpty()) {
        dialogs_->error(this, t(QStringLiteral("error")), t(QStringLiteral("server_data_not_found")));
        return;
    }
    // The request's own password stays empty and nothing is given, which leaves the choice of
    // password to the plan. The flag is true for a result of the find window and false for the
    // server list, and is passed on to plan_join() untouched.
    join_server(core::JoinRequest{record.ip, QString::number(record.port), QString(), record.name}, std::nullopt,
                with_favorite_password);
}

void MainWindow::join_server(const core::JoinRequest& server, const std::optional<QString>& given,
                             bool with_favorite_password)
{
    // The plan decides and this method carries it out: join at once, ask the user first, or
    // refuse. Without a value in `given` the plan has no password from the caller; a seat wait
    // that has come due passes its own.
    launch::JoinDecision decision = core_.plan_join(server, given, with_favorite_password);
    if (decision.kind == launch::JoinDecision::Kind::ask) {
        const std::optional<QString> typed = ask_join_password_for(server, decision);
        // No value means that the user cancelled, or left a required password empty and has been
        // told so. Either way the join ends here without another box.
        if (!typed) {
            return;
        }
        // The typed password goes through the same plan as a stored one, so one that cannot be
        // used ends in the refusal below and not in the game.
        decision = core_.plan_join(server, typed, with_favorite_password);
    }
    if (decision.kind == launch::JoinDecision::Kind::refuse) {
        dialogs_->error(this, t(QStringLiteral("error")), t(core::join_password_problem_text_key(decision.problem)));
        return;
    }
    // Built from the decision and not from `server` alone, so that it carries what the plan
    // settled on. The VR setting is read only now, after a prompt that may have stood open for a
    // while.
    join(decision.request(server), core_.settings().vr_mode);
}

// Answers with the password, or with nothing when the join should stop. An empty string and no
// value differ: the first is an answer and the second ends the join.
std::optional<QString> MainWindow::ask_join_password_for(const core::JoinRequest& server,
                                                         const launch::JoinDecision& decision)
{
    const QString title = t(QStringLiteral("password"));
    // Tells the user why a password is asked for although one is stored; with no problem the
    // prompt comes up by itself.
    if (decision.problem != core::PasswordProblem::none) {
        dialogs_->warning(this, title, t(QStringLiteral("stored_password_unusable")));
    }
    const core::Translate translate = [this](const QString& key) { return t(key); };
    const std::optional<QString> answer =
        ui::ask_join_password(*dialogs_, this, translate, title, server.name, core_.join_form(), decision.need);
    if (answer && answer->isEmpty() && decision.need == core::PasswordNeed::required) {
        // The game refuses a protected server without its password.
        dialogs_->warning(this, title, t(QStringLiteral("password_required")));
        return std::nullopt;
    }
    // An empty answer gets here when the need is not `required`, and the join then goes on with
    // it.
    return answer;
}

void MainWindow::join(const core::JoinRequest& request, bool vr_mode)
{
    // No failure means the join was handed over, and nothing is shown.
    const std::optional<launch::JoinFailure> failure = core_.join(request, vr_mode);
    if (!failure) {
        return;
    }
    const QString words = failure->words.in([this](const QString& key) { return t(key); });
    // A missing Steam concerns the computer and not this server, so the box gives the reason
    // without a server's name.
    if (failure->kind == launch::JoinFailure::Kind::steam_missing) {
        dialogs_->error(this, t(QStringLiteral("error")), words);
        return;
    }
    // Other failures name the server: the opening words, a space and its quoted name, then a colon
    // and the reason on the next line. Several joins can be asked for from different places, and
    // the name tells which one failed.
    dialogs_->error(this, t(QStringLiteral("error")),
                    t(QStringLiteral("connection_error")) + u' ' + core::quoted_name(request.name) +
                        QStringLiteral(":\n") + words);
}

}  // namespace lapwire::app
