/*
 * Builds made-up hourly weather for a grid cell from layered travelling sine waves in the cell's
 * row, column and absolute hour. synthesizeHour first derives a shared pressure signal and a
 * humidity, then clouds, temperature, precipitation, wind, day or night, fog and visibility from
 * them, each mixing in its own wave channel; synthesizeForecast calls it for every hour of a run.
 * Because the waves take hours since the epoch, one valid time gives the same weather whichever
 * run it comes from.
 */
#include "demo/weather.h"

#include "data/grid.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace skyfold::demo {

namespace {

double clamp(double v, double lo, double hi)
{
    return std::clamp(v, lo, hi);
}

// A few travelling waves: weather systems some hundreds of cells across that
// drift east over a couple of days. Each channel has its own mix so that the
// quantities are not copies of one another; the result stays within [-1, 1].
double wave(int channel, double row, double col, double hour)
{
    const double c = channel * 1.618;
    double v = std::sin(col * 0.021 + row * 0.013 - hour * 0.093 + c * 2.1)
        + 0.6 * std::sin(col * 0.009 - row * 0.024 - hour * 0.151 + c * 3.7)
        + 0.35 * std::sin(col * 0.037 + row * 0.031 - hour * 0.283 + c * 5.3);
    // The three amplitudes 1, 0.6 and 0.35 sum to 1.95, so dividing by it bounds the sum.
    return v / 1.95;
}

double sunElevation(double latDeg, double lonDeg, const QDateTime &utc)
{
    const int doy = utc.date().dayOfYear();
    const double decl = qDegreesToRadians(-23.44 * std::cos(2 * M_PI * (doy + 10) / 365.0));
    const double hours = utc.time().hour() + utc.time().minute() / 60.0;
    // Local mean solar time, with each 15 degrees east adding an hour and no equation of time; it
    // may leave 0..24, which the cosine of the hour angle tolerates.
    const double solar = hours + lonDeg / 15.0;
    const double hourAngle = qDegreesToRadians(15.0 * (solar - 12.0));
    const double lat = qDegreesToRadians(latDeg);
    const double s
        = std::sin(lat) * std::sin(decl) + std::cos(lat) * std::cos(decl) * std::cos(hourAngle);
    // Rounding can push s slightly past ±1, outside the domain of asin.
    return qRadiansToDegrees(std::asin(clamp(s, -1, 1)));
}

} // namespace

HourlyWeather synthesizeHour(int row, int col, const QDateTime &runStartUtc, int hour)
{
    const GeoPoint centre = centreOf({ row, col });
    const double lat = centre.lat;
    const double lon = centre.lon;
    const QDateTime run = runStartUtc.toUTC();
    const QDateTime when = run.addSecs(qint64(hour) * 3600);
    // Example: a run at 00:00 asked for hour 6 and a run at 06:00 asked for hour 0 give the same
    // t, so the two runs agree.
    const double t = run.toSecsSinceEpoch() / 3600.0 + hour;
    HourlyWeather w;

    const double synoptic = wave(0, row, col, t); // low pressure below zero
    const double humidity = clamp(0.55 + 0.3 * wave(1, row, col, t) - 0.25 * synoptic, 0, 1);

    w.cloudLow = clamp(140 * humidity - 55 + 25 * wave(4, row, col, t), 0, 100);
    w.cloudMid = clamp(120 * humidity - 40 + 35 * wave(5, row, col, t), 0, 100);
    w.cloudHigh = clamp(45 + 55 * wave(6, row, col, t), 0, 100);
    const double cover = std::max({ w.cloudLow, w.cloudMid, w.cloudHigh * 0.5 }) / 100.0;

    const int doy = when.date().dayOfYear();
    // The coldest point is near day 15: at latitude 52 that gives 8 - 11 = -3 °C, and each degree
    // further north takes off 0.5.
    const double season = 8.0 - 11.0 * std::cos(2 * M_PI * (doy - 15) / 365.0) - 0.5 * (lat - 52);
    const double solarHour = when.time().hour() + lon / 15.0;
    const double diurnal = (4.5 - 3.0 * cover) * std::cos(2 * M_PI * (solarHour - 15) / 24.0);
    w.temperature = season + diurnal + 3.0 * wave(2, row, col, t);
    w.dewPoint = w.temperature - (0.8 + 9.0 * (1 - humidity));

    const double wet = humidity - 0.62;
    // Example: a humidity of 0.82 and a zero wave give 0.2 × 9 × 0.7 = 1.26, rounded to 1.3 mm.
    w.precipitation = (wet > 0 && w.cloudLow > 55)
        ? std::round(wet * 9.0 * (0.7 + 0.3 * wave(7, row, col, t)) * 10) / 10
        : 0;
    w.snow = w.temperature < 0.5;

    w.pressure = 1013 + 14 * synoptic + 2 * wave(3, row, col, t);
    w.windMean = std::max(0.5, 3.5 + 3.5 * std::abs(synoptic) + 2.0 * wave(8, row, col, t));
    w.windGust = w.windMean * 1.45 + 1.5 + 0.8 * wave(9, row, col, t);
    // Before wrapping the value lies in 90..410, so fmod brings, for example, 410 back to 50.
    w.windDirection = std::fmod(250 + 100 * wave(10, row, col, t) + 60 * synoptic + 360, 360);

    w.night = sunElevation(lat, lon, when) < -0.83;
    w.fog = clamp(
        (humidity - 0.82) * 500 * (w.night ? 1.0 : 0.35) * (w.windMean < 4 ? 1 : 0.3), 0, 100);
    w.cloudBase = (w.cloudLow + w.cloudMid > 25) ? 150 + 2600 * std::pow(1 - humidity, 1.3) : -1;
    w.visibility
        = clamp(22 * (1 - w.fog / 100.0) * (1 - std::min(w.precipitation / 4, 0.7)), 0.2, 22);

    // What only the point API tells: the spread of the neighbouring cells
    // and the hour's extremes, slow in time like the rest.
    w.spread = 0.5 + 0.5 * wave(11, row, col, t);
    w.variability = 0.5 + 0.5 * wave(12, row, col, t);
    w.convection = wave(13, row, col, t);
    return w;
}

Forecast synthesizeForecast(int row, int col, const QDateTime &runStartUtc)
{
    Forecast f;
    f.runStart = runStartUtc.toUTC();
    f.row = row;
    f.col = col;
    const GeoPoint centre = centreOf({ row, col });
    f.coordinates = QPointF(centre.lon, centre.lat);
    // The bound is inclusive because hours holds forecastHours + 1 entries.
    for (int h = 0; h <= meteogram::forecastHours; ++h)
        f.hours[h] = synthesizeHour(row, col, f.runStart, h);
    return f;
}

} // namespace skyfold::demo
