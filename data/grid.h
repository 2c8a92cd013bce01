#pragma once

#include <QString>

namespace skyfold {

// A place on the earth, degrees north and east.
struct GeoPoint
{
    double lat = 0;
    double lon = 0;
};

// A cell of the weather service's 4 km model grid (rows grow southwards).
struct GridCell
{
    int row = 0;
    int col = 0;
    bool operator==(const GridCell &) const = default;
};

// The service publishes no formula; a rotated-pole latitude/longitude grid
// fits its known cells. cellAt rounds to the nearest cell; centreOf is its
// inverse, the centre of a cell.
GridCell cellAt(GeoPoint point);
GeoPoint centreOf(GridCell cell);

// A coordinate as the point API is sent it: 4 decimals, "52.2298".
QString coordinateText(double degrees);

} // namespace skyfold
