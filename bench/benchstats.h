#pragma once

// What the benchmarks report of their timed runs.
#include <algorithm>

namespace skyfold::bench {

// The run below which `percent` of the runs lie (of a sorted copy): 50 is
// the median, the upper middle one of an even count. -1 for no runs.
template <typename Values> double percentile(Values values, int percent)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() * percent / 100];
}

template <typename Values> double median(Values values)
{
    return percentile(std::move(values), 50);
}

} // namespace skyfold::bench
