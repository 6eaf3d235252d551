// Join passwords sealed with libsodium under a per-user key kept in a key file (no Secret Service).
#include "core/diagnostics.h"
#include "favorites/password_protection.h"
#include "support/result_value.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace lapwire::core;
using namespace lapwire::favorites;

namespace {

// Returns the permission bits alone: a regular file with st_mode 0100600 gives 0600. When stat
// fails it returns 0, which differs from the 0600 the tests expect, so a missing file fails the
// comparison.
mode_t mode_of(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 0777;
}

}  // namespace

class PasswordKeyFileTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. With no bus address the key has to come from the key file,
    // whatever session the tests are started from.
    void initTestCase() { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); }

    // Runs before each test and again before each data row, so a key file or a printed line never
    // carries over. The directory config/lapwire is only named here, not made: sealing has to
    // create both levels itself, and tests that place their own key file call mkpath first.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        key_dir_ = dir_->filePath(QStringLiteral("config/lapwire"));
        key_file_ = key_dir_ + QStringLiteral("/password.key");
        printed_.clear();
        // The sink holds this object's pointer, so cleanup() takes it away again after each test.
        set_print_sink([this](const QString& line) { printed_ << line; });
    }

    void cleanup() { set_print_sink({}); }

    void round_trip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ascii") << "hunter2";
        QTest::newRow("one character") << "x";
        QTest::newRow("spaces and slashes") << " pass word / with +signs ";
        QTest::newRow("non-ascii") << "pässwörd€ пароль 密码 🏁";
        // A password that itself begins with the stored prefix must still be sealed and come back
        // whole, not be taken for one already protected.
        QTest::newRow("looks protected") << "lapwire-protected:1:sodium:AAAA";
        // 2000 letters that take two bytes each in UTF-8, so 4000 bytes: a length counted in
        // characters would cut the text.
        QTest::newRow("long") << QString(2000, u'ß');
    }

    void round_trip()
    {
        QFETCH(QString, plain);
        auto protector = make_platform_password_protector(key_dir_);
        const auto stored = protector->protect(plain);
        QVERIFY(stored);
        QVERIFY(PasswordProtector::is_protected_form(*stored));
        QVERIFY(stored->startsWith(QStringLiteral("lapwire-protected:1:sodium:")));
        if (plain.size() >= 4) {  // a single letter shows up in any base64 text
            // In the "looks protected" row the stored text shares the prefix with the plain one,
            // so it would contain it only if the sealed bytes began with AAAA, which is three zero
            // bytes.
            QVERIFY(!stored->contains(plain));
        }
        QCOMPARE(value_of(protector->unprotect(*stored)), std::optional<QString>(plain));

        // Another run of the program, with the same key file.
        auto next_run = make_platform_password_protector(key_dir_);
        QCOMPARE(value_of(next_run->unprotect(*stored)), std::optional<QString>(plain));
    }

    void same_password_different_nonce()
    {
        auto protector = make_platform_password_protector(key_dir_);
        const QString a = protector->protect(QStringLiteral("same")).value();
        const QString b = protector->protect(QStringLiteral("same")).value();
        // Equal stored texts would show that two entries share a password, so each sealing must
        // give a different one.
        QVERIFY(a != b);
    }

    void key_file_is_owner_only()
    {
        auto protector = make_platform_password_protector(key_dir_);
        // Making a protector must not create a key; the first protect() below does.
        QVERIFY(!QFileInfo::exists(key_file_));
        QVERIFY(protector->protect(QStringLiteral("pw")));
        QVERIFY(QFileInfo::exists(key_file_));
        QCOMPARE(mode_of(key_file_), mode_t{0600});
        // The file holds the 32 key bytes as they are, without base64 or a line end. Any other
        // length counts as damaged, as unusable_key_file_is_never_replaced() checks.
        QCOMPARE(QFileInfo(key_file_).size(), qint64{32});
        QCOMPARE(QDir(key_dir_).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary left
    }

    void opening_without_key_creates_nothing()
    {
        auto protector = make_platform_password_protector(key_dir_);
        // 80 letters A are valid base64 for 60 zero bytes. The text has the right prefix and
        // scheme, so the answer is no_key and not other_form.
        const auto opened = protector->unprotect(QStringLiteral("lapwire-protected:1:sodium:") + QString(80, u'A'));
        QVERIFY(!opened.has_value());
        QCOMPARE(opened.error().kind, PasswordFailure::Kind::no_key);
        QVERIFY(!QFileInfo::exists(key_file_));
    }

    void stale_session_bus_falls_back_to_key_file()
    {
        // A bus address left over from an ended session: libsecret fails at once, the key file serves.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                QFile::encodeName(QStringLiteral("unix:path=") + dir_->filePath(QStringLiteral("no-bus"))));
        auto protector = make_platform_password_protector(key_dir_);
        const auto stored = protector->protect(QStringLiteral("pw"));
        // Unset before the first check, because a failing QVERIFY returns at once and would leave
        // the dead address to the tests that follow.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QVERIFY(stored);
        QVERIFY(QFileInfo::exists(key_file_));
        // A new protector without a bus opens the text, so the key that sealed it is the one in
        // the file.
        QCOMPARE(value_of(make_platform_password_protector(key_dir_)->unprotect(*stored)),
                 std::optional<QString>(QStringLiteral("pw")));
    }

    void too_open_key_file_is_restricted_and_used()
    {
        // This protector lives for one statement and leaves a valid key file behind. The one made
        // after the chmod has to read the file anew and so meets the wider mode.
        const QString stored = make_platform_password_protector(key_dir_)->protect(QStringLiteral("pw")).value();
        QVERIFY(::chmod(QFile::encodeName(key_file_).constData(), 0644) == 0);
        auto protector = make_platform_password_protector(key_dir_);
        QCOMPARE(value_of(protector->unprotect(stored)), std::optional<QString>(QStringLiteral("pw")));
        QCOMPARE(mode_of(key_file_), mode_t{0600});
        // Comparing the whole list also proves that the line is printed once and nothing else with
        // it.
        QCOMPARE(printed_,
                 QStringList{QStringLiteral("The password key file was readable by others; restricted to its owner")});
    }

    void unusable_key_file_is_never_replaced_data()
    {
        // Lengths around the valid 32 bytes: half of it, one byte over, and nothing at all.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("too short") << QByteArray(16, 'k');
        QTest::newRow("too long") << QByteArray(33, 'k');
        QTest::newRow("empty") << QByteArray();
    }

    void unusable_key_file_is_never_replaced()
    {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(key_dir_));
        QFile file(key_file_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Owner-only from the start, so the message about a file readable by others cannot join
        // the one expected below.
        QVERIFY(QFile::setPermissions(key_file_, QFile::ReadOwner | QFile::WriteOwner));

        auto protector = make_platform_password_protector(key_dir_);
        const auto stored = protector->protect(QStringLiteral("pw"));
        QVERIFY(!stored.has_value());
        QCOMPARE(stored.error().kind, PasswordFailure::Kind::no_key);
        // The second use of the same protector: it fails as well, but must not print the message
        // again.
        QVERIFY(!protector->unprotect(QStringLiteral("lapwire-protected:1:sodium:") + QString(80, u'A')));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The content is unchanged byte for byte. A new key written over it would end any hope of
        // restoring the old one and the passwords it sealed.
        QCOMPARE(file.readAll(), content);
        // Said once, where the key was looked for.
        QCOMPARE(printed_, QStringList{QStringLiteral("The password key file is damaged; it is left as it is")});
    }

    void symlinked_key_file_is_refused()
    {
        QVERIFY(QDir().mkpath(key_dir_));
        const QString elsewhere = dir_->filePath(QStringLiteral("elsewhere.key"));
        QFile file(elsewhere);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The target has the valid length of 32 bytes, so its size is no reason to refuse it; the
        // link is.
        file.write(QByteArray(32, 'k'));
        file.close();
        QVERIFY(QFile::link(elsewhere, key_file_));
        auto protector = make_platform_password_protector(key_dir_);
        QVERIFY(!protector->protect(QStringLiteral("pw")));
    }

    // The kind picks how the test builds the stored text. A text with the sodium prefix that fails
    // gives not_opened; one with another scheme or no prefix gives other_form.
    void bad_stored_forms_do_not_open_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<PasswordFailure::Kind>("failure");
        QTest::newRow("another user's key") << "other-key" << PasswordFailure::Kind::not_opened;
        QTest::newRow("one character changed") << "tampered" << PasswordFailure::Kind::not_opened;
        QTest::newRow("cut short") << "short" << PasswordFailure::Kind::not_opened;
        QTest::newRow("not base64") << "garbage" << PasswordFailure::Kind::not_opened;
        QTest::newRow("windows scheme") << "dpapi" << PasswordFailure::Kind::other_form;
        QTest::newRow("plain text") << "plain" << PasswordFailure::Kind::other_form;
    }

    void bad_stored_forms_do_not_open()
    {
        QFETCH(QString, kind);
        auto protector = make_platform_password_protector(key_dir_);
        // Sealing first gives this protector a working key, so none of the failures below comes
        // from a missing one.
        const QString good = protector->protect(QStringLiteral("secret")).value();
        const QString prefix = QStringLiteral("lapwire-protected:1:sodium:");
        QString stored;
        if (kind == QLatin1String("other-key")) {
            // Another key directory gets its own key file, hence a different key.
            stored = make_platform_password_protector(dir_->filePath(QStringLiteral("other")))
                         ->protect(QStringLiteral("secret"))
                         .value();
        } else if (kind == QLatin1String("tampered")) {
            QByteArray box = QByteArray::fromBase64(good.mid(prefix.size()).toLatin1());
            // Flips the lowest bit of the last byte after decoding. Changing the last base64
            // letter instead could touch only bits that decoding drops, and the box would stay the
            // same.
            box[box.size() - 1] = static_cast<char>(box[box.size() - 1] ^ 0x01);
            stored = prefix + QString::fromLatin1(box.toBase64());
        } else if (kind == QLatin1String("short")) {
            // Proper base64, but only 20 bytes once decoded.
            stored = prefix + QString::fromLatin1(QByteArray(20, 'x').toBase64());
        } else if (kind == QLatin1String("garbage")) {
            stored = prefix + QStringLiteral("not base64 at all!");
        } else if (kind == QLatin1String("dpapi")) {
            // The payload is the good one and only the scheme name differs, so the scheme alone
            // must decide the result.
            stored = QStringLiteral("lapwire-protected:1:dpapi:") + good.mid(prefix.size());
        } else {
            stored = QStringLiteral("secret");
        }
        const auto opened = protector->unprotect(stored);
        QVERIFY(!opened.has_value());
        QTEST(opened.error().kind, "failure");
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString key_dir_;
    QString key_file_;
    // Lines caught by the sink from init(), in the order they were printed.
    QStringList printed_;
};

QTEST_GUILESS_MAIN(PasswordKeyFileTest)
#include "test_password_key_file.moc"
