// libsecret pulls in GLib/GIO, whose structs have members named `signals`: include it before any
// Qt header can define that word as a macro.
#include <libsecret/secret.h>

#include "favorites/password_protection.h"

#include "core/diagnostics.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStringDecoder>
#include <QThread>

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lapwire::favorites {

namespace {

constexpr std::size_t KEY_BYTES = crypto_secretbox_KEYBYTES;
// How long a start waits for another one that is creating the password key.
constexpr int KEY_TURN_WAIT_MS = 5000;
// How often, and how far apart, a key item without its secret is looked at again.
constexpr int KEY_APPEAR_ATTEMPTS = 6;
constexpr unsigned long KEY_APPEAR_WAIT_MS = 50;
static_assert(KEY_BYTES == 32);

QString sodium_prefix()
{
    return QStringLiteral("lapwire-protected:1:sodium:");
}

PasswordFailure no_key()
{
    return PasswordFailure{PasswordFailure::Kind::no_key, QStringLiteral("no password key can be used")};
}

PasswordFailure not_opened(const QString& why)
{
    return PasswordFailure{PasswordFailure::Kind::not_opened, why};
}

// The per-user key in the Secret Service: one item, found by this schema and attribute.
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
constexpr const char* KEY_PURPOSE = "join-passwords";

// Overwrites a buffer that held a password or key before it is freed. Only a buffer that this
// object alone holds is wiped: data() on a shared one would wipe a private copy instead.
void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty() && !bytes.isDetached()) {
        return;
    }
    sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

void wipe(QString& text)
{
    if (!text.isEmpty() && !text.isDetached()) {
        return;
    }
    sodium_memzero(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
}

QString errno_text()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Reads exactly `size` bytes or fails.
bool read_exactly(int fd, unsigned char* out, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    unsigned char extra = 0;
    return ::read(fd, &extra, 1) == 0;  // a longer file is not a key of ours
}

bool write_all(int fd, const unsigned char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Encrypts each password with libsodium's secretbox (XSalsa20-Poly1305) under one random 32-byte
// key per user, with a fresh random nonce per password. The key lives in the Secret Service when
// one runs, otherwise in a key file readable by the user only.
class SodiumPasswordProtector final : public PasswordProtector {
public:
    explicit SodiumPasswordProtector(QString key_dir) : key_dir_(std::move(key_dir)) {}

    ~SodiumPasswordProtector() override
    {
        sodium_memzero(key_.data(), key_.size());
        sodium_memzero(file_key_.data(), file_key_.size());
    }

    SodiumPasswordProtector(const SodiumPasswordProtector&) = delete;
    SodiumPasswordProtector& operator=(const SodiumPasswordProtector&) = delete;

    core::Result<QString, PasswordFailure> protect(const QString& plain) override
    {
        if (!ensure_key(true)) {
            return no_key();
        }
        QByteArray message = plain.toUtf8();
        QByteArray box(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + message.size(),
                       '\0');
        auto* nonce = reinterpret_cast<unsigned char*>(box.data());
        randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
        crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char*>(message.constData()),
                              static_cast<unsigned long long>(message.size()), nonce, key_.data());
        // The plain password's bytes do not outlive the sealing in freed memory.
        wipe(message);
        return sodium_prefix() + QString::fromLatin1(box.toBase64());
    }

    core::Result<QString, PasswordFailure> unprotect(const QString& stored) override
    {
        if (!stored.startsWith(sodium_prefix())) {
            // Another scheme (a file from Windows) or not protected at all.
            return PasswordFailure{PasswordFailure::Kind::other_form,
                                   QStringLiteral("not a password protected on this system")};
        }
        const auto decoded = QByteArray::fromBase64Encoding(stored.mid(sodium_prefix().size()).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            return not_opened(QStringLiteral("the protected password is not base64"));
        }
        const QByteArray& box = *decoded;
        constexpr auto overhead = static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
        if (box.size() < overhead) {
            return not_opened(QStringLiteral("the protected password is cut short"));
        }
        if (!ensure_key(false)) {
            return no_key();
        }
        QByteArray message(box.size() - overhead, '\0');
        const auto open_with = [&](const std::array<unsigned char, KEY_BYTES>& key) {
            const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
            return crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                              nonce + crypto_secretbox_NONCEBYTES,
                                              static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES),
                                              nonce, key.data()) == 0;
        };
        if (!open_with(key_) && !(have_file_key_ && open_with(file_key_))) {
            return not_opened(QStringLiteral("the password key does not open it: damaged, or another user's"));
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString plain = decoder.decode(message);
        wipe(message);
        if (decoder.hasError()) {
            wipe(plain);
            return not_opened(QStringLiteral("the opened password is not UTF-8"));
        }
        return plain;
    }

private:
    // Why a place for the key gave none. The steps that look for, store and write the key return
    // it; the protector prints it and decides what follows where it calls them.
    struct KeyProblem final {
        enum class Kind {
            fall_back,  // this place cannot serve right now: the key file serves instead
            refuse,     // a key is there but cannot be used, or none could be made: none replaces it
        };
        Kind kind;
        QString detail;  // the printed line; empty for a refusal without one
    };

    static KeyProblem refusal(const QString& line) { return KeyProblem{KeyProblem::Kind::refuse, line}; }

    void report(const KeyProblem& problem)
    {
        if (!problem.detail.isEmpty()) {
            core::print_line(problem.detail);
        }
        if (problem.kind == KeyProblem::Kind::refuse) {
            refused_ = true;
        }
    }

    // Whether a look-up found a key; a problem it met is reported.
    bool key_found(const core::Result<bool, KeyProblem>& lookup)
    {
        if (!lookup) {
            report(lookup.error());
            return false;
        }
        return *lookup;
    }

    QString key_file() const { return key_dir_ + QStringLiteral("/password.key"); }

    // Finds the key once; creates one only when something is to be protected and no key exists
    // anywhere. A key that exists but cannot be used is never replaced: it may be the one that
    // opens passwords already in the file.
    bool ensure_key(bool create)
    {
        if (have_key_) {
            return true;
        }
        if (!looked_up_) {
            looked_up_ = true;
            if (sodium_init() < 0) {
                report(KeyProblem{KeyProblem::Kind::refuse,
                                  QStringLiteral("Password protection unavailable: libsodium could not start")});
                return false;
            }
            if (key_found(lookup_secret_service())) {
                have_key_ = true;
                // A run in which the Secret Service did not answer sealed its new passwords with
                // a key file: that key keeps opening them beside the one in the service.
                have_file_key_ = key_found(read_key_file(file_key_));
            } else {
                have_key_ = key_found(read_key_file(key_));
            }
        }
        if (have_key_) {
            return true;
        }
        if (!create || refused_) {
            return false;
        }
        if (secret_service_usable_ && settle_key_in_secret_service()) {
            have_key_ = true;
            return true;
        }
        if (refused_) {
            return false;
        }
        randombytes_buf(key_.data(), key_.size());
        if (const std::optional<KeyProblem> problem = write_key_file()) {
            sodium_memzero(key_.data(), key_.size());
            report(*problem);
            return false;
        }
        have_key_ = true;
        return true;
    }

    // Stores a new key in the Secret Service, or takes the one another start stored meanwhile.
    // Two starts that both found no key would otherwise each store one, the second replacing the
    // first and stranding every password sealed with it. Starts creating a key take turns through
    // a lock file, ask the service again once it is their turn, and read the key back after
    // storing it: the key the service holds is the key used. Fills key_ and returns true, or
    // returns false with key_ cleared; what it met on the way is reported.
    bool settle_key_in_secret_service()
    {
        QLockFile turn(key_dir_ + QStringLiteral("/password-key.lock"));
        turn.setStaleLockTime(0);  // stale only when its holder is gone
        // Without the lock (a folder that cannot be written) the read-back still settles it.
        if (QDir().mkpath(key_dir_)) {
            turn.tryLock(KEY_TURN_WAIT_MS);
        }
        secret_service_usable_ = false;
        if (key_found(lookup_secret_service())) {
            return true;  // another start stored one since this one looked
        }
        if (!secret_service_usable_ || refused_) {
            return false;  // meanwhile locked, damaged or gone: the caller decides
        }
        randombytes_buf(key_.data(), key_.size());
        if (const std::optional<KeyProblem> problem = store_secret_service()) {
            sodium_memzero(key_.data(), key_.size());
            report(*problem);
            return false;
        }
        std::array<unsigned char, KEY_BYTES> stored = key_;
        const bool refused_before = refused_;
        if (!key_found(lookup_secret_service())) {
            // Stored but not readable right now: what was stored is this key.
            key_ = stored;
            refused_ = refused_before;
        } else if (sodium_memcmp(key_.data(), stored.data(), KEY_BYTES) != 0) {
            core::print_line(
                QStringLiteral("Another Lapwire stored a password key at the same moment; using that one"));
        }
        sodium_memzero(stored.data(), stored.size());
        return true;
    }

    // True with key_ filled when the Secret Service holds the key; false when it holds none, or
    // when there is no session bus or its items cannot be searched.
    core::Result<bool, KeyProblem> lookup_secret_service()
    {
        // Without a session bus there is no Secret Service, and asking libsecret would try to
        // start one; the key file serves instead.
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        if (bus.isEmpty()) {
            return false;
        }
        GError* error = nullptr;
        // The look-up unlocks a locked keyring, which shows the desktop's unlock prompt: it is
        // asked once, so that a dismissed prompt does not come back.
        gchar* text = secret_password_lookup_sync(key_schema(), nullptr, &error, "purpose", KEY_PURPOSE, nullptr);
        if (error) {
            KeyProblem problem{KeyProblem::Kind::fall_back,
                               QStringLiteral("Secret Service not available, using the key file: ") +
                                   QString::fromUtf8(error->message)};
            g_error_free(error);
            return problem;
        }
        for (int attempt = 0; !(text && *text); ++attempt) {
            if (text) {
                secret_password_free(text);
                text = nullptr;
            }
            // Reachable, but no key came back. A key that is stored but stayed locked (the
            // unlock prompt was dismissed) comes back as nothing too; storing a new one would
            // replace it once the keyring is unlocked and strand every password sealed with it,
            // so the key file serves this run instead. Another start storing its key this very
            // moment shows the item before its secret, so an unlocked item without a secret is
            // looked at again for a moment. Only the items are searched again, never unlocked:
            // that shows no prompt.
            const ItemSearch found = search_key_items();
            if (found.failed) {
                return false;
            }
            if (!found.exists) {
                secret_service_usable_ = true;
                return false;  // no key stored yet
            }
            text = found.secret;
            if (text && *text) {
                break;
            }
            if (found.locked || attempt == KEY_APPEAR_ATTEMPTS) {
                if (text) {
                    secret_password_free(text);
                }
                return KeyProblem{
                    KeyProblem::Kind::fall_back,
                    QStringLiteral("The password key in the Secret Service is locked; using the key file")};
            }
            QThread::msleep(KEY_APPEAR_WAIT_MS);
        }
        secret_service_usable_ = true;
        QByteArray encoded(text);
        secret_password_free(text);
        auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
        wipe(encoded);
        const bool usable = decoded && decoded.decoded.size() == static_cast<qsizetype>(KEY_BYTES);
        if (usable) {
            std::memcpy(key_.data(), decoded.decoded.constData(), KEY_BYTES);
        }
        wipe(decoded.decoded);
        if (!usable) {
            return KeyProblem{KeyProblem::Kind::refuse,
                              QStringLiteral("The password key in the Secret Service is damaged; it is left as it is")};
        }
        return true;
    }

    struct ItemSearch final {
        bool failed = false;
        bool exists = false;
        bool locked = false;
        gchar* secret = nullptr;  // the first unlocked item's, for secret_password_free
    };

    // The key items without unlocking anything, with the secret of the first unlocked one.
    static ItemSearch search_key_items()
    {
        ItemSearch result;
        GError* error = nullptr;
        GList* items = secret_password_search_sync(
            key_schema(), static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr,
            &error, "purpose", KEY_PURPOSE, nullptr);
        if (error) {
            g_error_free(error);
            result.failed = true;
            return result;
        }
        result.exists = items != nullptr;
        for (GList* entry = items; entry && !result.secret; entry = entry->next) {
            auto* object = static_cast<GObject*>(entry->data);
            if (SECRET_IS_ITEM(object) && secret_item_get_locked(SECRET_ITEM(object))) {
                result.locked = true;
                continue;
            }
            SecretValue* value = SECRET_IS_ITEM(object) ? secret_item_get_secret(SECRET_ITEM(object)) : nullptr;
            if (value) {
                const gchar* plain = secret_value_get_text(value);
                if (plain && *plain) {
                    result.secret = g_strdup(plain);  // cleared before it is freed by secret_password_free
                }
                secret_value_unref(value);
            }
        }
        g_list_free_full(items, g_object_unref);
        return result;
    }

    std::optional<KeyProblem> store_secret_service()
    {
        QByteArray text = QByteArray(reinterpret_cast<const char*>(key_.data()), KEY_BYTES).toBase64();
        GError* error = nullptr;
        const gboolean stored =
            secret_password_store_sync(key_schema(), SECRET_COLLECTION_DEFAULT, "Lapwire join password key",
                                       text.constData(), nullptr, &error, "purpose", KEY_PURPOSE, nullptr);
        wipe(text);
        if (!stored || error) {
            KeyProblem problem{
                KeyProblem::Kind::fall_back,
                QStringLiteral("Could not store the password key in the Secret Service, using the key file: ") +
                    (error ? QString::fromUtf8(error->message) : QString())};
            if (error) {
                g_error_free(error);
            }
            return problem;
        }
        return std::nullopt;
    }

    // True with `key` filled when the key file holds a key of ours; false when there is none.
    core::Result<bool, KeyProblem> read_key_file(std::array<unsigned char, KEY_BYTES>& key)
    {
        const QByteArray path = QFile::encodeName(key_file());
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT) {
                return false;
            }
            return refusal(QStringLiteral("Cannot read the password key file: ") + errno_text());
        }
        std::optional<KeyProblem> problem;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            problem = refusal(QString());  // not a plain file: never one of ours
        } else if (info.st_uid != ::geteuid()) {
            problem = refusal(QStringLiteral("The password key file belongs to another user; it is not used"));
        } else if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) {
            // Others could read it, and that cannot be taken away again: it is not trusted.
            problem = refusal(QStringLiteral("The password key file is readable by others and cannot be restricted: ") +
                              errno_text());
        } else {
            if ((info.st_mode & 077) != 0) {
                core::print_line(
                    QStringLiteral("The password key file was readable by others; restricted to its owner"));
            }
            if (!read_exactly(fd, key.data(), KEY_BYTES)) {
                sodium_memzero(key.data(), key.size());
                problem = refusal(QStringLiteral("The password key file is damaged; it is left as it is"));
            }
        }
        ::close(fd);
        if (problem) {
            return *problem;
        }
        return true;
    }

    // Writes key_ as the new key file; when another start made one meanwhile, key_ becomes that one.
    std::optional<KeyProblem> write_key_file()
    {
        if (!QDir().mkpath(key_dir_)) {
            return refusal(QStringLiteral("Cannot create the folder for the password key: ") + key_dir_);
        }
        const QByteArray final_path = QFile::encodeName(key_file());
        const QByteArray temp_path = final_path + ".tmp-" + QByteArray::number(static_cast<qlonglong>(::getpid()));
        ::unlink(temp_path.constData());
        // Created owner-only from the first byte; never world-readable even for a moment.
        const int fd = ::open(temp_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            return refusal(QStringLiteral("Cannot create the password key file: ") + errno_text());
        }
        const bool written = ::fchmod(fd, 0600) == 0 && write_all(fd, key_.data(), KEY_BYTES) && ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            const KeyProblem problem = refusal(QStringLiteral("Cannot write the password key file: ") + errno_text());
            ::unlink(temp_path.constData());
            return problem;
        }
        // link() fails when the name exists: a key made meanwhile by another instance wins.
        const bool linked = ::link(temp_path.constData(), final_path.constData()) == 0;
        const int link_errno = errno;
        ::unlink(temp_path.constData());
        if (!linked) {
            if (link_errno == EEXIST) {
                sodium_memzero(key_.data(), key_.size());
                const core::Result<bool, KeyProblem> read = read_key_file(key_);
                if (!read) {
                    return read.error();
                }
                return *read ? std::nullopt : std::optional<KeyProblem>(refusal(QString()));  // gone again
            }
            errno = link_errno;
            return refusal(QStringLiteral("Cannot write the password key file: ") + errno_text());
        }
        return std::nullopt;
    }

    QString key_dir_;
    std::array<unsigned char, KEY_BYTES> key_{};
    bool have_key_ = false;
    // The key file's key when the key itself came from the Secret Service (see ensure_key).
    std::array<unsigned char, KEY_BYTES> file_key_{};
    bool have_file_key_ = false;
    bool looked_up_ = false;
    bool refused_ = false;
    bool secret_service_usable_ = false;
};

}  // namespace

std::unique_ptr<PasswordProtector> make_platform_password_protector(const QString& key_dir)
{
    return std::make_unique<SodiumPasswordProtector>(key_dir);
}

}  // namespace lapwire::favorites
