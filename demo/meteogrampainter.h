#pragma once

#include <QImage>

#include "demo/picturelayout.h"
#include "demo/weather.h"

namespace skyfold::demo {

// Draws a meteogram the way the service lays it out: the header band, the
// seven panels with grid, axes and curves, and the hour labels.
QImage paintMeteogram(const Forecast &forecast, const meteogram::Layout &layout);

} // namespace skyfold::demo
