#include "history/history.h"

#include <QDateTime>
#include <QThread>

#include <limits>

namespace lapwire::history {

// What the history's thread does: the writing connection and when to prune. Used only there.
class HistoryWriter final {
public:
    struct State final {
        std::optional<HistoryPause> pause;
        bool file_ready = false;  // a file was (re)opened by this step
        QString kept_aside;
    };

    explicit HistoryWriter(QString path) : path_(std::move(path)) {}

    State open_if_closed()
    {
        State state;
        if (store_.is_open()) {
            return state;
        }
        // A newer program's file stays as it is for the whole run.
        if (pause_ && pause_->kind == HistoryPause::Kind::newer_version) {
            state.pause = pause_;
            return state;
        }
        pause_ = store_.open(path_, HistoryStore::Mode::write);
        state.pause = pause_;
        state.file_ready = !pause_;
        state.kept_aside = store_.kept_aside();
        return state;
    }

    State record(std::int64_t utc_seconds, const std::vector<PassCount>& pass)
    {
        State state = open_if_closed();
        if (!store_.is_open()) {
            return state;
        }
        pause_ = store_.record(utc_seconds, pass);
        if (!pause_ && (utc_seconds - last_prune_ >= 3600 || utc_seconds < last_prune_)) {
            last_prune_ = utc_seconds;
            pause_ = store_.prune(utc_seconds);
        }
        after_write();
        state.pause = pause_;
        return state;
    }

    State clear()
    {
        State state = open_if_closed();
        if (!store_.is_open()) {
            return state;
        }
        pause_ = store_.clear();
        after_write();
        state.pause = pause_;
        return state;
    }

private:
    void after_write()
    {
        // A file that went bad under way is opened afresh next time, which checks it (and keeps
        // it aside when it is damaged); one that is only locked, read-only or full is tried again
        // as it is.
        if (pause_ && pause_->kind == HistoryPause::Kind::failed) {
            store_.close();
        }
    }

    QString path_;
    HistoryStore store_;
    std::optional<HistoryPause> pause_;
    std::int64_t last_prune_ = std::numeric_limits<std::int64_t>::min() / 2;
};

namespace {
std::int64_t system_now()
{
    return QDateTime::currentSecsSinceEpoch();
}
}  // namespace

// ---- HistoryReader ----

HistoryReader::HistoryReader(QString path, Clock clock, QTimeZone zone)
    : path_(std::move(path)), clock_(clock ? std::move(clock) : Clock(system_now)), zone_(std::move(zone))
{
}

void HistoryReader::file_ready()
{
    store_.close();
    tried_at_.reset();
    ready_ = true;
}

void HistoryReader::file_gone()
{
    store_.close();
    ready_ = false;
}

const HistoryStore* HistoryReader::store() const
{
    if (!ready_) {
        return nullptr;
    }
    // A file that would not open for reading is tried again now and then, not at every question.
    if (!store_.is_open()) {
        const std::int64_t now = clock_();
        if (tried_at_ && now >= *tried_at_ && now - *tried_at_ < 10) {
            return nullptr;
        }
        tried_at_ = now;
        store_.open(path_, HistoryStore::Mode::read);
    }
    return store_.is_open() ? &store_ : nullptr;
}

std::vector<core::PlayerCountSample> HistoryReader::counts_between(const QString& address_key, std::int64_t from_utc,
                                                                   std::int64_t to_utc) const
{
    const HistoryStore* open = store();
    return open ? open->counts_between(address_key, from_utc, to_utc) : std::vector<core::PlayerCountSample>();
}

core::WeekActivity HistoryReader::week_of_server(const QString& address_key) const
{
    const HistoryStore* open = store();
    return open ? open->week_of_server(address_key, zone_, clock_()) : core::WeekActivity();
}

core::WeekActivity HistoryReader::week_of_game() const
{
    const HistoryStore* open = store();
    return open ? open->week_of_game(zone_, clock_()) : core::WeekActivity();
}

std::vector<core::BusyServer> HistoryReader::busiest_at(int hour_of_week, std::size_t limit) const
{
    const HistoryStore* open = store();
    return open ? open->busiest_at(hour_of_week, limit, zone_, clock_()) : std::vector<core::BusyServer>();
}

std::optional<double> HistoryReader::usual_at(const QString& address_key, const QDateTime& local_now) const
{
    const HistoryStore* open = store();
    if (!open) {
        return std::nullopt;
    }
    // The hour of the week as the caller's moment has it, matched by the offset it is in.
    const QDateTime local = local_now.toTimeZone(zone_);
    return open->usual_at(address_key, core::hour_of_week(local), zone_, local_now.toSecsSinceEpoch());
}

// ---- History ----

History::History(QString path, QObject* parent, Clock clock, QTimeZone zone)
    : QObject(parent),
      path_(std::move(path)),
      clock_(clock ? std::move(clock) : Clock(system_now)),
      reader_(path_, clock_, std::move(zone)),
      writer_(std::make_unique<HistoryWriter>(path_))
{
    thread_ = new QThread(this);
    thread_->setObjectName(QStringLiteral("history"));
    context_ = new QObject;
    context_->moveToThread(thread_);
    thread_->start(QThread::LowPriority);
    // Opened there, so that the window's start never waits for the file's check.
    HistoryWriter* writer = writer_.get();
    QMetaObject::invokeMethod(context_, [this, writer] {
        const HistoryWriter::State state = writer->open_if_closed();
        QMetaObject::invokeMethod(this, [this, state] { take_state(state.pause, state.file_ready, state.kept_aside); },
                                  Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

History::~History()
{
    // The passes handed over before the end are written before the thread stops.
    flush();
    thread_->quit();
    thread_->wait();
    delete context_;
    writer_.reset();
}

void History::record(std::vector<PassCount> pass)
{
    const std::int64_t now = clock_();
    HistoryWriter* writer = writer_.get();
    QMetaObject::invokeMethod(context_, [this, writer, now, pass = std::move(pass)] {
        const HistoryWriter::State state = writer->record(now, pass);
        QMetaObject::invokeMethod(this, [this, state] { take_state(state.pause, state.file_ready, state.kept_aside); },
                                  Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

std::optional<HistoryPause> History::clear()
{
    HistoryWriter::State state;
    HistoryWriter* writer = writer_.get();
    QMetaObject::invokeMethod(context_, [writer, &state] { state = writer->clear(); }, Qt::BlockingQueuedConnection);
    take_state(state.pause, state.file_ready, state.kept_aside);
    return state.pause;
}

void History::flush()
{
    QMetaObject::invokeMethod(context_, [] {}, Qt::BlockingQueuedConnection);
}

void History::take_state(std::optional<HistoryPause> pause, bool file_ready, const QString& kept_copy)
{
    if (!kept_copy.isEmpty()) {
        emit kept_aside(kept_copy);
    }
    if (file_ready) {
        reader_.file_ready();
    }
    if (pause) {
        // A newer program's file is not read; a damaged one is let go, so that the writer can
        // rename it aside (Windows renames no file that is open).
        if (pause->kind == HistoryPause::Kind::newer_version || pause->kind == HistoryPause::Kind::failed) {
            reader_.file_gone();
        }
        const bool news = !pause_ || pause_->kind != pause->kind;
        pause_ = std::move(pause);
        if (news) {
            emit paused(*pause_);
        }
    } else if (pause_) {
        pause_.reset();
        emit resumed();
    }
}

}  // namespace lapwire::history
