// favorite_alerts.json, the favorites' own choices of when a notification tells they have
// drivers: what is written byte for byte, what is read back, a missing file, files that cannot be
// used and the values no version writes, and how the choices follow the favorites list.
#include "favorites/favorite_alerts.h"
#include "favorites/favorites_book.h"
#include "favorites/user_lists.h"

#include "core/server_record.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lapwire::core;
using namespace lapwire::favorites;

namespace {

QString key(const char* ip, const char* port)
{
    return ServerRecord::make_address_key(QString::fromLatin1(ip), QString::fromLatin1(port));
}

QStringList copies_in(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("favorite_alerts.json.unreadable-*")}, QDir::Files);
}

}  // namespace

Q_DECLARE_METATYPE(FavoriteAlertChoices)

class TestFavoriteAlerts final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void written_as_shown();
    void read_data();
    void read();
    void unusable_file_is_kept_aside_before_the_first_save_data();
    void unusable_file_is_kept_aside_before_the_first_save();
    void the_choices_follow_the_favorites();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

void TestFavoriteAlerts::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    path_ = dir_->filePath(QStringLiteral("favorite_alerts.json"));
}

// Two-space indentation, the servers as "address:port" in their order, counts as numbers.
void TestFavoriteAlerts::written_as_shown()
{
    FavoriteAlertChoices choices;
    choices.insert(key("192.0.2.10", "27015"), FavoriteAlert::four);
    choices.insert(key("2001:db8::7", "27016"), FavoriteAlert::full);
    choices.insert(key("race.example.org", "27015"), FavoriteAlert::off);
    choices.insert(key("192.0.2.11", "27015"), FavoriteAlert::alive);
    choices.insert(key("192.0.2.12", "27015"), FavoriteAlert::eight);
    QVERIFY(!write_favorite_alerts_file(path_, choices));
    QCOMPARE(read_bytes(path_), QByteArray(R"({
  "version": 1,
  "alerts": {
    "192.0.2.10:27015": 4,
    "192.0.2.11:27015": 1,
    "192.0.2.12:27015": 8,
    "2001:db8::7:27016": "full",
    "race.example.org:27015": "off"
  }
})"));
    auto back = read_favorite_alerts_file(path_);
    QVERIFY(back);
    QCOMPARE(back->choices, choices);
    QVERIFY(back->skipped.isEmpty());
}

void TestFavoriteAlerts::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<FavoriteAlertChoices>("choices");
    QTest::addColumn<int>("skipped");  // entries left out, each with a line

    const QString a = key("192.0.2.10", "27015");
    QTest::newRow("every value") << QByteArray(
        R"({"version": 1, "alerts": {"192.0.2.10:27015": "off", "192.0.2.11:1": 1, "192.0.2.12:2": 4,
            "192.0.2.13:3": 8, "192.0.2.14:65535": "full"}})")
                                 << FavoriteAlertChoices{{a, FavoriteAlert::off},
                                                         {key("192.0.2.11", "1"), FavoriteAlert::alive},
                                                         {key("192.0.2.12", "2"), FavoriteAlert::four},
                                                         {key("192.0.2.13", "3"), FavoriteAlert::eight},
                                                         {key("192.0.2.14", "65535"), FavoriteAlert::full}}
                                 << 0;
    QTest::newRow("no alerts") << QByteArray(R"({"version": 1, "alerts": {}})") << FavoriteAlertChoices{} << 0;
    QTest::newRow("a later version's members are no bother")
        << QByteArray(R"({"version": 2, "sound": true, "alerts": {"192.0.2.10:27015": 8}})")
        << FavoriteAlertChoices{{a, FavoriteAlert::eight}} << 0;
    // Values no version writes are left out; the favorite follows the Settings box.
    for (const char* value : {"5", "0", "-1", "4.0", "\"4\"", "\"FULL\"", "\"on\"", "true", "null", "[]", "{}",
                              "18446744073709551615"}) {
        QTest::addRow("unknown value %s", value)
            << (QByteArray(R"({"alerts": {"192.0.2.10:27015": )") + value + R"(, "192.0.2.11:27015": "full"}})")
            << FavoriteAlertChoices{{key("192.0.2.11", "27015"), FavoriteAlert::full}} << 1;
    }
    for (const char* server : {"", "192.0.2.10", ":27015", "192.0.2.10:0", "192.0.2.10:65536", "192.0.2.10:027015",
                               "192.0.2.10:port", " 192.0.2.10:27015"}) {
        QTest::addRow("no usable address in \"%s\"", server)
            << (QByteArray(R"({"alerts": {")") + server + R"(": 4, "192.0.2.11:27015": "full"}})")
            << FavoriteAlertChoices{{key("192.0.2.11", "27015"), FavoriteAlert::full}} << 1;
    }
}

void TestFavoriteAlerts::read()
{
    QFETCH(QByteArray, file);
    write_bytes(path_, file);
    auto read = read_favorite_alerts_file(path_);
    QVERIFY(read);
    QTEST(read->choices, "choices");
    QTEST(int(read->skipped.size()), "skipped");
    for (const QString& line : std::as_const(read->skipped)) {
        // The place, never the file's text.
        QVERIFY2(line.startsWith(QStringLiteral("Choice ")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("192.0.2")), qPrintable(line));
    }

    // Nothing a read left out is lost at the next save: the whole file is kept first.
    FavoriteAlerts book(path_);
    QCOMPARE(book.load().size(), read->skipped.size());
    QCOMPARE(book.file_kept_aside_at_save(), !read->skipped.isEmpty());
    QVERIFY(!book.save());
    QCOMPARE(copies_in(dir_->path()).size(), read->skipped.isEmpty() ? 0 : 1);
}

void TestFavoriteAlerts::unusable_file_is_kept_aside_before_the_first_save_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("kind");

    const int unreadable = int(FavoriteAlertsFailure::Kind::unreadable);
    const int not_a_table = int(FavoriteAlertsFailure::Kind::not_a_table);
    QTest::newRow("cut short") << QByteArray(R"({"version": 1, "alerts": {"192.0.2.10:27015": 4)") << unreadable;
    QTest::newRow("not JSON") << QByteArray("192.0.2.10:27015 = 4\n") << unreadable;
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe{", 4) << unreadable;
    QTest::newRow("an array") << QByteArray(R"([{"192.0.2.10:27015": 4}])") << not_a_table;
    QTest::newRow("alerts as a list") << QByteArray(R"({"alerts": [4, 8]})") << not_a_table;
    QTest::newRow("no alerts") << QByteArray(R"({"version": 1})") << not_a_table;
}

void TestFavoriteAlerts::unusable_file_is_kept_aside_before_the_first_save()
{
    QFETCH(QByteArray, file);
    QFETCH(int, kind);
    write_bytes(path_, file);
    auto read = read_favorite_alerts_file(path_);
    QVERIFY(!read);
    QCOMPARE(int(read.error().kind), kind);

    FavoriteAlerts book(path_);
    const QStringList lines = book.load();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QStringLiteral("Error loading the favorite alerts: ")), qPrintable(lines.first()));
    QVERIFY(book.choices().isEmpty());
    // Nothing is written at start-up: the file stays as it is until a choice is made.
    QCOMPARE(read_bytes(path_), file);
    QVERIFY(copies_in(dir_->path()).isEmpty());

    QVERIFY(book.set(key("192.0.2.10", "27015"), FavoriteAlert::eight));
    QVERIFY(!book.save());
    const QStringList copies = copies_in(dir_->path());
    QCOMPARE(copies.size(), 1);
    QCOMPARE(read_bytes(dir_->filePath(copies.first())), file);
    auto saved = read_favorite_alerts_file(path_);
    QVERIFY(saved);
    QCOMPARE(saved->choices, (FavoriteAlertChoices{{key("192.0.2.10", "27015"), FavoriteAlert::eight}}));
    // Kept once: the next save only writes.
    QVERIFY(!book.save());
    QCOMPARE(copies_in(dir_->path()).size(), 1);
}

// Set by the favorite's place in the list, kept under its address; a removed favorite drops its
// choice, one sharing the address keeps it; favorites.json is written as before.
void TestFavoriteAlerts::the_choices_follow_the_favorites()
{
    const QString favorites_file = dir_->filePath(QStringLiteral("favorites.json"));
    {
        FavoritesList list(favorites_file, dir_->path(), nullptr, path_);
        QVERIFY(list.load().isEmpty());
        QVERIFY(!list.add(FavoritesBook::make(QStringLiteral("Alpha"), QStringLiteral("192.0.2.10"), 27015, 27016,
                                              QString())));
        QVERIFY(!list.add(FavoritesBook::make(QStringLiteral("Beta"), QStringLiteral("192.0.2.11"), 27015, 27016,
                                              QString())));
        const QByteArray favorites_before = read_bytes(favorites_file);
        QVERIFY(!QFile::exists(path_));  // no choice, no file

        QSignalSpy changed(&list, &FavoritesList::changed);
        QVERIFY(!list.set_alert(1, FavoriteAlert::four));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!list.set_alert(0, FavoriteAlert::full));
        QVERIFY(!list.set_alert(0, FavoriteAlert::full));  // the same again changes nothing
        QCOMPARE(changed.count(), 2);
        QCOMPARE(list.alert_at(0), std::optional(FavoriteAlert::full));
        QCOMPARE(list.alert_of(key("192.0.2.11", "27015")), std::optional(FavoriteAlert::four));
        QCOMPARE(read_bytes(favorites_file), favorites_before);
        QVERIFY(!list.set_alert(7, FavoriteAlert::off));  // no such favorite: nothing
        QCOMPARE(changed.count(), 2);
    }
    {
        FavoritesList list(favorites_file, dir_->path(), nullptr, path_);
        QVERIFY(list.load().isEmpty());
        QCOMPARE(list.alert_at(0), std::optional(FavoriteAlert::full));
        QCOMPARE(list.alert_at(1), std::optional(FavoriteAlert::four));
        // Back to the Settings box.
        QVERIFY(!list.set_alert(1, std::nullopt));
        QCOMPARE(list.alert_at(1), std::nullopt);
        QVERIFY(!list.remove(0));
        QCOMPARE(list.alert_of(key("192.0.2.10", "27015")), std::nullopt);
        // Added again later, the server starts from the Settings box.
        QVERIFY(!list.add(FavoritesBook::make(QStringLiteral("Alpha"), QStringLiteral("192.0.2.10"), 27015, 27016,
                                              QString())));
        QCOMPARE(list.alert_at(1), std::nullopt);
        // A hand-edited list may hold an address twice: the choice stays while one is left.
        QVERIFY(!list.set_alert(0, FavoriteAlert::eight));
        QVERIFY(!list.add(FavoritesBook::make(QStringLiteral("Beta again"), QStringLiteral("192.0.2.11"), 27015,
                                              27016, QString())));
        QVERIFY(!list.remove(2));
        QCOMPARE(list.alert_at(0), std::optional(FavoriteAlert::eight));
        QVERIFY(!list.remove(0));
        QCOMPARE(list.alert_of(key("192.0.2.11", "27015")), std::nullopt);
    }
    auto read = read_favorite_alerts_file(path_);
    QVERIFY(read);
    QVERIFY(read->choices.isEmpty());
}

QTEST_GUILESS_MAIN(TestFavoriteAlerts)
#include "test_favorite_alerts.moc"
