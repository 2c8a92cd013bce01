#pragma once

#include <QImage>

#include "tools/meteogram/layout.h"
#include "weather.h"

namespace skyfold::fake {

// Draws a meteogram the way the service lays it out: the header band, the
// seven panels with grid, axes and curves, and the hour labels.
QImage paintMeteogram(const Forecast &forecast, const meteogram::Layout &layout);

} // namespace skyfold::fake
