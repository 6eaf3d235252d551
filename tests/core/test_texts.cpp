// The interface texts and their lookup.
#include "core/texts.h"

#include <QtTest>

using namespace lapwire::core;

class TestTexts final : public QObject {
    Q_OBJECT

private slots:
    void every_language_has_every_key();
    void failure_texts_fill_the_same_places();
    void fixed_texts_read_the_same_in_every_language_data();
    void fixed_texts_read_the_same_in_every_language();
    void lookup_data();
    void lookup();
    void loading_texts_start_with_the_recognised_words();
    void upper_case_follows_unicode();
    void password_prompt_quotes_the_name_on_one_line_data();
    void password_prompt_quotes_the_name_on_one_line();
};

void TestTexts::every_language_has_every_key()
{
    const TextTable& english = TRANSLATIONS.value(QStringLiteral("en"));
    // The shown texts, the add-by-hand button, three spoken names, six refusals, the search box's
    // hint, the empty result's line, the details window's 22, the key section's nine, the find
    // window's eleven, the live-updates choice, the missing key's four, the desktop notifications'
    // seven, the notifications section's five, the recent servers' six times ago, the friend
    // action's four, the server list's two about friends, the find window's seven about friends, the
    // recent servers' view's eight, the summary of friends' four forms and the unreadable
    // favorites' two, why a join did not start (seven) and why the Web API gave no list (twelve),
    // the seat wait's password asked for with no window open, the tray's eleven (its counts in
    // the singular and the plural), its five in the Settings window and the two failures to start
    // with the computer, when people race (37: the summaries, the days, the charts and their
    // window), the notifications' Join, the favorites' notification choices (eight) and the
    // history of player counts' eight (its button, cleared, five pauses, the file kept aside).
    QCOMPARE(english.size(), 243);
    for (const QString& language : interface_languages()) {
        QVERIFY2(TRANSLATIONS.contains(language), qPrintable(language));
        const TextTable& table = TRANSLATIONS.value(language);
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            QVERIFY2(table.contains(it.key()), qPrintable(language + u' ' + it.key()));
            QVERIFY2(!table.value(it.key()).isEmpty(), qPrintable(language + u' ' + it.key()));
        }
        QCOMPARE(table.size(), english.size());
        QCOMPARE(table.value(QStringLiteral("title")), QStringLiteral("Lapwire - Orvanti"));
        // The link to the key page goes where %1 stands.
        QCOMPARE(table.value(QStringLiteral("api_key_where")).count(QStringLiteral("%1")), 1);
        // A notification's body names the server, the track and the players, each once.
        for (const char* marker : {"%1", "%2", "%3"}) {
            QCOMPARE(table.value(QStringLiteral("notify_body")).count(QString::fromLatin1(marker)), 1);
        }
        // How many friends drive, and of how many, each once.
        for (const char* marker : {"%1", "%2"}) {
            QVERIFY2(table.value(QStringLiteral("friends_driving")).count(QString::fromLatin1(marker)) == 1,
                     qPrintable(language + QStringLiteral(" friends_driving")));
        }
        // The count of minutes, hours or days goes where %1 stands, the friends' names likewise;
        // the date format makes a date.
        for (const char* key : {"minutes_ago", "hours_ago", "days_ago", "friends_on_server", "recent_not_saved"}) {
            QVERIFY2(table.value(QString::fromLatin1(key)).count(QStringLiteral("%1")) == 1,
                     qPrintable(language + u' ' + QString::fromLatin1(key)));
        }
        const QString date = QDate(2026, 3, 9).toString(table.value(QStringLiteral("date_format")));
        QVERIFY2(date.contains(QStringLiteral("2026")) && date.contains(QStringLiteral("03")) &&
                     date.contains(QStringLiteral("09")),
                 qPrintable(language + u' ' + date));
        const QString change = table.value(QStringLiteral("change_password"));
        QCOMPARE(change, change.toUpper());
        // The load's own reports read the same in every language, and no table hides them.
        for (auto it = SAME_IN_EVERY_LANGUAGE.cbegin(); it != SAME_IN_EVERY_LANGUAGE.cend(); ++it) {
            QVERIFY2(!table.contains(it.key()), qPrintable(language + u' ' + it.key()));
            QCOMPARE(translate(language, it.key()), it.value());
        }
    }
    QCOMPARE(SAME_IN_EVERY_LANGUAGE.size(), 36);
    QCOMPARE(translate(QStringLiteral("fr"), QStringLiteral("api_http_status")).arg(403),
             QStringLiteral("❌ Steam API Fehler (HTTP 403)"));
}

// Why a join did not start or the Web API gave no list: each language takes the same values.
void TestTexts::failure_texts_fill_the_same_places()
{
    const TextTable& english = TRANSLATIONS.value(QStringLiteral("en"));
    int failure_texts = 0;
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        if (!it.key().startsWith(QStringLiteral("join_")) && !it.key().startsWith(QStringLiteral("api_"))) {
            continue;
        }
        ++failure_texts;
        for (const QString& language : interface_languages()) {
            const QString text = TRANSLATIONS.value(language).value(it.key());
            for (const char* marker : {"%1", "%2"}) {
                QVERIFY2(text.count(QString::fromLatin1(marker)) == it.value().count(QString::fromLatin1(marker)),
                         qPrintable(language + u' ' + it.key()));
            }
        }
    }
    QVERIFY(failure_texts >= 19);
    const Wording link{QStringLiteral("join_not_started"), {QStringLiteral("steam %2"), QStringLiteral("gone")}};
    QCOMPARE(link.in_english(), QStringLiteral("Could not start steam %2: gone"));
    const auto german = [](const QString& key) { return translate(QStringLiteral("de"), key); };
    QCOMPARE(as_it_came(QStringLiteral("50% done")).in(german), QStringLiteral("50% done"));
}

// The texts that stay German or English whatever the language, word for word: the load's reports,
// adding by hand, the VR headings, the About window, the missing Steam, a nameless favorite and
// the printed lines.
void TestTexts::fixed_texts_read_the_same_in_every_language_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    const std::pair<const char*, const char*> fixed[] = {
        {"loading_ams2_servers", "Lade AMS2 Server von Steam..."},
        {"asking_api_for_app", "Frage Steam API ab (AppID %1)..."},
        {"no_servers_title", "Keine Server"},
        {"no_servers_text", "Steam hat keine aktiven AMS2 Server gemeldet.\n\nMögliche Gründe:\n"
                            "- Keine öffentlichen Server online\n- Server sind nicht öffentlich gelistet\n"
                            "- Spiel nutzt Peer-to-Peer\n\nNutze 'Manuell Hinzufügen' für bekannte Server."},
        {"api_http_status", "❌ Steam API Fehler (HTTP %1)"},
        {"api_error_title", "API-Fehler"},
        {"api_http_text", "Steam Web API hat mit Fehlercode %1 geantwortet.\n\nMöglicherweise ist der API Key "
                          "ungültig oder\ndie Anfrage wurde blockiert."},
        {"load_failed_status", "❌ Fehler: %1"},
        {"manual_first_title", "AMS2 Server Hinzufügen"},
        {"manual_title", "Server Hinzufügen"},
        {"manual_name", "Server Name:"},
        {"manual_ip", "Server IP-Adresse:"},
        {"manual_port", "Server Port:"},
        {"manual_password", "Passwort (optional, leer lassen wenn kein Passwort):"},
        {"vr_heading", "VR Mode"},
        {"vr_type", "VR Type:"},
        {"about_title", "Info"},
        {"about_program", "Lapwire"},
        {"about_version", "v%1"},
        {"about_website", "Website:"},
        {"about_close", "Close"},
        {"steam_not_found", "Steam installation not found!"},
        {"unnamed_favorite", "Unbekannt"},
        {"line_favorites_unreadable", "Fehler beim Laden der Favoriten: %1"},
        {"line_settings_unreadable", "Error loading settings: %1"},
        {"line_settings_not_saved", "Error saving settings: %1"},
        {"line_dark_title_bar", "Could not set dark title bar: %1"},
        {"line_app_icon", "Could not load app icon: %1"},
        {"line_icon", "Could not load icon %1: %2"},
        {"line_settings_icon", "Could not load settings icon: %1"},
        {"line_favorites_headline_icon", "Could not load favorites headline icon: %1"},
        {"line_info_icon", "Could not load info icon: %1"},
    };
    for (const QString& language : interface_languages()) {
        for (const auto& [key, text] : fixed) {
            QTest::addRow("%s %s", qPrintable(language), key)
                << language << QString::fromLatin1(key) << QString::fromUtf8(text);
        }
    }
}

void TestTexts::fixed_texts_read_the_same_in_every_language()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QCOMPARE(translate(language, key), text);
}

void TestTexts::lookup_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("english") << "en"
                             << "connect"
                             << "Connect";
    QTest::newRow("german loading") << "de"
                                    << "loading"
                                    << "Lade Serverliste...";
    QTest::newRow("french servers loaded") << "fr"
                                           << "servers_loaded"
                                           << "serveurs AMS2 chargés";
    QTest::newRow("spanish already") << "es"
                                     << "already_in_favorites"
                                     << "¡ya está en favoritos!";
    QTest::newRow("italian remove") << "it"
                                    << "remove_favorite_confirm"
                                    << "rimuovere dai preferiti?";
    QTest::newRow("german change password") << "de"
                                            << "change_password"
                                            << "PASSWORT ÄNDERN";
    QTest::newRow("unknown language gives english") << "pt"
                                                    << "refresh"
                                                    << "Refresh";
    QTest::newRow("empty language gives english") << ""
                                                  << "refresh"
                                                  << "Refresh";
    QTest::newRow("unknown key gives the key") << "de"
                                               << "no_such_key"
                                               << "no_such_key";
}

void TestTexts::lookup()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QTEST(translate(language, key), "expected");
}

void TestTexts::loading_texts_start_with_the_recognised_words()
{
    const QStringList words = {"Loading", "Lade", "Chargement", "Cargando", "Caricamento"};
    for (qsizetype i = 0; i < interface_languages().size(); ++i) {
        const QString language = interface_languages().at(i);
        for (const char* key : {"loading", "loading_steam", "loading_api"}) {
            QVERIFY2(translate(language, QString::fromLatin1(key)).startsWith(words.at(i)),
                     qPrintable(language + u' ' + QString::fromLatin1(key)));
        }
    }
}

void TestTexts::upper_case_follows_unicode()
{
    QCOMPARE(upper(QStringLiteral("Zu Favoriten hinzufügen")), QStringLiteral("ZU FAVORITEN HINZUFÜGEN"));
    QCOMPARE(upper(QStringLiteral("Añadir a favoritos")), QStringLiteral("AÑADIR A FAVORITOS"));
    QCOMPARE(upper(QStringLiteral("straße")), QStringLiteral("STRASSE"));
}

void TestTexts::password_prompt_quotes_the_name_on_one_line_data()
{
    // Whatever a server calls itself, or a hand-edited favorites.json, the prompt is the line
    // naming the server and the hint under it: no name adds a line that seems to ask for
    // something else, turns the text around, or pushes the hint out of the box.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("required");
    const QString forged = QStringLiteral("Alpha\n(Leave empty if no password)\n\nSteam login password required:");
    const QString forged_quoted = QStringLiteral("Alpha (Leave empty if no password)  Steam login password re…");
    QTest::newRow("en plain") << "en" << QStringLiteral("Locked <Server>")
                              << QStringLiteral("Password for Locked <Server>:\n(Leave empty if no password)") << false;
    QTest::newRow("en forged lines") << "en" << forged
                                     << QStringLiteral("Password for ") + forged_quoted +
            QStringLiteral(":\n(Leave empty if no password)")
                                     << false;
    QTest::newRow("de forged lines") << "de" << forged
                                     << QStringLiteral("Passwort für ") + forged_quoted +
            QStringLiteral(":\n(Leer lassen, wenn kein Passwort)")
                                     << false;
    QTest::newRow("fr forged lines") << "fr" << forged
                                     << QStringLiteral("Mot de passe pour ") + forged_quoted +
            QStringLiteral(":\n(Laisser vide s'il n'y a pas de mot de passe)")
                                     << false;
    QTest::newRow("es forged lines") << "es" << forged
                                     << QStringLiteral("Contraseña para ") + forged_quoted +
            QStringLiteral(":\n(Déjalo vacío si no hay contraseña)")
                                     << false;
    QTest::newRow("it forged lines") << "it" << forged
                                     << QStringLiteral("Password per ") + forged_quoted +
            QStringLiteral(":\n(Lascia vuoto se non c'è password)")
                                     << false;
    QTest::newRow("en separators, NEL and CR LF")
        << "en" << QStringLiteral("A\u2028B\u2029C\u0085D\r\nE")
        << QStringLiteral("Password for A B C D  E:\n(Leave empty if no password)") << false;
    QTest::newRow("en right-to-left override dropped")
        << "en" << QStringLiteral("Alpha \u202E:drowssap maetS")
        << QStringLiteral("Password for Alpha :drowssap maetS:\n(Leave empty if no password)") << false;
    QTest::newRow("en 60 characters stay whole")
        << "en" << QString(60, u'n')
        << QStringLiteral("Password for ") + QString(60, u'n') + QStringLiteral(":\n(Leave empty if no password)")
        << false;
    QTest::newRow("en 61 characters end in an ellipsis")
        << "en" << QString(61, u'n')
        << QStringLiteral("Password for ") + QString(59, u'n') + QStringLiteral("…:\n(Leave empty if no password)")
        << false;
    QTest::newRow("en astral characters are not split") << "en" << QStringLiteral("\U0001F3C1").repeated(70)
                                                        << QStringLiteral("Password for ") +
            QStringLiteral("\U0001F3C1").repeated(59) + QStringLiteral("…:\n(Leave empty if no password)")
                                                        << false;
    // Where an empty answer is refused (a protected server's seat wait or join), the prompt does not
    // offer it.
    QTest::newRow("en required: no hint")
        << "en" << forged << QStringLiteral("Password for ") + forged_quoted + u':' << true;
    QTest::newRow("de required: no hint")
        << "de" << QStringLiteral("Locked") << QStringLiteral("Passwort für Locked:") << true;
}

void TestTexts::password_prompt_quotes_the_name_on_one_line()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QFETCH(bool, required);
    const Translate t = [&language](const QString& key) { return translate(language, key); };
    const QString prompt = join_password_prompt(t, name, required ? PasswordNeed::required : PasswordNeed::optional);
    QCOMPARE(prompt, expected);
    QCOMPARE(prompt.count(u'\n'), required ? 0 : 1);
}

QTEST_GUILESS_MAIN(TestTexts)
#include "test_texts.moc"
