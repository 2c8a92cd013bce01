#pragma once

#include <QDateTime>
#include <QPointF>

#include <array>

#include "meteogram/layout.h"

// Made-up but plausible weather for one grid cell and model run. Every value
// is a smooth function of the cell and of absolute time, so neighbouring
// cells look alike, different cities differ, and consecutive runs agree.
namespace skyfold::fake {

// Latitude (y) and longitude (x) in degrees of a cell of the service's grid.
QPointF cellCoordinates(int row, int col);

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

} // namespace skyfold::fake
