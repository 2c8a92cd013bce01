#pragma once

#include "forecast/grid.h"
#include "forecast/meteogramdrawing.h"
#include "forecast/placetime.h"

#include <QElapsedTimer>

#include <cmath>

namespace skyfold::test {

// The place the inputs are drawn for. Its first drawing loads the fonts and
// zones, so that no input's time includes them.
inline meteogram::Place warmedPlace(const QString &name, GeoPoint location)
{
    const meteogram::Place place { name, cellAt(location), location, zoneForPlace(name, location) };
    if (meteogram::drawMeteogram(point::PointForecast {}, place, 0.5).image.isNull())
        __builtin_trap();
    return place;
}

// Draws what an input parsed to, offscreen at half the size, and stops the
// run unless the picture has its size, every axis at most 64 finite ticks,
// and the input, since `took` started, took less than a second: tens of
// milliseconds under the sanitizer, so a second is a loop.
inline void drawWithinBounds(
    const point::PointForecast &forecast, const meteogram::Place &place, const QElapsedTimer &took)
{
    const meteogram::DrawnMeteogram drawn = meteogram::drawMeteogram(forecast, place, 0.5);
    if (drawn.image.size() != meteogram::drawnSize / 2)
        __builtin_trap();
    for (const meteogram::DrawnPanel &panel : drawn.panels) {
        if (panel.ticks.size() > 64)
            __builtin_trap();
        for (const double tick : panel.ticks) {
            if (!std::isfinite(tick))
                __builtin_trap();
        }
    }
    if (took.elapsed() > 1000)
        __builtin_trap();
}

} // namespace skyfold::test
