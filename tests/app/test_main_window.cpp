// The main window: fixed size, title, header bar fall-backs, a name for every control, every
// control reachable from the keyboard, and what a player without a Steam Web API key sees.
#include "support/app_under_test.h"
#include "server_list/filter_bar.h"
#include "favorites/favorites_panel.h"
#include "server_list/server_list_panel.h"
#include "support/https_stand_in.h"
#include "support/test_app.h"
#include "support/url_recorder.h"

#include "core/texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrlQuery>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace lapwire::core;
using namespace lapwire::favorites;
using namespace lapwire::list;

namespace {
using Window = TestApp;

// In upper case on purpose: one test types it in lower case and expects this form in the request.
const QString KEY = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// config.json naming the stand-in, with or without a key.
QByteArray config_for(const HttpsStandIn& service, const QString& key = QString())
{
    nlohmann::ordered_json config = {{"steam_api_url", service.service_url().toString().toStdString()}};
    // Without a key the entry is left out altogether, not written as an empty string.
    if (!key.isEmpty()) {
        config["steam_api_key"] = key.toStdString();
    }
    return QByteArray::fromStdString(config.dump());
}

}  // namespace

// Qt Test runs these slots in the order declared and calls a slot ending in _data first, to fill
// the table for the test of the same name. Each test builds its own app, so none depends on what
// an earlier one left behind. A new test needs its slot listed here, or it is not run.
class TestMainWindow final : public QObject {
    Q_OBJECT

private slots:
    void a_paused_history_is_said_in_the_status_line();
    void window_is_fixed_size_and_titled();
    void title_is_the_same_in_every_language_data();
    void title_is_the_same_in_every_language();
    void header_uses_text_buttons_without_images();
    void every_control_has_an_accessible_name_data();
    void every_control_has_an_accessible_name();
    void panels_stand_side_by_side();
    void every_language_fits_the_window_data();
    void every_language_fits_the_window();
    void first_load_starts_half_a_second_after_start();
    void keyboard_reaches_every_control_with_a_ring();
    void key_guidance_after_a_failed_load_data();
    void key_guidance_after_a_failed_load();
    void key_guidance_is_named_and_whole_in_every_language_data();
    void key_guidance_is_named_and_whole_in_every_language();
    void key_guidance_button_opens_settings_at_the_key_field();
    void key_guidance_link_opens_the_key_page();
    void key_guidance_goes_when_a_key_is_applied();
};

void TestMainWindow::window_is_fixed_size_and_titled()
{
    Window w;
    // Equal minimum and maximum sizes are what make the window fixed; the layout tests below count
    // on the width of 1100.
    QCOMPARE(w.root.minimumSize(), QSize(1100, 750));
    QCOMPARE(w.root.maximumSize(), QSize(1100, 750));
    QCOMPARE(w.root.windowTitle(), QStringLiteral("Lapwire - Orvanti"));
    QCOMPARE(w.root.palette().color(QPalette::Window), QColor(QStringLiteral("#0a0a0a")));
}

void TestMainWindow::title_is_the_same_in_every_language_data()
{
    QTest::addColumn<QByteArray>("settings");
    // "xx" is no real language code, so the title is also checked with a setting that names no
    // language.
    for (const char* language : {"en", "de", "fr", "es", "it", "xx"}) {
        // The raw strings supply the JSON around the code, so de becomes {"language": "de"}.
        // Starting with a QByteArray makes each + join text; two plain literals could not be
        // added.
        QTest::newRow(language) << QByteArray(R"({"language": ")") + language + R"("})";
    }
}

void TestMainWindow::title_is_the_same_in_every_language()
{
    QFETCH(QByteArray, settings);
    Window w(settings);
    QCOMPARE(w.root.windowTitle(), QStringLiteral("Lapwire - Orvanti"));
}

// Uses an app without the shipped images; every_language_fits_the_window() has to link them in
// itself. With no picture there is no header label, and the buttons fall back to text symbols.
void TestMainWindow::header_uses_text_buttons_without_images()
{
    Window w;
    QVERIFY(w.app->header_label() == nullptr);
    QPushButton* info = w.app->info_button();
    QPushButton* settings = w.app->settings_button();
    QCOMPARE(info->text(), QStringLiteral("ℹ️"));
    QCOMPARE(settings->text(), QStringLiteral("⚙"));
    QVERIFY(info->icon().isNull());
    QCOMPARE(info->cursor().shape(), Qt::PointingHandCursor);
    // The settings button stands left of the info button.
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    // Both positions are mapped to the window, as x() alone is relative to each button's parent.
    // They count only once the window is shown and laid out.
    QVERIFY(settings->mapTo(&w.root, QPoint()).x() < info->mapTo(&w.root, QPoint()).x());
}

// Values must follow the order of the addColumn() calls. Qt Test stores a plain literal as a
// QString, which suits the text columns, while settings has to be given as a QByteArray.
void TestMainWindow::every_control_has_an_accessible_name_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("server_list");
    QTest::addColumn<QString>("connect");
    QTest::addColumn<QString>("refresh");
    QTest::addColumn<QString>("details");
    // Empty settings stand for English, so this row also covers the default language.
    QTest::newRow("en") << QByteArray() << "Search"
                        << "Servers"
                        << "CONNECT"
                        << " REFRESH"
                        << "DETAILS";
    QTest::newRow("de") << QByteArray(R"({"language": "de"})") << "Suche"
                        << "Server"
                        << "VERBINDEN"
                        << " NEU LADEN"
                        << "DETAILS";
    QTest::newRow("fr") << QByteArray(R"({"language": "fr"})") << "Rechercher"
                        << "Serveurs"
                        << "REJOINDRE"
                        << " ACTUALISER"
                        << "DÉTAILS";
    QTest::newRow("es") << QByteArray(R"({"language": "es"})") << "Buscar"
                        << "Servidores"
                        << "CONECTAR"
                        << " ACTUALIZAR"
                        << "DETALLES";
    QTest::newRow("it") << QByteArray(R"({"language": "it"})") << "Cerca"
                        << "Server"
                        << "CONNETTI"
                        << " AGGIORNA"
                        << "DETTAGLI";
}

void TestMainWindow::every_control_has_an_accessible_name()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, search);
    QFETCH(QString, server_list);
    // This local hides QObject::connect for the rest of the function.
    QFETCH(QString, connect);
    QFETCH(QString, refresh);
    QFETCH(QString, details);
    Window w(settings);
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    // The find window's controls count too, the clear button inside its field among them.
    w.app->window().open_find_driver();
    QVERIFY(w.app->find_window());
    // Collected after the find window has opened, because the list is a snapshot and would not
    // pick up controls made later.
    const auto controls = w.root.findChildren<QWidget*>();
    int checked = 0;
    for (QWidget* widget : controls) {
        // QAbstractButton takes in check boxes and tool buttons as well as push buttons, so a new
        // control of these kinds is checked without any change here.
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
            qobject_cast<QTreeView*>(widget);
        if (!control) {
            continue;
        }
        ++checked;
        // Trimmed first, so a name made only of spaces counts as missing.
        QVERIFY2(!widget->accessibleName().trimmed().isEmpty(),
                 qPrintable(QStringLiteral("%1 (%2) has no accessible name")
                                .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())));
    }
    // Keeps the loop from passing with next to nothing found.
    QVERIFY(checked >= 5);
    // Buttons that show text are named by it.
    ServerListPanel* list = w.app->server_list();
    QCOMPARE(list->connect_button()->accessibleName(), connect);
    // Compared by text(), because the expected value carries the leading space that the button
    // shows.
    QCOMPARE(list->refresh_button()->text(), refresh);
    QCOMPARE(list->details_button()->accessibleName(), details);
    QCOMPARE(w.app->favorites_panel()->details_button()->accessibleName(), details);
    // The row of buttons under the list has room for every text in every language.
    for (const QPushButton* button : {list->connect_button(), list->add_favorite_button(), list->details_button(),
                                      list->find_driver_button(), list->refresh_button()}) {
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->accessibleName()));
    }
    // The search box and the server list show no label of their own: they are named in the language.
    QCOMPARE(list->filter_bar()->search_box()->accessibleName(), search);
    QCOMPARE(list->view()->accessibleName(), server_list);
}

void TestMainWindow::panels_stand_side_by_side()
{
    Window w;
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    // geometry() is relative to the parent, so these sums hold only while both containers stand in
    // the same coordinates.
    const QRect left = w.app->left_container()->geometry();
    const QRect right = w.app->right_container()->geometry();
    QCOMPARE(left.x(), 15);
    QCOMPARE(right.x() - (left.x() + left.width()), 20);
    // With the right edge at 1085, a right column of at least 320 and the gap of 20, the left one
    // can be at most 730 wide: 1085 - 320 - 20 - 15.
    QVERIFY(right.width() >= 320);
    QCOMPARE(right.x() + right.width(), 1100 - 15);
}

void TestMainWindow::every_language_fits_the_window_data()
{
    QTest::addColumn<QString>("language");
    // Rows come from the program's own language list, so a language added there is tested here
    // too.
    for (const QString& language : interface_languages()) {
        QTest::newRow(qPrintable(language)) << language;
    }
}

// With the shipped font and icons, as players see it: the list's rows of buttons and filters fit
// beside the favorites column, no button is narrower than its text, and the column stays whole
// inside the fixed window.
void TestMainWindow::every_language_fits_the_window()
{
    QFETCH(QString, language);
    // The variable must name a folder two levels below the one that holds images and fonts;
    // /src/tests/data, for example, leads to /src/images.
    const QString source = qEnvironmentVariable("LAPWIRE_TEST_DATA") + QStringLiteral("/../..");
    Window w(QByteArray(R"({"language": ")") + language.toUtf8() + R"("})", [&source](const QString& res) {
        // Neither call overwrites or creates folders: res/images must not exist yet, while
        // res/fonts must already be there without this font.
        QVERIFY(QFile::link(source + QStringLiteral("/images"), res + QStringLiteral("/images")));
        QVERIFY(QFile::copy(source + QStringLiteral("/fonts/RussoOne-Regular.ttf"),
                            res + QStringLiteral("/fonts/RussoOne-Regular.ttf")));
    });
    // Every width below depends on the font, so the test stops here if a substitute would be
    // measured instead.
    QVERIFY(w.app->theme().custom_font_loaded);
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    const QRect right = w.app->right_container()->geometry();
    QCOMPARE(right.x() + right.width(), 1100 - 15);
    // The right edge alone proves little, since a column squeezed below its minimum can still end
    // at 1085 with its contents cut off.
    QVERIFY2(right.width() >= w.app->right_container()->minimumSizeHint().width(),
             qPrintable(QStringLiteral("favorites column %1 of %2 px")
                            .arg(right.width())
                            .arg(w.app->right_container()->minimumSizeHint().width())));
    ServerListPanel* list = w.app->server_list();
    QVERIFY2(list->filter_bar()->width() >= list->filter_bar()->minimumSizeHint().width(),
             qPrintable(QStringLiteral("filter bar %1 of %2 px")
                            .arg(list->filter_bar()->width())
                            .arg(list->filter_bar()->minimumSizeHint().width())));
    for (QPushButton* button : {list->connect_button(), list->add_favorite_button(), list->details_button(),
                                list->find_driver_button(), list->refresh_button()}) {
        QVERIFY2(button->width() >= button->sizeHint().width(),
                 qPrintable(QStringLiteral("%1: %2 of %3 px")
                                .arg(button->accessibleName())
                                .arg(button->width())
                                .arg(button->sizeHint().width())));
    }
}

void TestMainWindow::first_load_starts_half_a_second_after_start()
{
    Window w;
    ServerListPanel* list = w.app->server_list();
    // These three checks see the state the constructor leaves: the status line already speaks of
    // loading, though no load runs and no overlay covers the list. The load begins only once the
    // wait below lets the event loop run.
    QVERIFY(!w.app->load_running());
    QCOMPARE(list->status_text(), QStringLiteral("Loading server list..."));
    QVERIFY(list->loading_overlay()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!list->status_text().startsWith(QStringLiteral("Loading server list")), 5000);
}

void TestMainWindow::keyboard_reaches_every_control_with_a_ring()
{
    Window w;
    // The first load must be over, or its own start could raise the generation that the REFRESH
    // check compares further down.
    w.wait_for_first_load();
    w.root.show();
    w.root.activateWindow();
    // A widget reports focus only while its window is active, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(&w.root));
    // Every button, check box, text box and list takes the focus from Tab.
    int checked = 0;
    for (QWidget* widget : w.root.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
            qobject_cast<QTreeView*>(widget);
        // The clear button inside the search box is for the mouse; Esc does its work.
        if (!control || !widget->isVisible() || widget->parentWidget()->inherits("QLineEdit")) {
            continue;
        }
        ++checked;
        // Tests the single Tab bit, which strong and wheel focus include and click focus lacks.
        QVERIFY2(widget->focusPolicy() & Qt::TabFocus, qPrintable(widget->accessibleName()));
    }
    QVERIFY(checked >= 10);
    // Tab from the search box lands on a control with the accent ring around it; a click leaves none.
    ServerListPanel* list = w.app->server_list();
    QLineEdit* search = list->filter_bar()->search_box();
    QTest::mouseClick(search, Qt::LeftButton);
    QTRY_VERIFY(search->hasFocus());
    QWidget* ring = w.root.findChild<QWidget*>(QStringLiteral("focus_ring"));
    // The ring may not exist before the first keyboard focus, so a null pointer is accepted here
    // and the ring is looked up again after Tab.
    QVERIFY(!ring || ring->isHidden());
    QTest::keyClick(search, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    QVERIFY(next && next != search);
    ring = w.root.findChild<QWidget*>(QStringLiteral("focus_ring"));
    QVERIFY(ring && ring->isVisible());
    // The ring reaches 2 px beyond the control on every side: one at (100, 50) sized 80 x 30 gets
    // a ring at (98, 48) sized 84 x 34. The position is mapped to the window because the control
    // may sit deep inside nested containers.
    QCOMPARE(ring->geometry(), QRect(next->mapTo(&w.root, QPoint(0, 0)), next->size()).adjusted(-2, -2, 2, 2));
    // Enter on the focused REFRESH starts a load, as a click does.
    const auto generation = w.app->load_generation();
    // The focus reason matters: Tab brings up the ring, while focus gained by a click hides it.
    list->refresh_button()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list->refresh_button()->hasFocus());
    QVERIFY(ring->isVisible());
    QTest::keyClick(list->refresh_button(), Qt::Key_Return);
    // The generation grows when a load starts, so this does not wait for the load to end.
    QTRY_VERIFY_WITH_TIMEOUT(w.app->load_generation() > generation, 5000);
    // A click leaves neither the ring nor a frame of the button's own: its edge is its colour.
    QTest::mouseClick(list->connect_button(), Qt::LeftButton);
    QTRY_VERIFY(list->connect_button()->hasFocus());
    QVERIFY(ring->isHidden());
    const QImage face = list->connect_button()->grab().toImage();
    // Takes the fill one pixel in from the corner; the loop then wants the top and bottom rows,
    // corners included, in exactly that colour. A drawn frame or rounded corners would differ.
    const QColor fill = face.pixelColor(1, 1);
    for (int x = 0; x < face.width(); ++x) {
        QCOMPARE(face.pixelColor(x, 0), fill);
        QCOMPARE(face.pixelColor(x, face.height() - 1), fill);
    }
}

// The first two rows fail in different ways, one by status and one by an empty list, and both must
// bring up the guidance. The third repeats the refusal with a key, so the key alone makes the
// difference.
void TestMainWindow::key_guidance_after_a_failed_load_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("guided");
    QTest::newRow("no key, refused by the service") << QString() << 403 << true;
    QTest::newRow("no key, an empty answer") << QString() << 200 << true;
    // A key that is set and fails is a matter for the error box alone.
    QTest::newRow("a key, refused by the service") << KEY << 403 << false;
}

void TestMainWindow::key_guidance_after_a_failed_load()
{
    QFETCH(QString, key);
    QFETCH(int, status);
    QFETCH(bool, guided);
    HttpsStandIn service(HttpsStandIn::Certificate::none);
    QVERIFY(service.listen());
    service.set_response({status, status == 200 ? R"({"response": {"servers": []}})" : "Forbidden"});
    TestAppOptions options;
    // Built after listen(), because it writes the service's address into the config; the service
    // is also declared before the app so that it outlives it.
    options.config = config_for(service, key);
    TestApp w(options);
    ServerListPanel* list = w.app->server_list();
    // Nothing before the load has said anything.
    QVERIFY(!list->api_key_guidance_shown());
    w.wait_for_first_load();
    // The request and its box are as they always were; the guidance comes after them.
    QCOMPARE(service.requests().size(), 1);
    // Holds for all three rows: each failed load shows exactly one box, guided or not.
    QCOMPARE(w.log->entries.size(), 1);
    QCOMPARE(list->api_key_guidance_shown(), guided);
    QVERIFY(!list->loading_overlay_shown());
    // The row with a key ends here, as there is no guidance to look at.
    if (!guided) {
        return;
    }
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    QVERIFY(list->api_key_guidance()->isVisible());
    // The guidance lies exactly over the list, so the list keeps its place and size beneath it.
    QCOMPARE(list->api_key_guidance()->geometry(), list->view()->geometry());
    // It covers the list alone: the favorites, Settings and About are as usable as ever.
    const auto on_screen = [](const QWidget* widget) {
        // Screen coordinates let widgets with different parents be compared.
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    };
    QVERIFY(!on_screen(list->api_key_guidance()).intersects(on_screen(w.app->right_container())));
    QTest::mouseClick(w.app->info_button(), Qt::LeftButton);
    QTRY_VERIFY(w.app->about_window());
    // REFRESH without a key asks again, and the guidance is back after that load too.
    QTest::mouseClick(list->refresh_button(), Qt::LeftButton);
    // Checked without waiting: the click itself must take the guidance down. That also makes its
    // return below proof of the second load and not a leftover of the first.
    QVERIFY(!list->api_key_guidance_shown());
    QTRY_COMPARE_WITH_TIMEOUT(service.requests().size(), 2, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(list->api_key_guidance_shown(), 15000);
}

void TestMainWindow::key_guidance_is_named_and_whole_in_every_language_data()
{
    QTest::addColumn<QString>("language");
    for (const QString& language : interface_languages()) {
        QTest::newRow(qPrintable(language)) << language;
    }
}

void TestMainWindow::key_guidance_is_named_and_whole_in_every_language()
{
    QFETCH(QString, language);
    Window w(QByteArray(R"({"language": ")") + language.toUtf8() + R"("})");
    // The default config has no key, so the first load ends with the guidance on show.
    w.wait_for_first_load();
    ServerListPanel* list = w.app->server_list();
    QVERIFY(list->api_key_guidance_shown());
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    QWidget* guidance = list->api_key_guidance();
    const auto text = [&language](const char* key) { return translate(language, QString::fromLatin1(key)); };
    QStringList shown;
    for (QLabel* label : guidance->findChildren<QLabel*>()) {
        shown << label->text();
        QCOMPARE(label->accessibleName(), label->text());
        // heightForWidth() gives the height the wrapped text needs at the label's present width; a
        // smaller label would cut off its last line.
        QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
    }
    // Compares the whole list, so a fourth label or another order fails too. The outer parentheses
    // keep the macro from splitting the braces at their commas.
    QCOMPARE(shown, (QStringList{text("api_key_needed_title"), text("api_key_needed"), text("api_key_get")}));
    QPushButton* button = list->api_key_settings_button();
    QCOMPARE(button->accessibleName(), upper(text("api_key_enter")));
    QPushButton* link = list->api_key_link();
    QCOMPARE(link->text(), QStringLiteral("steamcommunity.com/dev/apikey"));
    // The translated sentence has a place for the address, filled with the text the link shows, so
    // a screen reader hears both.
    QCOMPARE(link->accessibleName(), text("api_key_where").arg(link->text()));
    for (QPushButton* control : {button, link}) {
        QVERIFY(control->isVisible());
        QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(control->accessibleName()));
        QVERIFY(control->focusPolicy() & Qt::TabFocus);
        // Mapped into the guidance first, since a control partly outside it would be clipped.
        QVERIFY(guidance->rect().contains(QRect(control->mapTo(guidance, QPoint(0, 0)), control->size())));
    }
}

void TestMainWindow::key_guidance_button_opens_settings_at_the_key_field()
{
    Window w;
    w.wait_for_first_load();
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    QTest::mouseClick(w.app->server_list()->api_key_settings_button(), Qt::LeftButton);
    // The window must be there as soon as the click returns, so it has to be opened without a
    // blocking exec(), which would hold up mouseClick() until it closed.
    QDialog* window = w.app->settings_window();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* edit = window->findChild<QLineEdit*>(QStringLiteral("api_key_edit"));
    QVERIFY(edit);
    QTRY_VERIFY(edit->hasFocus());
    // Once more with the window already open: it comes forward with the field still focused.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("apply_btn")), Qt::LeftButton);
    // The old window has to be gone first, or open_settings() would not be tested on a fresh one.
    // The pointer held above is not used again.
    QTRY_VERIFY(!w.app->settings_window());
    w.app->open_settings();
    QVERIFY(QTest::qWaitForWindowActive(w.app->settings_window()));
    // Opened the ordinary way, the field has no focus; without this check the last line could pass
    // without the guidance button doing anything.
    QVERIFY(!w.app->settings_window()->findChild<QLineEdit*>(QStringLiteral("api_key_edit"))->hasFocus());
    QTest::mouseClick(w.app->server_list()->api_key_settings_button(), Qt::LeftButton);
    QTRY_VERIFY(w.app->settings_window()->findChild<QLineEdit*>(QStringLiteral("api_key_edit"))->hasFocus());
}

void TestMainWindow::key_guidance_link_opens_the_key_page()
{
    UrlRecorder browser;
    // The handler holds for the whole process and takes over https links, so the click reaches the
    // recorder and starts no browser. Qt calls the slot by its name, "open".
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    Window w;
    w.wait_for_first_load();
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    QTest::mouseClick(w.app->server_list()->api_key_link(), Qt::LeftButton);
    // Removed before the comparison, because a failing QCOMPARE returns at once and would leave
    // the handler set.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://steamcommunity.com/dev/apikey"))});
}

void TestMainWindow::key_guidance_goes_when_a_key_is_applied()
{
    HttpsStandIn service(HttpsStandIn::Certificate::none);
    QVERIFY(service.listen());
    service.set_response({403, "Forbidden"});
    TestAppOptions options;
    // The address goes into the user config alone, with no key in either file, so the key can only
    // come from the settings window.
    options.config = {};
    options.user_config = config_for(service);
    TestApp w(options);
    w.wait_for_first_load();
    ServerListPanel* list = w.app->server_list();
    QVERIFY(list->api_key_guidance_shown());
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));

    // The list loads at once with the key, and the guidance is gone from that moment on.
    service.set_response({200, R"({"response": {"servers": []}})"});
    QTest::mouseClick(list->api_key_settings_button(), Qt::LeftButton);
    QDialog* window = w.app->settings_window();
    QVERIFY(window);
    auto* edit = window->findChild<QLineEdit*>(QStringLiteral("api_key_edit"));
    // Typed in lower case; the request further down must carry it in upper case.
    QTest::keyClicks(edit, KEY.toLower());
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("apply_btn")), Qt::LeftButton);
    QTRY_VERIFY(!w.app->settings_window());
    // The first load was generation 1. Reading 2 without waiting shows that applying the key
    // started the next load by itself.
    QCOMPARE(w.app->load_generation(), 2u);
    QVERIFY(!list->api_key_guidance_shown());
    QTRY_COMPARE_WITH_TIMEOUT(service.requests().size(), 2, 15000);
    // Index 1 is the second request; the one at 0 went out before there was a key.
    QCOMPARE(QUrlQuery(service.requests().at(1)).queryItemValue(QStringLiteral("key")), KEY);
    // That load's own end (no servers listed) says so in its box; the guidance stays away.
    QTRY_VERIFY_WITH_TIMEOUT(w.app->idle(), 15000);
    // Counts over both loads, so only the empty list of the second may be reported as information;
    // idle() is awaited first because that box comes at the load's end.
    QCOMPARE(w.log->count(QStringLiteral("information")), 1);
    // The same empty answer brings up the guidance when no key is set, as the table above shows,
    // so here the key keeps it away.
    QVERIFY(!list->api_key_guidance_shown());
}

// A history that cannot be written (here its folder's place is taken by a file) is said once in
// the status line; the window works on.
void TestMainWindow::a_paused_history_is_said_in_the_status_line()
{
    TestApp::Options options;
    options.settings = R"({"language": "it"})";
    // A load writes its progress into the same status line and could replace the message this test
    // waits for.
    options.keep_first_load_away = true;
    options.with_history = true;
    options.prepare = [](const QString& res) {
        // An empty file under the folder's name stays on disk after the QFile closes, so the
        // folder cannot be created. It has to be in place before the app opens its history.
        QFile taken(res + QStringLiteral("/../data"));
        QVERIFY(taken.open(QIODevice::WriteOnly));
    };
    TestApp w(options);
    QTRY_COMPARE(w.app->server_list()->status_text(),
                 translate(QStringLiteral("it"), QStringLiteral("history_paused_read_only")));
    // With no history to read, the week is reported as unknown and the app carries on.
    QVERIFY(!w.app->core().activity().week_of_game().known());
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
