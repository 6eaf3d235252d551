// The interface texts and their lookup.
#include "core/texts.h"

#include <QtTest>

class TestTexts final : public QObject {
    Q_OBJECT

private slots:
    void every_language_has_every_key();
    void lookup_data();
    void lookup();
    void loading_texts_start_with_the_recognised_words();
    void upper_case_follows_unicode();
};

void TestTexts::every_language_has_every_key()
{
    const TextTable& english = TRANSLATIONS.value(QStringLiteral("en"));
    QCOMPARE(english.size(), 100);  // the shown texts, the add-by-hand button, three spoken names, four
                                    // refusals, the search box's hint, the empty result's line, the
                                    // details window's 22, the key section's nine, the find window's
                                    // ten and the live-updates choice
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
        const QString change = table.value(QStringLiteral("change_password"));
        QCOMPARE(change, change.toUpper());
    }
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

QTEST_GUILESS_MAIN(TestTexts)
#include "test_texts.moc"
