#pragma once

// The passes of 200 made-up servers over time, for the benchmarks that fill a history: the same
// servers and the same day's rhythm wherever a year of counts is needed.

#include "core/server_record.h"
#include "history/history_store.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace bench {

inline constexpr int SERVERS = 200;

// Loopback ports nothing answers on: a window that asks such a server sends nothing off the
// machine.
inline QString port_of(int i)
{
    return QString::number(40000 + i);
}

inline QString key_of(int i)
{
    return lapwire::core::ServerRecord::make_address_key(QStringLiteral("127.0.0.1"), port_of(i));
}

inline QString name_of(int i)
{
    return QStringLiteral("[EU] AMS2 League Server #%1 | GT3 Sprint Series - Practice & Race").arg(i);
}

// Counts as real servers have them: a third always empty, the rest busy in the evenings and at
// weekends, each count drifting by a driver or two now and then rather than at every pass.
class Drivers final {
public:
    Drivers() : random_(7)
    {
        for (int i = 0; i < SERVERS; ++i) {
            size_.push_back(i % 3 == 0 ? 0 : 4 + static_cast<int>(random_() % 28));
            count_.push_back(0);
        }
    }

    std::vector<lapwire::history::PassCount> pass(std::int64_t utc)
    {
        const int how = lapwire::history::HistoryStore::utc_hour_of_week(utc);
        const int hour = how % 24;
        const bool weekend = how >= 5 * 24;
        const double evening = 0.15 + 0.85 * std::exp(-std::pow((hour - 19) / 3.0, 2));
        const double factor = std::min(1.0, evening * (weekend ? 1.3 : 1.0));
        std::vector<lapwire::history::PassCount> counts;
        counts.reserve(SERVERS);
        for (int i = 0; i < SERVERS; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const int target = static_cast<int>(std::lround(size_[at] * factor));
            // About one change in six passes: drivers come and go a few at a time.
            if (count_[at] != target && random_() % 6 == 0) {
                count_[at] += count_[at] < target ? 1 + static_cast<int>(random_() % 2) : -1;
            }
            counts.push_back(lapwire::history::PassCount{key_of(i), name_of(i), count_[at]});
        }
        return counts;
    }

private:
    std::mt19937 random_;
    std::vector<int> size_;
    std::vector<int> count_;
};

}  // namespace bench
