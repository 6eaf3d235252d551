#pragma once

#include "core/activity.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lapwire::history {

// One server's count in one pass (a load's end or a live pass).
struct PassCount final {
    QString address_key;  // core::ServerRecord::address_key
    QString name;         // as the list shows it (sanitized already); kept shortened
    long long players = 0;
};

// Why the history stopped writing. Nothing else of the program stops with it.
struct HistoryPause final {
    enum class Kind {
        locked,         // another program holds the file
        read_only,      // the file or its folder cannot be written
        disk_full,      // no room left on the disk (or the file's size limit)
        newer_version,  // written by a newer Lapwire: never touched
        failed,         // anything else; `detail` says what
    };
    Kind kind = Kind::failed;
    QString detail;
};

// The file of player counts: one SQLite database, one connection. The writer thread holds one
// opened for writing, the reader (on the UI thread) one opened read-only; WAL lets both work at once.
//
// What it keeps, counts only:
//   server   an id per address key, the name last seen, the last count and when it was last seen;
//   sample   (server, UTC second, count), a row when the count changes and at least every
//            SAMPLE_REPEAT_SECONDS while it stays the same, kept RECENT_DAYS in full;
//   profile  (server, UTC hour of the week, block of BLOCK_DAYS) -> sum and number of counts,
//            fed at every pass, so the usual week never needs the samples; blocks older than a
//            year are dropped.
// Everything is in UTC; local hours are made when read, by the zone's offset at the time of
// reading, so a daylight-saving change or a clock moved back leaves neither a gap nor a clash.
class HistoryStore final {
public:
    static constexpr int SCHEMA_VERSION = 1;
    static constexpr std::int64_t SAMPLE_REPEAT_SECONDS = core::SAMPLE_REPEAT_SECONDS;
    static constexpr std::int64_t RECENT_DAYS = 15;  // at least 14 days of samples in full
    static constexpr std::int64_t PROFILE_DAYS = 365;
    static constexpr std::int64_t BLOCK_DAYS = 91;
    // Bounds so that a hostile server, or a list gone wild, costs what a real one does.
    static constexpr std::size_t MAX_SERVERS_PER_PASS = 1000;
    static constexpr int MAX_NAME_LENGTH = 100;
    static constexpr int MAX_KEY_LENGTH = 300;

    enum class Mode { write, read };

    HistoryStore() = default;
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Opens (and for writing makes, checks and upgrades) the file. A file that is no database or
    // fails its check is renamed aside ("<file>.unreadable-<date-time>") and a new one started;
    // `kept_aside()` then names the copy. Anything that leaves the history unwritable returns why.
    std::optional<HistoryPause> open(const QString& path, Mode mode = Mode::write);
    void close();
    bool is_open() const { return db_ != nullptr; }
    const QString& kept_aside() const { return kept_aside_; }
    const QString& path() const { return path_; }

    // Writes one pass taken at `utc_seconds` in one transaction: one count per address key (the
    // first one given), each clamped to 0–255, at most MAX_SERVERS_PER_PASS servers.
    std::optional<HistoryPause> record(std::int64_t utc_seconds, const std::vector<PassCount>& pass);
    // Drops samples older than RECENT_DAYS, profile blocks past a year and servers not seen for
    // a year.
    std::optional<HistoryPause> prune(std::int64_t utc_now);
    // Forgets everything.
    std::optional<HistoryPause> clear();
    // For tests: caps the file at this many pages, as a full disk would.
    void set_max_pages(int pages);
    // For filling a file that nothing depends on yet (the demo's made-up weeks): writes without
    // waiting for the disk.
    void set_unsynced();

    // ---- Reading (core::ActivityReader's questions, with the zone and moment they are asked in) ----
    std::vector<core::PlayerCountSample> counts_between(const QString& address_key, std::int64_t from_utc,
                                                        std::int64_t to_utc) const;
    core::WeekActivity week_of_server(const QString& address_key, const QTimeZone& zone, std::int64_t utc_now) const;
    core::WeekActivity week_of_game(const QTimeZone& zone, std::int64_t utc_now) const;
    std::vector<core::BusyServer> busiest_at(int local_hour_of_week, std::size_t limit, const QTimeZone& zone,
                                             std::int64_t utc_now) const;
    std::optional<double> usual_at(const QString& address_key, int local_hour_of_week, const QTimeZone& zone,
                                   std::int64_t utc_now) const;
    // How many sample rows and servers the file holds (tests and the benchmark).
    std::int64_t sample_rows() const;
    std::int64_t server_rows() const;

    // The UTC hour of the week of a moment (Monday 00:00 UTC is 0).
    static int utc_hour_of_week(std::int64_t utc_seconds);
    // The local hour of the week that UTC hour falls in, by the zone's offset at `utc_now`.
    static int local_from_utc(int utc_how, const QTimeZone& zone, std::int64_t utc_now);

private:
    struct Known final {
        std::int64_t id = 0;
        int last_players = -1;
        std::int64_t last_row = 0;
        std::int64_t last_seen = 0;
        QString name;
    };

    std::optional<HistoryPause> open_write();
    std::optional<HistoryPause> open_read();
    std::optional<HistoryPause> pause_from(int code, const char* what) const;
    // A step of a transaction that failed: SQLite's code and what the step was.
    struct StepFailure final {
        int code;
        const char* what;
    };
    // Runs `steps` as one write transaction. The first step that fails ends it; then nothing of it
    // stays, in the file or in the servers known.
    std::optional<HistoryPause> in_transaction(const std::function<std::optional<StepFailure>()>& steps);
    bool exec(const char* sql) const;
    sqlite3_stmt* statement(const char* sql) const;
    std::optional<std::int64_t> server_id(const QString& address_key) const;
    bool is_unreadable_code(int code) const;
    bool keep_aside();
    bool load_known();

    QString path_;
    Mode mode_ = Mode::write;
    sqlite3* db_ = nullptr;
    mutable QHash<QByteArray, sqlite3_stmt*> statements_;
    QHash<QString, Known> known_;
    QString kept_aside_;
};

}  // namespace lapwire::history

Q_DECLARE_METATYPE(lapwire::history::HistoryPause)
