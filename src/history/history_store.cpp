/*
 * Keeps player counts in an SQLite file and turns them into charts, usual weeks and rankings.
 * Opening for writing tests the file, sets a damaged one aside, brings the tables up to date and
 * loads the server rows into memory; opening for reading does none of this and leaves that memory
 * empty. Writes then go through one transaction wrapper, which undoes both the file and the memory
 * when a step fails. Reads ask the file itself and shift UTC hours to the caller's zone on the way
 * out. Both kinds of work share a cache of prepared statements that lasts until the connection
 * closes, so opening comes first.
 */
#include "history/history_store.h"

#include "core/json_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace lapwire::history {

namespace {

constexpr std::int64_t DAY = 86400;
// 91 days are 13 whole weeks, so a full block covers each hour of the week 13 times.
constexpr std::int64_t BLOCK_SECONDS = HistoryStore::BLOCK_DAYS * DAY;

// C++ division cuts toward zero, which would put moments before 1970 on the wrong day. With a = -1
// and b = 86400, q is 0 and the remainder is -1; the signs differ, so the result is -1, the day
// before.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The second addition is needed because % keeps the sign of its left side: -1 stays -1 after the
// first %, and becomes 167 only after a week is added.
int wrap_hour(int how)
{
    return ((how % core::HOURS_PER_WEEK) + core::HOURS_PER_WEEK) % core::HOURS_PER_WEEK;
}

// Whole hours the zone is ahead of UTC at that moment (a half-hour zone goes to the nearer hour).
int shift_hours(const QTimeZone& zone, std::int64_t utc_now)
{
    const int offset = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc_now, QTimeZone::utc()));
    // Adding half an hour before the floor rounds to the nearest hour, with exact halves going up:
    // +5:30 is 19800 seconds and gives 6, -3:30 is -12600 and gives -3.
    return static_cast<int>(floor_div(offset + 1800, 3600));
}

// A prepared statement taken from the cache, reset (ending its read) and unbound when done.
class Query final {
public:
    // Borrows the statement, which the store's cache owns. Two live Query objects must not share
    // the same SQL text, as they would drive one and the same statement. A null statement is
    // accepted here and shows up as a failure in step().
    explicit Query(sqlite3_stmt* statement) : statement_(statement) {}
    ~Query()
    {
        if (statement_) {
            // Many callers stop after the first row, which leaves the statement in the middle of
            // its read; without the reset it would hold that read open. A reset keeps the bound
            // values, so they are cleared separately.
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    explicit operator bool() const { return statement_ != nullptr; }
    Query& bind(int index, std::int64_t value)
    {
        sqlite3_bind_int64(statement_, index, value);
        return *this;
    }
    Query& bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, because utf8 is gone when this method
        // returns, before the statement runs.
        sqlite3_bind_text(statement_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // A statement that could not be prepared gives SQLITE_MISUSE: writers report that as a failed
    // step, while loops waiting for SQLITE_ROW simply end with no rows.
    int step() { return statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE; }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    double real(int column) const { return sqlite3_column_double(statement_, column); }
    QString text(int column) const
    {
        // The text is fetched before its length, since fetching it may convert the value and so
        // change the byte count.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(statement_, column));
    }

private:
    sqlite3_stmt* statement_;
};

int primary(int code)
{
    // SQLite keeps the primary code in the low byte and details above it: SQLITE_BUSY_SNAPSHOT is
    // 517, or 2 * 256 + 5, and comes out as 5, SQLITE_BUSY.
    return code & 0xff;
}

// Runs a pragma and reads its first row's first column; the step's result code.
int pragma(sqlite3* db, const char* sql, QString* text, std::int64_t* value)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        // The outputs are written only when a row came, so callers set their own starting values.
        // The text is copied here because finalizing the statement frees SQLite's buffer.
        if (rc == SQLITE_ROW && text) {
            *text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        if (rc == SQLITE_ROW && value) {
            *value = sqlite3_column_int64(statement, 0);
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

}  // namespace

HistoryStore::~HistoryStore()
{
    close();
}

void HistoryStore::close()
{
    // Statements have to be finalized first: sqlite3_close refuses with SQLITE_BUSY while one is
    // left, and the connection would stay open. A second call finds nothing to do, so the failure
    // paths may call this freely.
    for (sqlite3_stmt* statement : std::as_const(statements_)) {
        sqlite3_finalize(statement);
    }
    statements_.clear();
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    known_.clear();
}

int HistoryStore::utc_hour_of_week(std::int64_t utc_seconds)
{
    // 1970-01-01 was a Thursday, day 3 of a week that starts on Monday.
    const std::int64_t days = floor_div(utc_seconds, DAY);
    // Floored days keep this right before 1970 too. For -1 second, days is -1, the weekday is 2
    // and the hour below is 23: Wednesday, 23:00. For 1700000000, days is 19675, which gives
    // weekday 1 and hour 22.
    const int weekday = static_cast<int>(((days + 3) % 7 + 7) % 7);
    const int hour = static_cast<int>(floor_div(utc_seconds - days * DAY, 3600));
    return core::hour_of_week(weekday, hour);
}

int HistoryStore::local_from_utc(int utc_how, const QTimeZone& zone, std::int64_t utc_now)
{
    // An hour pushed past the week's end comes back at its start: UTC hour 167 in a zone two hours
    // ahead is 169, which wraps to 1.
    return wrap_hour(utc_how + shift_hours(zone, utc_now));
}

bool HistoryStore::is_unreadable_code(int code) const
{
    // These two codes mean the content itself is bad, which lets open_write set the file aside.
    // Other errors, such as a lock, say nothing about the content and only pause the history.
    return primary(code) == SQLITE_NOTADB || primary(code) == SQLITE_CORRUPT;
}

std::optional<HistoryPause> HistoryStore::pause_from(int code, const char* what) const
{
    HistoryPause pause;
    // Call this only with a failure code, as even SQLITE_OK would come out as a pause.
    // SQLITE_MISUSE, which a Query without a statement gives, ends in the default case.
    switch (primary(code)) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        pause.kind = HistoryPause::Kind::locked;
        break;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        pause.kind = HistoryPause::Kind::read_only;
        break;
    case SQLITE_FULL:
        pause.kind = HistoryPause::Kind::disk_full;
        break;
    default:
        pause.kind = HistoryPause::Kind::failed;
        break;
    }
    pause.detail = QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errstr(code));
    return pause;
}

bool HistoryStore::exec(const char* sql) const
{
    // The callers here drop the result: they tune the connection, tidy up, or roll back a
    // transaction that SQLite may already have ended by itself.
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

sqlite3_stmt* HistoryStore::statement(const char* sql) const
{
    if (!db_) {
        return nullptr;
    }
    // The SQL text is the key, so pass fixed text with ?n parameters; values written into the text
    // would add an entry for each value. The cache owns what it returns, and close() finalizes it,
    // so no pointer may be kept beyond that.
    const QByteArray key(sql);
    if (sqlite3_stmt* cached = statements_.value(key)) {
        return cached;
    }
    sqlite3_stmt* prepared = nullptr;
    // A failed preparation is not cached, so the next call tries again. The persistent flag tells
    // SQLite that the statement will be kept and reused.
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return nullptr;
    }
    statements_.insert(key, prepared);
    return prepared;
}

std::optional<HistoryPause> HistoryStore::open(const QString& path, Mode mode)
{
    // Closing first drops statements that belong to the earlier connection, before path_ changes
    // for keep_aside and the open methods.
    close();
    path_ = path;
    mode_ = mode;
    kept_aside_.clear();
    return mode == Mode::write ? open_write() : open_read();
}

bool HistoryStore::keep_aside()
{
    // The connection must let go of the file before it is renamed. If the rename fails, the file
    // stays where it was and the store is left closed.
    close();
    const QString target = core::unused_aside_name(path_);
    if (!QFile::rename(path_, target)) {
        return false;
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The log and the shared index belong to the file kept aside, not to the new one.
    const QString wal = path_ + QStringLiteral("-wal");
    // SQLite finds the log by the database's name, so one left behind would be taken for the new
    // file's log. The shared index can simply go, as SQLite rebuilds it from the log.
    if (QFileInfo::exists(wal) && !QFile::rename(wal, target + QStringLiteral("-wal"))) {
        QFile::remove(wal);
    }
    QFile::remove(path_ + QStringLiteral("-shm"));
    kept_aside_ = target;
    return true;
}

std::optional<HistoryPause> HistoryStore::open_write()
{
    // SQLite can create the file but not the folder it lies in.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // One try, and after a file had to be kept aside, one more with a new file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QByteArray name = QFile::encodeName(path_);
        int rc = sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // SQLite usually hands out a connection even when opening fails, so it still has to be
        // closed.
        if (rc != SQLITE_OK) {
            auto pause = pause_from(rc, "open");
            close();
            return pause;
        }
        sqlite3_extended_result_codes(db_, 0);
        // Waits up to two seconds for another connection's lock before giving SQLITE_BUSY.
        sqlite3_busy_timeout(db_, 2000);
        // For a write-protected file SQLite may fall back to a read-only connection and still
        // report success, so this is asked here rather than found out at the first write.
        if (sqlite3_db_readonly(db_, "main") == 1) {
            close();
            return HistoryPause{HistoryPause::Kind::read_only, QStringLiteral("the file is read-only")};
        }

        // The version first: a newer program's file is left as it is, checked or not. What cannot
        // even say its version is checked below and kept aside.
        std::int64_t version = 0;
        // Opening does not read the content, so a file that is no database first shows itself
        // here. In that case version stays 0 and the check below decides.
        rc = pragma(db_, "PRAGMA user_version", nullptr, &version);
        if (rc != SQLITE_ROW && !is_unreadable_code(rc)) {
            auto pause = pause_from(rc, "version");
            close();
            return pause;
        }
        if (rc == SQLITE_ROW && version > SCHEMA_VERSION) {
            close();
            return HistoryPause{HistoryPause::Kind::newer_version, QString::number(version)};
        }

        // The check reads every page; what it cannot read is a file to keep aside.
        QString verdict;
        rc = pragma(db_, "PRAGMA quick_check", &verdict, nullptr);
        // A sound file gives the single row "ok"; otherwise the first row already names a problem,
        // so reading one row is enough.
        const bool unreadable = is_unreadable_code(rc) || (rc == SQLITE_ROW && verdict != QStringLiteral("ok"));
        if (!unreadable && rc != SQLITE_ROW && rc != SQLITE_DONE) {
            auto pause = pause_from(rc, "check");
            close();
            return pause;
        }
        if (unreadable) {
            // keep_aside closes the connection and frees the path, so the next round creates an
            // empty file there. The attempt is tested first so that a second unreadable file is
            // not moved as well.
            if (attempt == 0 && keep_aside()) {
                continue;
            }
            close();
            return HistoryPause{HistoryPause::Kind::failed,
                                QStringLiteral("the file is damaged and could not be kept aside")};
        }

        // WAL mode is stored in the file, so the reading connection gets it without asking.
        rc = pragma(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr);
        if (rc != SQLITE_ROW) {
            auto pause = pause_from(rc, "journal");
            close();
            return pause;
        }
        // With WAL, NORMAL syncs at checkpoints instead of at each commit: a power cut may cost
        // the last passes but does not damage the file.
        exec("PRAGMA synchronous=NORMAL");
        // The log is reused after each checkpoint; one pruning's burst does not leave it large.
        exec("PRAGMA journal_size_limit=4194304");

        // One step per version, each in its own transaction with its version number.
        while (version < SCHEMA_VERSION) {
            // A new file reports version 0 and so starts with step 1. Each later version needs its
            // own branch below, because a step left empty would still raise the number.
            const std::int64_t next = version + 1;
            QByteArray steps;
            if (next == 1) {
                steps = "CREATE TABLE server("
                        " id INTEGER PRIMARY KEY,"
                        " address_key TEXT NOT NULL UNIQUE,"
                        " name TEXT NOT NULL DEFAULT '',"
                        " last_seen INTEGER NOT NULL,"
                        " last_players INTEGER NOT NULL,"
                        " last_row INTEGER NOT NULL);"
                        "CREATE TABLE sample("
                        " server INTEGER NOT NULL, t INTEGER NOT NULL, players INTEGER NOT NULL,"
                        " PRIMARY KEY(server, t)) WITHOUT ROWID;"
                        "CREATE TABLE profile("
                        " server INTEGER NOT NULL, how INTEGER NOT NULL, block INTEGER NOT NULL,"
                        " total INTEGER NOT NULL, n INTEGER NOT NULL,"
                        " PRIMARY KEY(server, how, block)) WITHOUT ROWID;";
            }
            // The version number is part of the transaction, so tables and number change together,
            // and a failed step leaves the file at its former version.
            const QByteArray script =
                "BEGIN IMMEDIATE;" + steps + "PRAGMA user_version=" + QByteArray::number(next) + ";COMMIT;";
            char* message = nullptr;
            rc = sqlite3_exec(db_, script.constData(), nullptr, nullptr, &message);
            sqlite3_free(message);
            if (rc != SQLITE_OK) {
                // sqlite3_exec stops at the first statement that fails, which can leave the
                // transaction open.
                exec("ROLLBACK");
                auto pause = pause_from(rc, "schema");
                close();
                return pause;
            }
            version = next;
        }
        if (!load_known()) {
            close();
            return HistoryPause{HistoryPause::Kind::failed, QStringLiteral("the servers could not be read")};
        }
        return std::nullopt;
    }
    close();
    return HistoryPause{HistoryPause::Kind::failed, QStringLiteral("the file could not be opened")};
}

std::optional<HistoryPause> HistoryStore::open_read()
{
    if (!QFileInfo::exists(path_)) {
        return HistoryPause{HistoryPause::Kind::failed, QStringLiteral("no file yet")};
    }
    const QByteArray name = QFile::encodeName(path_);
    const int rc = sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        auto pause = pause_from(rc, "open");
        close();
        return pause;
    }
    // Waits a tenth as long as the writer does, because this connection serves the UI thread.
    sqlite3_busy_timeout(db_, 200);
    std::int64_t version = -1;
    if (pragma(db_, "PRAGMA user_version", nullptr, &version) != SQLITE_ROW) {
        version = -1;
    }
    // The version must match exactly: a read-only connection cannot upgrade an older file, and a
    // newer one may have other tables. The -1 stands for a version that could not be read.
    if (version != SCHEMA_VERSION) {
        close();
        return HistoryPause{HistoryPause::Kind::failed, QStringLiteral("not a history of this version")};
    }
    return std::nullopt;
}

bool HistoryStore::load_known()
{
    known_.clear();
    Query servers(statement("SELECT id, address_key, name, last_players, last_row, last_seen FROM server"));
    if (!servers) {
        return false;
    }
    int rc = SQLITE_ROW;
    while ((rc = servers.step()) == SQLITE_ROW) {
        // The columns are picked in the order of Known's fields, not of the SELECT: id, last
        // count, last row, last seen, name. Change both together.
        known_.insert(servers.text(1),
                      Known{servers.integer(0), static_cast<int>(servers.integer(3)), servers.integer(4),
                            servers.integer(5), servers.text(2)});
    }
    // Only SQLITE_DONE proves the list complete. With a server missing, record() would try to
    // insert its address again and fail on the UNIQUE key.
    return rc == SQLITE_DONE;
}

void HistoryStore::set_max_pages(int pages)
{
    const QByteArray sql = "PRAGMA max_page_count=" + QByteArray::number(pages);
    exec(sql.constData());
}

void HistoryStore::set_unsynced()
{
    // Replaces the NORMAL set by open_write, so call it after opening; the next open for writing
    // sets NORMAL again.
    exec("PRAGMA synchronous=OFF");
}

std::optional<HistoryPause> HistoryStore::in_transaction(const std::function<std::optional<StepFailure>()>& steps)
{
    if (!db_ || mode_ != Mode::write) {
        return HistoryPause{HistoryPause::Kind::failed, QStringLiteral("not open")};
    }
    // IMMEDIATE takes the write lock now, so a file held by another connection is noticed before
    // any step has run.
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        return pause_from(rc, "begin");
    }
    // Taken back as it was should the transaction fail.
    const QHash<QString, Known> before = known_;
    std::optional<StepFailure> failed = steps();
    if (!failed) {
        // A commit can fail as well, for instance on a full disk, and is then undone like any
        // other step.
        if (const int committed = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); committed != SQLITE_OK) {
            failed = StepFailure{committed, "commit"};
        }
    }
    if (failed) {
        exec("ROLLBACK");
        known_ = before;
        return pause_from(failed->code, failed->what);
    }
    return std::nullopt;
}

std::optional<HistoryPause> HistoryStore::record(std::int64_t utc_seconds, const std::vector<PassCount>& pass)
{
    return in_transaction([&]() -> std::optional<StepFailure> {
        int rc = SQLITE_OK;
        // For 1700000000 this is 216, as 216 blocks of 7862400 seconds end at 1698278400 and the
        // next has begun.
        const std::int64_t block = floor_div(utc_seconds, BLOCK_SECONDS);
        const int how = utc_hour_of_week(utc_seconds);
        QSet<QString> taken;
        for (const PassCount& count : pass) {
            // Counts accepted servers, so skipped entries do not use up the limit.
            if (taken.size() >= static_cast<qsizetype>(MAX_SERVERS_PER_PASS)) {
                break;
            }
            // A key that is too long is skipped rather than cut, because two cut keys could become
            // equal. The name identifies nothing and may be shortened.
            if (count.address_key.isEmpty() || count.address_key.size() > MAX_KEY_LENGTH ||
                taken.contains(count.address_key)) {
                continue;
            }
            taken.insert(count.address_key);
            // Clamping before the cast keeps a huge count from being mangled when it is narrowed
            // to int.
            const int players = static_cast<int>(std::clamp<long long>(count.players, 0, 255));
            const QString name = count.name.left(MAX_NAME_LENGTH);

            auto known = known_.find(count.address_key);
            bool new_row = true;
            if (known == known_.end()) {
                Query insert(statement("INSERT INTO server(address_key, name, last_seen, last_players, last_row)"
                                       " VALUES(?1, ?2, ?3, ?4, ?3)"));
                // ?3 fills both last_seen and last_row, since a new server's first count also gets
                // a sample row.
                insert.bind(1, count.address_key).bind(2, name).bind(3, utc_seconds).bind(4, players);
                if ((rc = insert.step()) != SQLITE_DONE) {
                    return StepFailure{rc, "server"};
                }
                // The id column is an INTEGER PRIMARY KEY, which SQLite makes the rowid itself, so
                // the last rowid is the new id.
                known = known_.insert(count.address_key,
                                      Known{sqlite3_last_insert_rowid(db_), players, utc_seconds, utc_seconds, name});
            } else {
                // A row when the count changed, when the last one is old enough that a chart would
                // take the time between for a gap, and when the clock went back.
                new_row = players != known->last_players || utc_seconds - known->last_row >= SAMPLE_REPEAT_SECONDS ||
                    utc_seconds < known->last_row;
                // Without the test for a clock set back, the time since the last row would be
                // negative, and a steady count would get no row until the clock had caught up.
                Query update(statement("UPDATE server SET name = ?2, last_seen = ?3, last_players = ?4, last_row = ?5"
                                       " WHERE id = ?1"));
                update.bind(1, known->id).bind(2, name).bind(3, utc_seconds).bind(4, players);
                // last_seen moves at each pass, but last_row only with a new sample;
                // counts_between needs last_seen to draw a steady count up to its end.
                update.bind(5, new_row ? utc_seconds : known->last_row);
                if ((rc = update.step()) != SQLITE_DONE) {
                    return StepFailure{rc, "server"};
                }
                known->last_players = players;
                known->last_seen = utc_seconds;
                known->name = name;
                if (new_row) {
                    known->last_row = utc_seconds;
                }
            }
            if (new_row) {
                // Two passes in the same second, or a clock set back, can meet an existing
                // (server, t); the later count then wins instead of failing the pass.
                Query sample(statement("INSERT OR REPLACE INTO sample(server, t, players) VALUES(?1, ?2, ?3)"));
                sample.bind(1, known->id).bind(2, utc_seconds).bind(3, players);
                if ((rc = sample.step()) != SQLITE_DONE) {
                    return StepFailure{rc, "sample"};
                }
            }
            // This runs even without a new sample row, so a steady count keeps its weight in the
            // average. Counts of 10 and then 14 leave total 24 and n 2, an average of 12.
            Query profile(statement("INSERT INTO profile(server, how, block, total, n) VALUES(?1, ?2, ?3, ?4, 1)"
                                    " ON CONFLICT(server, how, block) DO UPDATE SET total = total + excluded.total,"
                                    " n = n + 1"));
            profile.bind(1, known->id).bind(2, how).bind(3, block).bind(4, players);
            if ((rc = profile.step()) != SQLITE_DONE) {
                return StepFailure{rc, "profile"};
            }
        }
        return std::nullopt;
    });
}

std::optional<HistoryPause> HistoryStore::prune(std::int64_t utc_now)
{
    return in_transaction([&]() -> std::optional<StepFailure> {
        int rc = SQLITE_OK;
        const std::int64_t year_ago = utc_now - PROFILE_DAYS * DAY;
        // Servers not seen for a year go with all they left.
        for (auto it = known_.begin(); it != known_.end();) {
            // Runs for each known server, so every pruning relies on known_ matching the server
            // table. With the server given, the delete can use the sample table's primary key.
            Query samples(statement("DELETE FROM sample WHERE server = ?1 AND t < ?2"));
            samples.bind(1, it->id).bind(2, utc_now - RECENT_DAYS * DAY);
            if ((rc = samples.step()) != SQLITE_DONE) {
                return StepFailure{rc, "prune"};
            }
            if (it->last_seen < year_ago) {
                for (const char* sql : {"DELETE FROM sample WHERE server = ?1", "DELETE FROM profile WHERE server = ?1",
                                        "DELETE FROM server WHERE id = ?1"}) {
                    Query gone(statement(sql));
                    gone.bind(1, it->id);
                    if ((rc = gone.step()) != SQLITE_DONE) {
                        return StepFailure{rc, "prune"};
                    }
                }
                // erase returns the next entry, so the loop must not step on as well. Should a
                // later step fail, in_transaction brings the erased entries back.
                it = known_.erase(it);
            } else {
                ++it;
            }
        }
        // A block goes once all of it is older than a year.
        Query blocks(statement("DELETE FROM profile WHERE block < ?1"));
        // The block that contains year_ago stays whole, so a profile can reach back almost 365 +
        // 91 = 456 days. If year_ago falls in block 216, blocks up to 215 go.
        blocks.bind(1, floor_div(year_ago, BLOCK_SECONDS));
        if ((rc = blocks.step()) != SQLITE_DONE) {
            return StepFailure{rc, "prune"};
        }
        return std::nullopt;
    });
}

std::optional<HistoryPause> HistoryStore::clear()
{
    if (!db_ || mode_ != Mode::write) {
        return HistoryPause{HistoryPause::Kind::failed, QStringLiteral("not open")};
    }
    const int rc =
        sqlite3_exec(db_, "BEGIN IMMEDIATE; DELETE FROM sample; DELETE FROM profile; DELETE FROM server; COMMIT;",
                     nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        exec("ROLLBACK");
        return pause_from(rc, "clear");
    }
    // Emptied only after the commit, so a failure leaves memory and file in step. Old entries kept
    // here would make record() update server rows that are gone and add samples under their ids.
    known_.clear();
    // Gives the pages back, so that what was forgotten is not left in the file either.
    exec("VACUUM");
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    return std::nullopt;
}

std::optional<std::int64_t> HistoryStore::server_id(const QString& address_key) const
{
    // Asks the file, not known_, which stays empty on a connection opened for reading.
    Query find(statement("SELECT id FROM server WHERE address_key = ?1"));
    if (!find) {
        return std::nullopt;
    }
    find.bind(1, address_key);
    if (find.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return find.integer(0);
}

std::vector<core::PlayerCountSample> HistoryStore::counts_between(const QString& address_key, std::int64_t from_utc,
                                                                  std::int64_t to_utc) const
{
    std::vector<core::PlayerCountSample> samples;
    Query server(statement("SELECT id, last_seen, last_players FROM server WHERE address_key = ?1"));
    if (!server) {
        return samples;
    }
    server.bind(1, address_key);
    if (server.step() != SQLITE_ROW) {
        return samples;
    }
    const std::int64_t id = server.integer(0);
    const std::int64_t last_seen = server.integer(1);
    const int last_players = static_cast<int>(server.integer(2));
    // The server query is still in the middle of its read, which holds the read transaction open.
    // Both queries therefore see the same state of a WAL file, and a pass committed in between
    // cannot make last_seen disagree with the rows.
    Query rows(statement("SELECT t, players FROM sample WHERE server = ?1 AND t >= ?2 AND t <= ?3 ORDER BY t"));
    rows.bind(1, id).bind(2, from_utc).bind(3, to_utc);
    while (rows.step() == SQLITE_ROW) {
        samples.push_back({rows.integer(0), static_cast<int>(rows.integer(1))});
    }
    // Rows are kept only when the count changes; the last time it was seen ends the line.
    if (last_seen >= from_utc && last_seen <= to_utc && (samples.empty() || samples.back().utc_seconds < last_seen)) {
        // With rows at 100 (5 players) and 160 (7 players) and last_seen 400, this adds 400 with
        // 7. A last row exactly at last_seen is not doubled, and with no rows in the range this
        // may be the single point.
        samples.push_back({last_seen, last_players});
    }
    return samples;
}

core::WeekActivity HistoryStore::week_of_server(const QString& address_key, const QTimeZone& zone,
                                                std::int64_t utc_now) const
{
    core::WeekActivity week;
    const std::optional<std::int64_t> id = server_id(address_key);
    if (!id) {
        return week;
    }
    const int shift = shift_hours(zone, utc_now);
    // Summing over the blocks before dividing weights each count equally, however unevenly the
    // blocks are filled.
    Query rows(statement("SELECT how, SUM(total), SUM(n) FROM profile WHERE server = ?1 GROUP BY how"));
    rows.bind(1, *id);
    while (rows.step() == SQLITE_ROW) {
        const std::int64_t n = rows.integer(2);
        if (n <= 0) {
            continue;
        }
        // The same shift applies to every row, so no two UTC hours land in one slot, and the wrap
        // keeps the index within the week.
        const int local = wrap_hour(static_cast<int>(rows.integer(0)) + shift);
        week.average[local] = static_cast<double>(rows.integer(1)) / static_cast<double>(n);
        week.samples[local] = static_cast<std::uint32_t>(std::min<std::int64_t>(n, UINT32_MAX));
    }
    return week;
}

core::WeekActivity HistoryStore::week_of_game(const QTimeZone& zone, std::int64_t utc_now) const
{
    core::WeekActivity week;
    const int shift = shift_hours(zone, utc_now);
    // Adds up each server's own mean, which estimates the players of all servers together. One
    // server with 100 counts averaging 10 and another with 2 averaging 30 give 40; dividing the
    // pooled totals would give about 10.4. The cast to REAL avoids whole-number division.
    Query rows(statement("SELECT how, SUM(mean), SUM(n) FROM"
                         " (SELECT how, CAST(SUM(total) AS REAL) / SUM(n) AS mean, SUM(n) AS n"
                         "  FROM profile GROUP BY server, how)"
                         " GROUP BY how"));
    while (rows.step() == SQLITE_ROW) {
        const std::int64_t n = rows.integer(2);
        if (n <= 0) {
            continue;
        }
        const int local = wrap_hour(static_cast<int>(rows.integer(0)) + shift);
        week.average[local] = rows.real(1);
        week.samples[local] = static_cast<std::uint32_t>(std::min<std::int64_t>(n, UINT32_MAX));
    }
    return week;
}

std::vector<core::BusyServer> HistoryStore::busiest_at(int local_hour_of_week, std::size_t limit, const QTimeZone& zone,
                                                       std::int64_t utc_now) const
{
    std::vector<core::BusyServer> busy;
    // Checked before the wrap below, which would otherwise fold an hour outside the week onto a
    // valid one.
    if (limit == 0 || local_hour_of_week < 0 || local_hour_of_week >= core::HOURS_PER_WEEK) {
        return busy;
    }
    Query rows(statement("SELECT s.address_key, s.name, CAST(SUM(p.total) AS REAL) / SUM(p.n) AS mean"
                         " FROM profile p JOIN server s ON s.id = p.server WHERE p.how = ?1"
                         " GROUP BY p.server HAVING SUM(p.n) > 0 ORDER BY mean DESC, s.address_key LIMIT ?2"));
    // Goes from local to UTC, the reverse of local_from_utc: local hour 1 in a zone two hours
    // ahead is -1, which wraps to 167.
    rows.bind(1, wrap_hour(local_hour_of_week - shift_hours(zone, utc_now)));
    // Capped before the conversion, because a huge limit could turn negative, and SQLite takes a
    // negative LIMIT as no limit.
    rows.bind(2, static_cast<std::int64_t>(std::min<std::size_t>(limit, 100000)));
    while (rows.step() == SQLITE_ROW) {
        busy.push_back(core::BusyServer{rows.text(0), rows.text(1), rows.real(2)});
    }
    return busy;
}

std::optional<double> HistoryStore::usual_at(const QString& address_key, int local_hour_of_week, const QTimeZone& zone,
                                             std::int64_t utc_now) const
{
    const std::optional<std::int64_t> id = server_id(address_key);
    if (!id) {
        return std::nullopt;
    }
    Query rows(statement("SELECT SUM(total), SUM(n) FROM profile WHERE server = ?1 AND how = ?2"));
    rows.bind(1, *id).bind(2, wrap_hour(local_hour_of_week - shift_hours(zone, utc_now)));
    // Sums without GROUP BY give one row even when nothing matches. They are then NULL and read as
    // 0, so the test on the count, not the missing row, catches an hour without data.
    if (rows.step() != SQLITE_ROW || rows.integer(1) <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(rows.integer(0)) / static_cast<double>(rows.integer(1));
}

std::int64_t HistoryStore::sample_rows() const
{
    Query rows(statement("SELECT COUNT(*) FROM sample"));
    // Gives 0 for an empty table as well as for a store that is not open.
    return rows.step() == SQLITE_ROW ? rows.integer(0) : 0;
}

std::int64_t HistoryStore::server_rows() const
{
    Query rows(statement("SELECT COUNT(*) FROM server"));
    return rows.step() == SQLITE_ROW ? rows.integer(0) : 0;
}

}  // namespace lapwire::history
