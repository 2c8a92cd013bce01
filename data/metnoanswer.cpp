/*
 * Reads a MET Norway forecast answer into an hourly::Forecast. Each time step's instant and
 * next_1_hours details are appended, member by member, to Columns, and the step's symbol code adds
 * a precipitation-kind column and a thunder column. The step loop stops at the first gap other
 * than one hour, or past maxHours, so every column holds one value per kept step, aligned from the
 * first step. After the loop, columns that never saw their member become absent series. Instant
 * values are stamped at the first time and hourly ones one hour later, and the result then goes
 * through hourly::leaveOutImpossible before the attribution is added.
 */
#include "data/metnoanswer.h"

#include "data/jsonanswer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace skyfold::metno {

namespace {

using hourly::Series;
using hourly::TimeSeries;

// NaN marks a gap: a missing or null member, or a step without a symbol code.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Where a series of ours is read from, and the factor into our unit.
struct Source
{
    const char *key;
    std::optional<Series> series; // none: one of the forecast's own extra members
    // Multiplied into each value read; 0.01 turns a cover of 75 into 0.75, and 100 scales the
    // pressure into Pa.
    double scale;
    // The unit text the resulting series carries, empty for fractions.
    const char *unit;
};

// The two entries without a series are told apart by position in parseForecast: the second-to-last
// becomes the low temperature band and the last the high one, so reordering them swaps the bands.
constexpr Source instants[] = {
    { "air_temperature", Series::AirTemperature, 1, "C" },
    { "dew_point_temperature", Series::DewPoint, 1, "C" },
    { "air_pressure_at_sea_level", Series::SeaLevelPressure, 100, "Pa" },
    { "relative_humidity", Series::Humidity, 1, "%" },
    { "wind_from_direction", Series::WindDirection, 1, "deg" },
    { "wind_speed", Series::WindSpeed, 1, "m/s" },
    { "wind_speed_of_gust", Series::WindGust, 1, "m/s" },
    { "cloud_area_fraction", Series::CloudTotal, 0.01, "" },
    { "cloud_area_fraction_high", Series::CloudHigh, 0.01, "" },
    { "cloud_area_fraction_medium", Series::CloudMid, 0.01, "" },
    { "cloud_area_fraction_low", Series::CloudLow, 0.01, "" },
    { "fog_area_fraction", Series::Fog, 0.01, "" },
    { "air_temperature_percentile_10", std::nullopt, 1, "C" },
    { "air_temperature_percentile_90", std::nullopt, 1, "C" },
};
// Read from next_1_hours; parseForecast stores any entry without a series as precipitationMin, so
// only one such entry fits here.
constexpr Source hourly[] = {
    { "precipitation_amount", Series::Precipitation, 1, "mm" },
    { "precipitation_amount_max", Series::PrecipitationMax, 1, "mm" },
    { "probability_of_precipitation", Series::PrecipitationProbability, 1, "%" },
    { "precipitation_amount_min", std::nullopt, 1, "mm" },
};

// A series being filled: absent unless some step has its member.
struct Column
{
    // One value per kept step, with NaN where the member was absent, so indexes line up across
    // columns.
    QList<double> values;
    // Set once any step's details contain the key, even holding null, so a column of only nulls
    // still becomes a series.
    bool seen = false;
};

// A member's value: NaN when missing or null, a failure when not a number.
Result<double> numberAt(const QJsonObject &o, const char *key, qsizetype step)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Undefined covers an absent key; both cases give NaN rather than a failure, so one missing
    // member only opens a gap.
    if (v.isUndefined() || v.isNull())
        return nan;
    // A string or boolean fails the whole parse, with the step index in the message.
    if (!v.isDouble())
        return failure(QStringLiteral("step %1: %2 is not a number").arg(step).arg(key));
    return v.toDouble();
}

// The object a member holds; empty when missing, a failure when not an object.
Result<QJsonObject> objectAt(const QJsonObject &o, const char *key, qsizetype step)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // An absent block reads as empty, so all its members become NaN for this step.
    if (v.isUndefined() || v.isNull())
        return QJsonObject();
    if (!v.isObject())
        return failure(QStringLiteral("step %1: %2 is not an object").arg(step).arg(key));
    return v.toObject();
}

QDateTime utcTime(const QJsonValue &v)
{
    if (!v.isString())
        return {};
    const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODate);
    // An unparsable string gives an invalid time, which parseForecast turns into a failure for the
    // step.
    return t.isValid() ? t.toUTC() : QDateTime();
}

// Reads the details of one block of a step ("instant", "next_1_hours") into
// the columns of its members; the block, for its other members.
template <size_t N>
Result<QJsonObject> readBlock(const QJsonObject &data, const char *name, const Source (&sources)[N],
    Column (&columns)[N], qsizetype step)
{
    const Result<QJsonObject> block = objectAt(data, name, step);
    if (!block)
        return failure(block.error());
    const Result<QJsonObject> details = objectAt(*block, "details", step);
    if (!details)
        return failure(details.error());
    // Every source gets a value on each call, so all N columns grow by exactly one per step.
    for (size_t k = 0; k < N; ++k) {
        const Result<double> v = numberAt(*details, sources[k].key, step);
        if (!v)
            return failure(v.error());
        columns[k].seen |= details->contains(QLatin1String(sources[k].key));
        // NaN times the scale stays NaN, so gaps survive the scaling.
        columns[k].values.append(*v * sources[k].scale);
    }
    // The block itself is returned so the caller can read members outside details, such as
    // summary.
    return block;
}

// Moves the values out of the column, so each column can be turned into a series only once.
std::optional<TimeSeries> seriesOf(Column &c, qint64 first, const char *unit)
{
    if (!c.seen)
        return std::nullopt;
    TimeSeries s;
    s.values = std::move(c.values);
    s.firstTimestamp = first;
    // Fixed hourly spacing, which the step loop keeps by stopping at the first gap of another
    // length.
    s.interval = 3600;
    s.unit = QLatin1String(unit);
    return s;
}

} // namespace

int precipitationKind(QStringView symbolCode)
{
    // Sleet before snow and rain: "sleet" names neither, but the kinds are
    // told apart by their own words only.
    if (symbolCode.contains(QLatin1String("sleet")))
        return int(hourly::PrecipitationKind::Sleet);
    if (symbolCode.contains(QLatin1String("snow")))
        return int(hourly::PrecipitationKind::Snow);
    // Reached only after sleet and snow failed to match, so "snowshowers" gives Snow;
    // "rainshowers_day" gives Rain and "cloudy" gives None.
    if (symbolCode.contains(QLatin1String("rain")) || symbolCode.contains(QLatin1String("showers"))
        || symbolCode.contains(QLatin1String("thunder")))
        return int(hourly::PrecipitationKind::Rain);
    return int(hourly::PrecipitationKind::None);
}

Result<hourly::Forecast> parseForecast(QByteArrayView body)
{
    const Result<QJsonObject> top = jsonObject(body);
    if (!top)
        return failure(top.error());
    const QJsonValue propertiesValue = top->value(QLatin1String("properties"));
    if (!propertiesValue.isObject())
        return failure(QStringLiteral("no properties object"));
    const QJsonObject properties = propertiesValue.toObject();
    const QJsonValue stepsValue = properties.value(QLatin1String("timeseries"));
    if (!stepsValue.isArray())
        return failure(QStringLiteral("no timeseries array"));
    const QJsonArray steps = stepsValue.toArray();
    // Without steps there is no first time to stamp the series with.
    if (steps.isEmpty())
        return failure(QStringLiteral("no time steps"));

    // One column per entry of instants and hourly, at the same index.
    Column instant[std::size(instants)];
    Column hour[std::size(hourly)];
    Column kind;
    Column storm;
    // Unix seconds of the first kept step and of the last kept step.
    qint64 first = 0;
    qint64 previous = 0;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (!steps[i].isObject())
            return failure(QStringLiteral("step %1 is not an object").arg(i));
        const QJsonObject step = steps[i].toObject();
        const QDateTime time = utcTime(step.value(QLatin1String("time")));
        if (!time.isValid())
            return failure(QStringLiteral("step %1 has no valid time").arg(i));
        const qint64 t = time.toSecsSinceEpoch();
        // Repeated or backward times fail rather than being skipped; 10:00 followed by 10:00 fails
        // at step 1.
        if (i > 0 && t <= previous)
            return failure(QStringLiteral("step %1 is not later than the one before").arg(i));
        // With the first step at 00:00, hourly steps through 60:00 are kept (t - first = 216000 =
        // maxHours * 3600). A step at 61:00, or a jump from 60:00 to 66:00, ends the loop without
        // a failure.
        if (i == 0)
            first = t;
        // The hourly steps end where the 6-hourly ones begin.
        else if (t - previous != 3600 || t - first > qint64(maxHours) * 3600)
            break;
        // Only kept steps move previous; the break above leaves it at the last hourly one.
        previous = t;

        const Result<QJsonObject> data = objectAt(step, "data", i);
        if (!data)
            return failure(data.error());
        // Only the failure check of the instant block is needed; its object is not used further.
        if (const Result<QJsonObject> now = readBlock(*data, "instant", instants, instant, i); !now)
            return failure(now.error());
        const Result<QJsonObject> next = readBlock(*data, "next_1_hours", hourly, hour, i);
        if (!next)
            return failure(next.error());
        // A missing next_1_hours gives an empty object, so summary and symbol are absent too and
        // the step's kind is NaN.
        const Result<QJsonObject> summary = objectAt(*next, "summary", i);
        if (!summary)
            return failure(summary.error());
        const QJsonValue symbol = summary->value(QLatin1String("symbol_code"));
        // Null or absent is allowed and gives an empty code through toString.
        if (!symbol.isUndefined() && !symbol.isNull() && !symbol.isString())
            return failure(QStringLiteral("step %1: symbol_code is not a text").arg(i));
        const QString code = symbol.toString();
        // The two columns share one seen flag, so they appear together once any step has a
        // non-empty code.
        kind.seen = storm.seen = kind.seen || !code.isEmpty();
        kind.values.append(code.isEmpty() ? nan : precipitationKind(code));
        // Storm is 1 for a thunder symbol, 0 for any other code, and NaN without a code.
        storm.values.append(code.isEmpty()                ? nan
                : code.contains(QLatin1String("thunder")) ? 1.0
                                                          : 0.0);
    }

    // Only the first step is checked, since later kept steps are at most maxHours after it.
    if (first < hourly::earliestTime || first >= hourly::latestTime)
        return failure(QStringLiteral("the first time step is not between 2000 and 2100"));

    hourly::Forecast f;
    for (size_t k = 0; k < std::size(instants); ++k) {
        std::optional<TimeSeries> s = seriesOf(instant[k], first, instants[k].unit);
        if (instants[k].series)
            f.series[size_t(*instants[k].series)] = std::move(s);
        else if (k == std::size(instants) - 2)
            f.temperatureBandLow = std::move(s);
        else
            f.temperatureBandHigh = std::move(s);
    }
    // An hour's precipitation belongs to the end of its hour.
    const qint64 hourEnd = first + 3600;
    for (size_t k = 0; k < std::size(hourly); ++k) {
        std::optional<TimeSeries> s = seriesOf(hour[k], hourEnd, hourly[k].unit);
        if (hourly[k].series)
            f.series[size_t(*hourly[k].series)] = std::move(s);
        else
            f.precipitationMin = std::move(s);
    }
    // Kind and storm come from next_1_hours, so they too are stamped at the end of the hour.
    f.series[size_t(Series::PrecipitationType)] = seriesOf(kind, hourEnd, "");
    f.series[size_t(Series::Storm)] = seriesOf(storm, hourEnd, "");

    hourly::leaveOutImpossible(f);

    // A missing or non-object meta gives an empty object through toObject, so updated_at then
    // yields an invalid time instead of a failure.
    const QJsonValue meta = properties.value(QLatin1String("meta"));
    f.attribution = hourly::Attribution { credit(), licence(),
        utcTime(meta.toObject().value(QLatin1String("updated_at"))) };
    return f;
}

} // namespace skyfold::metno
