#pragma once

#include "core/activity.h"
#include "core/texts.h"

#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <vector>

namespace lapwire::charts {

// An hour counts as one of the busiest when its usual count is at least this share of the week's
// peak: a week rarely has one hour alone on top, and an evening that is nearly as full reads as
// part of the same busy time.
inline constexpr double BUSY_SHARE = 0.8;
// At most this many groups of days and hours are named; a screen reader reads the line whole.
inline constexpr int MAX_NAMED_GROUPS = 3;

// The day's name ("Tuesday") and its short form ("Tue"), Monday being 0.
QString day_name(int day_from_monday, const core::Translate& t);
QString short_day_name(int day_from_monday, const core::Translate& t);
// "20–23" in the language's form, `to` being 24 for midnight at the day's end.
QString hour_range(int from, int to, const core::Translate& t);
// "Tuesday 20–21": the day and the hour of the week `hour_of_week` stands for.
QString hour_of_week_text(int hour_of_week, const core::Translate& t);
// "Tuesday, Thursday and Friday": the names joined with the language's "and" before the last.
QString joined_names(const QStringList& names, const core::Translate& t);

// One line saying when the week is usually busiest, e.g. "Usually busiest: Tuesday and Thursday
// 20–23". The busiest hours are the known hours within BUSY_SHARE of the peak. Consecutive busy
// hours make one range, read in the week's circle (Sunday night runs into Monday); a range
// continuing past midnight stays on the day it began while it ends by 06:00, else it is cut at
// midnight. Days with the same range are named together; the groups go from the fullest to the
// least full, ties in the week's order. A week with no history, one that is always empty, and one
// that is as busy at every hour each get a line of their own.
QString busiest_summary(const core::WeekActivity& week, const core::Translate& t);

// One line about the last days' samples: the most players and when (the latest such moment, in
// `zone`), or that nobody was on, or that the server was not seen.
QString last_days_summary(const std::vector<core::PlayerCountSample>& samples, const core::Translate& t,
                          const QTimeZone& zone = QTimeZone::systemTimeZone());

// A usual count as the windows show it: a whole number.
QString usual_count_text(double average);

}  // namespace lapwire::charts
