// What every join carries: the gate's decision for each place that joins, each kind of server and
// each password at hand, and the Steam link or VR command line that decision gives.
#include "core/server_address.h"
#include "launch/join_gate.h"
#include "launch/steam_launch.h"

#include <QtTest>

#include <optional>

using namespace lapwire::core;
using namespace lapwire::launch;

namespace {

const QString IP = QStringLiteral("1.2.3.4");
const QString PORT = QStringLiteral("27015");
// Passwords that reach the game as they are, with what the link makes of them.
const QString STORED = QStringLiteral("grün/s3cret");
const QString STORED_IN_LINK = QStringLiteral("gr%C3%BCn/s3cret");
const QString TYPED = QStringLiteral("typed'pw+1");
const QString TYPED_IN_LINK = QStringLiteral("typed%27pw%2B1");
// The favorites.json password that started it all: in a link, everything after the first space
// would be the game's own commands. On the VR command line it is one argument, spaces and all,
// but one that starts with "+" reads as a command there.
const QString HOSTILE = QStringLiteral("pw +connect 6.6.6.6:27015 +exec evil");
const QString HOSTILE_IN_VR = QStringLiteral("+exec evil");
// A password with a space: one argument on the VR command line, two words in a link.
const QString SPACED = QStringLiteral("pit lane 7");

QString hostile(bool vr)
{
    return vr ? HOSTILE_IN_VR : HOSTILE;
}

// What the join gives Steam: the link (VR off) or the command line (VR on), one item per argument.
QStringList steam_output(const JoinRequest& request, bool vr)
{
    const int port = request.port.toInt();
    if (vr) {
        return vr_launch_arguments(QStringLiteral("openvr"), request.ip, port, request.password);
    }
    return {steam_run_link(request.ip, port, request.password)};
}

QStringList expected_output(const QString& password, const QString& in_link, bool vr)
{
    if (vr) {
        QStringList arguments = {QStringLiteral("-applaunch"), QStringLiteral("1066890"), QStringLiteral("-openvr"),
                                 QStringLiteral("+connect"), QStringLiteral("1.2.3.4:27015")};
        if (!password.isEmpty()) {
            arguments << QStringLiteral("+password") << password;
        }
        return arguments;
    }
    QString link = QStringLiteral("steam://run/1066890//%2Bconnect%201.2.3.4%3A27015");
    if (!password.isEmpty()) {
        link += QStringLiteral("%20%2Bpassword%20") + in_link;
    }
    return {link + u'/'};
}

std::optional<FavoriteAtAddress> favorite_of(const QString& kind, bool vr)
{
    if (kind == u"not a favorite") {
        return std::nullopt;
    }
    FavoriteAtAddress favorite;
    if (kind == u"stored") {
        favorite.password = FavoriteAtAddress::Password::stored;
        favorite.stored = STORED;
    } else if (kind == u"empty stored") {
        favorite.password = FavoriteAtAddress::Password::stored;
    } else if (kind == u"unopenable") {
        favorite.password = FavoriteAtAddress::Password::unopened;
    } else if (kind == u"hostile stored") {
        favorite.password = FavoriteAtAddress::Password::stored;
        favorite.stored = hostile(vr);
    } else if (kind == u"spaced stored") {
        favorite.password = FavoriteAtAddress::Password::stored;
        favorite.stored = SPACED;
    }
    return favorite;
}

}  // namespace

Q_DECLARE_METATYPE(JoinDecision::Kind)

class TestJoinGate final : public QObject {
    Q_OBJECT

private slots:
    void every_path_data();
    void every_path();
    void password_rule_data();
    void password_rule();
    void hostile_passwords_never_reach_steam_as_one_data();
    void hostile_passwords_never_reach_steam_as_one();
};

// One row per place that joins × server × password at hand × VR mode. "ask" rows go on with the
// user's answer (a usable one, then a hostile one), as the window does.
void TestJoinGate::every_path_data()
{
    QTest::addColumn<QString>("favorite");
    QTest::addColumn<bool>("with_favorite_password");  // false for the server list's CONNECT
    QTest::addColumn<bool>("protected_server");
    QTest::addColumn<std::optional<QString>>("given");  // what a wait for a seat started with
    QTest::addColumn<bool>("vr");
    QTest::addColumn<JoinDecision::Kind>("kind");
    QTest::addColumn<PasswordNeed>("need");
    QTest::addColumn<bool>("told_why");  // the stored password is there but unusable
    QTest::addColumn<QString>("joins_with");
    QTest::addColumn<QString>("in_link");

    using K = JoinDecision::Kind;
    const PasswordNeed optional = PasswordNeed::optional;
    const PasswordNeed required = PasswordNeed::required;
    for (const bool vr : {false, true}) {
        const char* mode = vr ? "VR" : "link";
        // The server list's CONNECT joins every server as listed, without a password: the game
        // asks, favorite or not.
        for (const bool prot : {false, true}) {
            const char* server = prot ? "protected" : "open";
            for (const char* favorite :
                 {"not a favorite", "no password", "stored", "unopenable", "hostile stored", "spaced stored"}) {
                QTest::addRow("server list, %s, %s, %s", server, favorite, mode)
                    << QString::fromLatin1(favorite) << false << prot << std::optional<QString>() << vr << K::join
                    << optional << false << QString() << QString();
            }
        }
        // CONNECT TO FAVORITE, RECENT, the find window, a notification or the tray: none brings a
        // password of its own, so the favorite at the address decides.
        for (const char* path : {"favorite", "recent", "find window", "notification"}) {
            for (const bool prot : {false, true}) {
                const char* server = prot ? "protected" : "open";
                const auto row = [&](const char* favorite) -> QTestData& {
                    return QTest::addRow("%s, %s, %s, %s", path, server, favorite, mode)
                        << QString::fromLatin1(favorite) << true << prot << std::optional<QString>() << vr;
                };
                // Not a favorite: as the list's CONNECT always did; the game asks.
                row("not a favorite") << K::join << optional << false << QString() << QString();
                row("no password") << K::join << optional << false << QString() << QString();
                row("empty stored") << K::join << optional << false << QString() << QString();
                row("stored") << K::join << optional << false << STORED << STORED_IN_LINK;
                // Cannot be opened (the keyring prompt dismissed): an open server needs none, a
                // protected one asks, and an empty answer is no answer.
                if (prot) {
                    row("unopenable") << K::ask << required << false << QString() << QString();
                } else {
                    row("unopenable") << K::join << optional << false << QString() << QString();
                }
                // A stored password that would not reach the game as one password: asked for,
                // after saying why.
                row("hostile stored") << K::ask << (prot ? required : optional) << true << QString() << QString();
                // A space splits a link, but stays inside the one VR argument.
                if (vr) {
                    row("spaced stored") << K::join << optional << false << SPACED << QString();
                } else {
                    row("spaced stored") << K::ask << (prot ? required : optional) << true << QString() << QString();
                }
            }
        }
        // A wait for a seat starts with its password: the favorite's usable stored one, or one
        // typed when the wait started; the join at the free seat carries it as it is.
        for (const bool prot : {false, true}) {
            const char* server = prot ? "protected" : "open";
            for (const char* favorite : {"not a favorite", "stored", "unopenable", "hostile stored"}) {
                const std::optional<FavoriteAtAddress> at = favorite_of(QString::fromLatin1(favorite), vr);
                const std::optional<QString> stored = usable_stored_password(at, join_form(vr));
                const bool stored_usable = QString::fromLatin1(favorite) == u"stored";
                QCOMPARE(stored.has_value(), stored_usable);
                // Without a usable stored one the wait asked on a protected server only.
                const QString wait_password = stored ? *stored : (prot ? TYPED : QString());
                const QString in_link = stored ? STORED_IN_LINK : (prot ? TYPED_IN_LINK : QString());
                QTest::addRow("seat wait, %s, %s, %s", server, favorite, mode)
                    << QString::fromLatin1(favorite) << true << prot << std::optional<QString>(wait_password) << vr
                    << K::join
                    << optional << false << wait_password << in_link;
            }
            QTest::addRow("seat wait, %s, hostile typed, %s", server, mode)
                << QStringLiteral("not a favorite") << true << prot << std::optional<QString>(hostile(vr)) << vr
                << K::refuse << optional << false << QString() << QString();
        }
    }
}

void TestJoinGate::every_path()
{
    QFETCH(QString, favorite);
    QFETCH(bool, with_favorite_password);
    QFETCH(bool, protected_server);
    QFETCH(std::optional<QString>, given);
    QFETCH(bool, vr);
    QFETCH(JoinDecision::Kind, kind);
    QFETCH(PasswordNeed, need);
    QFETCH(bool, told_why);
    QFETCH(QString, joins_with);
    QFETCH(QString, in_link);

    JoinIntent intent;
    intent.server = JoinRequest{IP, PORT, QStringLiteral("ignored"), QStringLiteral("Srv")};
    intent.server_protected = protected_server;
    intent.given_password = given;
    intent.form = join_form(vr);
    intent.with_favorite_password = with_favorite_password;
    const std::optional<FavoriteAtAddress> at = favorite_of(favorite, vr);
    const JoinDecision decision = decide_join(intent, at);
    QCOMPARE(decision.kind, kind);
    switch (kind) {
    case JoinDecision::Kind::join:
        // The request's own password is never what joins.
        QCOMPARE(steam_output(decision.request(intent.server), vr), expected_output(joins_with, in_link, vr));
        break;
    case JoinDecision::Kind::refuse:
        QCOMPARE(decision.problem, vr ? PasswordProblem::leading_switch : PasswordProblem::white_space);
        break;
    case JoinDecision::Kind::ask: {
        QCOMPARE(decision.need, need);
        QCOMPARE(decision.problem != PasswordProblem::none, told_why);
        // The user's answer decides again: a usable one joins with exactly what was typed...
        intent.given_password = TYPED;
        const JoinDecision typed = decide_join(intent, at);
        QCOMPARE(typed.kind, JoinDecision::Kind::join);
        QCOMPARE(steam_output(typed.request(intent.server), vr), expected_output(TYPED, TYPED_IN_LINK, vr));
        // ...and one that would not reach the game as one password starts nothing.
        intent.given_password = hostile(vr);
        QCOMPARE(decide_join(intent, at).kind, JoinDecision::Kind::refuse);
        break;
    }
    }
}

void TestJoinGate::password_rule_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<PasswordProblem>("in_link");
    QTest::addColumn<PasswordProblem>("in_vr");
    const auto none = PasswordProblem::none;
    QTest::newRow("empty: no password") << QString() << none << none;
    QTest::newRow("plain") << QStringLiteral("s3cret") << none << none;
    QTest::newRow("non-ASCII") << QStringLiteral("Größe€🏁") << none << none;
    QTest::newRow("slash") << QStringLiteral("a/b") << none << none;
    QTest::newRow("quotes and shell characters") << QStringLiteral("\"q'$(x)`;&|") << none << none;
    QTest::newRow("plus and minus inside") << QStringLiteral("a+b-c") << none << none;
    QTest::newRow("trailing plus") << QStringLiteral("ab+") << none << none;
    QTest::newRow("bidirectional override stays") << QStringLiteral("ab\u202Ecd") << none << none;
    // White space splits a link; the VR command line keeps it inside the one argument.
    const auto space = PasswordProblem::white_space;
    QTest::newRow("space") << QStringLiteral("my pass") << space << none;
    QTest::newRow("smuggled commands") << HOSTILE << space << none;
    QTest::newRow("leading space") << QStringLiteral(" pw") << space << none;
    QTest::newRow("trailing space") << QStringLiteral("pw ") << space << none;
    QTest::newRow("no-break space") << QStringLiteral("pw\u00A0x") << space << none;
    QTest::newRow("ideographic space") << QStringLiteral("pw\u3000x") << space << none;
    QTest::newRow("line separator") << QStringLiteral("pw\u2028x") << space << none;
    const auto control = PasswordProblem::control_character;
    QTest::newRow("tab") << QStringLiteral("pw\tx") << control << control;
    QTest::newRow("line break") << QStringLiteral("pw\n+quit") << control << control;
    QTest::newRow("delete") << QStringLiteral("pw\x7f") << control << control;
    const auto leading = PasswordProblem::leading_switch;
    QTest::newRow("leading plus") << QStringLiteral("+exec") << leading << leading;
    QTest::newRow("leading minus") << QStringLiteral("-novid") << leading << leading;
    QTest::newRow("only a plus") << QStringLiteral("+") << leading << leading;
    QTest::newRow("leading plus with a space") << QStringLiteral("+exec evil") << space << leading;
}

void TestJoinGate::password_rule()
{
    QFETCH(QString, password);
    QFETCH(PasswordProblem, in_link);
    QFETCH(PasswordProblem, in_vr);
    QCOMPARE(join_password_problem(password, JoinForm::steam_link), in_link);
    QCOMPARE(join_password_problem(password, JoinForm::vr_command_line), in_vr);
    // Each refusal has its own words.
    for (const PasswordProblem problem : {in_link, in_vr}) {
        QCOMPARE(join_password_problem_text_key(problem).isEmpty(), problem == PasswordProblem::none);
    }
}

void TestJoinGate::hostile_passwords_never_reach_steam_as_one_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("vr");
    QTest::newRow("smuggled commands, link") << HOSTILE << false;
    QTest::newRow("leading plus, link") << QStringLiteral("+exec") << false;
    QTest::newRow("leading plus, VR") << QStringLiteral("+exec evil") << true;
    QTest::newRow("leading minus, VR") << QStringLiteral("-applaunch") << true;
    QTest::newRow("tab, link") << QStringLiteral("a\tb") << false;
}

// The reason for the rule: what such a password would have made of the link or the command line.
void TestJoinGate::hostile_passwords_never_reach_steam_as_one()
{
    QFETCH(QString, password);
    QFETCH(bool, vr);
    if (vr) {
        const QStringList arguments = vr_launch_arguments(QStringLiteral("openvr"), IP, 27015, password);
        QVERIFY(arguments.last().startsWith(u'+') || arguments.last().startsWith(u'-'));
    } else {
        // Steam splits the link's text at white space; a password of one word stays one argument,
        // and one that starts with "+" is a command of its own.
        const QString link = steam_run_link(IP, 27015, password);
        const QString text =
            QUrl::fromPercentEncoding(link.mid(QStringLiteral("steam://run/1066890//").size()).toUtf8());
        const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")));
        QVERIFY(words.size() > 4 || words.last().startsWith(u'+'));
    }
    JoinIntent intent;
    intent.server = JoinRequest{IP, PORT, QString(), QStringLiteral("Srv")};
    intent.form = join_form(vr);
    intent.given_password = password;
    QCOMPARE(decide_join(intent, std::nullopt).kind, JoinDecision::Kind::refuse);
    FavoriteAtAddress stored{FavoriteAtAddress::Password::stored, password};
    intent.given_password.reset();
    QCOMPARE(decide_join(intent, stored).kind, JoinDecision::Kind::ask);
    QVERIFY(!usable_stored_password(stored, join_form(vr)));
}

QTEST_GUILESS_MAIN(TestJoinGate)
#include "test_join_gate.moc"
