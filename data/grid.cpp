/*
 * Converts between geographic coordinates and the weather grid's cells by rotating the sphere so
 * its pole lies at the fitted pole, then measuring rotated latitude and longitude in cells from
 * fixed origins. centreOf runs the same rotation backwards, and coordinateText formats one degree
 * value for requests.
 */
#include "data/grid.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace skyfold {

namespace {

// The rotated pole and the spacing fitted to the service's known cells.
constexpr double poleLat = 34.7305;
constexpr double poleLon = 199.3542;
constexpr double cellDegrees = 0.035980;
constexpr double rowOrigin = 321.194;
constexpr double colOrigin = 221.369;

} // namespace

GridCell cellAt(GeoPoint point)
{
    const double lat = qDegreesToRadians(point.lat);
    const double d = qDegreesToRadians(point.lon - poleLon);
    const double latp = qDegreesToRadians(poleLat);
    const double s = std::sin(lat) * std::sin(latp) + std::cos(lat) * std::cos(latp) * std::cos(d);
    // Rounding can push s just past ±1, where asin would give NaN.
    const double rlat = qRadiansToDegrees(std::asin(std::clamp(s, -1.0, 1.0)));
    const double rlon = qRadiansToDegrees(std::atan2(-std::cos(lat) * std::sin(d),
        -std::cos(lat) * std::sin(latp) * std::cos(d) + std::sin(lat) * std::cos(latp)));
    // Rows fall as rotated latitude rises: rlat 0 gives row 321, and one cell north (0.036°) gives
    // 320.19, so row 320.
    return { int(std::lround(rowOrigin - rlat / cellDegrees)),
        int(std::lround(colOrigin + rlon / cellDegrees)) };
}

GeoPoint centreOf(GridCell cell)
{
    // The inverse rotation: the cell's rotated coordinates back to the
    // geographic sphere.
    const double rlat = qDegreesToRadians((rowOrigin - cell.row) * cellDegrees);
    const double rlon = qDegreesToRadians((cell.col - colOrigin) * cellDegrees);
    const double latp = qDegreesToRadians(poleLat);
    const double x = std::cos(rlat) * std::cos(rlon);
    const double y = std::cos(rlat) * std::sin(rlon);
    const double z = std::sin(rlat);
    const double gx = -std::sin(latp) * x + std::cos(latp) * z;
    const double gz = std::cos(latp) * x + std::sin(latp) * z;
    const double lat = qRadiansToDegrees(std::asin(std::clamp(gz, -1.0, 1.0)));
    const double lon = qRadiansToDegrees(std::atan2(-y, gx)) + poleLon;
    // Brings the longitude into -180..180: 200 gives (740 mod 360) − 180 = −160.
    return { lat, std::fmod(lon + 540.0, 360.0) - 180.0 };
}

QString coordinateText(double degrees)
{
    // QString::number ignores the locale, so the separator is always '.'.
    QString text = QString::number(degrees, 'f', 4);
    // A tiny negative value such as -0.00001 prints as "-0.0000", so the sign is dropped.
    if (text == QLatin1String("-0.0000"))
        text.remove(0, 1);
    return text;
}

} // namespace skyfold
