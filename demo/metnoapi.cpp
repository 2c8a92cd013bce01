/*
 * Builds a Locationforecast-style "complete" JSON answer by plain text concatenation, without a
 * JSON library, from synthesizeHour for the grid cell that cellAt finds for the point.
 * completeBody picks the step hours, and for each step it writes the instant values with
 * instant(), a next_1_hours block from the following hour, and a next_6_hours block from the six
 * hours after it. symbol() and num() turn the synthetic values into symbol codes and one-decimal
 * numbers. The only input is the run time, converted to UTC, and every timestamp is an offset from
 * it.
 */
#include "demo/metnoapi.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include "data/grid.h"
#include "demo/weather.h"

namespace skyfold::demo::metnoapi {

namespace {

// Rounds to one decimal and always prints exactly one, so 3.14 gives "3.1" and 2 gives "2.0".
QByteArray num(double v)
{
    return QByteArray::number(std::round(v * 10) / 10, 'f', 1);
}

// Second-precision UTC time with a literal Z, for example "2024-01-01T06:00:00Z" for a run at 06
// UTC.
QByteArray timeText(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + 'Z';
}

// Relative humidity from temperature and dew point (Magnus).
double humidity(double t, double dew)
{
    // The Magnus saturation term. The ratio at dew point over air temperature is the humidity, so
    // equal values give 100, and clamping keeps rounding inside 0 to 100.
    const auto e = [](double x) { return std::exp(17.625 * x / (243.04 + x)); };
    return std::clamp(100 * e(dew) / e(t), 0.0, 100.0);
}

QByteArray symbol(const HourlyWeather &w, double amount)
{
    const QByteArray suffix = w.night ? "_night" : "_day";
    // Precipitation of 0.1 mm or more decides the code alone, with no day or night suffix. Below
    // 0.5 mm is light and above 3 mm is heavy. For example, 0.3 mm of rain at 5 °C with convection
    // 0.7 gives "lightrainandthunder".
    if (amount >= 0.1) {
        const QByteArray strength = amount < 0.5 ? "light" : amount > 3 ? "heavy" : "";
        const QByteArray kind = w.snow ? "snow" : w.temperature < 2 ? "sleet" : "rain";
        return strength + kind + (w.convection > 0.6 ? "andthunder" : "");
    }
    // Dry hours use the densest single layer. Fog is tested only when that layer is 40 % or less,
    // so fog under broken cloud still reads as partly cloudy.
    const double cover = std::max({ w.cloudLow, w.cloudMid, w.cloudHigh });
    if (cover > 85)
        return "cloudy";
    if (cover > 40)
        return "partlycloudy" + suffix;
    if (w.fog > 50)
        return "fog";
    return cover > 15 ? "fair" + suffix : "clearsky" + suffix;
}

QByteArray instant(const HourlyWeather &w)
{
    // Layers are weighted by height and capped at 100, so low 50, mid 40 and high 100 give 50 + 20
    // + 30 = 100.
    const double cover = std::min(100.0, w.cloudLow + 0.5 * w.cloudMid + 0.3 * w.cloudHigh);
    // Half-width of the 10–90 percentile band around the temperature, from 0.4 °C at zero spread
    // to 2.0 °C at spread 1.
    const double spread = 0.4 + 1.6 * w.spread;
    return "\"instant\":{\"details\":{\"air_pressure_at_sea_level\":" + num(w.pressure)
        + ",\"air_temperature\":" + num(w.temperature) + ",\"air_temperature_percentile_10\":"
        + num(w.temperature - spread) + ",\"air_temperature_percentile_90\":"
        + num(w.temperature + spread) + ",\"cloud_area_fraction\":" + num(cover)
        + ",\"cloud_area_fraction_high\":" + num(w.cloudHigh) + ",\"cloud_area_fraction_low\":"
        + num(w.cloudLow) + ",\"cloud_area_fraction_medium\":" + num(w.cloudMid)
        + ",\"dew_point_temperature\":" + num(w.dewPoint) + ",\"fog_area_fraction\":" + num(w.fog)
        + ",\"relative_humidity\":" + num(humidity(w.temperature, w.dewPoint))
        + ",\"ultraviolet_index_clear_sky\":" + num(w.night ? 0 : 1.5)
        + ",\"wind_from_direction\":" + num(w.windDirection) + ",\"wind_speed\":" + num(w.windMean)
        + ",\"wind_speed_of_gust\":" + num(w.windGust) + ",\"wind_speed_percentile_10\":"
        + num(w.windMean * 0.7) + ",\"wind_speed_percentile_90\":" + num(w.windMean * 1.3) + "}}";
}

} // namespace

QDateTime updatedAt(const QDateTime &run)
{
    // Publication is a fixed 4 h 17 min 5 s after the run, in UTC.
    return run.toUTC().addSecs(4 * 3600 + 17 * 60 + 5);
}

QByteArray completeBody(double lat, double lon, const QDateTime &run)
{
    const QDateTime start = run.toUTC();
    const GridCell cell = cellAt({ lat, lon });
    const auto hour = [&](int h) { return synthesizeHour(cell.row, cell.col, start, h); };

    QList<int> hours;
    // Hourly steps 1 to 66 come first. The 6-hourly tail then starts at the next multiple of six
    // above 66, (66 / 6 + 1) * 6 = 72, and runs to 216, so no hour between 67 and 71 appears.
    for (int h = 1; h <= hourlySteps; ++h)
        hours.append(h);
    for (int h = (hourlySteps / 6 + 1) * 6; h <= lastHour; h += 6)
        hours.append(h);

    QByteArray out;
    // 96 KiB is reserved up front so the long concatenation rarely reallocates.
    out.reserve(96 * 1024);
    // GeoJSON order is longitude, latitude, then a fixed altitude of 12.
    out += "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[" + num(lon)
        + ',' + num(lat) + ",12]},\"properties\":{\"meta\":{\"updated_at\":\""
        + timeText(updatedAt(start))
        + "\",\"units\":{\"air_pressure_at_sea_level\":\"hPa\",\"air_temperature\":\"celsius\","
          "\"cloud_area_fraction\":\"%\",\"precipitation_amount\":\"mm\","
          "\"probability_of_precipitation\":\"%\",\"relative_humidity\":\"%\","
          "\"wind_from_direction\":\"degrees\",\"wind_speed\":\"m/s\"}},\"timeseries\":[";
    for (qsizetype i = 0; i < hours.size(); ++i) {
        const int h = hours[i];
        const HourlyWeather w = hour(h);
        if (i)
            out += ',';
        out += "{\"time\":\"" + timeText(start.addSecs(qint64(h) * 3600)) + "\",\"data\":{"
            + instant(w);
        // Only steps before hour 66 get next_1_hours, so hour 66 itself and the whole 6-hourly
        // tail lack it.
        const bool hourly = h < hourlySteps;
        if (hourly) {
            // The block describes the hour that starts at h, so it is taken from the synthetic
            // values at h + 1.
            const HourlyWeather next = hour(h + 1);
            const double amount = next.precipitation;
            // Precipitation gives 40–100 % depending on variability, a dry hour at most 10 %.
            const double probability = std::clamp(
                amount > 0 ? 40 + 60 * next.variability : 10 * next.variability, 0.0, 100.0);
            out += ",\"next_1_hours\":{\"summary\":{\"symbol_code\":\"" + symbol(next, amount)
                + "\"},\"details\":{\"precipitation_amount\":" + num(amount)
                + ",\"precipitation_amount_max\":" + num(amount * (1.5 + next.variability))
                + ",\"precipitation_amount_min\":" + num(amount * 0.5 * (1 - next.variability))
                + ",\"probability_of_precipitation\":" + num(probability)
                + ",\"probability_of_thunder\":"
                + num(next.convection > 0.6 ? 20 + 30 * next.convection : 0.3) + "}}";
        }
        // The last steps of the tail look no six hours ahead.
        if (h + 6 <= lastHour - 12) {
            // Minimum and maximum span hours h to h + 6 inclusive, while the sum counts only h + 1
            // to h + 6. Under the bound h + 6 ≤ 204, the steps 204, 210 and 216 get no block.
            double lo = w.temperature;
            double hi = w.temperature;
            double sum = 0;
            for (int k = 1; k <= 6; ++k) {
                const HourlyWeather x = hour(h + k);
                lo = std::min(lo, x.temperature);
                hi = std::max(hi, x.temperature);
                sum += x.precipitation;
            }
            // The 6-hour symbol uses the middle hour's weather with the six-hour total, so the
            // thresholds of symbol() apply to the sum.
            out += ",\"next_6_hours\":{\"summary\":{\"symbol_code\":\"" + symbol(hour(h + 3), sum)
                + "\"},\"details\":{\"air_temperature_max\":" + num(hi)
                + ",\"air_temperature_min\":" + num(lo) + ",\"precipitation_amount\":" + num(sum)
                + ",\"probability_of_precipitation\":" + num(sum > 0 ? 60 : 5) + "}}";
        }
        out += "}}";
    }
    out += "]}}";
    return out;
}

} // namespace skyfold::demo::metnoapi
