#pragma once

#include <algorithm>
#include <vector>

// The middle of the measured values, the mean of the two middle ones for an even count: a round
// disturbed by the rest of the machine moves it less than it moves the mean.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
