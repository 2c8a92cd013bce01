#pragma once

#include <functional>
#include <utility>

#include "meteogram/panelchrome.h"

// The shapes series take in a plot: lines, bands between two series, and
// the stretch of an hour's bar.
namespace skyfold::meteogram::paint {

// A line through the hourly values, broken where a value is missing; a
// value alone between gaps is a dot. Values are scaled, then clamped to
// clampHi where given, on `axis` where given, else on the plot's.
void line(Sheet &sheet, Plot &pl, const hourly::TimeSeries *s, Mark style, double scale = 1.0,
    const ValueAxis *axis = nullptr, double clampHi = nan);

// The area between two series, or between one and `base`, stopping where
// either is missing.
void band(Sheet &sheet, Plot &pl, const hourly::TimeSeries *lo, const hourly::TimeSeries *hi,
    Mark style, const std::function<double(qsizetype)> &base = {});

// Left and right edge of the bar of the hour that ends at t.
std::pair<double, double> barEdges(const Sheet &sheet, qint64 t, qint64 interval);

} // namespace skyfold::meteogram::paint
