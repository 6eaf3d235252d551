/*
 * Builds the main window around a server list and a favorites panel and ties them to a loader, the
 * settings, the child windows and the join step. A load starts in load_servers(); its records
 * arrive through the loader's signals and are kept as well as shown, and finalize_list() then
 * indexes them by address for the favorites' live status. Joins from the list, the favorites and a
 * details window all end in connect_to_server(). The constructor's order matters: texts need the
 * settings, widgets need the theme and the favorites, and the connections need the widgets.
 */
#include "app/server_browser.h"

#include "core/dark_title_bar.h"
#include "core/diagnostics.h"
#include "core/texts.h"
#include "discovery/server_list_loader.h"
#include "favorites/favorites_book.h"
#include "favorites/favorites_panel.h"
#include "launch/steam_join.h"
#include "server_list/server_list_panel.h"
#include "ui_kit/dialogs.h"
#include "ui_kit/focus_ring.h"
#include "ui_kit/resources.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Not looked up through t(), so this text does not change with the language setting.
QString no_servers_text()
{
    return QStringLiteral(
        "Steam hat keine aktiven AMS2 Server gemeldet.\n\n"
        "Mögliche Gründe:\n"
        "- Keine öffentlichen Server online\n"
        "- Server sind nicht öffentlich gelistet\n"
        "- Spiel nutzt Peer-to-Peer\n\n"
        "Nutze 'Manuell Hinzufügen' für bekannte Server.");
}

}  // namespace

// A null `dialog_impl` is replaced by the Qt dialogs here, which is why the rest of the class
// dereferences dialogs_ without a check.
AMS2ServerBrowser::AMS2ServerBrowser(QWidget* root_window, AppPaths app_paths, std::unique_ptr<Dialogs> dialog_impl)
    : root_(root_window),
      paths_(std::move(app_paths)),
      dialogs_(dialog_impl ? std::move(dialog_impl) : make_qt_dialogs())
{
    // 1. Fixed-size main window with the dark background.
    root_->setFixedSize(1100, 750);
    set_background(root_, theme_.colors.bg_dark);
    root_->setObjectName(QStringLiteral("lapwire_main_window"));
    // 2. Settings: the language is known from here on.
    settings_file_ = paths_.settings_file();
    // Has to come before the first t() call, because t() reads settings_.current_language; the
    // title set next would otherwise ignore the saved language.
    load_settings();
    // 3. Title and dark title bar (Windows only).
    root_->setWindowTitle(t(QStringLiteral("title")));
    apply_window_dark_title_bar();
    // 4. Images and icons.
    load_theme_images(theme_, paths_.resource_dir, root_);
    // 5. Favorites.
    favorites_ = std::make_unique<FavoritesBook>(paths_.favorites_file(), paths_.app_dir);
    // create_widgets() hands the favorites panel a reference to this book, so the book must exist
    // by then.
    favorites_->load();
    // 6. Custom font.
    load_custom_font(theme_, paths_.font_dir);
    // 7. Widgets; the first load follows 500 ms later.
    loader_ = new ServerListLoader(api_config_files(), this);
    // Sets server_list_ and favorites_panel_, which the two connect calls below use as senders and
    // receivers; before this line both are null.
    create_widgets();
    connect_loader();
    connect_panels();
    // The accent ring around the control the keyboard is on, in this window, the Settings and
    // About windows and the message boxes alike.
    new FocusRing(theme_.colors, this);
    // The timer needs a running event loop, so the load cannot begin inside the constructor. If
    // another load is already running when it fires, load_servers() returns at once.
    post_to_ui(std::chrono::milliseconds(500), [this] { load_servers(); });
}

// The loader is a child of this object, and ~QObject deletes children only after the members
// declared here are gone. Stopping it first ends the load while the records and settings still
// exist.
AMS2ServerBrowser::~AMS2ServerBrowser()
{
    loader_->stop();
}

// Looks the text up anew at each call. A widget keeps the string it was given, so after a language
// change its text has to be set again, which update_ui_language() does.
QString AMS2ServerBrowser::t(const QString& key) const
{
    return translate(settings_.current_language, key);
}

// A task counts as pending from this call until its timer fires. It never runs inside this call,
// even with a delay of 0, since the timer is served by the event loop.
void AMS2ServerBrowser::post_to_ui(std::chrono::milliseconds delay, std::function<void()> task)
{
    ++delayed_tasks_;
    // With this object as the context the task is dropped with it.
    QTimer::singleShot(delay, this, [this, task = std::move(task)] {
        // Counted down before the task runs, so a task does not see itself as pending. If it posts
        // another one, the count goes from 1 to 0 and back to 1.
        --delayed_tasks_;
        task();
    });
}

// Adds the loader's deliveries to the posted tasks: two tasks waiting during a delivery give 3,
// and the same two without one give 2.
std::size_t AMS2ServerBrowser::pending_ui_tasks() const
{
    return delayed_tasks_ + (loader_->delivering() ? 1 : 0);
}

void AMS2ServerBrowser::apply_window_dark_title_bar()
{
#ifdef Q_OS_WIN
    // Handles events already queued before the native window is asked for. The constructor calls
    // this while loader_ and both panels are still null, so nothing run from here may rely on
    // them.
    QCoreApplication::processEvents();
    std::string error;
    // A failure is only printed; the title bar is cosmetic and start-up goes on.
    if (!apply_dark_title_bar_native(static_cast<std::uintptr_t>(root_->winId()), error)) {
        print_line(QStringLiteral("Could not set dark title bar: ") + QString::fromStdString(error));
    }
#endif
}

// ---- Settings ----

void AMS2ServerBrowser::load_settings()
{
    // Fills settings_ in place. No result is looked at, so start-up continues with whatever
    // settings_ holds afterwards.
    load_settings_file(settings_file_, settings_);
}

bool AMS2ServerBrowser::save_settings()
{
    return save_settings_file(settings_file_, settings_);
}

// Keeps at most one settings window. settings_window_ is a QPointer and turns null when the window
// is destroyed, so a click either brings the existing window forward or builds a new one.
void AMS2ServerBrowser::open_settings()
{
    if (settings_window_) {
        settings_window_->raise();
        settings_window_->activateWindow();
        return;
    }
    settings_window_ = new SettingsWindow(root_, theme_, [this](const QString& key) { return t(key); }, settings_,
                                          *dialogs_, api_config_files());
    connect(settings_window_, &SettingsWindow::applied, this, &AMS2ServerBrowser::apply_settings);
    // A new key is tried at once unless a load is under way (load_servers() then does nothing);
    // that one ends with the old key, and the next REFRESH reads the new one.
    connect(settings_window_, &SettingsWindow::api_key_changed, this, &AMS2ServerBrowser::load_servers);
    settings_window_->show_with_focus();
}

// Takes over the values the settings window reports, renews the visible texts if the language
// changed, and only then writes the file, so a failed write does not hold up the change on screen.
void AMS2ServerBrowser::apply_settings(const SettingsValues& values)
{
    // Has to be read before the assignment, which overwrites the only copy of the old language.
    const QString previous_language = settings_.current_language;
    // Comes before update_ui_language(), because t() takes the language from settings_. The VR
    // values need no further step: joins read them from here when they happen.
    settings_ = values;
    if (settings_.current_language != previous_language) {
        update_ui_language();
    }
    // The choices stay in force for this run either way; the box says they will not outlive it.
    if (!save_settings()) {
        dialogs_->error(root_, t(QStringLiteral("error")), t(QStringLiteral("save_settings_error")));
    }
}

// Sets each text again from the current language. With 42 records held after a finished load, the
// status line becomes "42 " and the translated word; while servers_loaded_ is false it gets the
// loading text.
void AMS2ServerBrowser::update_ui_language()
{
    root_->setWindowTitle(t(QStringLiteral("title")));
    server_list_->retranslate();
    favorites_panel_->retranslate();
    // Replaces whatever the line showed, a failure text included.
    server_list_->set_status(servers_loaded_ ? QString::number(current_servers_.size()) + u' ' +
                                                   t(QStringLiteral("servers_loaded"))
                                             : t(QStringLiteral("loading")));
    // The header buttons show icons or symbols; only their spoken names follow the language.
    for (auto [button, key] : {std::pair{settings_btn_, "settings"}, std::pair{info_btn_, "info"}}) {
        button->setAccessibleName(t(QString::fromLatin1(key)));
        button->setToolTip(t(QString::fromLatin1(key)));
    }
}

// ---- About ----

void AMS2ServerBrowser::open_info()
{
    if (info_window_) {
        info_window_->raise();
        info_window_->activateWindow();
        return;
    }
    // today_ is called at this point, so the window gets the date of its opening and not that of
    // the program's start.
    info_window_ = new AboutWindow(root_, theme_, today_());
    info_window_->show();
}

// ---- Details ----

void AMS2ServerBrowser::open_details(const ServerRecord& record, const std::optional<QString>& stored_password)
{
    // Without an address there is nothing to query or join. The check comes first, so a details
    // window that is already open stays open.
    if (record.ip.isEmpty()) {
        dialogs_->error(root_, t(QStringLiteral("error")), t(QStringLiteral("server_data_not_found")));
        return;
    }
    // Closing the earlier window runs its done(), which ends a wait for a seat there. Two windows
    // therefore cannot both be waiting to start a join.
    if (details_window_) {
        details_window_->close();
    }
    details_window_ = new ServerDetailsWindow(root_, theme_, [this](const QString& key) { return t(key); }, *dialogs_,
                                              record, stored_password, seat_watch_timing_);
    // vr_mode is read when the join is requested, not when the window opens, so a change made
    // during a long wait still counts.
    connect(details_window_, &ServerDetailsWindow::join_requested, this, [this](const JoinRequest& request) {
        connect_to_server(request.ip, request.port, request.name, request.password, settings_.vr_mode);
    });
    details_window_->show();
}

// ---- Widgets ----

void AMS2ServerBrowser::create_widgets()
{
    auto* outer = new QVBoxLayout(root_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(create_header_bar());

    // Main container with the two panels, 20 px apart.
    auto* main_container = new QWidget(root_);
    set_background(main_container, theme_.colors.bg_dark);
    auto* main_layout = new QHBoxLayout(main_container);
    main_layout->setContentsMargins(15, 10, 15, 10);
    main_layout->setSpacing(20);
    left_container_ = new QWidget(main_container);
    set_background(left_container_, theme_.colors.bg_dark);
    right_container_ = new QWidget(main_container);
    set_background(right_container_, theme_.colors.bg_dark);
    // Asks for 320 px; the favorites list's columns and scroll bar set the actual width.
    right_container_->setMinimumWidth(320);
    // Stretch 1 against 0 gives spare width to the server list. Of 1100 px, the margins take 30
    // and the gap 20; with the right side at 320 px, 730 px remain for the left, and less if the
    // right side needs more.
    main_layout->addWidget(left_container_, 1);
    main_layout->addWidget(right_container_, 0);
    outer->addWidget(main_container, 1);

    // Holds no text itself but asks t() at each call, so a panel gets the new language as soon as
    // it asks again.
    const Translate translate_now = [this](const QString& key) { return t(key); };
    server_list_ = new ServerListPanel(theme_, translate_now, *dialogs_, left_container_);
    auto* left_layout = new QVBoxLayout(left_container_);
    left_layout->setContentsMargins(0, 0, 0, 0);
    left_layout->addWidget(server_list_);
    favorites_panel_ = new FavoritesPanel(theme_, translate_now, *dialogs_, *favorites_, right_container_);
    auto* right_layout = new QVBoxLayout(right_container_);
    right_layout->setContentsMargins(0, 0, 0, 0);
    right_layout->addWidget(favorites_panel_);
}

QWidget* AMS2ServerBrowser::create_header_bar()
{
    auto* header_bar = new QWidget(root_);
    header_bar->setObjectName(QStringLiteral("header_bar"));
    set_background(header_bar, theme_.colors.bg_medium);
    auto* layout = new QHBoxLayout(header_bar);
    layout->setContentsMargins(0, 0, 10, 0);
    layout->setSpacing(0);
    // Without a header image header_label_ stays null, so callers of header_label() must allow for
    // that.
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
    // Takes up the free width and so pushes both buttons to the right, where the bar's own margin
    // leaves 10 px.
    layout->addStretch(1);

    settings_btn_ = make_header_button(header_bar, "settings", QStringLiteral("⚙"), 20);
    info_btn_ = make_header_button(header_bar, "info", QStringLiteral("ℹ️"), 18);
    settings_btn_->setAccessibleName(t(QStringLiteral("settings")));
    settings_btn_->setToolTip(t(QStringLiteral("settings")));
    info_btn_->setAccessibleName(t(QStringLiteral("info")));
    info_btn_->setToolTip(t(QStringLiteral("info")));
    connect(settings_btn_, &QPushButton::clicked, this, &AMS2ServerBrowser::open_settings);
    connect(info_btn_, &QPushButton::clicked, this, &AMS2ServerBrowser::open_info);
    auto* settings_box = new QVBoxLayout;
    settings_box->setContentsMargins(0, 15, 0, 15);
    settings_box->addWidget(settings_btn_);
    auto* info_box = new QVBoxLayout;
    // The left margin is the 15 px gap between the two buttons, since the bar's layout has no
    // spacing of its own.
    info_box->setContentsMargins(15, 15, 0, 15);
    info_box->addWidget(info_btn_);
    layout->addLayout(settings_box);
    layout->addLayout(info_box);
    return header_bar;
}

// Uses the theme's icon if there is one; otherwise `text` serves as a symbol in the accent color.
// `point_size` matters only in that second case, as an icon keeps its own pixel size.
QPushButton* AMS2ServerBrowser::make_header_button(QWidget* bar, const char* icon_name, const QString& text,
                                                   int point_size)
{
    auto* button = new QPushButton(bar);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    if (const QPixmap* icon = theme_.icon(icon_name)) {
        button->setIcon(QIcon(*icon));
        button->setIconSize(icon->size());
        // The pressed rule repeats the normal background, so a press does not bring up the style's
        // own button color.
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: %1; padding: 0; }"
                                             "QPushButton:pressed { background: %1; }")
                                  .arg(theme_.colors.bg_medium));
    } else {
        button->setText(text);
        button->setFont(ui_font(point_size));
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: %1; color: %2; padding: 0 2px; }"
                                             "QPushButton:pressed { background: %1; }")
                                  .arg(theme_.colors.bg_medium, theme_.colors.accent));
    }
    return button;
}

void AMS2ServerBrowser::connect_panels()
{
    connect(server_list_, &ServerListPanel::refresh_requested, this, &AMS2ServerBrowser::load_servers);
    connect(server_list_, &ServerListPanel::status_changed, this, &AMS2ServerBrowser::status_changed);
    connect(server_list_, &ServerListPanel::join_requested, this, &AMS2ServerBrowser::connect_to_selected_server);
    // Goes straight from one panel to the other; this class takes no part in adding a favorite.
    connect(server_list_, &ServerListPanel::add_to_favorites_requested, favorites_panel_, &FavoritesPanel::add_server);
    // A lambda is needed because a connection to open_details itself cannot use its default
    // argument. Details opened from the list therefore carry no stored password.
    connect(server_list_, &ServerListPanel::details_requested, this,
            [this](const ServerRecord& record) { open_details(record); });
    connect(favorites_panel_, &FavoritesPanel::details_requested, this,
            [this](const ServerRecord& record, const std::optional<QString>& password) { open_details(record, password); });
    connect(favorites_panel_, &FavoritesPanel::join_requested, this, [this](const JoinRequest& request) {
        connect_to_server(request.ip, request.port, request.name, request.password, settings_.vr_mode);
    });
}

// ---- Loading ----

void AMS2ServerBrowser::connect_loader()
{
    // With the panel as receiver, the status lambdas run in its thread and their connections end
    // with it. They call t() when a signal arrives, so a language changed during a load shows in
    // the next message.
    ServerListPanel* list = server_list_;
    connect(loader_, &ServerListLoader::asking_api, list, [this, list] { list->set_status(t(QStringLiteral("loading_api"))); });
    connect(loader_, &ServerListLoader::querying_api, list, [list](int appid) {
        list->set_status(QStringLiteral("Frage Steam API ab (AppID %1)...").arg(appid));
    });
    connect(loader_, &ServerListLoader::servers_found, list, [this, list](qulonglong total) {
        list->set_status(QString::number(total) + u' ' + t(QStringLiteral("found_servers")));
    });
    // Goes to this object and not directly to the panel, because each record has to be stored here
    // as well as shown.
    connect(loader_, &ServerListLoader::record_ready, this, &AMS2ServerBrowser::insert_and_store);
    connect(loader_, &ServerListLoader::progress, list, [this, list](int count) {
        list->set_status(QString::number(count) + u' ' + t(QStringLiteral("servers_loaded")) + QStringLiteral("..."));
    });
    connect(loader_, &ServerListLoader::finished, this, &AMS2ServerBrowser::finalize_list);
    connect(loader_, &ServerListLoader::no_servers, this, [this] {
        load_failed(t(QStringLiteral("no_servers_found")), QStringLiteral("Keine Server"), no_servers_text(),
                    LoadFailure::Empty);
    });
    connect(loader_, &ServerListLoader::http_failed, this, [this](int code) {
        load_failed(QStringLiteral("❌ Steam API Fehler (HTTP %1)").arg(code), QStringLiteral("API-Fehler"),
                    QStringLiteral("Steam Web API hat mit Fehlercode %1 geantwortet.\n\n"
                                   "Möglicherweise ist der API Key ungültig oder\n"
                                   "die Anfrage wurde blockiert.")
                        .arg(code),
                    LoadFailure::HttpStatus);
    });
    // The message appears in the status line as well as in the box, so it can still be read there
    // after the box is closed.
    connect(loader_, &ServerListLoader::failed, this, [this](const QString& msg) {
        load_failed(QStringLiteral("❌ Fehler: ") + msg, t(QStringLiteral("error")),
                    t(QStringLiteral("loading_error")) + u'\n' + msg, LoadFailure::Other);
    });
}

void AMS2ServerBrowser::load_failed(const QString& status, const QString& title, const QString& text,
                                    LoadFailure kind)
{
    // An empty list and an HTTP error take the overlay away before their box; any other failure
    // shows its box over the overlay and removes it afterwards.
    if (kind != LoadFailure::Other) {
        server_list_->hide_loading_overlay();
    }
    // Set before the box opens, because a modal box holds this function up until the user
    // dismisses it.
    server_list_->set_status(status);
    if (kind == LoadFailure::Empty) {
        dialogs_->information(root_, title, text);
    } else {
        dialogs_->error(root_, title, text);
    }
    // Repeats the call above for an empty list or an HTTP error; for other failures this is the
    // one that removes the overlay.
    server_list_->hide_loading_overlay();
}

bool AMS2ServerBrowser::searching() const
{
    return loader_->is_running();
}

std::uint64_t AMS2ServerBrowser::load_generation() const
{
    return loader_->generation();
}

void AMS2ServerBrowser::hold_loads()
{
    loader_->hold();
}

void AMS2ServerBrowser::load_servers()
{
    // A request during a load is dropped, not queued. Going on would clear current_servers_ while
    // the running load is still filling it.
    if (loader_->is_running()) {
        return;
    }
    servers_loaded_ = false;
    // From here on the favorites' dots are unknown again at their next redraw.
    favorites_panel_->forget_live_status();
    server_list_->begin_load(t(QStringLiteral("loading_steam")));
    server_list_->set_status(QStringLiteral("Lade AMS2 Server von Steam..."));
    current_servers_ = {};
    // Comes last, so the first signal of the new load meets an emptied list and reset state.
    loader_->start();
}

// The list and current_servers_ get the same shared record, and current_servers_ keeps the order
// of arrival.
void AMS2ServerBrowser::insert_and_store(const std::shared_ptr<ServerRecord>& record)
{
    current_servers_.push_back(record);
    server_list_->add_record(record);
}

void AMS2ServerBrowser::finalize_list(int found_count)
{
    servers_loaded_ = true;
    for (const auto& record : current_servers_) {
        // If two records have the same address key, QHash::insert replaces the first, so the later
        // arrival is the one favorites are matched with. current_servers_ keeps both.
        server_index_.insert(record->address_key(), record);
    }
    server_list_->set_status(QString::number(found_count) + u' ' + t(QStringLiteral("servers_loaded")));
    server_list_->finish_load();
    // Remembered for the delayed task below. If the loader reports another generation 100 ms
    // later, the task belongs to an earlier load and leaves the favorites alone.
    const std::uint64_t generation = loader_->generation();
    post_to_ui(std::chrono::milliseconds(100), [this, generation] {
        if (generation == loader_->generation()) {
            refresh_favorites_list();
        }
    });
}

void AMS2ServerBrowser::refresh_favorites_list()
{
    // The flag goes along with the index because an address missing from the index says nothing
    // about a server until a load has finished.
    favorites_panel_->show_live_status(server_index_, servers_loaded_);
}

// ---- Joining ----

void AMS2ServerBrowser::connect_to_selected_server(const ServerRecord& record)
{
    if (record.ip.isEmpty()) {
        dialogs_->error(root_, t(QStringLiteral("error")), t(QStringLiteral("server_data_not_found")));
        return;
    }
    // A protected server is joined without a password from here; favorites carry one.
    connect_to_server(record.ip, QString::number(record.port), record.name, QString(), settings_.vr_mode);
}

// The last step of every join. Success is silent, as join_server() returns a value only on
// failure. The caller chooses the VR mode, but the VR type is taken from the settings.
void AMS2ServerBrowser::connect_to_server(const QString& ip, const QString& port, const QString& name,
                                          const QString& password, bool vr_mode)
{
    // JoinRequest takes the password before the name, the reverse of this function's parameters;
    // both are QString, so a mix-up would compile.
    const std::optional<JoinFailure> failure = join_server(JoinRequest{ip, port, password, name}, vr_mode, settings_.vr_type);
    if (!failure) {
        return;
    }
    // Without Steam the cause has nothing to do with the chosen server, so the reason is shown
    // alone, without the server's name.
    if (failure->steam_missing) {
        dialogs_->error(root_, t(QStringLiteral("error")), failure->reason);
        return;
    }
    // For a server named "Abc" the box reads the translated error text, then " Abc:", and the
    // reason on the next line.
    dialogs_->error(root_, t(QStringLiteral("error")),
                    t(QStringLiteral("connection_error")) + u' ' + name + QStringLiteral(":\n") + failure->reason);
}
