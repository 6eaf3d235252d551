#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace lapwire::core {

// The hours of a week in the player's local time: Monday 00:00–01:00 is 0, Sunday 23:00–24:00 is
// 167. Whatever the history keeps in UTC is turned into these hours only when it is shown.
inline constexpr int HOURS_PER_WEEK = 7 * 24;

// Day 0 is Monday, hour 0–23.
constexpr int hour_of_week(int day_from_monday, int hour)
{
    return day_from_monday * 24 + hour;
}

// The hour of the week `moment` falls in, in the time zone `moment` is given in.
int hour_of_week(const QDateTime& moment);

// How long a history's sample stands at most while the server is seen with the same count.
inline constexpr std::int64_t SAMPLE_REPEAT_SECONDS = 600;

// One count of a server's players at one moment.
struct PlayerCountSample final {
    std::int64_t utc_seconds = 0;  // seconds since 1970-01-01 00:00 UTC
    int players = 0;               // 0–255
    bool operator==(const PlayerCountSample&) const = default;
};

// How many players a server (or the whole game) usually has in each local hour of the week.
struct WeekActivity final {
    // The mean count in that hour over what history holds. For the whole game, the sum of the
    // servers' means: how many drivers are usually on at that hour.
    std::array<double, HOURS_PER_WEEK> average{};
    // How many samples each mean stands on; 0 where history knows nothing of that hour.
    std::array<std::uint32_t, HOURS_PER_WEEK> samples{};

    bool known() const
    {
        for (const std::uint32_t n : samples) {
            if (n > 0) {
                return true;
            }
        }
        return false;
    }
};

// A server and what it usually has at one hour of the week.
struct BusyServer final {
    QString address_key;  // core::ServerRecord::address_key
    QString name;         // the name it was last seen with, sanitized as every network text
    double average = 0;
};

// What the history of player counts can tell the windows. Reading only; recording is its owner's.
// Every answer is in the player's local time as of now.
class ActivityReader {
public:
    virtual ~ActivityReader() = default;

    // The server's samples between the two moments (UTC seconds), oldest first. A count stands
    // until the next sample: one is kept when the count changes and at least every
    // SAMPLE_REPEAT_SECONDS while it stays, and the last one is when the server was last seen, so
    // a longer wait between two samples is a time the server was not seen.
    virtual std::vector<PlayerCountSample> counts_between(const QString& address_key, std::int64_t from_utc,
                                                          std::int64_t to_utc) const = 0;
    // The server's usual week; nothing known gives an activity whose known() is false.
    virtual WeekActivity week_of_server(const QString& address_key) const = 0;
    // The whole game's usual week over every server seen.
    virtual WeekActivity week_of_game() const = 0;
    // The servers with most players at that hour of the week, most first, at most `limit`.
    virtual std::vector<BusyServer> busiest_at(int hour_of_week, std::size_t limit) const = 0;
    // What the server usually has at the hour `local_now` falls in, where history knows.
    virtual std::optional<double> usual_at(const QString& address_key, const QDateTime& local_now) const = 0;
};

// A history that knows nothing: where none is kept, or until it is open.
class NoActivity final : public ActivityReader {
public:
    std::vector<PlayerCountSample> counts_between(const QString&, std::int64_t, std::int64_t) const override
    {
        return {};
    }
    WeekActivity week_of_server(const QString&) const override { return {}; }
    WeekActivity week_of_game() const override { return {}; }
    std::vector<BusyServer> busiest_at(int, std::size_t) const override { return {}; }
    std::optional<double> usual_at(const QString&, const QDateTime&) const override { return std::nullopt; }
};

}  // namespace lapwire::core
