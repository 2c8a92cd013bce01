/*
 * Imitates a point-forecast service with three entry points. runsBody lists run times per model,
 * parseRequest validates a JSON request, and meteogramBody answers with one hourly series per key.
 * meteogramBody fills a table of values from synthesizeHour through hourValues, one row per hour,
 * then writes it out key by key in the order of `keys`. The Variant argument makes a series null,
 * replaces chosen values with the fill value, or writes bare NaN spellings. Numbers go through
 * appendNumber or shortest to match the service's number formatting.
 */
#include "demo/pointapi.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "data/grid.h"
#include "demo/weather.h"

namespace skyfold::demo::pointapi {

namespace {

// The picture grid's bounds; points outside get the nearest edge cell.
constexpr int minRow = 17, maxRow = 598, minCol = 17, maxCol = 430;

// The answer's keys in the order the service writes them, with their units.
struct Key
{
    // Key name as written into the answer, also compared against in meteogramBody.
    const char *name;
    // Unit string copied into each series' "unit" field.
    const char *unit;
};
// The index into this array is also the column index of hourValues' result, so both lists must
// keep the same order and count.
constexpr std::array<Key, 34> keys { {
    { "airtmp_point", "Celsius" },
    { "airtmp_max", "Celsius" },
    { "airtmp_min", "Celsius" },
    { "grdtmp_max", "Celsius" },
    { "grdtmp_min", "Celsius" },
    { "dwptmp_point", "Celsius" },
    { "wchill_point", "Celsius" },
    { "wchill_max", "Celsius" },
    { "wchill_min", "Celsius" },
    { "storm_max", "1" },
    { "flash_max", "1" },
    { "pcpttl_aver", "kg/m2" },
    { "pcpttlprob_point", "%" },
    { "pcpttl_max", "kg/m2" },
    { "pcpttl_type_max", "1" },
    { "realhum_aver", "%" },
    { "trpres_point", "Pa" },
    { "slpres_point", "Pa" },
    { "wind10_dr_deg_true_prev_point", "degree" },
    { "wind10_sd_true_prev_point", "m/s" },
    { "wind_gust_max", "m/s" },
    { "visibl_min", "m" },
    { "cldbse01", "km" },
    { "cldbse25", "km" },
    { "cldbse45", "km" },
    { "cldbse65", "km" },
    { "cldbse79", "km" },
    { "cldtop", "km" },
    { "cldvlow_aver", "%" },
    { "cldlow_aver", "%" },
    { "cldmed_aver", "%" },
    { "cldhigh_aver", "%" },
    { "cldtot_aver", "%" },
    { "fog_max", "%" },
} };

// What a global model's answer holds null for.
bool absentInGlobalModel(QByteArrayView key)
{
    // Fifteen of the 34 keys, which Variant::NullSeries turns into null series.
    static const QByteArrayView absent[] = { "airtmp_max", "airtmp_min", "grdtmp_max", "grdtmp_min",
        "wchill_max", "wchill_min", "storm_max", "pcpttl_max", "cldbse01", "cldbse25", "cldbse45",
        "cldbse65", "cldbse79", "cldtop", "cldvlow_aver" };
    return std::find(std::begin(absent), std::end(absent), key) != std::end(absent);
}

// Cloud-base layer k is reported only when total cover in oktas exceeds entry k. For example,
// cover 0.5 is 4 oktas, which passes 0.1 and 2.5 only.
constexpr double oktaThresholds[5] = { 0.1, 2.5, 4.5, 6.5, 7.9 };

// The apparent temperature as the service gives it: the wind chill at 10 °C
// and below in a wind, the air temperature otherwise.
double feelsLike(double t, double windMs)
{
    // m/s to km/h. At 10 °C or above, or below 4.8 km/h, the air temperature is returned
    // unchanged.
    const double v = windMs * 3.6;
    if (t > 10 || v < 4.8)
        return t;
    const double p = std::pow(v, 0.16);
    // Capped at t, so the result never exceeds the air temperature. For example, 0 °C at 5 m/s
    // gives 18 km/h, 18^0.16 ≈ 1.588, and about −4.9 °C.
    return std::min(t, 13.12 + 0.6215 * t - 11.37 * p + 0.3965 * t * p);
}

double relativeHumidity(double t, double dewPoint)
{
    // Same Magnus ratio as the humidity of the Locationforecast answer, clamped to 0 to 100.
    const auto e = [](double x) { return std::exp(17.625 * x / (243.04 + x)); };
    return std::clamp(100.0 * e(dewPoint) / e(t), 0.0, 100.0);
}

// Terrain height in metres: lowland in the north, hills towards the south.
double terrainHeight(int row, int col)
{
    // For example, row 400 and column 0 give 40 m. Each row adds 6 m, and the sine adds up to ±30
    // m across columns, within 0 to 1200 m.
    return std::clamp(40.0 + 6.0 * (row - 400) + 30.0 * std::sin(col * 0.07), 0.0, 1200.0);
}

// The values of one hour, in the order of `keys`; NaN stands for the fill
// value.
std::array<double, 34> hourValues(const HourlyWeather &w, int row, int col)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double t = w.temperature;
    const double tMax = t + 0.1 + 0.5 * w.spread;
    const double tMin = t - 0.1 - 0.8 * w.spread;
    const double low = w.cloudLow / 100.0;
    const double mid = w.cloudMid / 100.0;
    const double high = w.cloudHigh / 100.0;
    // Layers combine as independent covers, with high cloud counted at 80 %. For example, low 0.5,
    // mid 0.5 and high 0 give 1 − 0.25 = 0.75.
    const double total = std::clamp(1 - (1 - low) * (1 - mid) * (1 - 0.8 * high), 0.0, 1.0);
    const double sun = w.night ? 0.0 : 1 - total;
    const double rh = relativeHumidity(t, w.dewPoint);

    const double pcp = w.precipitation;
    // Wet hours scale with variability plus 0.1. Dry hours above 85 % humidity get at most 0.1,
    // and other dry hours 0.
    const double pcpMax = pcp > 0 ? pcp * (2 + 3 * w.variability) + 0.1
        : rh > 85                 ? 0.1 * w.variability
                                  : 0.0;
    const bool falls = pcp > 0 || pcpMax >= 0.05;
    // Type 0 when nothing falls, otherwise 2 below 0.5 °C, 3 below 2.5 °C and 1 above.
    const double type = !falls ? 0 : t < 0.5 ? 2 : t < 2.5 ? 3 : 1;
    // For example, 80 % humidity gives 40 when dry and 75 with precipitation. The result is
    // rounded to a whole percent.
    const double probability
        = std::round(std::clamp((rh - 60) * 2.0 + (pcp > 0 ? 35 : 0), 0.0, 100.0));
    // Needs convection above 0.6, more than 12 °C and precipitation together. The strength reaches
    // 1 at convection 1.0.
    const double storm = (w.convection > 0.6 && t > 12 && pcp > 0)
        ? std::min(1.0, (w.convection - 0.6) * 2.5)
        : 0.0;
    const double flash = storm > 0 ? std::round(storm * 40) : 0.0;

    const double slp = w.pressure * 100;
    // Pressure in Pa, reduced exponentially with terrain height over 8434 m, so zero height leaves
    // it equal to the sea-level value.
    const double terrain = slp * std::exp(-terrainHeight(row, col) / 8434.0);

    // More cover, higher base; with no low or middle cloud the bases are
    // those of cirrus. The top lies above the highest base, below 11.5 km.
    const double oktas = total * 8;
    std::array<double, 5> bases;
    double highest = nan;
    for (int k = 0; k < 5; ++k) {
        // With a known cloud base (metres, converted to km), higher layers sit progressively above
        // it. A negative base means no low or middle cloud, so the layers start at 5.5 km.
        const double base
            = w.cloudBase >= 0 ? w.cloudBase / 1000.0 * (1 + 0.3 * k) + 0.05 * k : 5.5 + 0.5 * k;
        bases[size_t(k)] = oktas > oktaThresholds[k] ? base : nan;
        if (oktas > oktaThresholds[k])
            highest = base;
    }
    // If no layer passed its threshold, highest stays NaN. std::min then returns 11.5, because a
    // comparison with NaN is false.
    const double top = std::min(11.5, highest + 0.4 + 2.0 * mid + 4.0 * high);

    return {
        t,
        tMax,
        tMin,
        t + 0.5 + 2.5 * sun,
        t - 0.4 - 1.5 * (w.night ? 1 - total : 0.2),
        w.dewPoint,
        feelsLike(t, w.windMean),
        feelsLike(tMax, w.windMean * 0.7),
        feelsLike(tMin, w.windGust * 0.8),
        storm,
        flash,
        pcp,
        probability,
        pcpMax,
        type,
        rh,
        terrain,
        slp,
        w.windDirection,
        w.windMean,
        std::max(w.windGust, w.windMean),
        std::round(w.visibility * 1000),
        bases[0],
        bases[1],
        bases[2],
        bases[3],
        bases[4],
        top,
        low * std::clamp((rh - 80) / 20, 0.0, 1.0),
        low,
        mid,
        high,
        total,
        w.fog / 100,
    };
}

// Numbers as the service writes them: at most three decimals, always with
// a decimal point.
void appendNumber(QByteArray &out, double v)
{
    // NaN becomes the service's fixed fill token.
    if (std::isnan(v)) {
        out += "-327276480.0";
        return;
    }
    QByteArray text = QByteArray::number(std::round(v * 1000) / 1000, 'f', 3);
    // Trailing zeros are trimmed but one decimal is kept, so "3.000" becomes "3.0" and "2.500"
    // becomes "2.5".
    while (text.endsWith('0') && !text.endsWith(".0"))
        text.chop(1);
    // A tiny negative such as −0.0004 rounds to "-0.000", which the trimming turns into "-0.0".
    if (text == "-0.0")
        text = "0.0";
    out += text;
}

QByteArray shortest(double v)
{
    // Shortest text that reads back to the same double, with ".0" added to integers, so 10 gives
    // "10.0" and 59.91 stays "59.91".
    QByteArray text = QString::number(v, 'g', QLocale::FloatingPointShortest).toLatin1();
    if (!text.contains('.') && !text.contains('e'))
        text += ".0";
    return text;
}

std::optional<double> coordinate(const QJsonValue &v, double limit)
{
    double d = 0;
    // Accepts a JSON number or a numeric string. Anything else, a missing value included, is
    // rejected.
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        d = v.toString().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Rejects infinities, NaN from a string, and values beyond ±limit.
    if (!std::isfinite(d) || std::abs(d) > limit)
        return std::nullopt;
    return d;
}

QList<qint64> runs(const QDateTime &newest, int count, int stepHours)
{
    QList<qint64> out;
    // count times spaced stepHours apart, oldest first and ending at newest. For example, count 3
    // and step 6 at T give T − 12 h, T − 6 h, T.
    const qint64 last = newest.toSecsSinceEpoch();
    for (int i = count - 1; i >= 0; --i)
        out.append(last - qint64(i) * stepHours * 3600);
    return out;
}

QByteArray jsonList(const QList<qint64> &values)
{
    // An empty list gives "[]".
    QByteArray out = "[";
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        out += QByteArray::number(values[i]);
    }
    return out + ']';
}

} // namespace

QList<qint64> um4Runs(const QDateTime &newestRun)
{
    // Eighteen six-hourly runs, reaching back 102 hours from the newest.
    return runs(newestRun.toUTC(), 18, 6);
}

QByteArray runsBody(const QDateTime &newestRun, bool emptyUm4)
{
    // The long run comes out at 00 and 12 UTC only.
    const QDateTime newest = newestRun.toUTC();
    // Floors the hour to 00 or 12, so a 17 UTC run gives 12 UTC of the same day.
    const QDateTime newestLong
        = QDateTime(newest.date(), QTime(newest.time().hour() / 12 * 12, 0), QTimeZone::utc());
    return "{\"um4_120\":" + jsonList(runs(newestLong, 9, 12))
        + ",\"um4_60\":" + jsonList(emptyUm4 ? QList<qint64>() : um4Runs(newest))
        + ",\"gfs\":" + jsonList(runs(newest, 19, 6)) + '}';
}

std::optional<Request> parseRequest(const QByteArray &body, QString *error)
{
    // Stores the message only when the caller passed an error pointer. The returned nullopt
    // converts to the empty Request optional.
    const auto fail = [error](const char *text) {
        if (error)
            *error = QLatin1String(text);
        return std::nullopt;
    };
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return fail("body is not a JSON object");
    const QJsonObject o = doc.object();
    // A missing or non-object "point" yields an empty object, so the lat check below reports it.
    const QJsonObject point = o.value(QLatin1String("point")).toObject();
    const auto lat = coordinate(point.value(QLatin1String("lat")), 90);
    const auto lon = coordinate(point.value(QLatin1String("lon")), 180);
    if (!lat || !lon)
        return fail("point needs lat and lon");
    const QJsonValue date = o.value(QLatin1String("date"));
    // date must be a whole JSON number. A string or 1.5 fails.
    if (!date.isDouble() || date.toDouble() != std::floor(date.toDouble()))
        return fail("date must be a run time");
    return Request { *lat, *lon, qint64(date.toDouble()) };
}

QByteArray meteogramBody(const Request &request, const QDateTime &run, Variant variant)
{
    const QDateTime start = run.toUTC();
    const QByteArray fstart
        = start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + 'Z';
    GridCell cell = cellAt({ request.lat, request.lon });
    // Out-of-range cells are clamped to the bounds, so a point outside gets the nearest edge cell.
    cell.row = std::clamp(cell.row, minRow, maxRow);
    cell.col = std::clamp(cell.col, minCol, maxCol);

    // The service's own cell numbers count rows northwards; the mapping
    // from the picture grid is only known from two cities.
    const auto point = [&](const char *grid) {
        // Coordinates are echoed in shortest form, with the cell renumbered as 618 − row and col +
        // 2.
        return "{\"lat\":" + shortest(request.lat) + ",\"lon\":" + shortest(request.lon)
            + ",\"model\":\"um4\",\"grid\":\"" + grid
            + "\",\"row\":" + QByteArray::number(618 - cell.row)
            + ",\"col\":" + QByteArray::number(cell.col + 2) + '}';
    };
    const QByteArray pointP5 = point("P5");
    const QByteArray pointWind = point("p5");

    // Each hour is computed once and read by every key. Row h − 1 holds hour h, which
    // first_timestamp reflects as start + 3600.
    std::array<std::array<double, 34>, hours> table;
    for (int h = 1; h <= hours; ++h)
        table[size_t(h - 1)]
            = hourValues(synthesizeHour(cell.row, cell.col, start, h), cell.row, cell.col);

    QByteArray out;
    out.reserve(24 * 1024);
    out += "{\"data\":{";
    for (size_t k = 0; k < keys.size(); ++k) {
        const QByteArrayView name(keys[k].name);
        if (k)
            out += ',';
        out += '"' + QByteArray(keys[k].name) + "\":";
        // AllNull nulls every key, while NullSeries nulls only the global-model list.
        if (variant == Variant::AllNull
            || (variant == Variant::NullSeries && absentInGlobalModel(name))) {
            out += "null";
            continue;
        }
        // Every base layer except cldbse01 takes part in the fill pattern.
        const bool cloudBase = name.startsWith("cldbse") && name != "cldbse01";
        out += "{\"data\":[";
        for (int i = 0; i < hours; ++i) {
            if (i)
                out += ',';
            double v = table[size_t(i)][k];
            // The fill value goes on even hours of the higher cloud bases, on every seventh hour
            // from index 3 of cldtop, and on every fifth from index 1 of visibl_min.
            if (variant == Variant::FillValues
                && ((cloudBase && i % 2 == 0) || (name == "cldtop" && i % 7 == 3)
                    || (name == "visibl_min" && i % 5 == 1)))
                v = std::numeric_limits<double>::quiet_NaN();
            if (variant == Variant::NanTokens
                && ((name == "airtmp_max" && i % 7 == 3) || (name == "visibl_min" && i % 11 == 5)
                    || (name == "cldtot_aver" && i % 13 == 0))) {
                // Written bare instead of as a number, cycling through the four spellings by hour
                // index.
                static const char *const spellings[] = { "nan", "NaN", "-nan", "-NaN" };
                out += spellings[i % 4];
                continue;
            }
            appendNumber(out, v);
        }
        // Wind series refer to the "p5" grid point and all others to "P5".
        out += "],\"first_timestamp\":\"" + QByteArray::number(start.toSecsSinceEpoch() + 3600)
            + "\",\"interval\":3600,\"unit\":\"" + keys[k].unit + "\",\"point\":"
            + (name.startsWith("wind10") ? pointWind : pointP5) + ",\"fstart\":\"" + fstart + "\"}";
    }
    out += "},\"fstart\":\"" + fstart + "\"}";
    return out;
}

} // namespace skyfold::demo::pointapi
