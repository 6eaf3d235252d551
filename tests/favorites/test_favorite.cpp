// One favorite: the typed members read out of an entry, what is kept aside, and hand-written
// files that a load and a save leave byte for byte as they were.
#include "core/json_file.h"
#include "favorites/favorites_book.h"
#include "favorites/favorites_store.h"
#include "favorites/password_protection.h"
#include "support/favorites_folder.h"
#include "support/file_bytes.h"

#include <QTest>

#include <limits>

using namespace lapwire::core;
using namespace lapwire::favorites;

namespace {

QString shown(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("<none>");
}

// A port that is absent has no form to ask for, so that case is settled first and gets a name of
// its own beside the three forms.
QString form_name(const std::optional<FavoritePort>& port)
{
    if (!port) {
        return QStringLiteral("missing");
    }
    // There is no default, so a compiler that warns about unhandled enumerators can point here
    // when a form is added. A value outside the three falls through to the empty text below, which
    // matches no row's port_form.
    switch (port->form()) {
    case FavoritePort::Form::number:
        return QStringLiteral("number");
    case FavoritePort::Form::text:
        return QStringLiteral("text");
    case FavoritePort::Form::other:
        return QStringLiteral("other");
    }
    return QString();
}

// An ordered_json object keeps its members as they were inserted, so the list shows their order in
// the file. With plain nlohmann::json the names would come out sorted and the order checks would
// mean nothing.
QStringList names_of(const nlohmann::ordered_json& object)
{
    QStringList names;
    for (const auto& item : object.items()) {
        names << QString::fromStdString(item.key());
    }
    return names;
}

// The same list from an order held as plain names, so that it can be compared directly with the
// names of a JSON object.
QStringList names_of(const std::vector<std::string>& order)
{
    QStringList names;
    for (const std::string& name : order) {
        names << QString::fromStdString(name);
    }
    return names;
}

// Stands for the sealed form of a password in a table's file, which differs on every sealing.
constexpr char SEALED_GEHEIM[] = "@sealed geheim@";

}  // namespace

// QObject has to stay the first base, as moc requires. The folder, path_ and protector_ that the
// tests share come from the private base.
class FavoriteTest final : public QObject, private FavoritesFolder {
    Q_OBJECT

private slots:
    void initTestCase() { use_key_file(); }
    // Qt Test calls this before each data row, not just once per test function. When the check
    // fails, that row's test body is not run.
    void init() { QVERIFY(fresh_folder()); }

    // Files in the writer's own layout (two-space indentation, non-ASCII as is, no newline at
    // the end), as a user may have edited them.
    void hand_written_file_survives_load_and_save_data()
    {
        // A new row must be a top-level array, because the number of favorites read is compared
        // with the number of its elements.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("as the program writes it") << QByteArray(R"([
  {
    "game": "Automobilista 2",
    "name": "Sunday League",
    "ip": "192.168.1.20",
    "port": 27015,
    "query_port": 27016,
    "password": ""
  }
])");
        // "game" and "password" are absent and must not be added by the save. The port has to come
        // back with its quotes, and the three unknown members have to stay between the same
        // neighbours.
        QTest::newRow("port as text, unknown members first, between and last") << QByteArray(R"([
  {
    "comment": "mine",
    "name": "Hand written",
    "ip": "5.6.7.8",
    "note": {
      "owner": "Jörg",
      "tags": [
        1,
        2
      ]
    },
    "port": "27015",
    "query_port": 27016,
    "zzz": null
  }
])");
        // Here the query port is a text and the port a number, so the form has to be remembered
        // for each of the two. The empty password must stay "" and not be sealed.
        QTest::newRow("members in another order") << QByteArray(R"([
  {
    "password": "",
    "query_port": "27016",
    "x": 1,
    "port": 27015,
    "ip": "1.2.3.4",
    "name": "Backwards",
    "game": "Automobilista 2"
  }
])");
        // An entry without an address, even {}, still counts as a favorite: three are read and
        // three written, and no member is filled in.
        QTest::newRow("missing members stay missing") << QByteArray(R"([
  {
    "ip": "1.2.3.4"
  },
  {},
  {
    "name": "No address"
  }
])");
        // The passwords false and 12.5 cannot be joined with, yet the save must put them back as
        // they stand. A whole-number password has no place in this table: it is held as text and
        // protected by the next save, so its bytes would change.
        QTest::newRow("members of unexpected types") << QByteArray(R"([
  {
    "game": [
      "x"
    ],
    "name": 5,
    "ip": null,
    "port": true,
    "query_port": {
      "a": 1
    },
    "password": false
  },
  {
    "name": "Half",
    "ip": 12345,
    "port": [],
    "password": 12.5
  }
])");
        // 18446744073709551615 is 2^64 - 1, the largest value an unsigned 64-bit integer holds.
        // Values that cannot be a port, such as -27015 and 1e+300, are written back too, neither
        // corrected nor dropped.
        QTest::newRow("numbers in their own notation") << QByteArray(R"([
  {
    "port": 27015.0,
    "query_port": 1e+300
  },
  {
    "port": -0.0,
    "query_port": 27015.5
  },
  {
    "port": 18446744073709551615,
    "query_port": -27015
  }
])");
        // Numbers the JSON library would write in its own notation (27015.0, 0, 1.5, ...), or
        // could not hold as they are (beyond 2^53 in a double, beyond 64 bits at all).
        QTest::newRow("numbers as written, in known and unknown members") << QByteArray(R"([
  {
    "port": 2.7015E4,
    "query_port": 9007199254740993,
    "big": 9007199254740993,
    "huge": 123456789012345678901234567890,
    "minus zero": -0,
    "one": 1.0,
    "fraction": 1.50,
    "exponent": 1e5,
    "list": [
      -0,
      2.50e-3,
      {
        "n": 1E+2
      },
      []
    ]
  },
  {
    "port": 9007199254740993,
    "query_port": -0,
    "note": {}
  },
  {
    "port": 123456789012345678901234567890,
    "query_port": 27015e0
  }
])");
        // " 027015 " is matched as port 27015 elsewhere in this test, but that reading must not
        // reach the file: the blanks and the leading zero are written back.
        QTest::newRow("text ports that are not clean numbers") << QByteArray(R"([
  {
    "port": " 027015 ",
    "query_port": "abc"
  },
  {
    "port": "",
    "query_port": "27015.0"
  }
])");
        QTest::newRow("texts with other scripts and escapes")
            << QByteArray("[\n  {\n    \"name\": \"Größter Rennspaß 🏁 \\\"quoted\\\" back\\\\slash\\ttab\\u0001\",\n"
                          "    \"ip\": \"rennen.münchen.example\",\n    \"東京\": \"Гонка\"\n  }\n]");
        // This password cannot be opened here. Emptying it or sealing it again would destroy what
        // the other account can still read, so the stored text has to pass through as it is.
        QTest::newRow("a password sealed on another account") << QByteArray(R"([
  {
    "name": "Copied",
    "password": "lapwire-protected:1:other:AAAA",
    "port": 27015
  }
])");
        // Since each sealing gives a different text, this row passes only if the save writes back
        // the stored form of an unchanged password and does not seal it anew.
        QTest::newRow("a password sealed here") << QByteArray(R"([
  {
    "name": "Mine",
    "password": "@sealed geheim@",
    "note": "kept"
  }
])");
        QTest::newRow("an empty list") << QByteArray("[]");
    }

    void hand_written_file_survives_load_and_save()
    {
        QFETCH(QByteArray, bytes);
        // The placeholder is replaced before the file is written, and bytes then serves as the
        // expected content as well, so both hold the same sealing.
        if (bytes.contains(SEALED_GEHEIM)) {
            const auto sealed = protector_->protect(QStringLiteral("geheim"));
            QVERIFY(sealed);
            bytes.replace(SEALED_GEHEIM, sealed->toUtf8());
        }
        write_bytes(path_, bytes);
        auto read = read_favorites_file(path_, protector_.get());
        // error() is asked for only when the read failed, because the message expression may be
        // evaluated even when the check passes.
        QVERIFY2(read.has_value(), read ? "" : qPrintable(read.error().detail));
        QCOMPARE(read->size(), parse_json_bytes(bytes).size());
        // The file is the writer's own layout, so nothing but a change could make it differ.
        const auto as_read = parse_json_limited<nlohmann::ordered_json>(
            bytes, MAX_JSON_DEPTH, nullptr, std::numeric_limits<std::size_t>::max(), JsonNumbers::keep_text);
        QVERIFY(as_read.has_value());
        // Checks the row without the favorites code in between: a row in another layout fails
        // here, so a difference after a save below comes from reading or writing favorites.
        QCOMPARE(dump_json(*as_read), bytes);
        // Both saves start from the same list, so the second also shows that the first left
        // nothing in it that would change the bytes.
        for (int save = 1; save <= 2; ++save) {
            const std::optional<FavoritesFailure> failure = write_favorites_file(path_, *read, protector_.get());
            QVERIFY2(!failure, failure ? qPrintable(failure->detail) : "");
            QCOMPARE(read_bytes(path_), bytes);
        }
        // Unchanged bytes would also result from a sealed text that could not be opened, so this
        // row also has to yield the password. The match is case-sensitive; the "mine" in another
        // row does not trigger it.
        if (bytes.contains("\"Mine\"")) {
            QCOMPARE(read->at(0).join_password(), QStringLiteral("geheim"));
        }
    }

    void typed_members_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("game");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port_form");
        QTest::addColumn<QString>("port");        // decimal text, "<none>" when it is no port
        QTest::addColumn<QString>("query_port");  // the same
        QTest::addColumn<QString>("password");    // to join with
        // Names of the members that did not fit a typed one, in the order of the entry.
        QTest::addColumn<QStringList>("kept_aside");

        // from_json is given no protector, so the password in this table is plain text and
        // join_password() returns it as it stands.
        QTest::newRow("all six, as the program writes them")
            << QByteArray(R"({"game": "Automobilista 2", "name": "N", "ip": "1.2.3.4", "port": 27015,
                              "query_port": 27016, "password": "pw"})")
            << "Automobilista 2"
            << "N"
            << "1.2.3.4"
            << "number"
            << "27015"
            << "27016"
            << "pw" << QStringList();
        QTest::newRow("nothing") << QByteArray("{}") << "<none>"
                                 << "<none>"
                                 << "<none>"
                                 << "missing"
                                 << "<none>"
                                 << "<none>"
                                 << "" << QStringList();
        // The two ports are missing from the kept-aside list on purpose: a FavoritePort holds a
        // value of another type itself, with the form "other" and no text. The other four have no
        // such holder and are kept aside, in the entry's order rather than the program's.
        QTest::newRow("every known member of another type")
            << QByteArray(R"({"name": 5, "ip": ["1.2.3.4"], "game": null, "port": true, "query_port": {},
                              "password": false})")
            << "<none>"
            << "<none>"
            << "<none>"
            << "other"
            << "<none>"
            << "<none>"
            << "" << QStringList{"name", "ip", "game", "password"};
        QTest::newRow("ports as texts") << QByteArray(R"({"port": " 027016 ", "query_port": "abc"})") << "<none>"
                                        << "<none>"
                                        << "<none>"
                                        << "text"
                                        << "27016"
                                        << "abc"
                                        << "" << QStringList();
        // A float counts as a number. The whole value 27015.0 is shown as 27015, but 1e300 is far
        // too large for an integer and keeps its float notation.
        QTest::newRow("ports as floats") << QByteArray(R"({"port": 27015.0, "query_port": 1e300})") << "<none>"
                                         << "<none>"
                                         << "<none>"
                                         << "number"
                                         << "27015"
                                         << "1e+300"
                                         << "" << QStringList();
        QTest::newRow("empty texts are texts") << QByteArray(R"({"name": "", "ip": "", "port": ""})") << "<none>"
                                               << ""
                                               << ""
                                               << "text"
                                               << ""
                                               << "<none>"
                                               << "" << QStringList();
        // Together with the next row this marks the limit: 1234 becomes the password "1234", while
        // 12.5 is no password, is kept aside and leaves nothing to join with.
        QTest::newRow("password as a whole number") << QByteArray(R"({"password": 1234})") << "<none>"
                                                    << "<none>"
                                                    << "<none>"
                                                    << "missing"
                                                    << "<none>"
                                                    << "<none>"
                                                    << "1234" << QStringList();
        QTest::newRow("password as a fraction") << QByteArray(R"({"password": 12.5})") << "<none>"
                                                << "<none>"
                                                << "<none>"
                                                << "missing"
                                                << "<none>"
                                                << "<none>"
                                                << "" << QStringList{"password"};
        QTest::newRow("unknown members, names matched exactly")
            << QByteArray(R"({"Name": "X", "name": "Y", "note": {"a": [1]}, "queryport": 1})") << "<none>"
            << "Y"
            << "<none>"
            << "missing"
            << "<none>"
            << "<none>"
            << "" << QStringList{"Name", "note", "queryport"};
    }

    void typed_members()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, game);
        QFETCH(QString, name);
        QFETCH(QString, ip);
        QFETCH(QString, port_form);
        QFETCH(QString, port);
        QFETCH(QString, query_port);
        QFETCH(QString, password);
        QFETCH(QStringList, kept_aside);
        const nlohmann::ordered_json json = parse_json_bytes(entry);
        const Favorite favorite = Favorite::from_json(json);
        QCOMPARE(shown(favorite.game), game);
        QCOMPARE(shown(favorite.name), name);
        QCOMPARE(shown(favorite.ip), ip);
        QCOMPARE(form_name(favorite.port), port_form);
        QCOMPARE(shown(port_text(favorite.port)), port);
        QCOMPARE(shown(port_text(favorite.query_port)), query_port);
        QCOMPARE(favorite.join_password(), password);
        QCOMPARE(names_of(favorite.other_members), kept_aside);
        // The order covers the known members as well as those kept aside; without it the two
        // groups could not be woven together again on a save.
        QCOMPARE(names_of(favorite.member_order), names_of(json));
        // Held as read: every member back in its place, in the form it was written; only a
        // whole-number password is held as its text, since the next save protects it anyway.
        nlohmann::ordered_json held = json;
        // For {"password": 1234} the expected value becomes the text "1234". A fraction is left
        // alone, since 12.5 is kept aside as a number; is_number_integer() tells the two apart.
        if (held.contains("password") && held["password"].is_number_integer()) {
            held["password"] = held["password"].dump();
        }
        // The texts are compared because the library's own == treats 27015 and 27015.0 as equal
        // and would miss a changed notation.
        QCOMPARE(favorite.to_json_as_held().dump(), held.dump());
    }

    void port_forms_written_as_read()
    {
        // 27015 and "27015" are one address, but each is written back the way it was read.
        const FavoritePort number = FavoritePort::read(27015);
        const FavoritePort text = FavoritePort::read("27015");
        const FavoritePort whole_float = FavoritePort::read(27015.0);
        QCOMPARE(number.decimal_text(), text.decimal_text());
        QCOMPARE(number.decimal_text(), whole_float.decimal_text());
        QVERIFY(number != text);
        // Both have the form "number" and the same decimal text, so equality has to look at the
        // kind of number as well. Otherwise a change from 27015.0 to 27015 would pass for no
        // change.
        QVERIFY(number != whole_float);
        QVERIFY(number == FavoritePort(27015));
        QCOMPARE(text.written_text(), std::optional<QString>(QStringLiteral("27015")));
        // Only a port read from a text has a written text; a number answers with no value.
        QVERIFY(!number.written_text());
        QVERIFY(text.to_json() == "27015");
        // Compared as text, since 27015.0 == 27015 holds for JSON values and would hide the loss
        // of the fraction.
        QCOMPARE(QString::fromStdString(whole_float.to_json().dump()), QStringLiteral("27015.0"));
        QCOMPARE(FavoritePort::of_text(QStringLiteral(" 27015 ")).decimal_text(),
                 std::optional<QString>(QStringLiteral("27015")));
    }

    // The address key: a favorite matches a listed server by address and game port, whatever
    // form the port was written in.
    void contains_by_address_and_port_data()
    {
        QTest::addColumn<QByteArray>("port");  // as written in the file
        QTest::addColumn<bool>("matches");     // 1.2.3.4 and "27015"
        QTest::newRow("number") << QByteArray("27015") << true;
        QTest::newRow("text") << QByteArray(R"("27015")") << true;
        QTest::newRow("text with blanks and a leading zero") << QByteArray(R"(" 027015 ")") << true;
        QTest::newRow("whole float") << QByteArray("27015.0") << true;
        QTest::newRow("number in another notation") << QByteArray("2.7015E4") << true;
        QTest::newRow("whole number with an exponent") << QByteArray("27015e0") << true;
        // The number is kept as written for the save, but it is no port and must match nothing,
        // not even by being cut down to fewer bits.
        QTest::newRow("number beyond 64 bits") << QByteArray("123456789012345678901234567890") << false;
        // The number 27015.0 matches but the same characters in quotes do not: a text has to be
        // digits, apart from blanks around them.
        QTest::newRow("float written as text") << QByteArray(R"("27015.0")") << false;
        QTest::newRow("another port") << QByteArray("27016") << false;
        QTest::newRow("boolean") << QByteArray("true") << false;
    }

    void contains_by_address_and_port()
    {
        QFETCH(QByteArray, port);
        QFETCH(bool, matches);
        // The row's bytes go into the entry unquoted, so each row decides the JSON type of the
        // port.
        const auto book = book_over(R"([{"name": "A", "ip": "1.2.3.4", "port": )" + port + "}]");
        // Shows that the entry was loaded, so that a false from contains() means a port that does
        // not match and not an empty book.
        QCOMPARE(book->size(), std::size_t{1});
        QCOMPARE(book->contains(QStringLiteral("1.2.3.4"), QStringLiteral("27015")), matches);
        // The same port at another address must not match in any row, which rules out a comparison
        // by port alone.
        QVERIFY(!book->contains(QStringLiteral("1.2.3.5"), QStringLiteral("27015")));
    }

    void new_favorite_six_members_in_the_programs_order()
    {
        std::vector<Favorite> favorites{
            FavoritesBook::make(QStringLiteral("New"), QStringLiteral("1.2.3.4"), 27015, 27016, QString()),
            FavoritesBook::make(QStringLiteral("Locked"), QStringLiteral("1.2.3.5"), 27015, 27016,
                                QStringLiteral("pw"))};
        // Filled in another order: the members are still written in the program's.
        Favorite typed;
        // This favorite was not read from a file, so it has no remembered order to follow, and
        // setting its members backwards must not leave a trace in the output.
        typed.password = QString();
        typed.query_port = FavoritePort(27016);
        typed.port = FavoritePort(27015);
        typed.ip = QStringLiteral("1.2.3.6");
        typed.name = QStringLiteral("Typed");
        typed.game = QStringLiteral("Automobilista 2");
        favorites.push_back(typed);
        const auto json = favorites_to_json(favorites, protector_.get());
        QVERIFY(json.has_value());
        for (const auto& entry : *json) {
            QCOMPARE(names_of(entry), (QStringList{"game", "name", "ip", "port", "query_port", "password"}));
            QVERIFY(entry["port"].is_number_integer());
            QVERIFY(entry["query_port"].is_number_integer());
        }
        // Entry 1 is the one made with a password, "pw", so it is the one whose stored form must
        // be sealed.
        QVERIFY(
            PasswordProtector::is_protected_form(QString::fromStdString((*json)[1]["password"].get<std::string>())));
    }

    // A change writes the changed member where it stood and leaves every other one alone.
    void changed_favorite_keeps_the_rest()
    {
        // The first entry has a password of the wrong type, which is kept aside, and the second
        // has none: setting a password has to replace the one in its place and append the other.
        write_bytes(path_, R"([
  {
    "password": false,
    "name": "Odd password",
    "note": 1
  },
  {
    "name": "No password",
    "port": "27015",
    "note": 2
  }
])");
        auto read = read_favorites_file(path_, protector_.get());
        QVERIFY(read.has_value());
        read->at(0).set_password(QStringLiteral("first"));
        read->at(1).set_password(QStringLiteral("second"));
        read->at(1).name = QStringLiteral("Renamed");
        QVERIFY(!write_favorites_file(path_, *read, protector_.get()));
        nlohmann::ordered_json stored = parse_json_bytes(read_bytes(path_));
        // The new password takes the place of false at the front. If the value kept aside were
        // written too, the member would appear twice or in the wrong place.
        QCOMPARE(names_of(stored[0]), (QStringList{"password", "name", "note"}));
        // A password the file did not have follows the members it had.
        QCOMPARE(names_of(stored[1]), (QStringList{"name", "port", "note", "password"}));
        // The sealed texts differ from run to run, so they are checked for their form and removed;
        // what is left can be compared exactly.
        for (auto& entry : stored) {
            QVERIFY(PasswordProtector::is_protected_form(QString::fromStdString(entry["password"].get<std::string>())));
            entry.erase("password");
        }
        QCOMPARE(QByteArray::fromStdString(stored.dump()),
                 QByteArray(R"([{"name":"Odd password","note":1},{"name":"Renamed","port":"27015","note":2}])"));
        // The form alone does not show what was sealed. Reading the file back shows that each
        // password opens again and belongs to its own entry.
        const auto again = read_favorites_file(path_, protector_.get());
        QVERIFY(again.has_value());
        QCOMPARE(again->at(0).join_password(), QStringLiteral("first"));
        QCOMPARE(again->at(1).join_password(), QStringLiteral("second"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(FavoriteTest)
#include "test_favorite.moc"
