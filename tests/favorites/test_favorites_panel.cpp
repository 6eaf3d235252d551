// The favorites panel and its actions, driven in-process on the offscreen platform.
#include "core/diagnostics.h"
#include "core/texts.h"
#include "support/app_under_test.h"
#include "support/favorites_folder.h"
#include "support/file_bytes.h"
#include "favorites/favorites_book.h"
#include "favorites/favorites_column.h"
#include "favorites/favorites_panel.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"
#include "support/read_only_folder.h"
#include "support/recording_dialogs.h"
#include "support/stand_in_programs.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>

#include <optional>
#include <utility>

using namespace lapwire::app;
using namespace lapwire::core;
using namespace lapwire::favorites;
using namespace lapwire::list;

namespace {

// Reads a file back with its members in file order. An ordered_json keeps that order, so the
// comparisons below, whether of a dump() or with ==, also notice a member written in another
// place. It serves both favorites.json and favorite_alerts.json.
nlohmann::ordered_json read_file_json(const QString& path)
{
    return parse_json_bytes(read_bytes(path));
}

// The status cell of a row as the user sees it.
QImage status_cell(QTreeView* view, int row)
{
    // visualRect() answers in viewport coordinates, which is why the grab is taken from the
    // viewport and not from the view, whose header would shift the cell.
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    // One fixed pixel format, so that what pixelColor() gives back does not hang on the format the
    // platform grabs in.
    return view->viewport()->grab(cell).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The three dot colours exactly as the panel is expected to paint them. They are compared for
// equality, without tolerance, so a changed shade in the panel has to be changed here as well.
const QColor ONLINE(0x2e, 0xcc, 0x40);
const QColor OFFLINE(0xff, 0x33, 0x66);
const QColor UNKNOWN(0xa0, 0xa0, 0xa0);

QString address_key(const char* ip, const char* port)
{
    return ServerRecord::make_address_key(QString::fromLatin1(ip), QString::fromLatin1(port));
}

}  // namespace

// Drives the whole application object over a temporary folder: start() lays out the files and
// shows the window, the test queues its answers in log_, clicks a button, and then checks three
// places against each other: the boxes recorded in log_, the favorites held in memory and the
// bytes on disk. Load results are fed in by hand through show_live_status(), show_listed() or
// add_loaded_record(), so no test needs a real server. The folder and its paths come from the
// FavoritesFolder base. Answers must be queued after start(), which begins a new log, and before
// the click that asks for them.
class FavoritesPanelTest final : public QObject, private FavoritesFolder {
    Q_OBJECT

private:
    // One application object over a temporary user folder holding `favorites_json` (none when null).
    // With `allow_loads` the loads run and fail at once on a closed loopback port; without it no
    // load ever starts.
    void start(const QByteArray& favorites_json = QByteArray(), const QString& language = QStringLiteral("en"),
               bool allow_loads = false)
    {
        // The old application goes first, because it works on the folder that fresh_folder() is
        // about to set up anew. cleanup() keeps the same order.
        app_.reset();
        QVERIFY(fresh_folder());
        // Null and empty differ here. The default argument is null and leaves the folder without a
        // favorites.json, as on a first start; "[]" or any other bytes are written as given, even
        // when they are broken JSON.
        if (!favorites_json.isNull()) {
            write_bytes(path_, favorites_json);
        }
        // English needs no settings file. For another language, say "de", settings.json holds just
        // {"language": "de"}, and it must be in place before start_app() builds the application
        // that reads it.
        if (language != QLatin1String("en")) {
            write_bytes(dir_->filePath(QStringLiteral("settings.json")),
                        QStringLiteral(R"({"language": "%1"})").arg(language).toUtf8());
        }
        // The address has to lie in the resource folder that start_app() hands to the application,
        // and before it is built, as the first load starts without further asking. Port 9 on the
        // own machine refuses the connection, so the load ends quickly and no server outside is
        // asked.
        if (allow_loads) {
            QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("resources"))));
            write_bytes(dir_->filePath(QStringLiteral("resources/config.json")),
                        "{\"steam_api_url\": \"http://127.0.0.1:9/x/\"}");
        }
        start_app(allow_loads);
        app_->window().show();
        // Many tests grab pixels or aim mouse events at cells, which only makes sense once the
        // window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&app_->window()));
    }

    // The application object over the test's folder, as the program starts on it; its dialogs
    // are recorded in a new log.
    void start_app(bool allow_loads)
    {
        // Shared between the test and the dialogs the application owns: the test queues answers
        // and reads entries, the dialogs take and record them. As each application object gets its
        // own log, counts start from zero after a restart within one test.
        log_ = std::make_shared<DialogLog>();
        AppPaths paths;
        paths.app_dir = dir_->path();
        paths.resource_dir = dir_->filePath(QStringLiteral("resources"));
        paths.font_dir = paths.resource_dir + QStringLiteral("/fonts");
        // Unless allowed, the tests set the load state themselves: no load may start behind their back.
        BrowserCoreOptions options;
        // With first_load emptied, the rows stay grey until a test hands them a status. A load
        // started on its own could end in the middle of a test and overwrite the status just set.
        if (!allow_loads) {
            options.first_load.reset();
        }
        app_ = std::make_unique<AppUnderTest>(paths, std::make_unique<RecordingDialogs>(log_), options);
    }

    QString favorites_path() const { return path_; }

    FavoritesPanel* panel() const { return app_->favorites_panel(); }
    QTabBar* tabs() const { return app_->favorites_column()->view_tabs(); }
    QTreeView* fav_tree() const { return panel()->view(); }
    // What the model gives for a cell, independent of painting or clipping. The columns are 0 for
    // the status, 1 for the server's name and 2 for the players.
    QString fav_text(int row, int column) const { return fav_tree()->model()->index(row, column).data().toString(); }
    // Colour of a row's status dot at the centre of its cell.
    QColor dot_colour(int row) const
    {
        // The centre lies well inside the 12x12 dot, so this reads the dot and never the cell's
        // background. The row has to be on screen, since the cell is grabbed from the viewport.
        const QImage cell = status_cell(fav_tree(), row);
        return cell.pixelColor(cell.rect().center());
    }
    // A reference to the application's own list, not a copy. The tests call this again after each
    // action instead of keeping an element, as adding or removing may move the elements.
    const std::vector<Favorite>& favorites() const { return app_->favorites().favorites(); }

    // Leaves exactly one row selected, whatever was picked before. The index is both the row in
    // the list and the place in favorites(); the tests rely on the two being the same.
    void select_fav(int index)
    {
        fav_tree()->clearSelection();
        fav_tree()->selectionModel()->select(fav_tree()->model()->index(index, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Waits until the running load has ended and its last posted task has run.
    void wait_for_load_end() { QTRY_VERIFY_WITH_TIMEOUT(app_->load_generation() > 0 && app_->idle(), 15000); }

    // Puts a server into the list with its players and ping shown and selects only its row.
    void add_server_row(const QString& name, const QString& ip, int port, bool is_protected)
    {
        // The query port is one above the game port, so a stored 27031 for a server on 27030 shows
        // that the record's own query port was taken over and not the game port repeated.
        auto r = std::make_shared<ServerRecord>();
        r->name = name;
        r->ip = ip;
        r->port = port;
        r->query_port = port + 1;
        r->set_players_text(QStringLiteral("3/24"));
        r->password_protected = is_protected;
        app_->add_loaded_record(r);
        ServerListPanel* list = app_->server_list();
        list->model()->set_values_shown(true);
        // The row is looked up by the record itself, not by its name or by assuming it comes last:
        // the list decides where a record is shown, and two records may bear the same name.
        int row = -1;
        for (int i = 0; i < list->shown_count(); ++i) {
            if (list->record_shown_at(i) == r) {
                row = i;
            }
        }
        QVERIFY(row >= 0);
        QTreeView* view = list->view();
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Makes sure that the button clicked next really acts on this record. Were another row
        // selected, the favorite tests would fail later with a misleading message.
        QCOMPARE(list->selected_record(), r);
    }

    // A real mouse click and not a direct call, so that the way from the button to its action is
    // tested along with the action.
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // The file most tests start from, with two entries that differ on purpose. Alpha has a number
    // as its port and no password; Beta has its port written as text and a password in plain text,
    // as a hand-edited file may. Beta's row is therefore the one to use where reading a text port
    // or carrying a password matters. No entry has an alert choice.
    static QByteArray two_favorites()
    {
        return R"([
  {"game": "Automobilista 2", "name": "Alpha", "ip": "1.1.1.1", "port": 27015, "query_port": 27016, "password": ""},
  {"game": "Automobilista 2", "name": "Beta", "ip": "2.2.2.2", "port": "27020", "query_port": 27021, "password": "pw2"}
])";
    }

private slots:
    void initTestCase() { use_key_file(); }

    void cleanup()
    {
        // QtTest calls this after every test and every data row, also after a failed or skipped
        // one. The application goes before its folder. Some tests set a print sink that refers to
        // a list local to the test, so an empty sink takes its place before the next test starts.
        app_.reset();
        dir_.reset();
        set_print_sink({});
    }

    // A choice that cannot be written holds for this run, and a box says it will not outlive it.
    void alert_choice_not_saved_says_so()
    {
        // Only now may the folder become read-only, because start() still writes favorites.json
        // into it. The guard is a local object, so it is gone before cleanup() deletes the folder.
        start(two_favorites());
        ReadOnlyFolder read_only(dir_->path());
        if (!read_only.active()) {
            QSKIP("This machine offers no way to make a folder read-only");
        }
        // The menu is built without being shown and belongs to the caller, hence the delete below.
        // Its entries are found by object name, which stays the same in every language.
        QMenu* menu = panel()->make_alert_menu(0);
        menu->findChild<QAction*>(QStringLiteral("alert_eight"))->trigger();
        delete menu;
        QCOMPARE(log_->count(QStringLiteral("error")), 1);
        QCOMPARE(log_->entries.first().title, QStringLiteral("Error"));
        QVERIFY2(log_->entries.first().text.startsWith(
                     QStringLiteral("The notification choices of the favorites could not be saved:\n")),
                 qPrintable(log_->entries.first().text));
        // Memory and disk part ways here: the list answers with the new choice, while no
        // half-written favorite_alerts.json is left behind.
        QCOMPARE(app_->favorites().alert_at(0), std::optional(FavoriteAlert::eight));
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("favorite_alerts.json"))));
    }

    // The list's context menu gives the favorite its own choice of when it is told it has
    // drivers, kept in favorite_alerts.json by its address; favorites.json stays as it was, and
    // a favorite removed drops its choice.
    void alert_menu_sets_the_favorites_own_choice()
    {
        start(two_favorites());
        const QString alerts_path = dir_->filePath(QStringLiteral("favorite_alerts.json"));
        const QByteArray favorites_before = read_bytes(favorites_path());
        // Beta's port is text in favorites.json, yet the choice has to be found under the same key
        // as for a server whose port is a number.
        const QString beta = address_key("2.2.2.2", "27020");

        QMenu* menu = panel()->make_alert_menu(1);
        QCOMPARE(menu->accessibleName(), QStringLiteral("Tell me when it has"));
        QStringList texts;
        QStringList ticked;
        // Texts and ticks are gathered over all entries, so the check covers their order and also
        // that exactly one is ticked, not merely that the expected one is.
        for (QAction* action : menu->actions()) {
            texts.append(action->text());
            if (action->isChecked()) {
                ticked.append(action->objectName());
            }
        }
        QCOMPARE(texts, (QStringList{"Tell me when it has", "As in Settings", "Never", "1 driver (comes alive)",
                                     "4 drivers", "8 drivers", "Every seat taken"}));
        // The first entry is only a heading that repeats the menu's name; being disabled, it
        // cannot be chosen. With no choice stored, the tick stands at "As in Settings".
        QVERIFY(!menu->actions().first()->isEnabled());
        QCOMPARE(ticked, QStringList{QStringLiteral("alert_as_settings")});
        menu->findChild<QAction*>(QStringLiteral("alert_four"))->trigger();
        delete menu;
        QCOMPARE(app_->favorites().alert_of(beta), std::optional(FavoriteAlert::four));
        QCOMPARE(app_->favorites().alert_at(0), std::nullopt);
        QVERIFY(read_file_json(alerts_path) ==
                nlohmann::ordered_json::parse(R"({"version": 1, "alerts": {"2.2.2.2:27020": 4}})"));
        QCOMPARE(read_bytes(favorites_path()), favorites_before);
        QCOMPARE(log_->entries.size(), 0);

        // A right click on the row opens the same menu with the choice ticked.
        const QPoint on_beta = fav_tree()->visualRect(fav_tree()->model()->index(1, 1)).center();
        // Sent to the viewport in viewport coordinates, with the global position alongside, just
        // as the platform would deliver a right click on the row.
        QContextMenuEvent right_click(QContextMenuEvent::Mouse, on_beta, fav_tree()->viewport()->mapToGlobal(on_beta));
        QApplication::sendEvent(fav_tree()->viewport(), &right_click);
        // The menu may open only after the event has been handled, so the test waits for the popup
        // instead of expecting it at once.
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(shown->objectName(), QStringLiteral("alert_menu"));
        QVERIFY(shown->findChild<QAction*>(QStringLiteral("alert_four"))->isChecked());
        shown->findChild<QAction*>(QStringLiteral("alert_full"))->trigger();
        // Triggering an action from code does not close the popup it stands in. Left open, it
        // would still be the active popup when the test checks below that no menu appears.
        shown->close();
        QCOMPARE(app_->favorites().alert_of(beta), std::optional(FavoriteAlert::full));
        // None on the white below the rows.
        const QPoint white(5, fav_tree()->viewport()->height() - 2);
        QContextMenuEvent below(QContextMenuEvent::Mouse, white, fav_tree()->viewport()->mapToGlobal(white));
        fav_tree()->setCurrentIndex(QModelIndex());
        QApplication::sendEvent(fav_tree()->viewport(), &below);
        // A menu that must not come can only be waited for: the short pause lets one that opens
        // late show itself before the check.
        QTest::qWait(50);
        QVERIFY(!QApplication::activePopupWidget());

        // Removed, the favorite takes its choice along.
        select_fav(1);
        log_->question_answers = {true};
        click(panel()->remove_button());
        QCOMPARE(favorites().size(), std::size_t{1});
        QCOMPARE(app_->favorites().alert_of(beta), std::nullopt);
        // The table stays in the file but is empty: the entry is removed and not merely hidden by
        // the favorite's absence from the list.
        QVERIFY(read_file_json(alerts_path) == nlohmann::ordered_json::parse(R"({"version": 1, "alerts": {}})"));
    }

    // A name cut off by its column shows in full as a plain-text tool tip; one that fits shows none.
    void name_tool_tip_only_for_cut_off_names()
    {
        // Sixty wide letters make the name longer than its column, and the markup in front would
        // turn bold in a tool tip that took it for rich text.
        const QString long_name = QStringLiteral("<b>Endurance</b> & League ") + QString(60, u'W');
        start(QStringLiteral(R"([
  {"game": "Automobilista 2", "name": "Alpha", "ip": "1.1.1.1", "port": 27015, "query_port": 27016, "password": ""},
  {"game": "Automobilista 2", "name": "%1", "ip": "2.2.2.2", "port": 27020, "query_port": 27021, "password": ""}
])")
                  .arg(long_name)
                  .toUtf8());
        QCOMPARE(fav_text(1, 1), long_name);
        // Asks for the tip of one cell and gives back its text, or an empty string when none
        // shows. A tip from the call before would pass for the answer, so it has to be gone first;
        // if it stays, a text comes back that no check expects, and the comparison fails with the
        // reason in it.
        const auto tip_at = [this](int row, int column) {
            QToolTip::hideText();
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) {
                return QStringLiteral("(the last tip stayed)");
            }
            // The height comes from the row and the horizontal place from the header's section,
            // four pixels in from the column's left edge, so the point lies in the wanted cell
            // however the columns are sized.
            const QPoint at = fav_tree()->visualRect(fav_tree()->model()->index(row, 0)).center();
            const QPoint in_cell(fav_tree()->header()->sectionViewportPosition(column) + 4, at.y());
            QHelpEvent request(QEvent::ToolTip, in_cell, fav_tree()->viewport()->mapToGlobal(in_cell));
            QApplication::sendEvent(fav_tree()->viewport(), &request);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tip_at(0, 1), QString());
        // The tip is itself rich text, a paragraph that keeps the name on one line. The name
        // inside is escaped, so "<b>" shows as those three characters instead of making the text
        // bold.
        QCOMPARE(tip_at(1, 1),
                 QStringLiteral("<p style='white-space:pre'>") + long_name.toHtmlEscaped() + QStringLiteral("</p>"));
        // The same row but the players column: the long name belongs to its own cell and gives the
        // rest of the row no tip.
        QCOMPARE(tip_at(1, 2), QString());
    }

    // DETAILS names the selected favorite's server: the record of the last load when it listed
    // the server, else one made from the favorite; the favorite's password goes along.
    void details_request_names_the_selected_favorite_data()
    {
        QTest::addColumn<int>("selected");  // -1: none
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("query_port");
        QTest::addColumn<QString>("players");
        QTest::addColumn<QString>("password");
        QTest::newRow("nothing selected") << -1 << false << QString() << 0 << 0 << QString() << QString();
        QTest::newRow("from the favorite") << 0 << false << "Alpha" << 27015 << 27016 << QString() << QString();
        QTest::newRow("port written as text, with its password")
            << 1 << false << "Beta" << 27020 << 27021 << QString() << "pw2";
        // The listed record differs from the favorite in name and query port: "Beta live" and
        // 27031 against "Beta" and 27021. Getting the former shows the record was used; pw2 can
        // only come from the favorite, as a listed record carries no password.
        QTest::newRow("listed by the last load") << 1 << true << "Beta live" << 27020 << 27031 << "23/24"
                                                 << "pw2";
    }
    // The query port is read by the same rule as the game port; one that is no port means the
    // server is asked on its game port.
    void details_request_reads_the_query_port_like_the_port_data()
    {
        QTest::addColumn<QByteArray>("member");  // what follows "port": 27020 in the entry
        QTest::addColumn<int>("query_port");
        // 27022 is neither the game port nor the one after it, so the result tells the two cases
        // apart: 27022 means the value was read, 27020 means the game port took its place.
        QTest::newRow("number") << QByteArray(R"(, "query_port": 27022)") << 27022;
        QTest::newRow("text") << QByteArray(R"(, "query_port": "27022")") << 27022;
        QTest::newRow("text with blanks") << QByteArray(R"(, "query_port": " 27022 ")") << 27022;
        QTest::newRow("whole float") << QByteArray(R"(, "query_port": 27022.0)") << 27022;
        QTest::newRow("not a number") << QByteArray(R"(, "query_port": "abc")") << 27020;
        QTest::newRow("beyond 65535") << QByteArray(R"(, "query_port": 70000)") << 27020;
        QTest::newRow("missing") << QByteArray() << 27020;
    }
    void details_request_reads_the_query_port_like_the_port()
    {
        QFETCH(QByteArray, member);
        QFETCH(int, query_port);
        // The member is pasted in behind the port, with its own leading comma. For the row
        // "missing" it is empty and the entry simply ends after "port": 27020.
        start(R"([{"game": "Automobilista 2", "name": "Gamma", "ip": "3.3.3.3", "port": 27020)" + member + "}]");
        // The window's own connection is cut so that no details window opens and asks 3.3.3.3. The
        // test then connects itself to look at the request alone.
        QObject::disconnect(panel(), &FavoritesPanel::details_requested, &app_->window(), nullptr);
        std::optional<ServerRecord> request;
        connect(panel(), &FavoritesPanel::details_requested, this,
                [&request](const ServerRecord& record) { request = record; });
        select_fav(0);
        click(panel()->details_button());
        QVERIFY(request);
        QCOMPARE(request->port, 27020);
        QCOMPARE(request->query_port, query_port);
    }

    // Selects a row or none, clicks DETAILS and looks at the record handed over. The signal
    // arrives during the click, so the request can be read straight afterwards; it stays empty
    // when the panel had nothing to ask for.
    void details_request_names_the_selected_favorite()
    {
        QFETCH(int, selected);
        QFETCH(bool, listed);
        QFETCH(QString, name);
        QFETCH(int, port);
        QFETCH(int, query_port);
        QFETCH(QString, players);
        QFETCH(QString, password);
        start(two_favorites());
        // Only the request is looked at here; no window asks these addresses.
        QObject::disconnect(panel(), &FavoritesPanel::details_requested, &app_->window(), nullptr);
        // Beta is handed over as if a finished load had listed it, under the key the record makes
        // for itself. The key has to match the one made from the favorite's text port.
        if (listed) {
            auto live = std::make_shared<ServerRecord>();
            live->name = QStringLiteral("Beta live");
            live->ip = QStringLiteral("2.2.2.2");
            live->port = 27020;
            live->query_port = 27031;
            live->set_players_text(QStringLiteral("23/24"));
            panel()->show_live_status({{live->address_key(), live}}, true);
        }
        std::optional<std::pair<ServerRecord, std::optional<QString>>> request;
        // The password a wait for a seat there would join with comes from the application.
        connect(panel(), &FavoritesPanel::details_requested, this, [this, &request](const ServerRecord& record) {
            // The record is passed on without the favorite's password, so the application is asked
            // for it by address and port, in the same way a wait for a seat would ask.
            request.emplace(record, app_->core().seat_wait_password(record.ip, QString::number(record.port)));
        });
        if (selected >= 0) {
            select_fav(selected);
        }
        QCOMPARE(panel()->details_button()->accessibleName(), QStringLiteral("DETAILS"));
        click(panel()->details_button());
        // Without a selection the click must end in exactly one warning and no request; the checks
        // below need a request and do not apply.
        if (selected < 0) {
            QVERIFY(!request);
            QCOMPARE(log_->count(QStringLiteral("warning")), 1);
            return;
        }
        QVERIFY(request);
        QCOMPARE(request->first.name, name);
        QCOMPARE(request->first.port, port);
        QCOMPARE(request->first.query_port, query_port);
        QCOMPARE(request->first.players, players);
        // No password is passed on as none known, so that the details window asks for one.
        QCOMPARE(request->second.has_value(), !password.isEmpty());
        QCOMPARE(request->second.value_or(QString()), password);
    }

    void panel_is_built_with_named_widgets()
    {
        start(two_favorites());
        QCOMPARE(tabs()->tabText(FavoritesColumn::FavoritesView), QStringLiteral("FAVORITES"));
        QCOMPARE(tabs()->tabText(FavoritesColumn::RecentView), QStringLiteral("RECENT"));
        QCOMPARE(tabs()->currentIndex(), int(FavoritesColumn::FavoritesView));
        QCOMPARE(fav_tree()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Status"));
        QCOMPARE(fav_tree()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Server"));
        QCOMPARE(fav_tree()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Players"));
        // 50, 220 and 80 pixels, the name taking what the list has beyond that (test_list_columns
        // tries every language).
        QCOMPARE(fav_tree()->columnWidth(0), 50);
        QCOMPARE(fav_tree()->columnWidth(2), 80);
        QVERIFY(fav_tree()->columnWidth(1) >= 220);
        // The three columns fill the viewport exactly, leaving neither a gap at the right nor
        // anything to scroll sideways.
        QCOMPARE(fav_tree()->columnWidth(0) + fav_tree()->columnWidth(1) + fav_tree()->columnWidth(2),
                 fav_tree()->viewport()->width());
        // The visible texts begin with a blank, which is part of what is compared. The accessible
        // name has none, as the test of the language switch checks for the manual button.
        QCOMPARE(panel()->connect_button()->text(), QStringLiteral(" CONNECT TO FAVORITE"));
        QCOMPARE(panel()->password_button()->text(), QStringLiteral(" CHANGE PASSWORD"));
        QCOMPARE(panel()->remove_button()->text(), QStringLiteral(" REMOVE FROM FAVORITES"));
        QCOMPARE(panel()->add_manually_button()->text(), QStringLiteral(" ADD SERVER MANUALLY"));
        for (QWidget* widget :
             std::initializer_list<QWidget*>{fav_tree(), tabs(), panel()->connect_button(), panel()->password_button(),
                                             panel()->remove_button(), panel()->add_manually_button()}) {
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        }
        QCOMPARE(fav_tree()->model()->rowCount(), 2);
        QCOMPARE(fav_text(0, 1), QStringLiteral("Alpha"));
        QCOMPARE(fav_text(1, 1), QStringLiteral("Beta"));
    }

    void status_dots_are_filled_circles_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("online") << 0 << ONLINE;
        QTest::newRow("offline") << 1 << OFFLINE;
        QTest::newRow("unknown") << 2 << UNKNOWN;
    }

    void status_dots_are_filled_circles()
    {
        QFETCH(int, which);
        QFETCH(QColor, colour);
        // The dots as the rows show them: Alpha listed (online), Beta not (offline), and both
        // unknown before any load has ended.
        start(two_favorites());
        // The index handed over holds Alpha only. Since the load counts as finished, that makes
        // Alpha online and Beta offline at once; for "unknown" nothing is handed over and the
        // panel stays as it started.
        if (which != 2) {
            panel()->show_live_status({{address_key("1.1.1.1", "27015"),
                                        listed_server(QStringLiteral("1.1.1.1"), 27015, QStringLiteral("1/2"))}},
                                      true);
        }
        // A 12x12 circle in the middle of the cell: its colour at the centre and up to the edges
        // of that square, the cell's background at its corners.
        const QImage cell = status_cell(fav_tree(), which == 1 ? 1 : 0);
        // With an even width the centre is rounded down. In a cell 50 wide, pixels 0 to 49, it
        // lands on 24, and a 12 pixel square around the middle runs from 19 to 30, that is from -5
        // to +6. The offsets below are uneven for this reason.
        const QPoint c = cell.rect().center();
        const QColor background = cell.pixelColor(1, c.y());
        // Without a background that differs from the dot, the corner checks below could not tell a
        // circle from a filled square.
        QVERIFY(background != colour);
        QCOMPARE(cell.pixelColor(c), colour);
        // One pixel inside each edge of the square, at -4 and +5, where a circle of full size
        // still has its pure colour. A smaller dot would fail here.
        for (const QPoint inside : {QPoint(-4, 0), QPoint(5, 0), QPoint(0, -4), QPoint(0, 5)}) {
            QCOMPARE(cell.pixelColor(c + inside), colour);
        }
        // The very corners of the square, which a circle leaves free. A square dot of the right
        // size would pass every check before this one.
        for (const QPoint corner : {QPoint(-5, -5), QPoint(6, -5), QPoint(-5, 6), QPoint(6, 6)}) {
            QCOMPARE(cell.pixelColor(c + corner), background);
        }
    }

    void statuses_before_after_and_across_loads()
    {
        // Loads may run in this test, and its steps build on one another: a first load that fails,
        // a result fed in that lists both servers, a second load that fails, and an index that
        // holds Alpha alone. Moving a step changes what the panel still remembers in those after
        // it.
        start(two_favorites(), QStringLiteral("en"), true);
        // Before the first load has ended: grey and no players.
        QCOMPARE(dot_colour(0), UNKNOWN);
        QCOMPARE(dot_colour(1), UNKNOWN);
        QCOMPARE(fav_text(0, 2), QString());

        // The first load fails at once (closed loopback port): still grey.
        wait_for_load_end();
        QVERIFY(!app_->servers_loaded());
        QCOMPARE(dot_colour(0), UNKNOWN);
        log_->clear();

        // A load that lists both (Beta's port is written as a string in the file).
        const auto alpha = listed_server(QStringLiteral("1.1.1.1"), 27015, QStringLiteral("12/24"));
        // Fed in as the result of a finished load. Beta's record has a number as its port and must
        // still meet the favorite whose port is text.
        app_->show_listed({alpha, listed_server(QStringLiteral("2.2.2.2"), 27020, QStringLiteral("0/16"))});
        // The refresh follows 100 ms after the load's end.
        QTRY_COMPARE_WITH_TIMEOUT(dot_colour(0), ONLINE, 5000);
        QCOMPARE(fav_text(0, 2), QStringLiteral("12/24"));
        QCOMPARE(dot_colour(1), ONLINE);
        QCOMPARE(fav_text(1, 2), QStringLiteral("0/16"));

        // A load starts: the panel keeps its last statuses until the next refresh.
        app_->load_servers();
        QVERIFY(!app_->servers_loaded());
        QCOMPARE(dot_colour(0), ONLINE);
        // That load fails; a favorite change then redraws every favorite grey.
        wait_for_load_end();
        QVERIFY(!app_->servers_loaded());
        panel()->refresh_favorites_list();
        QCOMPARE(dot_colour(0), UNKNOWN);
        QCOMPARE(fav_text(0, 2), QString());

        // A later load no longer lists Alpha: its record from the earlier load still counts.
        // The index holds Alpha's record only; the program never drops a record from it, so the
        // panel is handed that index directly.
        panel()->show_live_status({{address_key("1.1.1.1", "27015"), alpha}}, true);
        QCOMPARE(dot_colour(0), ONLINE);
        QCOMPARE(dot_colour(1), OFFLINE);
        QCOMPARE(fav_text(1, 2), QString());
    }

    void end_of_a_load_refreshes_the_panel()
    {
        start(two_favorites());
        app_->show_listed({listed_server(QStringLiteral("2.2.2.2"), 27020, QStringLiteral("7/20"))});
        // The refresh follows 100 ms after the load's end.
        QTRY_COMPARE_WITH_TIMEOUT(dot_colour(1), ONLINE, 5000);
        QCOMPARE(fav_text(1, 2), QStringLiteral("7/20"));
        // A finished load that does not list a favorite makes it offline. Grey is kept for the
        // time when no load has finished.
        QCOMPARE(dot_colour(0), OFFLINE);
    }

    void language_switch_relabels_the_panel()
    {
        start(two_favorites());
        // The VR values are passed back as they are, so that the language is all that changes.
        // Nothing is restarted: the tabs, the buttons and the column headings have to follow in
        // the window already open.
        app_->apply_settings(SettingsValues{QStringLiteral("it"), app_->vr_mode(), app_->vr_type()});
        QCOMPARE(app_->current_language(), QStringLiteral("it"));
        QCOMPARE(tabs()->tabText(FavoritesColumn::FavoritesView), QStringLiteral("PREFERITI"));
        QCOMPARE(tabs()->tabText(FavoritesColumn::RecentView), QStringLiteral("RECENTI"));
        QCOMPARE(panel()->add_manually_button()->text(), QStringLiteral(" AGGIUNGI SERVER MANUALMENTE"));
        QCOMPARE(panel()->add_manually_button()->accessibleName(), QStringLiteral("AGGIUNGI SERVER MANUALMENTE"));
        QCOMPARE(fav_tree()->model()->headerData(2, Qt::Horizontal).toString(), app_->t(QStringLiteral("players")));
    }

    void missing_members_show_defaults()
    {
        // The first entry has neither name nor port, the second no port. Both are read and shown;
        // a missing member does not make the file unreadable.
        start(R"([{"ip": "3.3.3.3"}, {"name": "No port", "ip": "4.4.4.4"}])");
        // A finished load that listed 4.4.4.4:27015 only.
        panel()->show_live_status({{address_key("4.4.4.4", "27015"),
                                    listed_server(QStringLiteral("4.4.4.4"), 27015, QStringLiteral("5/10"))}},
                                  true);
        QCOMPARE(fav_text(0, 1), QStringLiteral("Unbekannt"));
        QCOMPARE(dot_colour(0), OFFLINE);
        QCOMPARE(fav_text(1, 2), QStringLiteral("5/10"));  // a missing port counts as 27015

        // Joining needs a name: abandoned without a message. The file is left as it was.
        const FakeXdgOpen opener;
        // The signal is watched as well as the program that opens links, so the test shows that
        // the join ends in the panel itself and is not turned down somewhere later.
        QSignalSpy joins(panel(), &FavoritesPanel::join_requested);
        select_fav(0);
        click(panel()->connect_button());
        QCOMPARE(joins.size(), 0);
        QVERIFY(opener.starts().isEmpty());
        QVERIFY(log_->entries.isEmpty());
    }

    void server_names_are_plain_text()
    {
        start(R"([{"name": "<b>bold</b> & <i>co</i>", "ip": "1.2.3.4", "port": 27015}])");
        // The model passes the name on untouched, with its markup as ordinary characters and
        // nothing escaped or removed.
        QCOMPARE(fav_text(0, 1), QStringLiteral("<b>bold</b> & <i>co</i>"));
    }

    void add_selected_stores_numbers_and_refreshes()
    {
        start();
        QVERIFY(!QFile::exists(favorites_path()));  // no file until the first favorite
        // A server without a password, so no prompt comes up: the empty log after the click checks
        // this too.
        add_server_row(QStringLiteral("Open Server"), QStringLiteral("9.9.9.9"), 27030, false);
        click(app_->server_list()->add_favorite_button());
        QCOMPARE(log_->entries.size(), 0);
        QCOMPARE(favorites().size(), std::size_t{1});
        QCOMPARE(fav_tree()->model()->rowCount(), 1);
        QCOMPARE(fav_text(0, 1), QStringLiteral("Open Server"));
        const nlohmann::ordered_json stored = read_file_json(favorites_path());
        // Compared as text, because that also fixes the order of the members and that both ports
        // are numbers and not strings. The query port 27031 is the one add_server_row() gave the
        // record, one above 27030.
        QCOMPARE(QByteArray::fromStdString(stored.dump()),
                 QByteArray(R"([{"game":"Automobilista 2","name":"Open Server","ip":"9.9.9.9","port":27030,)"
                            R"("query_port":27031,"password":""}])"));
    }

    void add_selected_password_prompt_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("added");
        QTest::newRow("cancelled") << std::optional<QString>() << false;
        // An empty answer and a cancelled prompt are two things: the empty one goes on and stores
        // the favorite without a password, while a cancelled one gives up the whole addition and
        // leaves no file behind.
        QTest::newRow("empty answer") << std::optional<QString>(QString()) << true;
        QTest::newRow("password") << std::optional<QString>(QStringLiteral("sëcret/pw")) << true;
    }

    void add_selected_password_prompt()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, added);
        start();
        add_server_row(QStringLiteral("Locked <Server>"), QStringLiteral("8.8.8.8"), 27015, true);
        log_->text_answers = {answer};
        click(app_->server_list()->add_favorite_button());
        QCOMPARE(log_->count(QStringLiteral("ask_text")), 1);
        const DialogLog::Entry* prompt = log_->last(QStringLiteral("ask_text"));
        QCOMPARE(prompt->title, QStringLiteral("Password"));
        // The prompt shows the name in angle brackets as it is, and tells the user that an empty
        // answer is allowed.
        QCOMPARE(prompt->text, QStringLiteral("Password for Locked <Server>:\n(Leave empty if no password)"));
        QVERIFY(prompt->masked);
        QCOMPARE(favorites().size(), std::size_t{added ? 1u : 0u});
        QCOMPARE(QFile::exists(favorites_path()), added);
        if (added) {
            QCOMPARE(favorites()[0].join_password(), answer.value());
            const QByteArray bytes = read_bytes(favorites_path());
            // An empty password is stored as an empty string, so there is nothing to look for. Any
            // other must not stand in the file as typed, only in its sealed form with the prefix.
            if (!answer->isEmpty()) {
                QVERIFY(!bytes.contains(answer->toUtf8()));
                QVERIFY(bytes.contains("lapwire-protected:1:"));
            }
        }
    }

    // A password that would not reach the game as one password, typed into any password prompt,
    // is refused with a warning that says why, and nothing is stored or changed: a control
    // character, white space (what follows would be the game's own commands in a link) or a
    // leading "+" or "-" (a switch on the VR command line).
    void password_prompts_refuse_what_would_not_reach_the_game_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("why");
        for (const char* action : {"add", "manual", "change"}) {
            // Starts a row with the action already filled in and hands it back, so that each line
            // below only adds the typed password and the reason. The row's name carries the action
            // too, as names must differ between the three rounds.
            const auto row = [action](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", action, what) << QString::fromLatin1(action);
            };
            row("line break") << QStringLiteral("pass\nword") << QStringLiteral("password_control_chars");
            row("tab") << QStringLiteral("\tpw") << QStringLiteral("password_control_chars");
            row("delete") << QStringLiteral("pw\x7f") << QStringLiteral("password_control_chars");
            row("space") << QStringLiteral("pw +connect 6.6.6.6:27015 +exec evil")
                         << QStringLiteral("password_white_space");
            row("no-break space") << QStringLiteral("pw\u00A0x") << QStringLiteral("password_white_space");
            row("leading plus") << QStringLiteral("+exec") << QStringLiteral("password_leading_switch");
            row("leading minus") << QStringLiteral("-novid") << QStringLiteral("password_leading_switch");
        }
    }

    void password_prompts_refuse_what_would_not_reach_the_game()
    {
        QFETCH(QString, action);
        QFETCH(QString, typed);
        QFETCH(QString, why);
        // In German, so that the warning is checked against the translation for the running
        // language and not against a fixed English text.
        start(two_favorites(), QStringLiteral("de"));
        const QByteArray before = read_bytes(favorites_path());
        const QString beta_password = favorites()[1].join_password();
        if (action == u"add") {
            // The server is password protected because only then does adding it from the list ask
            // for a password at all.
            add_server_row(QStringLiteral("Locked"), QStringLiteral("8.8.8.8"), 27015, true);
            log_->text_answers = {typed};
            click(app_->server_list()->add_favorite_button());
        } else if (action == u"manual") {
            // The manual way asks four times, for name, address, port and password, in this order.
            // The first three answers are good ones, so the refusal can only concern the last.
            log_->text_answers = {QStringLiteral("Hand"), QStringLiteral("9.9.9.9"), QStringLiteral("27015"), typed};
            panel()->add_server_manually();
        } else {
            select_fav(1);
            log_->text_answers = {typed};
            panel()->change_favorite_password();
        }
        QCOMPARE(log_->count(QStringLiteral("warning")), 1);
        QCOMPARE(log_->last(QStringLiteral("warning"))->text, translate(QStringLiteral("de"), why));
        // Adding shows nothing on success, but a changed password is confirmed in an information
        // box. None may appear here, and the password, the number of favorites and the file's
        // bytes all stay as they were.
        QCOMPARE(log_->count(QStringLiteral("information")), 0);
        QCOMPARE(favorites().size(), std::size_t{2});
        QCOMPARE(favorites()[1].join_password(), beta_password);
        QCOMPARE(read_bytes(favorites_path()), before);
    }

    // A stored password that would not reach the game as one password (a hand-written or copied
    // file) is never joined with: the start-up names the favorite on standard output, and a join
    // says why and asks for the password; only a usable answer joins, with exactly that.
    void connect_unusable_stored_password_asks_instead_data()
    {
        QTest::addColumn<QByteArray>("stored");  // as JSON text
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("link");  // empty: nothing starts
        const QString joined =
            QStringLiteral("steam://run/1066890//%2Bconnect%201.1.1.1%3A27015%20%2Bpassword%20ok/pw/");
        // One stored password for each kind of refusal: white space, a line break and a leading
        // plus. They are JSON text, so the backslash and the n in the second only become a line
        // break when the file is read. Each is tried with a usable answer, an unusable one and a
        // cancelled prompt.
        for (const char* stored : {R"("pw +connect 6.6.6.6:27015 +exec evil")", R"("a\nb")", R"("+exec")"}) {
            QTest::addRow("%s, usable answer", stored)
                << QByteArray(stored) << std::optional<QString>(QStringLiteral("ok/pw")) << joined;
            QTest::addRow("%s, hostile answer", stored)
                << QByteArray(stored) << std::optional<QString>(QStringLiteral("ok +quit")) << QString();
            QTest::addRow("%s, cancelled", stored) << QByteArray(stored) << std::optional<QString>() << QString();
        }
    }

    void connect_unusable_stored_password_asks_instead()
    {
        QFETCH(QByteArray, stored);
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, link);
        QStringList lines;
        // The sink has to be there before start(), as the line is printed while the favorites are
        // read. It is taken away right after, so the list holds the start-up's lines only.
        set_print_sink([&lines](const QString& line) { lines << line; });
        start(R"([{"game": "Automobilista 2", "name": "Hand", "ip": "1.1.1.1", "port": 27015, "password": )" + stored +
              "}]");
        set_print_sink({});
        const QByteArray printed = lines.join(u'\n').toUtf8();
        // Named, and said why: a space only in a link, the others in either form.
        const QByteArray why = stored.contains(' ') ? "holds white space, which only a join in VR mode keeps"
                                                    : "would not reach the game as one password";
        QVERIFY2(printed.contains(QByteArray("The stored password of favorite 1 (Hand) ").append(why)), printed.constData());
        // The password as it really is, with its escapes resolved, is what must not turn up on
        // standard output. The line names the favorite and the reason, never the password.
        const std::string plain = nlohmann::json::parse(stored.toStdString()).get<std::string>();
        QVERIFY(!printed.contains(QByteArray::fromStdString(plain)));
        const FakeXdgOpen opener;
        select_fav(0);
        log_->text_answers = {answer};
        click(panel()->connect_button());
        // Why first, then the prompt; never listed, the server counts as protected.
        QCOMPARE(log_->entries.at(0).kind, QStringLiteral("warning"));
        QCOMPARE(log_->entries.at(0).text, translate(QStringLiteral("en"), QStringLiteral("stored_password_unusable")));
        QCOMPARE(log_->count(QStringLiteral("ask_text")), 1);
        QCOMPARE(log_->last(QStringLiteral("ask_text"))->text, QStringLiteral("Password for Hand:"));
        if (link.isEmpty()) {
            // Nothing may start, neither after a cancelled prompt nor after "ok +quit". The pause
            // gives a wrongly started program the time to be recorded.
            QTest::qWait(200);
            QVERIFY(opener.starts().isEmpty());
            return;
        }
        // The link is opened by a separate program that records its arguments, so the start shows
        // only after a while. Exactly one argument is expected, the whole link.
        QTRY_COMPARE_WITH_TIMEOUT(opener.starts().size(), 1, 10000);
        QCOMPARE(opener.starts()[0], QStringList{link});
        // The stored one stays as it was until the user changes it.
        QCOMPARE(favorites()[0].join_password(), QString::fromStdString(plain));
    }

    void add_selected_duplicate_by_address_even_under_another_name()
    {
        start(two_favorites());
        // Protected on purpose: the only entry in the log is the box about the duplicate, which
        // shows that the address is compared before any password is asked for. The match is 27020
        // as a number against "27020" in the file.
        add_server_row(QStringLiteral("Renamed Beta"), QStringLiteral("2.2.2.2"), 27020, true);
        const QByteArray before = read_bytes(favorites_path());
        click(app_->server_list()->add_favorite_button());
        QCOMPARE(log_->entries.size(), 1);
        QCOMPARE(log_->entries[0].kind, QStringLiteral("information"));
        QCOMPARE(log_->entries[0].title, QStringLiteral("Info"));
        QCOMPARE(log_->entries[0].text, QStringLiteral("Renamed Beta is already in favorites!"));
        QCOMPARE(favorites().size(), std::size_t{2});
        QCOMPARE(read_bytes(favorites_path()), before);
    }

    void actions_without_selection_warn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("add") << "add"
                             << "Please select a server!";
        QTest::newRow("connect") << "connect"
                                 << "Please select a favorite!";
        QTest::newRow("password") << "password"
                                  << "Please select a favorite!";
        QTest::newRow("remove") << "remove"
                                << "Please select a favorite!";
    }

    void actions_without_selection_warn()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        start(two_favorites());
        // The rows can only name a button, as the buttons exist once start() has built the window.
        // This table turns the name into the button; nothing is selected in either list at this
        // point.
        const QHash<QString, QPushButton*> buttons = {
            {QStringLiteral("add"), app_->server_list()->add_favorite_button()},
            {QStringLiteral("connect"), panel()->connect_button()},
            {QStringLiteral("password"), panel()->password_button()},
            {QStringLiteral("remove"), panel()->remove_button()}};
        click(buttons.value(button));
        QCOMPARE(log_->entries.size(), 1);
        QCOMPARE(log_->entries[0].kind, QStringLiteral("warning"));
        QCOMPARE(log_->entries[0].title, QStringLiteral("No selection"));
        QCOMPARE(log_->entries[0].text, text);
        QCOMPARE(favorites().size(), std::size_t{2});
    }

    void connect_uses_stored_password()
    {
        start(two_favorites());
        const FakeXdgOpen opener;
        select_fav(1);
        click(panel()->connect_button());
        // The first start is waited for before the second click. Both run as programs of their
        // own, and without the wait they could be recorded in either order.
        QTRY_COMPARE_WITH_TIMEOUT(opener.starts().size(), 1, 10000);
        select_fav(0);
        click(panel()->connect_button());
        QTRY_COMPARE_WITH_TIMEOUT(opener.starts().size(), 2, 10000);
        QCOMPARE(opener.starts()[0],
                 QStringList{QStringLiteral("steam://run/1066890//%2Bconnect%202.2.2.2%3A27020%20%2Bpassword%20pw2/")});
        // With an empty stored password the link ends after the address, without a +password part,
        // and no prompt asks for one, as the empty log below shows.
        QCOMPARE(opener.starts()[1], QStringList{QStringLiteral("steam://run/1066890//%2Bconnect%201.1.1.1%3A27015/")});
        QVERIFY(log_->entries.isEmpty());
    }

    // The end of a load, a new favorite and a changed password leave the user's pick selected.
    void selection_survives_refreshes()
    {
        // Beta is selected once, at the beginning. Everything afterwards, the new password and the
        // join, is done without selecting again, so it lands on Beta only if the selection
        // outlived the refresh of the statuses, the added row and the changed password.
        start(two_favorites());
        QSignalSpy joins(panel(), &FavoritesPanel::join_requested);
        select_fav(1);
        panel()->show_live_status(
            {{address_key("2.2.2.2", "27020"), listed_server(QStringLiteral("2.2.2.2"), 27020, QStringLiteral("3/8"))}},
            true);
        log_->text_answers = {QStringLiteral("Gamma"), QStringLiteral("3.3.3.3"), QStringLiteral("27030"), QString()};
        click(panel()->add_manually_button());
        QCOMPARE(fav_tree()->model()->rowCount(), 3);
        log_->text_answers = {QStringLiteral("new/pw")};
        click(panel()->password_button());
        const FakeXdgOpen opener;
        click(panel()->connect_button());
        QCOMPARE(joins.size(), 1);
        // Name, address and port prove whose row was still selected; the link at the end proves
        // that the password typed a moment ago, and not pw2, belongs to it.
        const auto request = joins.at(0).at(0).value<JoinRequest>();
        QCOMPARE(request.name, QStringLiteral("Beta"));
        QCOMPARE(request.ip, QStringLiteral("2.2.2.2"));
        QCOMPARE(request.port, QStringLiteral("27020"));
        // The panel asks for the join; what it carries is the application's to decide.
        QVERIFY(request.password.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(opener.starts().size(), 1, 10000);
        QCOMPARE(
            opener.starts()[0],
            QStringList{QStringLiteral("steam://run/1066890//%2Bconnect%202.2.2.2%3A27020%20%2Bpassword%20new/pw/")});
    }

    void protected_passwords_are_opened_and_unopenable_ones_kept()
    {
        start();
        // Seal a password with this account's key, then start again over a file holding it and
        // one sealed on another account.
        add_server_row(QStringLiteral("Mine"), QStringLiteral("5.5.5.5"), 27015, true);
        log_->text_answers = {QStringLiteral("my/pw")};
        click(app_->server_list()->add_favorite_button());
        nlohmann::ordered_json file = read_file_json(favorites_path());
        // A sealed text that this account's key does not open. Such a favorite is loaded with an
        // empty password to join with, while the text itself is held back for the next save.
        const std::string foreign = "lapwire-protected:1:dpapi:AQAAANCMnd8BFdERjHoAwE/Cl+s=";
        file.push_back({{"game", "Automobilista 2"},
                        {"name", "Foreign"},
                        {"ip", "6.6.6.6"},
                        {"port", 27015},
                        {"query_port", 27015},
                        {"password", foreign}});
        // Written behind the back of the running application, which is not asked to save again
        // before it ends, so the added entry is still there at the next start.
        write_bytes(favorites_path(), QByteArray::fromStdString(file.dump(2)));

        // Same user folder, new application object.
        app_.reset();
        // start_app() and not start(): the latter would set up a new folder, and the file just
        // written and the key that sealed the first password would not be used.
        start_app(false);
        QCOMPARE(favorites().size(), std::size_t{2});
        QCOMPARE(favorites()[0].join_password(), QStringLiteral("my/pw"));
        QCOMPARE(favorites()[1].join_password(), QString());

        // Never listed, the foreign favorite counts as protected: joining it asks for the password
        // rather than going without one.
        const FakeXdgOpen opener;
        select_fav(1);
        log_->text_answers = {QStringLiteral("theirpw")};
        click(panel()->connect_button());
        QCOMPARE(log_->count(QStringLiteral("ask_text")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(opener.starts().size(), 1, 10000);
        QCOMPARE(
            opener.starts()[0],
            QStringList{QStringLiteral("steam://run/1066890//%2Bconnect%206.6.6.6%3A27015%20%2Bpassword%20theirpw/")});

        // A save for another reason keeps the foreign password exactly as stored.
        select_fav(0);
        // Removing the other favorite forces a save of the whole list. The sealed text has to come
        // out as it went in; writing the empty password that joining sees would lose it for the
        // account that can open it.
        log_->question_answers = {true};
        click(panel()->remove_button());
        const nlohmann::ordered_json after = read_file_json(favorites_path());
        QCOMPARE(after.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(after[0]["password"].get<std::string>()), QString::fromStdString(foreign));
    }

    void change_password_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::newRow("cancelled") << std::optional<QString>();
        QTest::newRow("emptied") << std::optional<QString>(QString());
        QTest::newRow("new password") << std::optional<QString>(QStringLiteral("neu/pw-ü"));
    }

    void change_password()
    {
        QFETCH(std::optional<QString>, answer);
        start(two_favorites());
        const QByteArray before = read_bytes(favorites_path());
        select_fav(1);
        log_->text_answers = {answer};
        click(panel()->password_button());
        const DialogLog::Entry* prompt = log_->last(QStringLiteral("ask_text"));
        QVERIFY(prompt);
        QCOMPARE(prompt->title, QStringLiteral("CHANGE PASSWORD"));
        QCOMPARE(prompt->text, QStringLiteral("Password for Beta:\n(Leave empty if no password)"));
        QVERIFY(prompt->masked);
        // A cancelled prompt leaves no trace but itself: one entry in the log, no confirmation,
        // the same bytes and the old password.
        if (!answer) {
            QCOMPARE(log_->entries.size(), 1);
            QCOMPARE(read_bytes(favorites_path()), before);
            QCOMPARE(favorites()[1].join_password(), QStringLiteral("pw2"));
            return;
        }
        const DialogLog::Entry* done = log_->last(QStringLiteral("information"));
        QVERIFY(done);
        QCOMPARE(done->title, QStringLiteral("Success"));
        QCOMPARE(done->text, QStringLiteral("Password changed for Beta!"));
        QCOMPARE(favorites()[1].join_password(), *answer);
        const nlohmann::ordered_json stored = read_file_json(favorites_path());
        const QString stored_password = QString::fromStdString(stored[1]["password"].get<std::string>());
        // An empty answer takes the password away, and it is stored as an empty string and not
        // sealed. Only a password that is there gets the prefix.
        if (answer->isEmpty()) {
            QCOMPARE(stored_password, QString());
        } else {
            QVERIFY(stored_password.startsWith(QStringLiteral("lapwire-protected:1:")));
        }
        // The hand-written string port stays as written; the other favorite is untouched.
        QVERIFY(stored[1]["port"] == "27020");
        QVERIFY(stored[0]["password"] == "");
    }

    void remove_takes_the_selected_row_of_two_with_the_same_name()
    {
        // Name and port are the same in both, so only the address shows which one has gone. Had
        // the panel looked the favorite up by name, the first would be removed instead of the
        // selected second.
        start(R"([
  {"name": "Twin", "ip": "1.1.1.1", "port": 27015, "password": ""},
  {"name": "Twin", "ip": "2.2.2.2", "port": 27015, "password": ""}
])");
        select_fav(1);
        log_->question_answers = {true};
        click(panel()->remove_button());
        const DialogLog::Entry* question = log_->last(QStringLiteral("question"));
        QVERIFY(question);
        QCOMPARE(question->title, QStringLiteral("Confirm"));
        // The question puts the favorite's name in front of the translated words, in whatever
        // language they are.
        QCOMPARE(question->text, QStringLiteral("Twin Remove from favorites?"));
        QCOMPARE(favorites().size(), std::size_t{1});
        QCOMPARE(favorites()[0].ip, std::optional<QString>(QStringLiteral("1.1.1.1")));
        const nlohmann::ordered_json stored = read_file_json(favorites_path());
        QCOMPARE(stored.size(), std::size_t{1});
        QVERIFY(stored[0]["ip"] == "1.1.1.1");
        QCOMPARE(fav_tree()->model()->rowCount(), 1);
    }

    void remove_answered_no_keeps_everything()
    {
        start(two_favorites());
        const QByteArray before = read_bytes(favorites_path());
        select_fav(0);
        // The question is answered with no, and the file is compared byte for byte: not even a
        // save with the same content may happen in another form.
        log_->question_answers = {false};
        click(panel()->remove_button());
        QCOMPARE(favorites().size(), std::size_t{2});
        QCOMPARE(read_bytes(favorites_path()), before);
    }

    void remove_confirmation_in_german()
    {
        start(two_favorites(), QStringLiteral("de"));
        QCOMPARE(tabs()->tabText(FavoritesColumn::FavoritesView), QStringLiteral("FAVORITEN"));
        QCOMPARE(panel()->add_manually_button()->text(), QStringLiteral(" MANUELL HINZUFÜGEN"));
        select_fav(1);
        log_->question_answers = {false};
        click(panel()->remove_button());
        const DialogLog::Entry* question = log_->last(QStringLiteral("question"));
        QVERIFY(question);
        QCOMPARE(question->title, QStringLiteral("Bestätigen"));
        QCOMPARE(question->text, QStringLiteral("Beta aus Favoriten entfernen?"));
    }

    // A name with line breaks, separators or a right-to-left override, from a server or a
    // hand-edited favorites.json, is quoted on one line by the add prompt and the duplicate and
    // remove boxes, so that it cannot forge a line asking for something else.
    void boxes_quote_hostile_names_on_one_line_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        // Each line break becomes one blank, so the empty line leaves two. The result is cut to 60
        // characters: 59 of the name, up to "re", and the ellipsis as the last.
        QTest::newRow("forged lines") << QStringLiteral(
                                             "Alpha\n(Leave empty if no password)\n\nSteam login password required:")
                                      << QStringLiteral("Alpha (Leave empty if no password)  Steam login password re…");
        // Both Unicode separators turn into a blank like a line break does, and CR LF counts as
        // two characters and leaves two blanks.
        QTest::newRow("separators and CR LF") << QStringLiteral("A\u2028B\u2029C\r\nD") << QStringLiteral("A B C  D");
        // The override character is dropped without a blank in its place; what follows it is then
        // shown in its true order.
        QTest::newRow("right-to-left override") << QStringLiteral("Alpha \u202Eateb") << QStringLiteral("Alpha ateb");
        // Seventy characters end as 59 and the ellipsis, 60 in all, which shows that the length is
        // limited even where no character needs replacing.
        QTest::newRow("70 characters") << QString(70, u'n') << QString(59, u'n') + QStringLiteral("…");
    }

    void boxes_quote_hostile_names_on_one_line()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        // Built with the JSON library instead of pasted into a string, because the names hold line
        // breaks that have to be escaped to make a valid file.
        const nlohmann::json favorite{
            {"name", name.toStdString()}, {"ip", "2.2.2.2"}, {"port", 27020}, {"password", ""}};
        start(QByteArray::fromStdString(nlohmann::json::array({favorite}).dump()));

        add_server_row(name, QStringLiteral("8.8.8.8"), 27015, true);
        click(app_->server_list()->add_favorite_button());
        const DialogLog::Entry* prompt = log_->last(QStringLiteral("ask_text"));
        QVERIFY(prompt);
        QCOMPARE(prompt->text,
                 QStringLiteral("Password for ") + quoted + QStringLiteral(":\n(Leave empty if no password)"));

        add_server_row(name, QStringLiteral("2.2.2.2"), 27020, true);
        click(app_->server_list()->add_favorite_button());
        const DialogLog::Entry* duplicate = log_->last(QStringLiteral("information"));
        QVERIFY(duplicate);
        QCOMPARE(duplicate->text, quoted + QStringLiteral(" is already in favorites!"));

        select_fav(0);
        log_->question_answers = {false};
        click(panel()->remove_button());
        const DialogLog::Entry* question = log_->last(QStringLiteral("question"));
        QVERIFY(question);
        QCOMPARE(question->text, quoted + QStringLiteral(" Remove from favorites?"));
        QCOMPARE(favorites().size(), std::size_t{1});
    }

    void add_manually_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("answers");
        QTest::addColumn<int>("prompts");  // how many prompts were shown
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("message");  // the box shown at the end, "" for none
        using A = QList<std::optional<QString>>;
        // An answer without a value stands for a cancelled prompt, as opposed to an empty string,
        // which is an answer. The prompts come in the order name, address, port, password.
        const std::optional<QString> cancel;
        // The blanks around the address are cut off: the file is expected to hold 7.7.7.7.
        QTest::newRow("all answered") << A{QStringLiteral("Händisch"), QStringLiteral(" 7.7.7.7 "),
                                           QStringLiteral("27050"), QStringLiteral("Geheimes-Passwort")}
                                      << 4 << true << "";
        // Cancelling the last prompt still adds the server, only without a password. This differs
        // from adding out of the server list, where cancelling the password prompt adds nothing.
        QTest::newRow("password cancelled")
            << A{QStringLiteral("H"), QStringLiteral("7.7.7.7"), QStringLiteral("27050"), cancel} << 4 << true << "";
        QTest::newRow("name cancelled") << A{cancel} << 1 << false << "";
        QTest::newRow("name empty") << A{QString()} << 1 << false << "";
        // Two blanks are nothing once they are cut off, so this ends silently like an empty name,
        // without the warning a malformed address gets.
        QTest::newRow("address empty") << A{QStringLiteral("H"), QStringLiteral("  ")} << 2 << false << "";
        QTest::newRow("port cancelled") << A{QStringLiteral("H"), QStringLiteral("7.7.7.7"), cancel} << 3 << false
                                        << "";
        // Each entry is checked as soon as it is given: the bad address ends it after two prompts,
        // and port 70000, above the highest port 65535, after three.
        QTest::newRow("bad address") << A{QStringLiteral("H"), QStringLiteral("1.2.3.4 +exec evil")} << 2 << false
                                     << "warning";
        QTest::newRow("bad port") << A{QStringLiteral("H"), QStringLiteral("7.7.7.7"), QStringLiteral("70000")} << 3
                                  << false << "warning";
        // The comparison with the stored favorites comes last, after all four prompts. The other
        // name does not help; address and port decide.
        QTest::newRow("duplicate by address and port")
            << A{QStringLiteral("Other name"), QStringLiteral("2.2.2.2"), QStringLiteral("27020"), QString()} << 4
            << false << "information";
    }

    void add_manually()
    {
        QFETCH(QList<std::optional<QString>>, answers);
        QFETCH(int, prompts);
        QFETCH(bool, added);
        QFETCH(QString, message);
        start(two_favorites());
        const QByteArray before = read_bytes(favorites_path());
        log_->text_answers = answers;
        click(panel()->add_manually_button());
        QCOMPARE(log_->count(QStringLiteral("ask_text")), prompts);
        const QStringList titles = {QStringLiteral("AMS2 Server Hinzufügen"), QStringLiteral("Server Hinzufügen"),
                                    QStringLiteral("Server Hinzufügen"), QStringLiteral("Server Hinzufügen")};
        const QStringList texts = {QStringLiteral("Server Name:"), QStringLiteral("Server IP-Adresse:"),
                                   QStringLiteral("Server Port:"),
                                   QStringLiteral("Passwort (optional, leer lassen wenn kein Passwort):")};
        for (int i = 0; i < prompts; ++i) {
            QCOMPARE(log_->entries[i].title, titles[i]);
            QCOMPARE(log_->entries[i].text, texts[i]);
            // Only the fourth prompt, the one for the password, hides what is typed.
            QCOMPARE(log_->entries[i].masked, i == 3);
        }
        if (prompts >= 3) {
            // The port prompt starts with the usual 27015 filled in; it can be checked only in the
            // rows that get as far as the third prompt.
            QCOMPARE(log_->entries[2].initial, QStringLiteral("27015"));
        }
        if (message.isEmpty()) {
            // As many entries as prompts means that no further box was shown, neither a warning
            // nor a confirmation.
            QCOMPARE(log_->entries.size(), prompts);
        } else {
            QCOMPARE(log_->entries.size(), prompts + 1);
            QCOMPARE(log_->entries.last().kind, message);
        }
        if (message == QLatin1String("information")) {
            QCOMPARE(log_->entries.last().title, QStringLiteral("Info"));
            QCOMPARE(log_->entries.last().text, QStringLiteral("Server is already in favorites!"));
        }
        if (!added) {
            QCOMPARE(favorites().size(), std::size_t{2});
            QCOMPARE(read_bytes(favorites_path()), before);
            return;
        }
        QCOMPARE(favorites().size(), std::size_t{3});
        QCOMPARE(fav_tree()->model()->rowCount(), 3);
        const nlohmann::ordered_json stored = read_file_json(favorites_path())[2];
        QVERIFY(stored["game"] == "Automobilista 2");
        QVERIFY(stored["ip"] == "7.7.7.7");
        QVERIFY(stored["port"] == 27050);
        // Only one port is asked for, so it is stored as the query port too: 27050 in both places,
        // unlike a server added from the list, which brings its own query port.
        QVERIFY(stored["query_port"] == 27050);
        // Only the rows that add a server come this far, and each has a fourth answer. The
        // cancelled one has no value and counts as an empty password.
        const QString password = answers.value(3).value_or(QString());
        QCOMPARE(favorites()[2].join_password(), password);
        if (!password.isEmpty()) {
            QVERIFY(!read_bytes(favorites_path()).contains(password.toUtf8()));
        }
    }

    void unreadable_file_is_kept_aside_before_the_next_save()
    {
        QStringList printed;
        // Set before start(), because the line about the file is printed while the application is
        // being built.
        set_print_sink([&printed](const QString& line) { printed << line; });
        // The comma before the closing brace is what makes this invalid JSON, a typical slip of
        // editing by hand. The entry itself would be fine.
        const QByteArray broken = R"([{"name": "Hand edited", "ip": "1.2.3.4",}])";
        start(broken);
        QCOMPARE(favorites().size(), std::size_t{0});
        QCOMPARE(printed.size(), 1);
        QVERIFY(printed[0].startsWith(QStringLiteral("Fehler beim Laden der Favoriten: ")));
        QCOMPARE(read_bytes(favorites_path()), broken);  // left alone until a save
        // Copied aside at once, and the empty list names the copy.
        const QStringList kept = QDir(dir_->path()).entryList({QStringLiteral("favorites.json.unreadable-*")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(read_bytes(dir_->filePath(kept[0])), broken);
        QLabel* empty = panel()->empty_line();
        QVERIFY(empty->isVisible());
        QVERIFY2(empty->text().startsWith(QStringLiteral("favorites.json could not be read")), qPrintable(empty->text()));
        QVERIFY2(empty->text().contains(kept[0]), qPrintable(empty->text()));
        QCOMPARE(empty->accessibleName(), empty->text());

        add_server_row(QStringLiteral("New"), QStringLiteral("9.9.9.9"), 27015, false);
        click(app_->server_list()->add_favorite_button());
        // The save over the broken file goes through without a box, as its content already lies in
        // the copy. The line about the unreadable file leaves with the first favorite, and the
        // folder still holds the one copy from the start.
        QCOMPARE(log_->entries.size(), 0);
        QVERIFY(!empty->isVisible());
        QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("favorites.json.unreadable-*")}), kept);
        QCOMPARE(read_file_json(favorites_path()).size(), std::size_t{1});

        // Only once: later saves replace the file as usual.
        select_fav(0);
        log_->question_answers = {true};
        click(panel()->remove_button());
        QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("favorites.json.unreadable-*")}).size(), 1);
        // The list emptied by the player is not the unreadable file's any more.
        QVERIFY(!empty->isVisible());
    }

    // A file that reads without fault leaves the empty list without a line; the line follows the
    // language.
    void empty_line_only_for_an_unreadable_file_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("starts");
        // The null array makes start() write no file at all, whereas the next row has a file with
        // a valid empty list. Neither is a fault, so neither shows the line.
        QTest::newRow("no file") << QByteArray() << "en" << QString();
        QTest::newRow("empty list") << QByteArray("[]") << "en" << QString();
        QTest::newRow("broken, English") << QByteArray("[{") << "en" << "favorites.json could not be read";
        QTest::newRow("broken, German") << QByteArray("[{") << "de" << "favorites.json konnte nicht gelesen";
    }

    void empty_line_only_for_an_unreadable_file()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, language);
        QFETCH(QString, starts);
        start(file, language);
        QLabel* empty = panel()->empty_line();
        // One comparison for both cases: the line has to be visible exactly when a beginning for
        // its text is expected.
        QCOMPARE(empty->isVisible(), !starts.isEmpty());
        if (!starts.isEmpty()) {
            QVERIFY2(empty->text().startsWith(starts), qPrintable(empty->text()));
        }
    }

    void not_an_array_of_objects_starts_empty_the_same_way()
    {
        QStringList printed;
        set_print_sink([&printed](const QString& line) { printed << line; });
        // Valid JSON this time, but an object where a list belongs. It is met with the same
        // printed line as broken JSON, and the program still opens its window, with no favorites.
        start(R"({"name": "not a list"})");
        QCOMPARE(favorites().size(), std::size_t{0});
        QCOMPARE(fav_tree()->model()->rowCount(), 0);
        QCOMPARE(printed.size(), 1);
        QVERIFY(printed[0].startsWith(QStringLiteral("Fehler beim Laden der Favoriten: ")));
        QVERIFY(app_->window().isVisible());
    }

    // A save that fails shows the error box after the action; the change stays in memory and the
    // list shows it, the file is left as it was, and a changed password is still confirmed.
    void failed_save_shows_error_and_keeps_the_change_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("boxes");     // every box shown, in order
        QTest::addColumn<QString>("confirmation");  // the text of the box after the error, "" for none
        QTest::addColumn<QStringList>("held");      // the favorites held afterwards: address and password
        QTest::newRow("add from the list")
            << "add" << QStringList{"error"} << "" << QStringList{"1.1.1.1 ", "2.2.2.2 pw2", "3.3.3.3 "};
        QTest::newRow("add manually") << "manual"
                                      << QStringList{"ask_text", "ask_text", "ask_text", "ask_text", "error"} << ""
                                      << QStringList{"1.1.1.1 ", "2.2.2.2 pw2", "7.7.7.7 hand"};
        // The one action with a box after the error: the new password is in force for this run, so
        // it is confirmed although the file could not be written.
        QTest::newRow("change password") << "password" << QStringList{"ask_text", "error", "information"}
                                         << "Password changed for Alpha!" << QStringList{"1.1.1.1 neu", "2.2.2.2 pw2"};
        QTest::newRow("remove") << "remove" << QStringList{"question", "error"} << "" << QStringList{"2.2.2.2 pw2"};
    }

    void failed_save_shows_error_and_keeps_the_change()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, boxes);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, held);
        start(two_favorites());
        QVERIFY(!app_->favorites().save());  // the password key exists: what fails is the file
        // Read after the save above and not before it, as that save has just written the file
        // anew. The comparison at the end is then about the failed save alone.
        const QByteArray before = read_bytes(favorites_path());
        ReadOnlyFolder read_only(dir_->path());
        if (!read_only.active()) {
            QSKIP("This machine offers no way to make a folder read-only");
        }
        if (action == u"add") {
            add_server_row(QStringLiteral("Third"), QStringLiteral("3.3.3.3"), 27015, false);
            click(app_->server_list()->add_favorite_button());
        } else if (action == u"manual") {
            log_->text_answers = {QStringLiteral("Hand"), QStringLiteral("7.7.7.7"), QStringLiteral("27050"),
                                  QStringLiteral("hand")};
            click(panel()->add_manually_button());
        } else if (action == u"password") {
            select_fav(0);
            log_->text_answers = {std::optional<QString>(QStringLiteral("neu"))};
            click(panel()->password_button());
        } else {
            select_fav(0);
            log_->question_answers = {true};
            click(panel()->remove_button());
        }
        QStringList shown;
        for (const DialogLog::Entry& entry : log_->entries) {
            shown << entry.kind;
        }
        QCOMPARE(shown, boxes);
        // The kinds were just found equal to the expected ones, so the place of "error" in the
        // expected list is also its place in the log.
        const DialogLog::Entry& error = log_->entries[boxes.indexOf(QStringLiteral("error"))];
        QCOMPARE(error.title, QStringLiteral("Error"));
        QVERIFY(error.text.startsWith(QStringLiteral("Error saving favorites:\n")));
        // The reason for the failure has to follow the heading; the heading on its own would not
        // tell the user anything.
        QVERIFY(error.text.size() > QStringLiteral("Error saving favorites:\n").size());
        if (!confirmation.isEmpty()) {
            QCOMPARE(log_->entries.last().title, QStringLiteral("Success"));
            QCOMPARE(log_->entries.last().text, confirmation);
        }
        QStringList kept;
        for (const Favorite& favorite : favorites()) {
            kept << favorite.ip.value_or(QString()) + u' ' + favorite.join_password();
        }
        QCOMPARE(kept, held);
        QCOMPARE(fav_tree()->model()->rowCount(), static_cast<int>(held.size()));
        QCOMPARE(read_bytes(favorites_path()), before);
    }

    // The book on its own, without the panel: the same duplicate rule and unreadable-file keeping
    // as the actions above.
    void book_duplicate_by_address_and_port_even_under_another_name()
    {
        QVERIFY(fresh_folder());
        // No application and no window here: the book is made straight over a file with this
        // content, which keeps a fault in the duplicate rule apart from one in the panel.
        const auto book = book_over(two_favorites());
        QCOMPARE(book->size(), std::size_t{2});
        QVERIFY(book->contains(QStringLiteral("2.2.2.2"), QStringLiteral("27020")));  // port written as a string
        QVERIFY(book->contains(QStringLiteral("1.1.1.1"), QStringLiteral("27015")));
        QVERIFY(!book->contains(QStringLiteral("1.1.1.1"), QStringLiteral("27016")));  // the query port does not count
        QVERIFY(!book->contains(QStringLiteral("3.3.3.3"), QStringLiteral("27015")));
    }

    void book_unreadable_file_is_kept_aside_once()
    {
        QStringList printed;
        set_print_sink([&printed](const QString& line) { printed << line; });
        QVERIFY(fresh_folder());
        const QByteArray broken = R"([{"name": "Hand edited", "ip": "1.2.3.4",}])";
        const auto book = book_over(broken);
        QCOMPARE(book->size(), std::size_t{0});
        // The book remembers that its file could not be read, and under which name the copy lies.
        // An empty list alone would look the same as a file that was never there.
        QVERIFY(book->unreadable_at_start());
        QCOMPARE(printed.size(), 1);
        QVERIFY(printed[0].startsWith(QStringLiteral("Fehler beim Laden der Favoriten: ")));
        QCOMPARE(read_bytes(path_), broken);
        QCOMPARE(read_bytes(book->kept_aside_as()), broken);
        // The next start meets the same broken file and names the same copy.
        const auto next_start = book_over(broken);
        QCOMPARE(next_start->kept_aside_as(), book->kept_aside_as());
        QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("favorites.json.unreadable-*")}).size(), 1);

        book->add(FavoritesBook::make(QStringLiteral("New"), QStringLiteral("9.9.9.9"), 27015, 27016, QString()));
        // save() gives back an error or nothing, so no value means that it went well. The copy was
        // made when the file was read, and the save adds no second one.
        QVERIFY(!book->save().has_value());
        const QStringList kept = QDir(dir_->path()).entryList({QStringLiteral("favorites.json.unreadable-*")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(read_bytes(dir_->filePath(kept[0])), broken);
        QCOMPARE(read_file_json(path_).size(), std::size_t{1});

        book->remove(0);
        QVERIFY(!book->save().has_value());
        QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("favorites.json.unreadable-*")}).size(), 1);
        // With the last favorite removed the file holds an empty list; it is not deleted, and it
        // reads without fault at the next start.
        QCOMPARE(read_file_json(path_).size(), std::size_t{0});
    }

private:
    // Shared with the dialogs of the running application; start_app() replaces it together with
    // the application, so a pointer taken from it with last() is good only until then.
    std::shared_ptr<DialogLog> log_;
    // As a member it is destroyed before the FavoritesFolder base, so the application never
    // outlives its folder, not even at the end of the whole run.
    std::unique_ptr<AppUnderTest> app_;
};

// The tests need real widgets, popups and grabbed pixels, hence the main function with an
// application for widgets and not the one without a display that the model's test uses.
QTEST_MAIN(FavoritesPanelTest)
#include "test_favorites_panel.moc"
