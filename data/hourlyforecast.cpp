#include "data/hourlyforecast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skyfold::hourly {

namespace {

// By the extremes ever observed, with room to spare; the dimensionless
// storm and lightning indices only by their sign and an absurd size.
constexpr PossibleRange ranges[seriesCount] = {
    { -100, 70, "°C" }, // airtmp_point
    { -100, 70, "°C" }, // airtmp_max
    { -100, 70, "°C" }, // airtmp_min
    { -100, 100, "°C" }, // grdtmp_max: bare ground in the sun
    { -100, 100, "°C" }, // grdtmp_min
    { -100, 70, "°C" }, // dwptmp_point
    { -150, 90, "°C" }, // wchill_point: wind chill and heat index
    { -150, 90, "°C" }, // wchill_max
    { -150, 90, "°C" }, // wchill_min
    { 0, 500, "mm" }, // pcpttl_aver, in an hour
    { 0, 100, "%" }, // pcpttlprob_point
    { 0, 500, "mm" }, // pcpttl_max
    { 0, 3, "" }, // pcpttl_type_max
    { 0, 10000, "" }, // storm_max
    { 0, 10000, "" }, // flash_max
    { 0, 105, "%" }, // realhum_aver: models overshoot saturation a little
    { 30000, 110000, "Pa" }, // trpres_point: up to the highest summits
    { 85000, 109000, "Pa" }, // slpres_point
    { 0, 360, "°" }, // wind10_dr_deg_true_prev_point
    { 0, 120, "m/s" }, // wind10_sd_true_prev_point
    { 0, 150, "m/s" }, // wind_gust_max
    { 0, 500000, "m" }, // visibl_min
    { 0, 25, "km" }, // cldbse01
    { 0, 25, "km" }, // cldbse25
    { 0, 25, "km" }, // cldbse45
    { 0, 25, "km" }, // cldbse65
    { 0, 25, "km" }, // cldbse79
    { 0, 25, "km" }, // cldtop
    { 0, 1, "" }, // cldvlow_aver, a share of the sky
    { 0, 1, "" }, // cldlow_aver
    { 0, 1, "" }, // cldmed_aver
    { 0, 1, "" }, // cldhigh_aver
    { 0, 1, "" }, // cldtot_aver
    { 0, 1, "" }, // fog_max
};

} // namespace

PrecipitationKind precipitationKind(double code)
{
    // Also false for NaN, and keeps a huge code out of the rounding.
    if (!(code >= 0.5 && code < 3.5))
        return PrecipitationKind::None;
    return PrecipitationKind(std::lround(code));
}

PossibleRange possibleRange(Series series)
{
    return ranges[std::clamp(int(series), 0, seriesCount - 1)];
}

void leaveOutImpossible(Forecast &forecast)
{
    constexpr double missing = std::numeric_limits<double>::quiet_NaN();
    const auto sift = [&](std::optional<TimeSeries> &s, Series series, int *dropped) {
        if (!s)
            return;
        const PossibleRange range = possibleRange(series);
        for (double &v : s->values)
            if (!std::isnan(v) && !range.contains(v)) {
                v = missing;
                if (dropped)
                    ++*dropped;
            }
    };
    for (int i = 0; i < seriesCount; ++i)
        sift(forecast.series[size_t(i)], Series(i), &forecast.dropped[size_t(i)]);
    sift(forecast.temperatureBandLow, Series::AirTemperature, nullptr);
    sift(forecast.temperatureBandHigh, Series::AirTemperature, nullptr);
    sift(forecast.precipitationMin, Series::Precipitation, nullptr);
}

bool Forecast::hasData() const
{
    return std::any_of(series.begin(), series.end(), [](const std::optional<TimeSeries> &s) {
        return s && std::any_of(s->values.begin(), s->values.end(), [](double v) {
            return !std::isnan(v);
        });
    });
}

} // namespace skyfold::hourly
