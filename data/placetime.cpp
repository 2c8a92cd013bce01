#include "data/placetime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace skyfold {

namespace {

struct ZoneEntry
{
    const char16_t *suffix; // nullptr: reached by distance only
    GeoPoint capital;
    const char *zoneId;
    int standardOffset; // seconds east of UTC, for a system without tzdata
};

constexpr ZoneEntry kaliningrad { nullptr, { 54.7104, 20.4522 }, "Europe/Kaliningrad", 2 * 3600 };
constexpr std::array<ZoneEntry, 6> countries { {
    { u"(РФ)", { 55.7558, 37.6173 }, "Europe/Moscow", 3 * 3600 },
    { u"(РБ)", { 53.9045, 27.5615 }, "Europe/Minsk", 3 * 3600 },
    { u"(Польша)", { 52.2297, 21.0122 }, "Europe/Warsaw", 1 * 3600 },
    { u"(Литва)", { 54.6872, 25.2797 }, "Europe/Vilnius", 2 * 3600 },
    { u"(Латвия)", { 56.9496, 24.1052 }, "Europe/Riga", 2 * 3600 },
    { u"(Эстония)", { 59.4370, 24.7536 }, "Europe/Tallinn", 2 * 3600 },
} };
// West of this the Russian places are the Kaliningrad region.
constexpr double kaliningradEastEdge = 23.0;

QTimeZone zoneOf(const ZoneEntry &e)
{
    QTimeZone zone(QByteArray(e.zoneId));
    // Without the zone database the standard offset is the best there is:
    // summer hours are then an hour off, but the labels stay in order.
    return zone.isValid() ? zone : QTimeZone(e.standardOffset);
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

double distanceKm(GeoPoint a, GeoPoint b)
{
    const double dLat = radians(b.lat - a.lat);
    const double dLon = radians(b.lon - a.lon);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(radians(a.lat)) * std::cos(radians(b.lat)) * std::sin(dLon / 2)
            * std::sin(dLon / 2);
    return 2 * 6371.0 * std::asin(std::min(1.0, std::sqrt(h)));
}

struct SolarState
{
    double declination; // radians
    double equationOfTime; // minutes
};

// The NOAA solar calculator's series for the sun at a Julian day.
SolarState solarAt(double julianDay)
{
    const double t = (julianDay - 2451545.0) / 36525.0;
    const double meanLong = std::fmod(280.46646 + t * (36000.76983 + t * 0.0003032), 360.0);
    const double meanAnomaly = 357.52911 + t * (35999.05029 - 0.0001537 * t);
    const double eccentricity = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
    const double m = radians(meanAnomaly);
    const double centre = std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t))
        + std::sin(2 * m) * (0.019993 - 0.000101 * t) + std::sin(3 * m) * 0.000289;
    const double omega = radians(125.04 - 1934.136 * t);
    const double apparentLong = radians(meanLong + centre - 0.00569 - 0.00478 * std::sin(omega));
    const double meanObliquity
        = 23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - t * 0.001813))) / 60.0) / 60.0;
    const double obliquity = radians(meanObliquity + 0.00256 * std::cos(omega));
    const double y = std::pow(std::tan(obliquity / 2), 2);
    const double l0 = radians(meanLong);
    const double eot = y * std::sin(2 * l0) - 2 * eccentricity * std::sin(m)
        + 4 * eccentricity * y * std::sin(m) * std::cos(2 * l0) - 0.5 * y * y * std::sin(4 * l0)
        - 1.25 * eccentricity * eccentricity * std::sin(2 * m);
    return { std::asin(std::sin(obliquity) * std::sin(apparentLong)), 4.0 * degrees(eot) };
}

// The cosine of the hour angle at which the upper limb touches the horizon
// (90.833°: the sun's radius and the usual refraction).
double riseHourAngleCos(double latitude, double declination)
{
    const double lat = radians(latitude);
    return std::cos(radians(90.833)) / (std::cos(lat) * std::cos(declination))
        - std::tan(lat) * std::tan(declination);
}

// Minutes after 00:00 UTC of the day starting at julianDay0 when the sun
// rises (sign -1) or sets (+1); refined once at the event's own time.
std::optional<double> eventMinutes(GeoPoint at, double julianDay0, int sign)
{
    double minutes = 720.0 - 4.0 * at.lon;
    for (int pass = 0; pass < 2; ++pass) {
        const SolarState sun = solarAt(julianDay0 + minutes / 1440.0);
        const double c = riseHourAngleCos(at.lat, sun.declination);
        if (c < -1.0 || c > 1.0)
            return std::nullopt;
        const double hourAngle = degrees(std::acos(c));
        minutes = 720.0 - 4.0 * (at.lon - sign * hourAngle) - sun.equationOfTime;
    }
    return minutes;
}

} // namespace

QTimeZone zoneForPlace(const QString &cityName, GeoPoint location)
{
    const QString name = cityName.trimmed();
    for (size_t i = 0; i < countries.size(); ++i) {
        if (!name.endsWith(QString::fromUtf16(countries[i].suffix)))
            continue;
        const bool russia = i == 0;
        if (russia && location.lon < kaliningradEastEdge)
            return zoneOf(kaliningrad);
        return zoneOf(countries[i]);
    }
    const ZoneEntry *nearest = &kaliningrad;
    double best = distanceKm(location, kaliningrad.capital);
    for (const ZoneEntry &e : countries) {
        const double d = distanceKm(location, e.capital);
        if (d < best) {
            best = d;
            nearest = &e;
        }
    }
    return zoneOf(*nearest);
}

SunTimes sunTimes(GeoPoint location, QDate localDate, const QTimeZone &zone)
{
    SunTimes out;
    if (!localDate.isValid())
        return out;
    // The local date's solar noon falls on the same UTC date in this part
    // of the world, so the UTC day is the local one.
    const double julianDay0 = double(localDate.toJulianDay()) - 0.5;
    const SolarState noon = solarAt(julianDay0 + (720.0 - 4.0 * location.lon) / 1440.0);
    const double c = riseHourAngleCos(location.lat, noon.declination);
    if (c > 1.0) {
        out.kind = SunTimes::Kind::PolarNight;
        return out;
    }
    if (c < -1.0) {
        out.kind = SunTimes::Kind::PolarDay;
        return out;
    }
    const auto rise = eventMinutes(location, julianDay0, -1);
    const auto set = eventMinutes(location, julianDay0, +1);
    if (!rise || !set) {
        // The edge of a polar day or night: the sun barely crosses the
        // horizon at noon but not at the event's own time.
        out.kind = c < 0 ? SunTimes::Kind::PolarDay : SunTimes::Kind::PolarNight;
        return out;
    }
    const QDateTime midnightUtc(localDate, QTime(0, 0), Qt::UTC);
    const auto at = [&](double minutes) {
        return midnightUtc.addSecs(qint64(std::llround(minutes * 60.0))).toTimeZone(zone);
    };
    out.sunrise = at(*rise);
    out.sunset = at(*set);
    return out;
}

} // namespace skyfold
