#pragma once

#include "core/activity.h"
#include "history/history_store.h"

#include <QObject>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

namespace lapwire::history {

class HistoryWriter;

// The answers of core::ActivityReader from a read-only connection of its own, on the thread that
// asks (the UI's). It opens once the writer has made the file, and again after it was replaced.
class HistoryReader final : public core::ActivityReader {
public:
    using Clock = std::function<std::int64_t()>;  // UTC seconds now

    HistoryReader(QString path, Clock clock, QTimeZone zone);

    // The writer has a file ready: read it (again, when it replaced one).
    void file_ready();
    // Nothing to read until file_ready() (a newer file, or none at all).
    void file_gone();

    std::vector<core::PlayerCountSample> counts_between(const QString& address_key, std::int64_t from_utc,
                                                        std::int64_t to_utc) const override;
    core::WeekActivity week_of_server(const QString& address_key) const override;
    core::WeekActivity week_of_game() const override;
    std::vector<core::BusyServer> busiest_at(int hour_of_week, std::size_t limit) const override;
    std::optional<double> usual_at(const QString& address_key, const QDateTime& local_now) const override;

private:
    const HistoryStore* store() const;

    QString path_;
    Clock clock_;
    QTimeZone zone_;
    bool ready_ = false;
    mutable HistoryStore store_;
    mutable std::optional<std::int64_t> tried_at_;  // when opening for reading last failed
};

// The history of player counts as the program keeps it: the file is opened, written, pruned and
// cleared on a thread of its own (so a pass costs the UI thread only a copy of its counts); reading
// is the reader's. Whatever goes wrong with the file pauses the history and says so once; the
// rest of the program never waits for it, except for clear(). Not discovery's BackgroundQuery: a
// new run there cancels the one before, while here every pass must be written, in order, through
// the one connection that lives on that thread.
class History final : public QObject {
    Q_OBJECT

public:
    using Clock = HistoryReader::Clock;

    explicit History(QString path, QObject* parent = nullptr, Clock clock = {},
                     QTimeZone zone = QTimeZone::systemTimeZone());
    ~History() override;

    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // Keeps one pass's counts, stamped now; returns at once.
    void record(std::vector<PassCount> pass);
    // Forgets everything; waits for the writer. The reason when it could not.
    std::optional<HistoryPause> clear();
    // Waits until everything handed to the writer so far is done (tests, tools).
    void flush();

    const core::ActivityReader& reader() const { return reader_; }
    const QString& path() const { return path_; }
    // Why the history is not being written now; nothing while it is.
    const std::optional<HistoryPause>& pause() const { return pause_; }

signals:
    // The history stopped being written (once per stop, not per pass).
    void paused(const lapwire::history::HistoryPause& pause);
    // It is written again.
    void resumed();
    // An unreadable file was renamed to `copy` and a new one started.
    void kept_aside(const QString& copy);

private:
    void take_state(std::optional<HistoryPause> pause, bool file_ready, const QString& kept_copy);

    QString path_;
    Clock clock_;
    HistoryReader reader_;
    QThread* thread_ = nullptr;
    QObject* context_ = nullptr;  // lives on the thread; what the writer's work is posted to
    std::unique_ptr<HistoryWriter> writer_;
    std::optional<HistoryPause> pause_;
};

}  // namespace lapwire::history
