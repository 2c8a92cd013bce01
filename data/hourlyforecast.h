#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <cmath>
#include <optional>

// What both of our drawn sources produce and what the drawing, the hour card
// and the summary read: hourly series at one place, in the units of the
// point API's answer.
namespace skyfold::hourly {

// The hourly series of a forecast at one place, whichever source gave them.
// The comments give the point API's key (the order is its answer's) and the
// unit.
enum class Series {
    AirTemperature, // airtmp_point, °C
    AirTemperatureMax, // airtmp_max
    AirTemperatureMin, // airtmp_min
    GroundTemperatureMax, // grdtmp_max
    GroundTemperatureMin, // grdtmp_min
    DewPoint, // dwptmp_point
    FeelsLike, // wchill_point
    FeelsLikeMax, // wchill_max
    FeelsLikeMin, // wchill_min
    Precipitation, // pcpttl_aver, mm in the hour
    PrecipitationProbability, // pcpttlprob_point, 0..100 %
    PrecipitationMax, // pcpttl_max, mm
    PrecipitationType, // pcpttl_type_max: 0 none, 1 rain, 2 snow, 3 sleet
    Storm, // storm_max, > 0: a storm is possible
    Flash, // flash_max, lightning intensity
    Humidity, // realhum_aver, 0..100 %
    TerrainPressure, // trpres_point, Pa
    SeaLevelPressure, // slpres_point, Pa (hPa × 100)
    WindDirection, // wind10_dr_deg_true_prev_point, degrees the wind blows from
    WindSpeed, // wind10_sd_true_prev_point, m/s
    WindGust, // wind_gust_max, m/s
    Visibility, // visibl_min, m
    CloudBase01, // cldbse01, km, cover > 0.1 okta
    CloudBase25, // cldbse25, km, > 2.5 oktas
    CloudBase45, // cldbse45, km, > 4.5 oktas
    CloudBase65, // cldbse65, km, > 6.5 oktas
    CloudBase79, // cldbse79, km, > 7.9 oktas
    CloudTop, // cldtop, km
    CloudVeryLow, // cldvlow_aver, 0..1
    CloudLow, // cldlow_aver, 0..1
    CloudMid, // cldmed_aver, 0..1
    CloudHigh, // cldhigh_aver, 0..1
    CloudTotal, // cldtot_aver, 0..1
    Fog, // fog_max, 0..1
};
inline constexpr int seriesCount = 34;

// What a value of PrecipitationType stands for; the enumerators are the codes.
enum class PrecipitationKind { None = 0, Rain = 1, Snow = 2, Sleet = 3 };
// The kind of a code: the nearest whole code, None for a gap or a code of no
// kind.
PrecipitationKind precipitationKind(double code);

// The values a series' quantity can physically take, in the answer's unit.
// A value outside is no measurement (a fill value, an overflow, an attack)
// and is made missing, so that no panel scales to it.
struct PossibleRange
{
    double lo;
    double hi;
    const char *unit;

    bool contains(double v) const { return v >= lo && v <= hi; }
};
PossibleRange possibleRange(Series series);

// Time stamps outside these years are no forecast at all.
inline constexpr qint64 earliestTime = 946684800; // 2000-01-01 UTC
inline constexpr qint64 latestTime = 4102444800; // 2100-01-01 UTC

// The service's Fortran-style fill value is -327276480; anything this far
// below zero is no measurement.
inline constexpr double missingBelow = -1e6;

// A measurement: neither NaN, infinite nor the fill value, which the
// drawing may meet where no parser has made it NaN.
inline bool isMeasurement(double v)
{
    return std::isfinite(v) && v >= missingBelow;
}

// One series: value i holds for firstTimestamp + i * interval (unix seconds).
// A missing value (the service's fill value below -1e6, or a bare nan) is NaN.
struct TimeSeries
{
    QList<double> values;
    qint64 firstTimestamp = 0;
    int interval = 3600;
    QString unit;

    qint64 timeAt(qsizetype i) const { return firstTimestamp + qint64(i) * interval; }
};

// The model cell that answered, as the answer names it.
struct AnsweringCell
{
    double lat = 0;
    double lon = 0;
    QString model; // "um4", "gfs"
    QString grid; // "P5"
    int row = 0;
    int col = 0;
};

// Who made a forecast that is not the point API's, for the drawing's header.
struct Attribution
{
    QString credit; // "Данные: MET Norway"
    QString licence; // "CC BY 4.0"
    QDateTime updatedAt; // UTC; invalid when the answer does not say
};

struct Forecast
{
    // Absent where the answer has no such key or holds null for it.
    std::array<std::optional<TimeSeries>, seriesCount> series;
    // How many values of each series were outside its possible range.
    std::array<int, seriesCount> dropped {};
    QDateTime fstart; // the run's start, UTC
    std::optional<AnsweringCell> point;
    // What only other sources give. The likely range of the air temperature
    // (MET Norway's percentiles 10 and 90), drawn as the band in place of the
    // hour's lowest and highest; the least precipitation the hour may bring.
    std::optional<TimeSeries> temperatureBandLow;
    std::optional<TimeSeries> temperatureBandHigh;
    std::optional<TimeSeries> precipitationMin;
    // Absent for the point API, whose header names the run and the cell.
    std::optional<Attribution> attribution;

    const TimeSeries *get(Series s) const
    {
        const auto &entry = series[size_t(s)];
        return entry ? &*entry : nullptr;
    }
    // At least one series with at least one value that is not missing.
    bool hasData() const;
};

// The values a series cannot hold become gaps, counted in `dropped`, as
// every parser does. The band and the least precipitation are judged by the
// ranges of their series; being shading only, they are not counted.
void leaveOutImpossible(Forecast &forecast);

} // namespace skyfold::hourly
