#pragma once

#include <QList>

#include <optional>
#include <span>

// The value scales of a meteogram's panels: round bounds and steps for a
// range of values, and where a value lies between them.
namespace skyfold::meteogram {

// A scale from lo to hi in whole steps.
struct AxisBounds
{
    double lo = 0;
    double hi = 1;
    double step = 1;
    bool operator==(const AxisBounds &) const = default;
};

// Rounds the range outwards to a step that gives at most `intervals`
// intervals, after widening it to minSpan about its middle: the first of
// `steps` that does, beyond them 1, 2 or 5 times a power of ten. None for a
// range too wide or too far from zero for a double to resolve.
std::optional<AxisBounds> niceAxis(
    double lo, double hi, double minSpan, int intervals, std::span<const double> steps = {});

// A value axis: maps values to the share of the plot's height (0 bottom,
// 1 top), linear between knots.
struct ValueAxis
{
    // More ticks than a panel has pixel rows for would only cost time.
    static constexpr int maxTicks = 64;

    QList<double> knots; // ascending values at equal distances
    QList<double> ticks;
    int decimals = 0;

    // Ticks at every step from lo; just lo and hi where that would be more
    // than maxTicks or cannot be counted.
    static ValueAxis linear(double lo, double hi, double step, int decimals = 0);

    double share(double v) const;
    double lo() const { return knots.first(); }
    double hi() const { return knots.last(); }
};

} // namespace skyfold::meteogram
