#include "discovery/seat_watcher.h"

#include "discovery/a2s_query.h"
#include "discovery/background_query.h"

#include <algorithm>

namespace lapwire::discovery {

namespace {

std::chrono::milliseconds elapsed(const QElapsedTimer& clock)
{
    return std::chrono::milliseconds(clock.elapsed());
}

}  // namespace

SeatWatcher::SeatWatcher(QString ip, int query_port, SeatWatchTiming timing, QObject* parent)
    : QObject(parent), ip_(std::move(ip)), query_port_(query_port), timing_(timing), query_(new BackgroundQuery(this))
{
    next_check_.setSingleShot(true);
    connect(&next_check_, &QTimer::timeout, this, &SeatWatcher::check);
}

SeatWatcher::~SeatWatcher()
{
    stop();
}

void SeatWatcher::start()
{
    stop();
    watching_ = true;
    ++watch_;
    since_start_.start();
    check();
}

void SeatWatcher::stop()
{
    watching_ = false;
    next_check_.stop();
    query_->cancel();
}

void SeatWatcher::check()
{
    if (!watching_) {
        return;
    }
    if (elapsed(since_start_) >= timing_.limit) {
        stop();
        emit gave_up();
        return;
    }
    since_check_.start();
    // An answer slower than the pace would overlap the next check.
    const auto deadline = std::min(timing_.answer_deadline, timing_.interval);
    query_->run([this, ip = ip_, port = query_port_, deadline](const BackgroundQuery::Run& run) {
        const std::optional<ServerInfo> info = query_a2s_info(ip, port, deadline, &run.cancel());
        return [this, info] { on_answer(info); };
    });
}

void SeatWatcher::on_answer(const std::optional<ServerInfo>& info)
{
    if (!watching_) {
        return;
    }
    const std::uint64_t watch = watch_;
    emit checked(info);
    // A receiver of checked() may have stopped the watch, or stopped it and started a new one
    // (after asking the user something for minutes): this answer then belongs to the old watch,
    // and only the new watch's own first answer may tell of a free seat.
    if (!watching_ || watch_ != watch) {
        return;
    }
    if (info && info->player_count < info->max_players) {
        stop();
        emit seat_free(*info);
        return;
    }
    using std::chrono::milliseconds;
    const milliseconds wait = std::max(milliseconds(0), timing_.interval - elapsed(since_check_));
    // The last check of the watch is the one before the limit; the timer then ends it.
    next_check_.start(std::min(wait, std::max(milliseconds(0), timing_.limit - elapsed(since_start_))));
}

}  // namespace lapwire::discovery
