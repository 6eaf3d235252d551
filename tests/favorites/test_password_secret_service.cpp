// The per-user key in a real Secret Service (gnome-keyring-daemon in a private D-Bus session
// that with_private_keyring.sh starts).
#include <libsecret/secret.h>

#include "core/diagnostics.h"
#include "favorites/password_protection.h"
#include "support/result_value.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace lapwire::core;
using namespace lapwire::favorites;

namespace {

// The item the program stores its key under.
const SecretSchema* key_schema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.lapwire.PasswordKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "purpose";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

std::optional<QByteArray> stored_key()
{
    GError* error = nullptr;
    gchar* text = secret_password_lookup_sync(key_schema(), nullptr, &error, "purpose", "join-passwords", nullptr);
    if (error) {
        qWarning("lookup failed: %s", error->message);
        g_error_free(error);
        return std::nullopt;
    }
    if (!text) {
        return std::nullopt;
    }
    QByteArray key = QByteArray::fromBase64(QByteArray(text));
    secret_password_free(text);
    return key;
}

// The service and its default collection (either may be null); the caller unrefs both.
struct DefaultCollection {
    SecretService* service = nullptr;
    SecretCollection* collection = nullptr;

    DefaultCollection()
    {
        GError* error = nullptr;
        service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        g_clear_error(&error);
        if (service) {
            collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
                                                          nullptr, &error);
            g_clear_error(&error);
        }
    }
    ~DefaultCollection()
    {
        if (collection) {
            g_object_unref(collection);
        }
        if (service) {
            g_object_unref(service);
        }
    }
    DefaultCollection(const DefaultCollection&) = delete;
    DefaultCollection& operator=(const DefaultCollection&) = delete;
};

// The keyring daemon answers before it has made its unlocked login collection; storing into the
// default collection before then would ask for a prompt that a test session cannot show.
bool default_collection_ready()
{
    const DefaultCollection keyring;
    return keyring.collection && !secret_collection_get_locked(keyring.collection);
}

// Locks the default collection, as a session does when the user dismissed the unlock prompt.
bool lock_default_collection()
{
    const DefaultCollection keyring;
    if (!keyring.collection) {
        return false;
    }
    GError* error = nullptr;
    GList* objects = g_list_append(nullptr, keyring.collection);
    secret_service_lock_sync(keyring.service, objects, nullptr, nullptr, &error);
    g_clear_error(&error);
    g_list_free(objects);
    return secret_collection_get_locked(keyring.collection);
}

// How many key items the keyring holds, locked ones included.
int stored_key_items()
{
    GList* items = secret_password_search_sync(key_schema(), SECRET_SEARCH_ALL, nullptr, nullptr, "purpose",
                                               "join-passwords", nullptr);
    const int count = static_cast<int>(g_list_length(items));
    g_list_free_full(items, g_object_unref);
    return count;
}

void clear_stored_key()
{
    secret_password_clear_sync(key_schema(), nullptr, nullptr, "purpose", "join-passwords", nullptr);
}

}  // namespace

class SecretServiceTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QByteArray skip = qgetenv("LAPWIRE_KEYRING_SKIP");
        if (!skip.isEmpty()) {
            QSKIP(qPrintable(QStringLiteral("No Secret Service for this test: ") + QString::fromLocal8Bit(skip)));
        }
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
            QSKIP("No private D-Bus session: run this test through with_private_keyring.sh (ctest does)");
        }
        QElapsedTimer waited;
        waited.start();
        while (!default_collection_ready() && waited.elapsed() < 20000) {
            QTest::qSleep(100);
        }
        QVERIFY2(default_collection_ready(), "The keyring daemon started but its login collection never appeared");
    }

    void init()
    {
        clear_stored_key();
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        key_dir_ = dir_->filePath(QStringLiteral("lapwire"));
    }

    void key_is_kept_in_the_secret_service_not_in_a_file()
    {
        QVERIFY(!stored_key());
        auto protector = make_platform_password_protector(key_dir_);
        const auto stored = protector->protect(QStringLiteral("Geheimnis ü"));
        QVERIFY(stored);
        QVERIFY(!stored->contains(QStringLiteral("Geheimnis")));

        const std::optional<QByteArray> key = stored_key();
        QVERIFY(key);
        QCOMPARE(key->size(), qsizetype{32});
        QVERIFY(!QFile::exists(key_dir_ + QStringLiteral("/password.key")));

        // The next run finds the same key.
        auto next_run = make_platform_password_protector(key_dir_);
        QCOMPARE(value_of(next_run->unprotect(*stored)), std::optional<QString>(QStringLiteral("Geheimnis ü")));
        QCOMPARE(stored_key(), key);
    }

    void key_removed_from_keyring_passwords_no_longer_open()
    {
        const QString stored = make_platform_password_protector(key_dir_)->protect(QStringLiteral("pw")).value();
        clear_stored_key();
        auto protector = make_platform_password_protector(key_dir_);
        QVERIFY(!protector->unprotect(stored));
        QVERIFY(!stored_key());  // opening never makes a key
    }

    void existing_key_file_is_still_used()
    {
        // Passwords sealed while no Secret Service ran keep opening once one runs.
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        const QString stored = make_platform_password_protector(key_dir_)->protect(QStringLiteral("pw")).value();
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        QVERIFY(QFile::exists(key_dir_ + QStringLiteral("/password.key")));
        auto protector = make_platform_password_protector(key_dir_);
        QCOMPARE(value_of(protector->unprotect(stored)), std::optional<QString>(QStringLiteral("pw")));
    }

    void key_file_from_a_run_without_the_service_opens_beside_the_service_key()
    {
        // The key is in the Secret Service...
        const QString sealed_with_service =
            make_platform_password_protector(key_dir_)->protect(QStringLiteral("mit Dienst")).value();
        QVERIFY(stored_key());
        // ...then one run found no Secret Service and sealed a new password with a key file.
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        const QString sealed_with_file =
            make_platform_password_protector(key_dir_)->protect(QStringLiteral("ohne Dienst")).value();
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        QVERIFY(QFile::exists(key_dir_ + QStringLiteral("/password.key")));

        // With the service back, both passwords open.
        auto protector = make_platform_password_protector(key_dir_);
        QCOMPARE(value_of(protector->unprotect(sealed_with_service)),
                 std::optional<QString>(QStringLiteral("mit Dienst")));
        QCOMPARE(value_of(protector->unprotect(sealed_with_file)),
                 std::optional<QString>(QStringLiteral("ohne Dienst")));
    }

    // Two starts that both found no key: the second to create one must take the first's rather
    // than replace it, or every password the first sealed is lost.
    void two_protectors_without_a_key_end_with_the_same_key()
    {
        QVERIFY(!stored_key());
        // Something sealed to open (48 bytes: nonce, tag and a little) makes each look the key up,
        // and find none, without creating one.
        const QString sealed_elsewhere =
            QStringLiteral("lapwire-protected:1:sodium:") + QString::fromLatin1(QByteArray(64, 'A'));
        auto first = make_platform_password_protector(key_dir_);
        auto second = make_platform_password_protector(key_dir_);
        QVERIFY(!first->unprotect(sealed_elsewhere));
        QVERIFY(!second->unprotect(sealed_elsewhere));
        QVERIFY(!stored_key());

        const QString by_first = first->protect(QStringLiteral("eins")).value();
        const std::optional<QByteArray> key = stored_key();
        QVERIFY(key);
        const QString by_second = second->protect(QStringLiteral("zwei")).value();
        QCOMPARE(stored_key(), key);
        QCOMPARE(stored_key_items(), 1);

        auto next_run = make_platform_password_protector(key_dir_);
        QCOMPARE(value_of(next_run->unprotect(by_first)), std::optional<QString>(QStringLiteral("eins")));
        QCOMPARE(value_of(next_run->unprotect(by_second)), std::optional<QString>(QStringLiteral("zwei")));
        QCOMPARE(value_of(first->unprotect(by_second)), std::optional<QString>(QStringLiteral("zwei")));
        QVERIFY(!QFile::exists(key_dir_ + QStringLiteral("/password.key")));
    }

    // The same with real processes sealing at the same moment, each a fresh start.
    void starts_sealing_at_once_all_use_the_stored_key()
    {
        QVERIFY(!stored_key());
        constexpr int STARTS = 4;
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < STARTS; ++i) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QStringLiteral(LAPWIRE_PASSWORD_KEY_HELPER),
                           {key_dir_, QStringLiteral("Passwort %1").arg(i)});
            starts.push_back(std::move(process));
        }
        QStringList sealed;
        for (auto& process : starts) {
            QVERIFY(process->waitForFinished(30'000));
            QCOMPARE(process->exitCode(), 0);
            sealed << QString::fromLatin1(process->readAllStandardOutput().trimmed());
        }
        QCOMPARE(stored_key_items(), 1);
        // None took the moment between another's item and its secret for a locked keyring.
        QVERIFY(!QFile::exists(key_dir_ + QStringLiteral("/password.key")));
        auto next_run = make_platform_password_protector(key_dir_);
        for (int i = 0; i < STARTS; ++i) {
            QCOMPARE(value_of(next_run->unprotect(sealed[i])),
                     std::optional<QString>(QStringLiteral("Passwort %1").arg(i)));
        }
    }

    // Leaves the keyring locked, so it runs last.
    void locked_key_in_the_service_is_never_replaced()
    {
        const QString sealed = make_platform_password_protector(key_dir_)->protect(QStringLiteral("alt")).value();
        QVERIFY(stored_key());
        QVERIFY(lock_default_collection());

        // Every unlock prompt the keyring is asked to show passes the session bus as a call of
        // Prompt; a prompt the user dismissed must not come back again and again.
        QProcess monitor;
        monitor.start(QStringLiteral("dbus-monitor"),
                      {QStringLiteral("--session"),
                       QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Prompt',member='Prompt'")});
        QVERIFY(monitor.waitForStarted());
        // dbus-monitor names itself on the bus before it reports anything.
        QVERIFY(monitor.waitForReadyRead(5000));

        QStringList printed;
        set_print_sink([&printed](const QString& line) { printed << line; });
        auto protector = make_platform_password_protector(key_dir_);
        QVERIFY(!protector->unprotect(sealed));  // locked away: not opened
        const auto fresh = protector->protect(QStringLiteral("neu"));
        set_print_sink({});

        QTest::qWait(300);
        monitor.terminate();
        QVERIFY(monitor.waitForFinished(5000));
        const QByteArray seen = monitor.readAll();
        QVERIFY2(seen.count("member=Prompt") <= 1, seen.constData());

        // A new password is sealed with a key file; the Secret Service is not asked to store a key
        // that would replace the locked one once the keyring is unlocked.
        QVERIFY(fresh);
        QCOMPARE(value_of(protector->unprotect(*fresh)), std::optional<QString>(QStringLiteral("neu")));
        QVERIFY(QFile::exists(key_dir_ + QStringLiteral("/password.key")));
        for (const QString& line : std::as_const(printed)) {
            QVERIFY2(!line.startsWith(QStringLiteral("Could not store the password key")), qPrintable(line));
        }
        QVERIFY(
            printed.contains(QStringLiteral("The password key in the Secret Service is locked; using the key file")));
        QCOMPARE(stored_key_items(), 1);
    }

    void cleanupTestCase() { clear_stored_key(); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString key_dir_;
};

QTEST_GUILESS_MAIN(SecretServiceTest)
#include "test_password_secret_service.moc"
