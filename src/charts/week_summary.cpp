/*
 * Turns a week's usual player counts, or a list of recent samples, into one-line sentences built
 * from translated text keys. The busiest-hours line is made in stages: mark the hours close to the
 * peak, join them into runs around the week, cut the runs into ranges belonging to a day, group
 * the days that share a range, then order and name the groups. Each stage relies on the one
 * before, and the early returns ahead of them rule out weeks the later steps could not handle.
 */
#include "charts/week_summary.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace lapwire::charts {

namespace {

// A range running past midnight stays on its first day while it ends by this hour.
constexpr int NIGHT_ENDS = 6;

// Serves twice: first for a whole run of busy hours, whose peak stays 0, then for the ranges cut
// from it, whose peak is the highest usual count inside.
struct Piece final {
    int start = 0;   // hour of the week
    int length = 0;  // hours
    double peak = 0;
};

// A group of days sharing one range of hours.
struct Group final {
    // Hour of the day, 0 to 23, unlike Piece::start.
    int from = 0;
    int length = 0;
    std::vector<int> days;
    double peak = 0;
};

}  // namespace

QString day_name(int day_from_monday, const core::Translate& t)
{
    return t(QStringLiteral("day_%1").arg(day_from_monday));
}

QString short_day_name(int day_from_monday, const core::Translate& t)
{
    return t(QStringLiteral("day_short_%1").arg(day_from_monday));
}

QString hour_range(int from, int to, const core::Translate& t)
{
    return t(QStringLiteral("hour_range")).arg(QString::number(from), QString::number(to));
}

QString hour_of_week_text(int hour_of_week, const core::Translate& t)
{
    // Hour 167 gives day 6 and hour 23, so the range reads 23 to 24.
    const int day = hour_of_week / 24;
    const int hour = hour_of_week % 24;
    return t(QStringLiteral("days_at_hours")).arg(day_name(day, t), hour_range(hour, hour + 1, t));
}

QString joined_names(const QStringList& names, const core::Translate& t)
{
    if (names.size() < 2) {
        // value(0) gives an empty string for an empty list, where first() would need an element.
        return names.value(0);
    }
    const QString head = names.mid(0, names.size() - 1).join(QStringLiteral(", "));
    return t(QStringLiteral("list_and")).arg(head, names.last());
}

QString busiest_summary(const core::WeekActivity& week, const core::Translate& t)
{
    if (!week.known()) {
        return t(QStringLiteral("activity_no_history"));
    }
    double peak = 0;
    for (int h = 0; h < core::HOURS_PER_WEEK; ++h) {
        if (week.samples[h] > 0) {
            peak = std::max(peak, week.average[h]);
        }
    }
    // With a peak of 0 the threshold below would be 0 too, and every known hour would count as
    // busy.
    if (peak <= 0) {
        return t(QStringLiteral("busiest_always_empty"));
    }
    std::array<bool, core::HOURS_PER_WEEK> busy{};
    int busy_count = 0;
    for (int h = 0; h < core::HOURS_PER_WEEK; ++h) {
        // With a peak of 20 the threshold is 16: an hour averaging 17 is busy, one averaging 15 is
        // not. An hour without samples is never busy, whatever its average holds.
        busy[h] = week.samples[h] > 0 && week.average[h] >= BUSY_SHARE * peak;
        busy_count += busy[h] ? 1 : 0;
    }
    // This return also guards the search for a quiet hour below, which would run past the array if
    // there were none.
    if (busy_count == core::HOURS_PER_WEEK) {
        return t(QStringLiteral("busiest_every_hour"));
    }

    // The runs of busy hours around the week's circle, walked from a quiet hour so that none is
    // split where the walk begins.
    int quiet = 0;
    while (busy[quiet]) {
        ++quiet;
    }
    std::vector<Piece> pieces;
    // Steps 1 to 168 visit each hour once and end on the quiet hour itself.
    for (int step = 1; step <= core::HOURS_PER_WEEK; ++step) {
        const int h = (quiet + step) % core::HOURS_PER_WEEK;
        if (!busy[h]) {
            continue;
        }
        const int previous = (h + core::HOURS_PER_WEEK - 1) % core::HOURS_PER_WEEK;
        // Sunday 23:00 (167) followed by Monday 00:00 (0) extends the same piece, giving start 167
        // and length 2.
        if (busy[previous] && !pieces.empty()) {
            ++pieces.back().length;
        } else {
            pieces.push_back(Piece{h, 1, 0});
        }
    }
    // Cut the runs into ranges of one day each, but for a night that goes on past midnight.
    std::vector<Piece> ranges;
    for (const Piece& run : pieces) {
        int start = run.start;
        int length = run.length;
        while (length > 0) {
            const int to_midnight = 24 - start % 24;
            // A run from 20:00 has 4 hours to midnight, so up to 10 hours stay whole: 8 hours end
            // at 04:00 uncut, while 12 become 4 hours and then 8 from midnight. Runs of 24 hours
            // or more are always cut at midnight, even if their end falls before 06:00.
            const int take = length < 24 && length <= to_midnight + NIGHT_ENDS ? length : std::min(length, to_midnight);
            Piece range{start, take, 0};
            for (int i = 0; i < take; ++i) {
                // The index wraps because a Sunday night range continues into Monday's hours.
                range.peak = std::max(range.peak, week.average[(start + i) % core::HOURS_PER_WEEK]);
            }
            ranges.push_back(range);
            start = (start + take) % core::HOURS_PER_WEEK;
            length -= take;
        }
    }
    // The days that share a range, in the week's order.
    std::map<std::pair<int, int>, Group> by_range;
    for (const Piece& range : ranges) {
        // Tuesday and Thursday from 20 to 23 both have the key (20, 3) and so land in one group.
        Group& group = by_range[{range.start % 24, range.length}];
        group.from = range.start % 24;
        group.length = range.length;
        group.days.push_back(range.start / 24);
        group.peak = std::max(group.peak, range.peak);
    }
    std::vector<Group> groups;
    for (auto& [range, group] : by_range) {
        // Ranges arrive in walk order, which can put Monday last. The ordering below also needs
        // front() to be the earliest day.
        std::sort(group.days.begin(), group.days.end());
        groups.push_back(std::move(group));
    }
    // No two ranges start at the same hour of the week, so day and starting hour settle every tie
    // in the peak.
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        if (a.peak != b.peak) {
            return a.peak > b.peak;
        }
        if (a.days.front() != b.days.front()) {
            return a.days.front() < b.days.front();
        }
        return a.from < b.from;
    });

    QStringList parts;
    for (std::size_t i = 0; i < groups.size() && i < static_cast<std::size_t>(MAX_NAMED_GROUPS); ++i) {
        const Group& group = groups[i];
        QStringList days;
        for (const int day : group.days) {
            days.append(day_name(day, t));
        }
        // A range from 20 lasting 8 hours gives 28, shown as 4; an end of exactly 24 stays 24.
        const int to = group.from + group.length;
        parts.append(t(QStringLiteral("days_at_hours"))
                         .arg(joined_names(days, t), hour_range(group.from, to > 24 ? to - 24 : to, t)));
    }
    QString named = parts.join(QStringLiteral("; "));
    if (groups.size() > static_cast<std::size_t>(MAX_NAMED_GROUPS)) {
        named = t(QStringLiteral("busiest_and_more")).arg(named);
    }
    return t(QStringLiteral("busiest_summary")).arg(named);
}

QString last_days_summary(const std::vector<core::PlayerCountSample>& samples, const core::Translate& t,
                          const QTimeZone& zone)
{
    if (samples.empty()) {
        return t(QStringLiteral("last_days_unknown"));
    }
    const core::PlayerCountSample* most = &samples.front();
    for (const core::PlayerCountSample& sample : samples) {
        // On equal counts the later element wins, which is the latest moment as long as the
        // samples come oldest first.
        if (sample.players >= most->players) {
            most = &sample;
        }
    }
    if (most->players <= 0) {
        return t(QStringLiteral("last_days_empty"));
    }
    // The zone decides both the day and the clock time. Qt counts Monday as 1, hence the
    // subtraction below.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(most->utc_seconds, zone);
    return t(QStringLiteral("last_days_summary"))
        .arg(QString::number(most->players), day_name(when.date().dayOfWeek() - 1, t),
             when.time().toString(QStringLiteral("HH:mm")));
}

QString usual_count_text(double average)
{
    // Halves round up, so 2.5 shows as 3 and 0.4 as 0; a negative average shows as 0.
    return QString::number(static_cast<long long>(std::llround(std::max(0.0, average))));
}

}  // namespace lapwire::charts
