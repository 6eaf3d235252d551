#pragma once

// The fixture of the favorites tests: a fresh temporary folder for each test, favorites.json in
// it, and this user's password protection with its key file in the folder, so that no test
// reaches the desktop's keyring. A test class takes it as its second base, after QObject.
#include "core/diagnostics.h"
#include "core/server_record.h"
#include "favorites/favorites_book.h"
#include "favorites/password_protection.h"
#include "support/file_bytes.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>

// A server as a load listed it, showing `players`.
inline std::shared_ptr<lapwire::core::ServerRecord> listed_server(const QString& ip, int port, const QString& players)
{
    auto record = std::make_shared<lapwire::core::ServerRecord>();
    record->name = QStringLiteral("listed");
    record->ip = ip;
    record->port = port;
    record->query_port = port;
    record->set_players_text(players);
    return record;
}

class FavoritesFolder {
protected:
    // The key file serves these tests; the Secret Service path has a test of its own. Called
    // before the first password is sealed or opened (initTestCase).
    static void use_key_file() { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); }

    // A new empty folder for the next test (init); false when none could be made.
    [[nodiscard]] bool fresh_folder()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        path_ = dir_->filePath(QStringLiteral("favorites.json"));
        protector_ = lapwire::favorites::make_platform_password_protector(key_dir());
        return dir_->isValid();
    }

    QString key_dir() const { return dir_->filePath(QStringLiteral("keys")); }

    // A book over favorites.json holding `bytes`, loaded as the program loads it at its start.
    std::unique_ptr<lapwire::favorites::FavoritesBook> book_over(const QByteArray& bytes) const
    {
        write_bytes(path_, bytes);
        auto book = std::make_unique<lapwire::favorites::FavoritesBook>(path_, key_dir());
        // What the load tells is printed, as the program prints it.
        for (const QString& line : book->load()) {
            lapwire::core::print_line(line);
        }
        return book;
    }

    std::unique_ptr<QTemporaryDir> dir_;
    // favorites.json in the folder.
    QString path_;
    std::unique_ptr<lapwire::favorites::PasswordProtector> protector_;
};
