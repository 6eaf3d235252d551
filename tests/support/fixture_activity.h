#pragma once

// A history of player counts held in memory and filled by the test: what the windows read from
// the real history, with no database behind it.
#include "core/activity.h"

#include <QHash>

#include <algorithm>
#include <vector>

struct FixtureActivity final : lapwire::core::ActivityReader {
    // Each server's samples, oldest first.
    QHash<QString, std::vector<lapwire::core::PlayerCountSample>> samples;
    QHash<QString, lapwire::core::WeekActivity> weeks;
    lapwire::core::WeekActivity game;
    // The busiest servers of each hour of the week, most first.
    QHash<int, std::vector<lapwire::core::BusyServer>> busiest;
    // How often each question was asked.
    mutable int counts_asked = 0;
    mutable int busiest_asked = 0;

    std::vector<lapwire::core::PlayerCountSample> counts_between(const QString& address_key, std::int64_t from_utc,
                                                                 std::int64_t to_utc) const override
    {
        ++counts_asked;
        const auto it = samples.constFind(address_key);
        if (it == samples.constEnd()) {
            return {};
        }
        const auto by_time = [](const lapwire::core::PlayerCountSample& sample, std::int64_t utc) {
            return sample.utc_seconds < utc;
        };
        const auto first = std::lower_bound(it->begin(), it->end(), from_utc, by_time);
        const auto last = std::lower_bound(first, it->end(), to_utc + 1, by_time);
        return {first, last};
    }
    lapwire::core::WeekActivity week_of_server(const QString& address_key) const override
    {
        return weeks.value(address_key);
    }
    lapwire::core::WeekActivity week_of_game() const override { return game; }
    std::vector<lapwire::core::BusyServer> busiest_at(int hour_of_week, std::size_t limit) const override
    {
        ++busiest_asked;
        std::vector<lapwire::core::BusyServer> result = busiest.value(hour_of_week);
        if (result.size() > limit) {
            result.resize(limit);
        }
        return result;
    }
    std::optional<double> usual_at(const QString& address_key, const QDateTime& local_now) const override
    {
        const auto it = weeks.constFind(address_key);
        if (it == weeks.constEnd()) {
            return std::nullopt;
        }
        const int hour = lapwire::core::hour_of_week(local_now);
        if (it->samples[hour] == 0) {
            return std::nullopt;
        }
        return it->average[hour];
    }
};
