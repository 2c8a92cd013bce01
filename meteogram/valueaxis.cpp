#include "meteogram/valueaxis.h"

#include <cmath>

namespace skyfold::meteogram {

std::optional<AxisBounds> niceAxis(
    double lo, double hi, double minSpan, int intervals, std::span<const double> steps)
{
    if (hi - lo < minSpan) {
        const double mid = lo / 2 + hi / 2;
        lo = mid - minSpan / 2;
        hi = mid + minSpan / 2;
    }
    const double span = hi - lo;
    if (!std::isfinite(span) || !(span >= minSpan / 2))
        return std::nullopt;
    // A bound a rounding away from a step is on it: values that arithmetic
    // left just past a round number do not cost a whole extra interval.
    const auto fits = [&](double s) {
        return std::ceil(hi / s - 1e-9) - std::floor(lo / s + 1e-9) <= intervals;
    };
    double step = 0;
    for (double s : steps) {
        if (fits(s)) {
            step = s;
            break;
        }
    }
    if (step == 0) {
        const double decade = std::pow(10.0, std::floor(std::log10(span / intervals)));
        for (double m : { 1.0, 2.0, 5.0, 10.0, 20.0 }) {
            step = m * decade;
            if (fits(step))
                break;
        }
    }
    if (!std::isfinite(step) || step <= 0)
        return std::nullopt;
    return AxisBounds { std::floor(lo / step + 1e-9) * step, std::ceil(hi / step - 1e-9) * step,
        step };
}

// Ticks by index, not by adding the step: far from zero an added step can
// vanish in the rounding, and a loop on it would never end.
ValueAxis ValueAxis::linear(double lo, double hi, double step, int decimals)
{
    ValueAxis a;
    a.knots = { lo, hi };
    a.decimals = decimals;
    const double intervals = std::floor((hi - lo) / step + 1e-6);
    if (!(intervals >= 0 && intervals < maxTicks)) {
        a.ticks = { lo, hi };
        return a;
    }
    for (int i = 0; i <= int(intervals); ++i) {
        const double v = lo + i * step;
        a.ticks.append(std::abs(v) < step * 1e-6 ? 0.0 : v);
    }
    return a;
}

double ValueAxis::share(double v) const
{
    const auto n = knots.size();
    if (v <= knots.first())
        return (v - knots[0]) / (knots[1] - knots[0]) / double(n - 1);
    for (qsizetype i = 1; i < n; ++i) {
        if (v <= knots[i] || i == n - 1)
            return (double(i - 1) + (v - knots[i - 1]) / (knots[i] - knots[i - 1])) / double(n - 1);
    }
    return 1;
}

} // namespace skyfold::meteogram
