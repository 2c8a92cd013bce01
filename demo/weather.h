#pragma once

#include <QDateTime>
#include <QPointF>

#include <array>

#include "demo/picturelayout.h"

// Made-up but plausible weather for one grid cell and model run. Every value
// is a smooth function of the cell and of absolute time, so neighbouring
// cells look alike, different cities differ, and consecutive runs agree.
namespace skyfold::demo {

struct HourlyWeather
{
    double temperature = 0; // °C at 2 m
    double dewPoint = 0; // °C
    double precipitation = 0; // mm in the hour
    bool snow = false;
    double pressure = 0; // hPa at sea level
    double windMean = 0; // m/s at 10 m
    double windGust = 0; // m/s
    double windDirection = 0; // degrees the wind blows from
    double cloudBase = -1; // m above ground, negative when clear
    double visibility = 0; // km
    double cloudHigh = 0; // cover in %
    double cloudMid = 0;
    double cloudLow = 0;
    double fog = 0; // %
    bool night = false;
    // 0..1 smooth noise for the point API's extra series: the spread between
    // neighbouring cells, the swing within the hour, and -1..1 convection.
    double spread = 0;
    double variability = 0;
    double convection = 0;
};

struct Forecast
{
    QDateTime runStart; // UTC
    int row = 0;
    int col = 0;
    QPointF coordinates;
    // One entry per hour, hour 0 being the run's start.
    std::array<HourlyWeather, meteogram::forecastHours + 1> hours {};
};

Forecast synthesizeForecast(int row, int col, const QDateTime &runStartUtc);
// One hour of the same weather; hour 0 is the run's start, and hours past the
// pictures' 48 serve the point API's 60.
HourlyWeather synthesizeHour(int row, int col, const QDateTime &runStartUtc, int hour);

} // namespace skyfold::demo
