// The Steam Web API key in the Settings window: what it shows, what Apply stores and where, what it
// refuses, and the load a new key starts.
#include "support/https_stand_in.h"
#include "support/file_bytes.h"
#include "support/test_app.h"

#include "core/texts.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace lapwire::app;
using namespace lapwire::core;

namespace {

// Thirty-two hexadecimal digits with letters in lower case, so a stored or sent copy shows whether
// it was turned into capitals. The tables cut and stretch this value to make keys that are
// refused.
const QString LOWER_KEY = QStringLiteral("0123456789abcdef0123456789abcdef");
// Made from LOWER_KEY, so it must stay below it: globals in one source file are initialized in the
// order they are defined.
const QString UPPER_KEY = LOWER_KEY.toUpper();
const QByteArray CLOSED_PORT = "http://127.0.0.1:9/x/";

// Looks the expected wording up in the texts themselves, so a reworded text does not break these
// tests. `key` is the name of a text, not an API key.
QString text(const QString& language, const char* key)
{
    return translate(language, QString::fromLatin1(key));
}

// Gives null when the window is missing, when nothing has that object name, and when the widget of
// that name is not a T. The search covers nested widgets too.
template <typename T> T* child(QDialog* window, const char* name)
{
    return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// What the caller expects of the window after Apply. With `open` the helper returns right after
// the click, because waiting for a refused key's window to close would only run into the timeout.
enum class AfterApply { closed, open };

// Opens the window, optionally picks a language, types `typed` into the key field and presses Apply.
void type_key_and_apply(TestApp& w, const QString& typed, const QString& language = QString(),
                        AfterApply after = AfterApply::closed)
{
    w.app->open_settings();
    QDialog* window = w.app->settings_window();
    // A failed check here leaves only this helper: the failure is recorded, but the calling test
    // goes on with its next line.
    QVERIFY(window);
    if (!language.isEmpty()) {
        // The buttons are named after the language code: "de" finds "language_de". The joined
        // string lives until the end of the statement, so the pointer from c_str() holds during
        // the click.
        QTest::mouseClick(child<QRadioButton>(window, ("language_" + language.toStdString()).c_str()), Qt::LeftButton);
    }
    auto* edit = child<QLineEdit>(window, "api_key_edit");
    QVERIFY(edit);
    // Typed key by key as a user would, so the field's own input handling takes part. An empty
    // string types nothing and leaves the field as it was opened.
    QTest::keyClicks(edit, typed);
    QTest::mouseClick(child<QPushButton>(window, "apply_btn"), Qt::LeftButton);
    if (after == AfterApply::closed) {
        // Closing may need the event loop, so this polls until the window is gone instead of
        // checking once.
        QTRY_VERIFY(!w.app->settings_window());
    }
}

// Every text the dialogs showed: the key may appear in none of them.
QString all_dialog_text(const TestApp& w)
{
    QString all;
    // The line breaks keep the end of one text from running into the start of the next, which
    // could otherwise form a match that no dialog showed.
    for (const auto& entry : w.log->entries) {
        all += entry.title + u'\n' + entry.text + u'\n';
    }
    return all;
}

}  // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test: it
// fills the table for the slot of the same name, which then runs once for each row. Each test
// builds its own application, so no row depends on what another one stored.
class TestApiKeySettings final : public QObject {
    Q_OBJECT

private slots:
    void section_has_named_controls_data();
    void section_has_named_controls();
    void valid_key_is_stored_upper_case_data();
    void valid_key_is_stored_upper_case();
    void invalid_key_stores_nothing_data();
    void invalid_key_stores_nothing();
    void unusable_file_is_left_as_it_is_data();
    void unusable_file_is_left_as_it_is();
    void reopened_window_shows_no_key();
    void changed_key_starts_a_load_data();
    void changed_key_starts_a_load();
    void says_where_the_key_is_sent_data();
    void says_where_the_key_is_sent();
    void no_folder_of_the_users_own_stores_no_key();
};

void TestApiKeySettings::section_has_named_controls_data()
{
    QTest::addColumn<QString>("language");
    // The rows come from the program's own list, so an added language is covered without a change
    // here, and a failure names the language.
    for (const QString& language : interface_languages()) {
        QTest::newRow(qPrintable(language)) << language;
    }
}

void TestApiKeySettings::section_has_named_controls()
{
    QFETCH(QString, language);
    // The argument is the content of the settings file, put together around the language: for "de"
    // it reads {"language": "de"}.
    TestApp w(QByteArray(R"({"language": ")") + language.toUtf8() + R"("})");
    w.app->open_settings();
    QDialog* window = w.app->settings_window();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    auto* edit = child<QLineEdit>(window, "api_key_edit");
    QVERIFY(edit);
    QCOMPARE(edit->accessibleName(), text(language, "api_key"));
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QVERIFY(edit->text().isEmpty());
    QStringList labels;
    // The caption is looked for by its words among all labels of the window, not by an object
    // name.
    for (QLabel* label : window->findChildren<QLabel*>()) {
        labels << label->text();
    }
    QVERIFY(labels.contains(text(language, "api_key")));

    // The toggle shows what is typed and hides it again.
    auto* show = child<QCheckBox>(window, "show_key_cb");
    QVERIFY(show);
    QCOMPARE(show->text(), text(language, "show_key"));
    QCOMPARE(show->accessibleName(), show->text());
    QTest::mouseClick(show, Qt::LeftButton);
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(show, Qt::LeftButton);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);

    auto* where = child<QLabel>(window, "api_key_where");
    QVERIFY(where);
    QVERIFY(where->openExternalLinks());
    QVERIFY(where->text().contains(QStringLiteral("href=\"https://steamcommunity.com/dev/apikey\"")));
    // The visible text holds link markup; the accessible name must be the same sentence with the
    // bare address, so that a screen reader does not read out tags.
    QCOMPARE(where->accessibleName(),
             text(language, "api_key_where").arg(QStringLiteral("steamcommunity.com/dev/apikey")));

    // The installation of the tests names a service of its own.
    auto* destination = child<QLabel>(window, "api_key_destination");
    QVERIFY(destination);
    // Only the host is named, without scheme, port or path.
    QCOMPARE(destination->text(), text(language, "api_key_sent_to").arg(QStringLiteral("127.0.0.1")));
    // The host comes from a configuration file, so it must be shown literally and not be
    // interpreted as markup.
    QCOMPARE(destination->textFormat(), Qt::PlainText);
    QCOMPARE(destination->accessibleName(), destination->text());

    // No config.json holds a key in this installation.
    auto* state = child<QLabel>(window, "api_key_state");
    QVERIFY(state);
    QCOMPARE(state->text(), text(language, "api_key_missing"));
    QCOMPARE(state->accessibleName(), state->text());
}

void TestApiKeySettings::valid_key_is_stored_upper_case_data()
{
    QTest::addColumn<QByteArray>("shipped");  // the installation's config.json; none when empty
    QTest::addColumn<QByteArray>("user");     // the per-user config.json; none when empty
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("in_user_folder");  // where the key must land
    QTest::addColumn<QByteArray>("expected");

    // The members are deliberately not in alphabetical order: a writer that sorts them would give
    // alpha, steam_api_url, zeta and fail the byte comparison. The expected text also fixes the
    // indentation of two spaces and the missing line break at the end.
    const QByteArray other_members = "{\"zeta\": 1, \"steam_api_url\": \"" + CLOSED_PORT + "\", \"alpha\": [true]}";
    QTest::newRow("new member goes last, the others keep their order")
        << QByteArray() << other_members << LOWER_KEY << true
        << "{\n  \"zeta\": 1,\n  \"steam_api_url\": \"" + CLOSED_PORT +
            "\",\n  \"alpha\": [\n    true\n  ],\n"
            "  \"steam_api_key\": \"" +
            UPPER_KEY.toLatin1() + "\"\n}";
    // The key is the first member before and after. Removing it and adding it again would move it
    // to the end and fail.
    QTest::newRow("an old key is replaced where it stands")
        << QByteArray()
        << "{\"steam_api_key\": \"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\", \"steam_api_url\": \"" + CLOSED_PORT + "\"}"
        << LOWER_KEY << true
        << "{\n  \"steam_api_key\": \"" + UPPER_KEY.toLatin1() + "\",\n  \"steam_api_url\": \"" + CLOSED_PORT + "\"\n}";
    QTest::newRow("no file yet: a new one in the user folder")
        << QByteArray() << QByteArray() << LOWER_KEY << true
        << "{\n  \"steam_api_key\": \"" + UPPER_KEY.toLatin1() + "\"\n}";
    // Two blanks before and one after make 35 typed characters; only the 32 between them count.
    QTest::newRow("blanks around the key are dropped")
        << QByteArray() << QByteArray() << QStringLiteral("  ") + LOWER_KEY + QStringLiteral(" ") << true
        << "{\n  \"steam_api_key\": \"" + UPPER_KEY.toLatin1() + "\"\n}";
    // The installation's file is shared by every user of the computer: it is never rewritten.
    QTest::newRow("beside the installation's file, the key goes to the user's")
        << "{\"steam_api_url\": \"" + CLOSED_PORT + "\"}" << QByteArray("{\"mine\": 1}") << LOWER_KEY << true
        << "{\n  \"mine\": 1,\n  \"steam_api_key\": \"" + UPPER_KEY.toLatin1() + "\"\n}";
    // A key in the installation's file neither blocks the user's own key nor is changed by it.
    QTest::newRow("the installation's file holds a key: the user's own is stored beside it")
        << "{\"steam_api_url\": \"" + CLOSED_PORT + "\", \"steam_api_key\": \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\"}"
        << QByteArray() << LOWER_KEY << true << "{\n  \"steam_api_key\": \"" + UPPER_KEY.toLatin1() + "\"\n}";
}

void TestApiKeySettings::valid_key_is_stored_upper_case()
{
    QFETCH(QByteArray, shipped);
    QFETCH(QByteArray, user);
    QFETCH(QString, typed);
    QFETCH(bool, in_user_folder);
    QFETCH(QByteArray, expected);
    TestAppOptions options;
    options.config = shipped;
    options.user_config = user;
    // Without the load at startup, nothing but Apply acts on the files and dialogs that are
    // checked below.
    options.keep_first_load_away = true;
    TestApp w(options);

    type_key_and_apply(w, typed, QStringLiteral("de"));
    const QString written = (in_user_folder ? w.user_dir() : w.res_dir()) + QStringLiteral("/config.json");
    const QString untouched = (in_user_folder ? w.res_dir() : w.user_dir()) + QStringLiteral("/config.json");
    QCOMPARE(read_bytes(written), expected);
    // The folder that must not be written to keeps its exact bytes. Where the row gives it no
    // file, the expected bytes are empty, so a file with content turning up there fails.
    QCOMPARE(read_bytes(untouched), in_user_folder ? shipped : user);
    // On Unix, Qt reports the rights of the current user beside those of the owner, so the user
    // bits are masked out first. What remains must be reading and writing for the owner alone,
    // mode 600: the file holds a key that other accounts must not read.
    QCOMPARE(QFile::permissions(written) & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(w.log->entries.size(), 0);
    // The other settings were applied with it.
    QCOMPARE(w.app->current_language(), QStringLiteral("de"));
}

void TestApiKeySettings::invalid_key_stores_nothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("warned");
    QTest::newRow("31 characters") << LOWER_KEY.left(31) << true;
    // A field that silently cut its input to 32 characters would turn this into a valid key. The
    // test also compares the field with the text as typed, so such a cut shows.
    QTest::newRow("33 characters") << LOWER_KEY + u'a' << true;
    // The length is right, 31 + 1 = 32, so only the check of the characters can refuse it.
    QTest::newRow("not hexadecimal") << LOWER_KEY.left(31) + u'g' << true;
    // 16 + 1 + 16 = 33 characters. Dropping the inner blank would leave a valid key, so this row
    // shows that blanks are removed only at the ends.
    QTest::newRow("a space inside") << LOWER_KEY.left(16) + u' ' + LOWER_KEY.mid(16) << true;
    // 16 + 1 + 15 = 32 characters: the length fits, and only the blank itself is wrong.
    QTest::newRow("a space inside instead of a character") << LOWER_KEY.left(16) + u' ' + LOWER_KEY.mid(17) << true;
    QTest::newRow("empty leaves the key alone") << QString() << false;
    QTest::newRow("blanks only leave the key alone") << QStringLiteral("   ") << false;
}

void TestApiKeySettings::invalid_key_stores_nothing()
{
    QFETCH(QString, typed);
    QFETCH(bool, warned);
    // A stored key that differs from the typed ones, so that replacing it, removing it or merely
    // reformatting the file changes the bytes.
    const QByteArray before =
        "{\"steam_api_key\": \"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\", \"steam_api_url\": \"" + CLOSED_PORT + "\"}";
    TestAppOptions options;
    options.config = {};
    options.user_config = before;
    options.keep_first_load_away = true;
    TestApp w(options);

    type_key_and_apply(w, typed, QStringLiteral("fr"), warned ? AfterApply::open : AfterApply::closed);
    QCOMPARE(read_bytes(w.user_dir() + QStringLiteral("/config.json")), before);
    if (warned) {
        // The window stays open after the message with the text as typed, to be corrected.
        QDialog* window = w.app->settings_window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(child<QLineEdit>(window, "api_key_edit")->text(), typed);
        // The cursor must be back in the key field, ready for the correction.
        QCOMPARE(window->focusWidget(), child<QLineEdit>(window, "api_key_edit"));
    }
    QCOMPARE(w.log->count(QStringLiteral("warning")), warned ? 1 : 0);
    // Equal to the number of warnings above, so no dialog of another kind appeared.
    QCOMPARE(w.log->entries.size(), warned ? 1 : 0);
    if (warned) {
        // The warning is expected in English although French was picked in the same Apply and is
        // the current language afterwards.
        QCOMPARE(w.log->last(QStringLiteral("warning"))->text, text(QStringLiteral("en"), "api_key_invalid"));
    }
    // Rows with nothing but blanks are left out, because each string contains the empty string and
    // the search would always succeed.
    QVERIFY(typed.trimmed().isEmpty() || !all_dialog_text(w).contains(typed.trimmed(), Qt::CaseInsensitive));
    // The rest of the window still applies, and the message says so.
    QCOMPARE(w.app->current_language(), QStringLiteral("fr"));
    if (warned) {
        // Corrected, the key is stored and the window closes.
        auto* edit = child<QLineEdit>(w.app->settings_window(), "api_key_edit");
        // The refused text is still in the field; without clearing it, the new key would be added
        // to it.
        edit->clear();
        QTest::keyClicks(edit, LOWER_KEY);
        QTest::mouseClick(child<QPushButton>(w.app->settings_window(), "apply_btn"), Qt::LeftButton);
        QTRY_VERIFY(!w.app->settings_window());
        QVERIFY(read_bytes(w.user_dir() + QStringLiteral("/config.json")).contains(UPPER_KEY.toLatin1()));
        // The count runs from the start of the test: still one means that the corrected key raised
        // no second warning.
        QCOMPARE(w.log->count(QStringLiteral("warning")), 1);
    }
}

void TestApiKeySettings::unusable_file_is_left_as_it_is_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("{\"steam_api_url\": \"http://127.0.0.1:9/x/\",");
    // Valid JSON that even contains the member's name, but as an array it has no place for a
    // member.
    QTest::newRow("not an object") << QByteArray("[\"steam_api_key\"]");
    // An empty object behind the three bytes of a UTF-8 mark. It must be left alone, not rewritten
    // without the mark.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}");
}

void TestApiKeySettings::unusable_file_is_left_as_it_is()
{
    QFETCH(QByteArray, content);
    TestAppOptions options;
    options.config = {};
    options.user_config = content;
    options.keep_first_load_away = true;
    TestApp w(options);

    // Unlike a refused key, a valid key that cannot be stored does not keep the window open: the
    // helper waits for it to close.
    type_key_and_apply(w, LOWER_KEY);
    const QString path = w.user_dir() + QStringLiteral("/config.json");
    QCOMPARE(read_bytes(path), content);
    QCOMPARE(w.log->entries.size(), 1);
    const DialogLog::Entry* error = w.log->last(QStringLiteral("error"));
    QVERIFY(error);
    // Only the start is compared, because details such as the path of the file follow the fixed
    // wording.
    QVERIFY2(error->text.startsWith(text(QStringLiteral("en"), "api_key_not_saved")), qPrintable(error->text));
    QVERIFY2(error->text.contains(path), qPrintable(error->text));
    QVERIFY(!all_dialog_text(w).contains(LOWER_KEY, Qt::CaseInsensitive));
}

void TestApiKeySettings::reopened_window_shows_no_key()
{
    TestAppOptions options;
    options.config = {};
    options.user_config = "{\"steam_api_url\": \"" + CLOSED_PORT + "\"}";
    options.keep_first_load_away = true;
    TestApp w(options);
    type_key_and_apply(w, LOWER_KEY);

    w.app->open_settings();
    QDialog* window = w.app->settings_window();
    QVERIFY(window);
    QVERIFY(child<QLineEdit>(window, "api_key_edit")->text().isEmpty());
    QCOMPARE(child<QLabel>(window, "api_key_state")->text(), text(QStringLiteral("en"), "api_key_set"));
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Widgets without a text property give an empty string here, so all kinds can be searched
        // in the same way.
        const QString shown = widget->property("text").toString() + widget->accessibleName() + widget->toolTip();
        // A failure names the widget but does not print its text.
        QVERIFY2(!shown.contains(UPPER_KEY, Qt::CaseInsensitive), qPrintable(widget->objectName()));
    }
    // An empty field on Apply keeps the stored key.
    QTest::mouseClick(child<QPushButton>(window, "apply_btn"), Qt::LeftButton);
    QTRY_VERIFY(!w.app->settings_window());
    QVERIFY(read_bytes(w.user_dir() + QStringLiteral("/config.json")).contains(UPPER_KEY.toLatin1()));
}

void TestApiKeySettings::changed_key_starts_a_load_data()
{
    QTest::addColumn<QString>("stored");  // the key config.json holds before; none when empty
    QTest::addColumn<QString>("typed");
    // Requests after the one that the load at startup makes.
    QTest::addColumn<int>("new_requests");
    QTest::newRow("first key") << QString() << LOWER_KEY << 1;
    QTest::newRow("another key") << QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF") << LOWER_KEY << 1;
    // Keys are stored in capitals, so the typed one equals the stored one once converted, and
    // nothing has changed.
    QTest::newRow("the same key in other case") << UPPER_KEY << LOWER_KEY << 0;
    QTest::newRow("nothing typed") << UPPER_KEY << QString() << 0;
    QTest::newRow("refused key") << QString() << LOWER_KEY.left(20) << 0;
}

void TestApiKeySettings::changed_key_starts_a_load()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(int, new_requests);
    HttpsStandIn service(HttpsStandIn::Certificate::none);
    QVERIFY(service.listen());
    service.set_response({200, R"({"response": {"servers": []}})"});
    // The service's address goes into the configuration, so the service must be listening before
    // this line.
    nlohmann::ordered_json config = {{"steam_api_url", service.service_url().toString().toStdString()}};
    if (!stored.isEmpty()) {
        config["steam_api_key"] = stored.toStdString();
    }
    TestAppOptions options;
    options.config = {};
    options.user_config = QByteArray::fromStdString(config.dump());
    TestApp w(options);
    // Here the load at startup does run. It has to end first, or its request could be mistaken for
    // one that the new key started.
    w.wait_for_first_load();
    QCOMPARE(service.requests().size(), 1);

    // Comparing lengths is enough for this table: its only refused key has 20 characters instead
    // of 32. An empty field is no refusal, and the window closes.
    const bool refused = !typed.isEmpty() && typed.size() != LOWER_KEY.size();  // the window stays open
    type_key_and_apply(w, typed, QString(), refused ? AfterApply::open : AfterApply::closed);
    if (new_requests == 0) {
        // Nothing was started: no load runs, none is waiting to report.
        QVERIFY(!w.app->load_running());
        // Still the number of the load at startup: no other load was begun, not even one that has
        // already ended.
        QCOMPARE(w.app->load_generation(), 1u);
        QCOMPARE(service.requests().size(), 1);
        return;
    }
    // The request is sent asynchronously, so the count is polled for up to 15 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(service.requests().size(), 2, 15000);
    // The second request must carry the new key, in capitals although it was typed in lower case.
    QCOMPARE(QUrlQuery(service.requests().at(1)).queryItemValue(QStringLiteral("key")), UPPER_KEY);
    QCOMPARE(w.app->load_generation(), 2u);
}

void TestApiKeySettings::says_where_the_key_is_sent_data()
{
    QTest::addColumn<QByteArray>("shipped");  // the installation's config.json; none when empty
    QTest::addColumn<QByteArray>("user");     // the per-user config.json; none when empty
    QTest::addColumn<QString>("host");        // the host the window names; none when empty
    QTest::addColumn<bool>("keeps_size");     // as tall as without a notice; else it grows by the notice's lines
    // The port is there to show that the notice leaves it out and names the host alone.
    const QByteArray proxy = R"({"steam_api_url": "https://steam-proxy.example.net:8443/IGameServersService/"})";
    QTest::newRow("the installation names another service")
        << proxy << QByteArray() << QStringLiteral("steam-proxy.example.net") << false;
    QTest::newRow("a short host: one line") << QByteArray("{\"steam_api_url\": \"" + CLOSED_PORT + "\"}")
                                            << QByteArray() << QStringLiteral("127.0.0.1") << false;
    // Long enough to test the wrapping: at the fixed window width, the label must get the height
    // that its lines need.
    QTest::newRow("a long host name")
        << QByteArray(R"({"steam_api_url": "https://lapwire-web-api-relay.build-farm.eu-west-3.example.org/x/"})")
        << QByteArray() << QStringLiteral("lapwire-web-api-relay.build-farm.eu-west-3.example.org") << false;
    QTest::newRow("the installation's address wins over the user's")
        << proxy << QByteArray(R"({"steam_api_url": "https://api.steampowered.com/x/"})")
        << QStringLiteral("steam-proxy.example.net") << false;
    // Host names do not depend on case, so this spelling counts as the usual service and needs no
    // notice.
    QTest::newRow("the installation names Valve's service")
        << QByteArray(R"({"steam_api_url": "https://API.SteamPowered.com/IGameServersService/GetServerList/v1/"})")
        << QByteArray() << QString() << true;
    // A Cyrillic "а" that looks like Valve's host is shown in its ASCII form.
    QTest::newRow("a look-alike of Valve's host")
        << QByteArray("{\"steam_api_url\": \"https://\xD0\xB0pi.steampowered.com/x/\"}") << QByteArray()
        << QStringLiteral("xn--pi-6kc.steampowered.com") << false;
    // The user chose this address, so no notice is expected even though the host is a different
    // one.
    QTest::newRow("the user's own file names the service")
        << QByteArray() << QByteArray(R"({"steam_api_url": "https://steam-proxy.example.net/x/"})") << QString()
        << true;
    QTest::newRow("no address: Valve's service") << QByteArray("{}") << QByteArray() << QString() << true;
    // Plain HTTP to a remote host is not accepted, while the loopback address above is. The
    // address is dropped, so there is no other host to name.
    QTest::newRow("an address that may not carry the key is not used")
        << QByteArray(R"({"steam_api_url": "http://steam-proxy.example.net/x/"})") << QByteArray() << QString() << true;
}

void TestApiKeySettings::says_where_the_key_is_sent()
{
    QFETCH(QByteArray, shipped);
    QFETCH(QByteArray, user);
    QFETCH(QString, host);
    QFETCH(bool, keeps_size);
    TestAppOptions options;
    options.config = shipped;
    options.user_config = user;
    options.keep_first_load_away = true;
    TestApp w(options);
    w.app->open_settings();
    QDialog* window = w.app->settings_window();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* destination = child<QLabel>(window, "api_key_destination");
    // A label that was never created and one without text both count as no notice.
    QCOMPARE(destination ? destination->text() : QString(),
             host.isEmpty() ? QString() : text(QStringLiteral("en"), "api_key_sent_to").arg(host));
    // The heights below can be compared only at equal width, since the width decides how the texts
    // wrap.
    QCOMPARE(window->width(), 400);
    int plain_height = 0;
    {
        // A second application without a notice gives the height to compare with, instead of a
        // fixed number that would depend on fonts. The block ends it before the comparison.
        TestAppOptions plain;
        plain.config = QByteArray("{}");
        plain.keep_first_load_away = true;
        TestApp without_notice(plain);
        without_notice.app->open_settings();
        plain_height = without_notice.app->settings_window()->height();
    }
    if (keeps_size) {
        QCOMPARE(window->height(), plain_height);
    } else {
        QVERIFY(window->height() > plain_height);
    }
    // The notice's lines and nothing more: no empty band below the choices.
    QCOMPARE(window->height(), window->layout()->totalHeightForWidth(window->width()));
    // Every line of the key section whole, and inside the window.
    for (const char* name : {"api_key_where", "api_key_destination", "api_key_state"}) {
        // The destination label may be absent when there is no notice; it is then skipped.
        if (const auto* label = child<QLabel>(window, name)) {
            // A wrapped label needs more height the narrower it is, so the height is checked
            // against what its present width demands.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), name);
            // A label's position is relative to its parent, so it is converted to the window's
            // coordinates first.
            QVERIFY2(window->rect().contains(QRect(label->mapTo(window, QPoint(0, 0)), label->size())), name);
        }
    }
}

// Where no settings folder of the user's own was found, the user's files share the installation's
// folder: the key would be written into the config.json every user of the computer reads.
void TestApiKeySettings::no_folder_of_the_users_own_stores_no_key()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QByteArray shipped = "{\"steam_api_url\": \"" + CLOSED_PORT + "\"}";
    // Written before the application is built, so that it is already there at startup.
    write_bytes(folder + QStringLiteral("/config.json"), shipped);
    auto log = std::make_shared<DialogLog>();
    // The same folder serves as the user's and the installation's, which is what makes storing the
    // key impossible.
    AppPaths paths{folder, folder, folder + QStringLiteral("/fonts")};
    BrowserCoreOptions held;
    // Emptying the option keeps the load at startup from running.
    held.first_load.reset();
    AppUnderTest app(paths, std::make_unique<RecordingDialogs>(log), held);

    app.open_settings();
    QDialog* window = app.settings_window();
    QVERIFY(window);
    QTest::mouseClick(child<QRadioButton>(window, "language_it"), Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>(window, "api_key_edit"), LOWER_KEY);
    QTest::mouseClick(child<QPushButton>(window, "apply_btn"), Qt::LeftButton);
    QTRY_VERIFY(!app.settings_window());

    QCOMPARE(log->entries.size(), 1);
    const DialogLog::Entry* error = log->last(QStringLiteral("error"));
    QVERIFY(error);
    QCOMPARE(error->text, text(QStringLiteral("en"), "api_key_no_user_folder"));
    // Byte for byte the shared file from before, so neither the key nor new formatting got into
    // it.
    QCOMPARE(read_bytes(folder + QStringLiteral("/config.json")), shipped);
    // The pattern ends in a star so that leftovers such as a config.json.tmp would be found as
    // well. settings.json is expected, because the language is still saved.
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.json*")}, QDir::Files),
             (QStringList{QStringLiteral("config.json"), QStringLiteral("settings.json")}));
    QVERIFY(!read_bytes(folder + QStringLiteral("/settings.json")).contains(UPPER_KEY.toLatin1()));
    // The other settings still apply.
    QCOMPARE(app.current_language(), QStringLiteral("it"));
}

// Supplies main() with the application object that widgets need. The moc file included after it
// holds the meta-object code of the class above, which is necessary because the class is declared
// in a source file and not in a header.
QTEST_MAIN(TestApiKeySettings)
#include "test_api_key_settings.moc"
