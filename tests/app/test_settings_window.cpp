// The Settings window: its choices, Apply and Cancel, and the live language switch.
#include "support/read_only_folder.h"
#include "support/test_app.h"

#include "core/texts.h"
#include "history/history.h"
#include "favorites/favorites_column.h"
#include "favorites/favorites_panel.h"
#include "favorites/recent_panel.h"
#include "launch/steam_launch.h"
#include "server_list/filter_bar.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"

#include <QCheckBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeView>
#include <QtTest>

using namespace lapwire::app;
using namespace lapwire::core;
using namespace lapwire::favorites;
using namespace lapwire::launch;
using namespace lapwire::list;

namespace {

// Gives the wording a test expects by asking translate() for the key, so most checks here name a
// key and a language instead of a fixed sentence. A reworded translation then needs no change in
// those tests.
QString text(const QString& language, const char* key)
{
    return translate(language, QString::fromLatin1(key));
}

// Reads settings.json straight from the user folder, so a test sees what was written to disk and
// not what the app holds in memory. A file that cannot be opened, or that holds no JSON object,
// comes back as an empty object; a key looked up in it then yields the default of the conversion,
// such as false or an empty string.
QJsonObject read_settings(const TestApp& w)
{
    QFile file(w.user_dir() + QStringLiteral("/settings.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Finds a widget of the window by object name and type together, at any depth. The result is null
// if the window is null, if no such name exists or if the widget has another type, so renaming an
// object or changing its class in the window shows up here as a null pointer.
template <typename T> T* child(QDialog* window, const char* name)
{
    return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Opens the window, picks the language (and optionally VR), presses Apply.
void apply_choice(TestApp& w, const QString& language, std::optional<bool> vr = {}, const QString& runtime = QString())
{
    // The QVERIFYs in this helper return from the helper alone. After a failure the calling test
    // is marked as failed but still runs its next lines.
    w.app->open_settings();
    QDialog* window = w.app->settings_window();
    QVERIFY(window);
    // Object names are put together from the prefix and the code, so "de" looks for "language_de".
    // The temporary string lives until the end of the full expression, which keeps the c_str()
    // pointer valid for the whole child() call.
    auto* radio = child<QRadioButton>(window, ("language_" + language.toStdString()).c_str());
    QVERIFY(radio);
    // Clicking a radio button that is already checked leaves it checked, so a test may pass the
    // current language to apply something else without a language change.
    QTest::mouseClick(radio, Qt::LeftButton);
    if (vr) {
        auto* box = child<QCheckBox>(window, "vr_mode_cb");
        QVERIFY(box);
        // A click toggles the box, so it is clicked only when it differs from the wanted state.
        // With vr = true and a box already on, a click would switch VR off.
        if (box->isChecked() != *vr) {
            QTest::mouseClick(box, Qt::LeftButton);
        }
    }
    // An empty runtime leaves the type as it stands. The code is the one used in the settings,
    // "openvr" or "oculus", not the label on the button.
    if (!runtime.isEmpty()) {
        auto* type = child<QRadioButton>(window, ("vr_type_" + runtime.toStdString()).c_str());
        QVERIFY(type);
        QTest::mouseClick(type, Qt::LeftButton);
    }
    auto* apply = child<QPushButton>(window, "apply_btn");
    QVERIFY(apply);
    QTest::mouseClick(apply, Qt::LeftButton);
    // The macro keeps the event loop running until the window is gone or its time is up, so the
    // helper does not return on success while the old window is still there. Pointers to its
    // widgets must not be used after this.
    QTRY_VERIFY(!w.app->settings_window());
}

std::shared_ptr<ServerRecord> record(const QString& name)
{
    auto r = std::make_shared<ServerRecord>();
    r->name = name;
    r->ip = QStringLiteral("10.0.0.1");
    r->port = 27015;
    r->set_players_text(QStringLiteral("3/24"));
    return r;
}

}  // namespace

// Every test builds its own TestApp, usually from a line of settings JSON, and so starts with its
// own user folder and window. Qt Test pairs a slot with the one of the same name ending in _data
// and runs it once for each row added there; the column names given to addColumn must match those
// in QFETCH. Most tests drive the window by mouse clicks on widgets found by object name, then
// compare the app's state, its labels and settings.json.
class TestSettingsWindow final : public QObject {
    Q_OBJECT

private slots:
    void window_shows_current_choices();
    void cancel_and_close_discard_choices_data();
    void cancel_and_close_discard_choices();
    void language_switch_relabels_every_widget_data();
    void language_switch_relabels_every_widget();
    void status_and_overlay_follow_their_rules_data();
    void status_and_overlay_follow_their_rules();
    void apply_without_language_change_saves_and_relabels_nothing();
    void oculus_applied_reaches_the_join();
    void failed_save_says_so_and_keeps_the_choices_for_this_run();
    void no_text_is_cut_off_data();
    void no_text_is_cut_off();
    void live_updates_box_is_saved_and_starts_the_timer();
    void window_fits_its_content_data();
    void window_fits_its_content();
    void notification_choices_are_saved();
    void clear_history_forgets_the_counts_and_says_so();
};

// The start values differ from the defaults in language and VR type, so a window that ignored the
// settings and showed its defaults would fail.
void TestSettingsWindow::window_shows_current_choices()
{
    TestApp w(R"({"language": "de", "vr_mode": false, "vr_type": "oculus"})");
    w.app->open_settings();
    QDialog* window = w.app->settings_window();
    QVERIFY(window);
    QCOMPARE(window->width(), 400);
    QCOMPARE(window->windowTitle(), text(QStringLiteral("de"), "settings"));
    QVERIFY(window->isModal());
    QVERIFY(child<QRadioButton>(window, "language_de")->isChecked());
    QVERIFY(!child<QRadioButton>(window, "language_en")->isChecked());
    QVERIFY(child<QRadioButton>(window, "vr_type_oculus")->isChecked());
    QVERIFY(!child<QCheckBox>(window, "vr_mode_cb")->isChecked());
    // The runtime can be picked while VR is off.
    QVERIFY(child<QRadioButton>(window, "vr_type_openvr")->isEnabled());
    // This label follows the language, unlike the "VR Mode" heading looked for below, which is a
    // separate QLabel.
    QCOMPARE(child<QCheckBox>(window, "vr_mode_cb")->text(), text(QStringLiteral("de"), "vr_mode"));

    QStringList labels;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        labels << label->text();
    }
    // The VR headings stay English in every language.
    QVERIFY(labels.contains(QStringLiteral("VR Mode")));
    QVERIFY(labels.contains(QStringLiteral("VR Type:")));
    QVERIFY(labels.contains(text(QStringLiteral("de"), "language")));
    QStringList radios;
    // findChildren returns the buttons in child order, so the comparison below fixes their order
    // as well as their words: five languages, then two runtimes. Each language is listed under its
    // own name although the window is in German. A new language or runtime has to be added to that
    // list at its place.
    for (QRadioButton* radio : window->findChildren<QRadioButton*>()) {
        radios << radio->text();
        QCOMPARE(radio->accessibleName(), radio->text());
    }
    QCOMPARE(radios,
             (QStringList{QStringLiteral("English"), QStringLiteral("Deutsch"), QStringLiteral("Français"),
                          QStringLiteral("Español"), QStringLiteral("Italiano"), QStringLiteral("SteamVR"),
                          QStringLiteral("Oculus")}));
    QCOMPARE(child<QPushButton>(window, "apply_btn")->text(), text(QStringLiteral("de"), "apply"));
    QCOMPARE(child<QPushButton>(window, "cancel_btn")->text(), text(QStringLiteral("de"), "cancel"));

    // A second request while it is open does not stack another window.
    w.app->open_settings();
    // The search starts at the main window, so it also relies on the settings window being a
    // descendant of it. A second window would make the count 2.
    QCOMPARE(w.root.findChildren<QDialog*>(QStringLiteral("settings_window")).size(), 1);
}

// Both ways out must have the same result, so they share one test body and differ in a single
// flag.
void TestSettingsWindow::cancel_and_close_discard_choices_data()
{
    QTest::addColumn<bool>("by_cancel");
    QTest::newRow("Cancel") << true;
    QTest::newRow("window's close button") << false;
}

void TestSettingsWindow::cancel_and_close_discard_choices()
{
    QFETCH(bool, by_cancel);
    // No settings are given, so the app runs on its defaults: English, VR off, openvr. The checks
    // after closing compare with these, and the missing settings.json at the end shows that
    // nothing was saved.
    TestApp w;
    w.app->open_settings();
    // The concrete type is needed here, since choice() belongs to SettingsWindow and not to
    // QDialog.
    SettingsWindow* window = w.app->settings_window();
    QVERIFY(window);
    QTest::mouseClick(child<QRadioButton>(window, "language_fr"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(window, "vr_mode_cb"), Qt::LeftButton);
    QTest::mouseClick(child<QRadioButton>(window, "vr_type_oculus"), Qt::LeftButton);
    // The picks are held in the window's working copy only.
    QCOMPARE(window->choice().current_language, QStringLiteral("fr"));
    QCOMPARE(window->choice().vr_mode, true);
    QCOMPARE(window->choice().vr_type, QStringLiteral("oculus"));
    if (by_cancel) {
        QTest::mouseClick(child<QPushButton>(window, "cancel_btn"), Qt::LeftButton);
    } else {
        window->close();
    }
    // The working copy goes with the window.
    QTRY_VERIFY(!w.app->settings_window());
    QCOMPARE(w.app->current_language(), QStringLiteral("en"));
    QCOMPARE(w.app->vr_mode(), false);
    QCOMPARE(w.app->vr_type(), QStringLiteral("openvr"));
    QVERIFY(!QFile::exists(w.user_dir() + QStringLiteral("/settings.json")));
    QCOMPARE(w.root.windowTitle(), QStringLiteral("Lapwire - Orvanti"));

    // Reopened, it starts again from the values in force.
    w.app->open_settings();
    // This catches a working copy that outlives its window: the picks made above were French and
    // VR on, and neither may come back.
    QVERIFY(child<QRadioButton>(w.app->settings_window(), "language_en")->isChecked());
    QVERIFY(!child<QCheckBox>(w.app->settings_window(), "vr_mode_cb")->isChecked());
}

// The five rows form a ring, en to de to fr to es to it and back to en, so each language is left
// once and entered once. A label that fails to change shows up with the pair of languages named in
// the row.
void TestSettingsWindow::language_switch_relabels_every_widget_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("en to de") << "en"
                              << "de";
    QTest::newRow("de to fr") << "de"
                              << "fr";
    QTest::newRow("fr to es") << "fr"
                              << "es";
    QTest::newRow("es to it") << "es"
                              << "it";
    QTest::newRow("it to en") << "it"
                              << "en";
}

void TestSettingsWindow::language_switch_relabels_every_widget()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    // The pieces join to a small JSON text: for "de" the result is {"language": "de"}.
    TestApp w(QByteArray(R"({"language": ")") + from.toUtf8() + R"("})");
    // The first load has to be over before the switch. If it ended later, it could still change
    // the status line that is compared near the end of this test.
    w.wait_for_first_load();
    apply_choice(w, to);
    QCOMPARE(w.app->current_language(), to);
    AppUnderTest& app = *w.app;
    ServerListPanel* list = app.server_list();
    FilterBar* bar = list->filter_bar();
    FavoritesPanel* favorites = app.favorites_panel();
    const auto t = [&to](const char* key) { return text(to, key); };
    // Most action buttons show their text in capitals after one leading space, so "Connect" is
    // expected as " CONNECT". The spoken name of the connect button has the capitals without the
    // space.
    const auto button = [](const QString& s) -> QString { return QStringLiteral(" ") + upper(s); };

    QCOMPARE(w.root.windowTitle(), t("title"));
    // Widgets of the filter bar and the favorites panel are checked wherever they are built.
    if (bar->hide_servers_label()) {
        QCOMPARE(bar->hide_servers_label()->text(), t("hide_servers"));
    }
    if (bar->hide_empty_box()) {
        QCOMPARE(bar->hide_empty_box()->text(), t("empty"));
        QCOMPARE(bar->hide_protected_box()->text(), t("password_protected"));
        QCOMPARE(bar->hide_full_box()->text(), t("full"));
    }
    // The search box and the server list have no visible label; their spoken names follow too.
    QCOMPARE(bar->search_box()->accessibleName(), t("search"));
    QCOMPARE(list->view()->accessibleName(), t("server_list"));
    QCOMPARE(list->connect_button()->text(), button(t("connect")));
    QCOMPARE(list->add_favorite_button()->text(), button(t("add_favorite")));
    QCOMPARE(list->refresh_button()->text(), button(t("refresh")));
    QCOMPARE(list->connect_button()->accessibleName(), upper(t("connect")));
    QTabBar* views = app.favorites_column()->view_tabs();
    QCOMPARE(views->tabText(FavoritesColumn::FavoritesView), upper(t("favorites")));
    QCOMPARE(views->tabText(FavoritesColumn::RecentView), upper(t("recent")));
    QCOMPARE(views->accessibleName(), t("favorites_views"));
    QCOMPARE(app.recent_panel()->clear_button()->text(), button(t("clear_recent")));
    // Section 3 is the column that holds the time of joining; the index is fixed here, so moving
    // columns in that table needs a change in this line.
    QCOMPARE(app.recent_panel()->view()->model()->headerData(3, Qt::Horizontal).toString(), t("joined_column"));
    QTreeView* fav_tree = favorites->view();
    if (fav_tree) {
        for (const auto& [column, key] : {std::pair{0, "status"}, std::pair{1, "server"}, std::pair{2, "players"}}) {
            QCOMPARE(fav_tree->model()->headerData(column, Qt::Horizontal).toString(), t(key));
        }
    }
    // The null checks around this line let a part of the comparisons be skipped. Requiring the
    // tree, the favorites' connect button and the hide-empty box here keeps the test from passing
    // without having looked at them.
    QVERIFY(fav_tree && favorites->connect_button() && bar->hide_empty_box());
    if (favorites->connect_button()) {
        QCOMPARE(favorites->connect_button()->text(), button(t("connect_favorite")));
        // This button keeps the case of its translation, so it is compared without the button()
        // helper, which would turn the text into capitals.
        QCOMPARE(favorites->password_button()->text(), QStringLiteral(" ") + t("change_password"));
        QCOMPARE(favorites->remove_button()->text(), button(t("remove_favorite")));
        QCOMPARE(favorites->add_manually_button()->text(), button(t("add_manually")));
    }
    // The keys stand in the order of the server table's columns, with "password" for column 0. The
    // loop uses the column number as the index, so both must keep the same order.
    const char* headings[] = {"password", "name", "track", "players", "ping"};
    const QAbstractItemModel* rows = list->view()->model();
    for (int column = 0; column < 5; ++column) {
        QCOMPARE(rows->headerData(column, Qt::Horizontal).toString(), t(headings[column]));
    }
    // The first load failed (no Web API), so the line asks for patience in the new language.
    QCOMPARE(list->status_text(), t("loading"));
    QCOMPARE(app.settings_button()->accessibleName(), t("settings"));

    QVERIFY(read_settings(w).value(QStringLiteral("language")).toString() == to);
}

// Each row gives the status line and the overlay text before the switch and what both must be
// after it. The status depends on whether servers are loaded: with them it is their count in the
// new language, without them it is the loading text, whatever stood there before. The overlay
// changes when it held a loading text and stays when it held something else.
void TestSettingsWindow::status_and_overlay_follow_their_rules_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("status_before");
    QTest::addColumn<QString>("spinner_before");
    QTest::addColumn<QString>("status_after");
    QTest::addColumn<QString>("spinner_after");

    // The count has to be built anew from the three records shown by the test, since the German
    // sentence is not a plain swap of one fixed text for another: "3 AMS2 servers loaded" becomes
    // "3 AMS2 Server geladen".
    QTest::newRow("finished load: count and the new words") << "en"
                                                            << "de" << true << "3 AMS2 servers loaded"
                                                            << "Loading server list..."
                                                            << "3 AMS2 Server geladen"
                                                            << "Lade Serverliste...";
    QTest::newRow("failed load: the failure text gives way") << "en"
                                                             << "de" << false << "Error loading servers: timeout"
                                                             << "Loading server list..."
                                                             << "Lade Serverliste..."
                                                             << "Lade Serverliste...";
    QTest::newRow("during a load: overlay text follows") << "it"
                                                         << "fr" << false << "Caricamento server da Steam..."
                                                         << "Caricamento server da Steam..."
                                                         << "Chargement de la liste des serveurs..."
                                                         << "Chargement de la liste des serveurs...";
    // "No servers found" is no loading text, so the overlay keeps it even though the language
    // changes from Spanish to English. The status "x" still gives way, because nothing is loaded.
    QTest::newRow("overlay without a loading word stays") << "es"
                                                          << "en" << false << "x"
                                                          << "No servers found"
                                                          << "Loading server list..."
                                                          << "No servers found";
    QTest::newRow("German loading word is recognised") << "de"
                                                       << "es" << false << "x"
                                                       << "Lade Server von Steam..."
                                                       << "Cargando lista de servidores..."
                                                       << "Cargando lista de servidores...";
}

void TestSettingsWindow::status_and_overlay_follow_their_rules()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, loaded);
    QFETCH(QString, status_before);
    QFETCH(QString, spinner_before);
    QFETCH(QString, status_after);
    QFETCH(QString, spinner_after);

    TestApp w(QByteArray(R"({"language": ")") + from.toUtf8() + R"("})");
    w.wait_for_first_load();
    AppUnderTest& app = *w.app;
    ServerListPanel* list = app.server_list();
    // The first load failed (no Web API): nothing is loaded and no record is kept.
    QVERIFY(!app.servers_loaded());
    QVERIFY(app.current_servers().empty());
    if (loaded) {
        // The three records share one address, and the check below expects all of them to be kept.
        // That number is the 3 in the expected status text.
        app.show_listed({record(QStringLiteral("a")), record(QStringLiteral("b")), record(QStringLiteral("c"))});
        QVERIFY(app.servers_loaded());
        QCOMPARE(app.current_servers().size(), std::size_t{3});
    }
    // The overlay's text is set as a load sets it; the overlay is hidden again, as the load left it.
    list->begin_load(spinner_before);
    list->hide_loading_overlay();
    list->set_status(status_before);
    // Makes sure that hiding the overlay kept its text. Without this, a difference after the
    // switch could come from the hiding and not from the language.
    QCOMPARE(list->loading_text(), spinner_before);
    apply_choice(w, to);
    QCOMPARE(list->status_text(), status_after);
    QCOMPARE(list->loading_text(), spinner_after);
}

// The language picked is the one already in force, and VR is the one real change. Markers no
// translation would produce are put into the labels first; if the app relabelled its widgets
// anyway, they would be gone afterwards.
void TestSettingsWindow::apply_without_language_change_saves_and_relabels_nothing()
{
    TestApp w(R"({"language": "fr"})");
    w.wait_for_first_load();
    AppUnderTest& app = *w.app;
    ServerListPanel* list = app.server_list();
    const QAbstractItemModel* rows = list->view()->model();
    // Markers that a re-labelling would overwrite.
    list->begin_load(QStringLiteral("Chargement marker"));
    list->hide_loading_overlay();
    list->set_status(QStringLiteral("marker status"));
    QStringList headings;
    // The headings are read back in full because set_headings() takes the whole list. Just entry 1
    // is swapped for a marker, and the others keep their French words.
    for (int column = 0; column < ServerTableModel::ColumnCount; ++column) {
        headings << rows->headerData(column, Qt::Horizontal).toString();
    }
    headings[1] = QStringLiteral("marker heading");
    list->model()->set_headings(headings);
    list->connect_button()->setText(QStringLiteral("marker button"));
    w.root.setWindowTitle(QStringLiteral("marker title"));

    apply_choice(w, QStringLiteral("fr"), true);
    QCOMPARE(list->status_text(), QStringLiteral("marker status"));
    QCOMPARE(rows->headerData(1, Qt::Horizontal).toString(), QStringLiteral("marker heading"));
    QCOMPARE(list->connect_button()->text(), QStringLiteral("marker button"));
    QCOMPARE(list->loading_text(), QStringLiteral("Chargement marker"));
    QCOMPARE(w.root.windowTitle(), QStringLiteral("marker title"));

    const QJsonObject saved = read_settings(w);
    QCOMPARE(saved.value(QStringLiteral("language")).toString(), QStringLiteral("fr"));
    QCOMPARE(saved.value(QStringLiteral("vr_mode")).toBool(), true);
    // The type was neither in the starting settings nor picked in the window, so this shows that
    // Apply also writes the default out.
    QCOMPARE(saved.value(QStringLiteral("vr_type")).toString(), QStringLiteral("openvr"));
    QCOMPARE(app.vr_mode(), true);
}

void TestSettingsWindow::failed_save_says_so_and_keeps_the_choices_for_this_run()
{
    TestApp w(R"({"language": "en"})");
    w.wait_for_first_load();
    // The folder is locked after the first load, so the app starts normally and the save made by
    // Apply is what fails. The object must stay alive until the end of the test; being declared
    // after w, it is destroyed before w.
    const ReadOnlyFolder read_only(w.user_dir());
    if (!read_only.active()) {
        // If the folder is still writable, the save would succeed and no error would appear, so
        // the test is skipped and not failed.
        QSKIP("this machine offers no way to make a folder read-only");
    }
    // Collecting starts just before Apply, and the log is emptied for the same reason: the checks
    // below expect exactly one printed line and one error box, with nothing left over from the
    // start.
    PrintedLines printed;
    w.log->clear();
    apply_choice(w, QStringLiteral("de"), true, QStringLiteral("oculus"));
    // The box comes in the language just chosen; the choices are in force.
    QCOMPARE(w.log->count(QStringLiteral("error")), 1);
    QCOMPARE(w.log->last(QStringLiteral("error"))->title, text(QStringLiteral("de"), "error"));
    QCOMPARE(w.log->last(QStringLiteral("error"))->text, text(QStringLiteral("de"), "save_settings_error"));
    QCOMPARE(w.app->current_language(), QStringLiteral("de"));
    QCOMPARE(w.app->vr_mode(), true);
    QCOMPARE(w.app->vr_type(), QStringLiteral("oculus"));
    QCOMPARE(w.app->server_list()->connect_button()->text(),
             QStringLiteral(" ") + upper(text(QStringLiteral("de"), "connect")));
    // The printed line stays as it was.
    QVERIFY(printed.lines.size() == 1 && printed.lines.first().startsWith(QStringLiteral("Error saving settings: ")));
    // The disk still holds English while the app runs in German, so the choices last for this run
    // and the next start would read the old ones.
    QCOMPARE(read_settings(w).value(QStringLiteral("language")).toString(), QStringLiteral("en"));
}

// Follows the VR type from the window through settings.json to the command line of a join. The
// saved value alone would not show that the join uses it.
void TestSettingsWindow::oculus_applied_reaches_the_join()
{
#ifdef Q_OS_WIN
    QSKIP("the Steam stand-in is a shell script found on PATH; Windows finds Steam through the registry");
#endif
    TestApp w;
    w.wait_for_first_load();
    apply_choice(w, QStringLiteral("en"), true, QStringLiteral("oculus"));
    QCOMPARE(w.app->vr_mode(), true);
    QCOMPARE(w.app->vr_type(), QStringLiteral("oculus"));
    QCOMPARE(read_settings(w).value(QStringLiteral("vr_type")).toString(), QStringLiteral("oculus"));

    // A stand-in for Steam, first on PATH, writes down the arguments of the next join.
    const QString bin = w.dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString args_file = bin + QStringLiteral("/args.txt");
    {
        QFile steam(bin + QStringLiteral("/steam"));
        QVERIFY(steam.open(QIODevice::WriteOnly));
        // The script writes each argument on a line of its own into args.txt beside itself,
        // finding the folder through $0. It needs no path written into it, and an argument
        // containing spaces stays on one line.
        steam.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
        steam.close();
        // The file is closed before it is made executable and run, since a system may refuse to
        // start a program that is still open for writing.
        steam.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray old_path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ':' + old_path);
    w.log->clear();
    auto server = record(QStringLiteral("VR night"));
    ServerListPanel* list = w.app->server_list();
    w.app->add_loaded_record(server);
    list->model()->set_values_shown(true);
    QTreeView* view = list->view();
    // The first load brought no servers, so the record just added is row 0. The Rows flag extends
    // the selection from the one cell to the whole row, and the next check confirms that the panel
    // sees this record as selected.
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(list->selected_record(), server);
    QTest::mouseClick(list->connect_button(), Qt::LeftButton);
    qputenv("PATH", old_path);
    // Opens the file anew on every call, because the script runs as a separate process and creates
    // it at its own pace. Until then the result is an empty string, and the wait below goes on.
    const auto written = [&args_file] {
        QFile args(args_file);
        return args.open(QIODevice::ReadOnly) ? QString::fromUtf8(args.readAll()) : QString();
    };
    // The address is the last argument: once it is there, the stand-in has written them all.
    QTRY_VERIFY_WITH_TIMEOUT(written().contains(QStringLiteral("10.0.0.1:27015")), 10000);
    const QStringList passed = written().split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(passed.contains(QStringLiteral("-oculus")), qPrintable(passed.join(u' ')));
    QVERIFY(!passed.contains(QStringLiteral("-openvr")));
    // The log was emptied before the join, so no entries means that the join itself brought up no
    // message.
    QCOMPARE(w.log->entries.size(), 0);
}

void TestSettingsWindow::no_text_is_cut_off_data()
{
    QTest::addColumn<QString>("language");
    // The rows come from the app's own list of languages, so a newly added one is measured without
    // a change here.
    for (const QString& language : interface_languages()) {
        QTest::newRow(qPrintable(language)) << language;
    }
}

void TestSettingsWindow::no_text_is_cut_off()
{
    QFETCH(QString, language);
    TestApp w(QByteArray(R"({"language": ")") + language.toUtf8() + R"("})");
    w.app->open_settings();
    QDialog* window = w.app->settings_window();
    // Sizes and positions are final only after the layout has run for a shown window; measured
    // earlier, they would say little about what the user sees.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Labels and buttons are the widgets checked for cut-off text. QAbstractButton covers
        // radio buttons, check boxes and push buttons alike; plain containers are passed over.
        if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractButton*>(widget)) {
            continue;
        }
        // The generic property works for labels and buttons alike, so a failure names both the
        // object and its text without a cast for each type.
        const QString what = widget->objectName() + u' ' + widget->property("text").toString();
        // A wrapping label is as wide as its column and needs the height of its lines at that width.
        const auto* label = qobject_cast<QLabel*>(widget);
        if (label && label->wordWrap()) {
            QVERIFY2(widget->height() >= widget->heightForWidth(widget->width()),
                     qPrintable(what + QStringLiteral(" too low")));
        } else {
            QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(what + QStringLiteral(" too narrow")));
            QVERIFY2(widget->height() >= widget->sizeHint().height(), qPrintable(what + QStringLiteral(" too low")));
        }
        // The widget's corner is moved into window coordinates, as its own position is relative to
        // its direct parent. In a window 400 wide the last column is 399: a widget at x = 350 with
        // a width of 60 would end at 409 and fail.
        const QRect inside = QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
        QVERIFY2(window->rect().contains(inside), qPrintable(what + QStringLiteral(" outside the window")));
    }
}

void TestSettingsWindow::live_updates_box_is_saved_and_starts_the_timer()
{
    TestApp w(R"({"language": "de"})");
    w.wait_for_first_load();
    // Live updates are off when the settings say nothing about them. The later check for a running
    // timer therefore shows the effect of Apply and not of the start.
    QVERIFY(!w.app->live().enabled());
    w.app->open_settings();
    QDialog* window = w.app->settings_window();
    auto* box = child<QCheckBox>(window, "live_updates_cb");
    QVERIFY(box);
    QVERIFY(!box->isChecked());
    QCOMPARE(box->text(), text(QStringLiteral("de"), "live_updates"));
    QCOMPARE(box->accessibleName(), box->text());
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(window, "apply_btn"), Qt::LeftButton);
    QTRY_VERIFY(!w.app->settings_window());
    QCOMPARE(read_settings(w).value(QStringLiteral("live_updates")).toBool(), true);
    // The language was not touched in the window, and saving another choice must leave it as it
    // was.
    QCOMPARE(read_settings(w).value(QStringLiteral("language")).toString(), QStringLiteral("de"));
    QVERIFY(w.app->live().enabled());

    // Opened again, the box shows the choice; switched off, the timer stops.
    w.app->open_settings();
    // The earlier window is gone, so both the window and the box have to be looked up again; the
    // old pointers no longer point to living widgets.
    window = w.app->settings_window();
    box = child<QCheckBox>(window, "live_updates_cb");
    QVERIFY(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(window, "apply_btn"), Qt::LeftButton);
    QTRY_VERIFY(!w.app->settings_window());
    QCOMPARE(read_settings(w).value(QStringLiteral("live_updates")).toBool(), false);
    QVERIFY(!w.app->live().enabled());
}

// Each language is measured with live updates off and on, because the hint about notifications is
// shown in the first case and hidden in the second.
void TestSettingsWindow::window_fits_its_content_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("live_updates");
    for (const QString& language : interface_languages()) {
        QTest::newRow(qPrintable(language + QStringLiteral(", live updates off"))) << language << false;
        QTest::newRow(qPrintable(language + QStringLiteral(", live updates on"))) << language << true;
    }
}

// 400 pixels wide, never taller than 720, and no empty band between the choices and the buttons.
void TestSettingsWindow::window_fits_its_content()
{
    QFETCH(QString, language);
    QFETCH(bool, live_updates);
    // For "de" with live updates on, the pieces join to {"language": "de", "live_updates": true}.
    // The flag stands without quotes, so it is read as a JSON boolean.
    TestApp w(QByteArray(R"({"language": ")") + language.toUtf8() + R"(", "live_updates": )" +
              (live_updates ? "true" : "false") + "}");
    w.app->open_settings();
    QDialog* window = w.app->settings_window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->width(), 400);
    QVERIFY2(window->height() <= 720, qPrintable(QString::number(window->height())));
    // Wrapping labels need more lines in a narrow window, so the height is asked for at the actual
    // width and not taken from a general size hint.
    const int needed = window->layout()->totalHeightForWidth(window->width());
    QVERIFY2(needed <= window->height(), qPrintable(QString::number(needed)));
    // Together with the check before it, this allows the window to be from 0 to 24 pixels taller
    // than its content. With 680 needed, 704 passes and 705 fails.
    QVERIFY2(window->height() - needed <= 24,
             qPrintable(QStringLiteral("%1 px to spare").arg(window->height() - needed)));
}

void TestSettingsWindow::notification_choices_are_saved()
{
    TestApp w(R"({"language": "fr"})");
    w.app->open_settings();
    QDialog* window = w.app->settings_window();
    const char* const boxes[] = {"notify_friends_cb", "notify_favorites_cb", "notify_seat_wait_cb"};
    // The values stand in the same order as the names above, as the loop reads both with one
    // index: friends on, favorites off, waiting for a seat on.
    const bool defaults[] = {true, false, true};
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        auto* box = child<QCheckBox>(window, boxes[i]);
        QVERIFY(box);
        QCOMPARE(box->isChecked(), defaults[i]);
        QCOMPARE(box->accessibleName(), box->text());
        QVERIFY(!box->text().isEmpty());
    }
    QCOMPARE(child<QCheckBox>(window, "notify_friends_cb")->text(), text(QStringLiteral("fr"), "notify_friends"));
    // Friends and favorites are watched by the live list only: the window says so while it is off.
    auto* hint = child<QLabel>(window, "notify_needs_live_updates");
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), text(QStringLiteral("fr"), "notify_needs_live_updates"));
    // The height is noted while the hint is visible and compared after it is hidden, so the window
    // must not jump when the box is clicked. The hint reacts to the click itself, before Apply.
    const int height = window->height();
    QTest::mouseClick(child<QCheckBox>(window, "live_updates_cb"), Qt::LeftButton);
    QVERIFY(!hint->isVisible());
    QCOMPARE(window->height(), height);

    // Friends goes from on to off and favorites from off to on, while the third box is left alone.
    // The test so covers both directions and an untouched default.
    QTest::mouseClick(child<QCheckBox>(window, "notify_friends_cb"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(window, "notify_favorites_cb"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(window, "apply_btn"), Qt::LeftButton);
    QTRY_VERIFY(!w.app->settings_window());
    const QJsonObject notifications = read_settings(w).value(QStringLiteral("notifications")).toObject();
    // The default passed to toBool() is the opposite of the expected value in each of these three
    // lines. A key missing from the file therefore fails the check and does not pass by chance.
    QCOMPARE(notifications.value(QStringLiteral("friends")).toBool(true), false);
    QCOMPARE(notifications.value(QStringLiteral("favorites")).toBool(false), true);
    QCOMPARE(notifications.value(QStringLiteral("seat_wait")).toBool(false), true);
    QCOMPARE(w.app->core().settings().notifications, (NotificationChoices{false, true, true}));

    // Opened again, the boxes show the choices.
    w.app->open_settings();
    window = w.app->settings_window();
    QVERIFY(!child<QCheckBox>(window, "notify_friends_cb")->isChecked());
    QVERIFY(child<QCheckBox>(window, "notify_favorites_cb")->isChecked());
    // Live updates were switched on by the same Apply, so the hint is hidden from the moment the
    // window opens.
    QVERIFY(!child<QLabel>(window, "notify_needs_live_updates")->isVisible());
}

// Clear History forgets every count at once, without Apply, and the status line says so.
void TestSettingsWindow::clear_history_forgets_the_counts_and_says_so()
{
    TestApp::Options options;
    options.settings = R"({"language": "fr"})";
    options.keep_first_load_away = true;
    options.with_history = true;
    TestApp w(options);
    // The full type is used because this local variable hides the record() helper from here on.
    // The record also needs its own player numbers and ping, which the helper does not take.
    auto record = std::make_shared<lapwire::core::ServerRecord>();
    record->name = QStringLiteral("Counted");
    record->ip = QStringLiteral("127.0.0.1");
    record->port = 27100;
    record->set_players(QStringLiteral("7"), QStringLiteral("20"));
    record->ping = 30;
    w.app->show_listed({record});
    QVERIFY(w.app->core().history());
    // The count has to reach the history before it is cleared. Flushing and then handling pending
    // events comes first, and the check for one count proves that there is something to forget.
    w.app->core().history()->flush();
    QCoreApplication::processEvents();
    const lapwire::core::ActivityReader& activity = w.app->core().activity();
    // The range from 0 to 2 to the power of 40 is wide enough to take in the count just recorded,
    // so the test need not know its exact time. The same range is asked for again after the click.
    QCOMPARE(activity.counts_between(record->address_key(), 0, 1LL << 40).size(), 1u);

    w.app->open_settings();
    QDialog* window = w.app->settings_window();
    auto* clear = child<QPushButton>(window, "clear_history_btn");
    QVERIFY(clear);
    QCOMPARE(clear->text(), text(QStringLiteral("fr"), "clear_history"));
    QTest::mouseClick(clear, Qt::LeftButton);
    // There is no wait between the click and this check, so the counts must be gone by the time
    // the click has been handled. The reader was fetched before the clearing and is used again
    // here, so it must not answer with what it knew earlier.
    QVERIFY(activity.counts_between(record->address_key(), 0, 1LL << 40).empty());
    QVERIFY(!activity.week_of_server(record->address_key()).known());
    QCOMPARE(w.app->server_list()->status_text(), text(QStringLiteral("fr"), "history_cleared"));
    // Nothing else was applied, and the window stays open.
    QVERIFY(w.app->settings_window());
}

QTEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
