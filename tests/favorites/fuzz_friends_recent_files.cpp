// libFuzzer target for reading friends.json and recent.json: each input is read as both. An
// unusable file gives a reason in our own words; a readable one keeps to its bounds and survives
// a save and a reload unchanged, with nothing left out the second time. The checked-in corpus is
// replayed as an ordinary test (test_friends_recent_files_corpus_replay).
#include "favorites/friends_store.h"
#include "favorites/recent_servers.h"
#include "support/fuzz_checks.h"
#include "support/message_words.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace lapwire::favorites;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("input.json"));
    static const QString saved = dir.filePath(QStringLiteral("saved.json"));
    write_fuzz_input(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    const auto friends = read_friends_file(path);
    if (!friends) {
        fuzz_check(uses_only_our_words(friends.error().detail));
    } else {
        fuzz_check(friends->friends.size() <= MAX_FRIENDS);
        for (const Friend& one : friends->friends) {
            fuzz_check(friend_name(one.name) == one.name);
        }
        fuzz_check(!write_friends_file(saved, friends->friends));
        const auto again = read_friends_file(saved);
        fuzz_check(again && again->skipped.isEmpty() && again->friends.size() == friends->friends.size());
        for (std::size_t i = 0; i < again->friends.size(); ++i) {
            fuzz_check(again->friends[i].name == friends->friends[i].name);
            fuzz_check(again->friends[i].added == friends->friends[i].added);
        }
    }

    const auto recent = read_recent_file(path);
    if (!recent) {
        fuzz_check(uses_only_our_words(recent.error().detail));
    } else {
        const std::vector<RecentServer>& servers = recent->servers;
        fuzz_check(servers.size() <= MAX_RECENT_SERVERS);
        fuzz_check(std::is_sorted(servers.begin(), servers.end(),
                                  [](const RecentServer& a, const RecentServer& b) { return a.joined > b.joined; }));
        fuzz_check(!write_recent_file(saved, servers));
        const auto again = read_recent_file(saved);
        fuzz_check(again && again->skipped.isEmpty() && again->servers.size() == servers.size());
        for (std::size_t i = 0; i < servers.size(); ++i) {
            const RecentServer& a = again->servers[i];
            fuzz_check(a.name == servers[i].name && a.ip == servers[i].ip && a.port == servers[i].port &&
                       a.joined == servers[i].joined && a.query_port == servers[i].query_port);
            fuzz_check(a.port >= 1 && a.port <= 65535);
            fuzz_check(a.query_port >= 0 && a.query_port <= 65535);
        }
    }
    return 0;
}
