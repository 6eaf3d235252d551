// libFuzzer target for reading favorites.json. An unreadable file gives an empty list and a
// reason in our own words (never the file's text, which may hold plain passwords); a readable one
// survives a save and a reload with every member and every join password unchanged. The
// checked-in corpus is replayed as an ordinary test (test_favorites_file_corpus_replay).
#include "favorites/favorites_store.h"
#include "favorites/password_protection.h"
#include "support/message_words.h"
#include "support/fuzz_checks.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace lapwire::favorites;

namespace {
// Every member but the password as held, typed and kept aside alike; the password as it would be
// joined with.
bool same_favorite(const Favorite& a, const Favorite& b)
{
    if (a.join_password() != b.join_password() || a.password_unopened != b.password_unopened) {
        return false;
    }
    if (a.game != b.game || a.name != b.name || a.ip != b.ip || a.port != b.port || a.query_port != b.query_port ||
        a.member_order != b.member_order) {
        return false;
    }
    nlohmann::ordered_json left = a.to_json_as_held();
    nlohmann::ordered_json right = b.to_json_as_held();
    left.erase("password");
    right.erase("password");
    return left == right && left.dump() == right.dump();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("favorites.json"));
    static const QString saved = dir.filePath(QStringLiteral("saved.json"));
    // A key file in the scratch folder; the user's Secret Service is never asked.
    static const std::unique_ptr<PasswordProtector> protector = [] {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        return make_platform_password_protector(dir.filePath(QStringLiteral("keys")));
    }();
    write_fuzz_input(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    auto read = read_favorites_file(path, protector.get());
    if (!read) {
        fuzz_check(!read.error().detail.isEmpty());
        fuzz_check(uses_only_our_words(read.error().detail));
        return 0;
    }
    for (const Favorite& favorite : *read) {
        // What the panel and a join read from each entry.
        static_cast<void>(port_text(favorite.port));
        static_cast<void>(port_text(favorite.query_port));
        static_cast<void>(favorite.join_password());
    }
    std::vector<Favorite> kept = *read;
    fuzz_check(!write_favorites_file(saved, *read, protector.get()).has_value());
    const auto again = read_favorites_file(saved, protector.get());
    fuzz_check(again.has_value());
    fuzz_check(again->size() == kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        fuzz_check(same_favorite((*again)[i], kept[i]));
    }
    return 0;
}
