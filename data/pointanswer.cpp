/*
 * Reads the point API's answers: a list of model runs, and a forecast whose data object maps
 * series keys to series objects. Before parsing, bare nan tokens outside strings are rewritten to
 * null so the JSON parser accepts the body. Each known key is parsed into a TimeSeries whose
 * out-of-range numbers become NaN and are counted per series in the forecast's dropped array.
 * answerWarnings later reports those counts along with a far-off start and a run mismatch. The
 * keys table is indexed by hourly::Series, so its order must follow that enum.
 */
#include "data/pointanswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

namespace skyfold::point {

using namespace hourly;

namespace {

// Index i holds the key of Series(i); seriesKey, the parse loop and possibleRange(Series(i)) all
// rely on this order, so a new series needs its key at the same position.
constexpr const char *keys[seriesCount] = {
    "airtmp_point",
    "airtmp_max",
    "airtmp_min",
    "grdtmp_max",
    "grdtmp_min",
    "dwptmp_point",
    "wchill_point",
    "wchill_max",
    "wchill_min",
    "pcpttl_aver",
    "pcpttlprob_point",
    "pcpttl_max",
    "pcpttl_type_max",
    "storm_max",
    "flash_max",
    "realhum_aver",
    "trpres_point",
    "slpres_point",
    "wind10_dr_deg_true_prev_point",
    "wind10_sd_true_prev_point",
    "wind_gust_max",
    "visibl_min",
    "cldbse01",
    "cldbse25",
    "cldbse45",
    "cldbse65",
    "cldbse79",
    "cldtop",
    "cldvlow_aver",
    "cldlow_aver",
    "cldmed_aver",
    "cldhigh_aver",
    "cldtot_aver",
    "fog_max",
};

bool isWordChar(char c)
{
    // A nan touching a letter, digit, underscore or dot is part of a longer token, such as a key
    // or a number, and is kept.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
        || c == '.';
}

bool isNan(const char *p)
{
    // OR with 0x20 lower-cases ASCII letters, so NaN, NAN and nan all match; the caller checks
    // that three bytes are there.
    return (p[0] | 0x20) == 'n' && (p[1] | 0x20) == 'a' && (p[2] | 0x20) == 'n';
}

// The service sometimes writes a missing number as a bare nan, which is not
// JSON. Such tokens outside strings become null; strings are left alone. The
// body is copied only when it holds one.
QByteArray withNullForNan(QByteArrayView body)
{
    // Stays null until a replacement happens; the caller checks isNull to fall back to the body
    // itself.
    QByteArray out;
    const char *data = body.data();
    const qsizetype n = body.size();
    // Offset up to which the body has already been appended to out.
    qsizetype copied = 0;
    bool inString = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (inString) {
            // Skipping the escaped byte keeps \" from ending the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        // Only a sign or an n can begin a token; "-nan" is replaced whole, sign included.
        if (c != 'n' && c != 'N' && c != '-' && c != '+')
            continue;
        const qsizetype start = i;
        qsizetype p = i;
        if (c == '-' || c == '+')
            ++p;
        // p + 3 > n means fewer than three bytes remain.
        if (p + 3 > n || !isNan(data + p))
            continue;
        // In "nano" the following 'o' keeps it, and in "1nan" the preceding '1' does.
        if ((start > 0 && isWordChar(data[start - 1])) || (p + 3 < n && isWordChar(data[p + 3])))
            continue;
        out.append(data + copied, start - copied);
        out.append("null");
        copied = p + 3;
        // The loop's ++i then lands on p + 3, just after the token.
        i = copied - 1;
    }
    // Any replacement moves copied past 0, so 0 means nothing changed and the caller gets a null
    // array.
    if (copied == 0)
        return {};
    out.append(data + copied, n - copied);
    return out;
}

std::optional<qint64> digits(const QString &text)
{
    // At most 15 digits keeps v below 10^15, so the sum cannot overflow; a sign or a space fails.
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

bool isInteger(const QJsonValue &v)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The 9e15 bound stays under 2^53 (about 9.007e15), where a double still holds every integer,
    // so the later casts are exact.
    return std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9e15;
}

QDateTime utcTime(const QJsonValue &v)
{
    if (!v.isString())
        return {};
    const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODate);
    return t.isValid() ? t.toUTC() : QDateTime();
}

AnsweringCell answerPoint(const QJsonObject &o)
{
    AnsweringCell p;
    // Missing or wrongly typed members give 0 or an empty string rather than a failure.
    p.lat = o.value(QLatin1String("lat")).toDouble();
    p.lon = o.value(QLatin1String("lon")).toDouble();
    p.model = o.value(QLatin1String("model")).toString();
    p.grid = o.value(QLatin1String("grid")).toString();
    p.row = o.value(QLatin1String("row")).toInt();
    p.col = o.value(QLatin1String("col")).toInt();
    return p;
}

bool withinReason(qint64 secs)
{
    // Half-open: latestTime itself is out of range.
    return secs >= earliestTime && secs < latestTime;
}

Result<TimeSeries> parseSeries(
    const QJsonObject &o, const QString &key, const PossibleRange &range, int &dropped)
{
    const QJsonValue data = o.value(QLatin1String("data"));
    if (!data.isArray())
        return failure(QStringLiteral("%1: no data array").arg(key));
    const QJsonArray values = data.toArray();
    TimeSeries s;
    s.values.reserve(values.size());
    constexpr double missing = std::numeric_limits<double>::quiet_NaN();
    for (const QJsonValue &v : values) {
        if (v.isDouble()) {
            const double d = v.toDouble();
            // Values below missingBelow become gaps without being counted; only values above it
            // that fall outside the range count as dropped.
            if (d < missingBelow) {
                s.values.append(missing);
            } else if (!range.contains(d)) {
                s.values.append(missing);
                // The counter belongs to the caller, so this call adds to whatever it already
                // held.
                ++dropped;
            } else {
                s.values.append(d);
            }
        } else if (v.isNull()) {
            s.values.append(missing);
        } else {
            return failure(QStringLiteral("%1: a value is not a number").arg(key));
        }
    }
    // The time is read as a string of digits; a JSON number here gives an empty text and fails.
    const QString firstText = o.value(QLatin1String("first_timestamp")).toString();
    const auto first = digits(firstText);
    if (!first)
        return failure(QStringLiteral("%1: first_timestamp is not a time").arg(key));
    if (!withinReason(*first))
        return failure(QStringLiteral("%1: first_timestamp %2 is not between 2000 and 2100")
                           .arg(key, firstText));
    s.firstTimestamp = *first;
    const QJsonValue interval = o.value(QLatin1String("interval"));
    // 3600 passes; 0, 1.5, a string or 2e7 fail, and the upper bound keeps toInt in range.
    if (!isInteger(interval) || interval.toDouble() < 1 || interval.toDouble() > 1e7)
        return failure(QStringLiteral("%1: interval is not a positive number").arg(key));
    s.interval = interval.toInt();
    s.unit = o.value(QLatin1String("unit")).toString();
    return s;
}

} // namespace

QString seriesKey(Series series)
{
    const int i = int(series);
    // A series outside the table gives a null string rather than reading past keys.
    return i >= 0 && i < seriesCount ? QLatin1String(keys[i]) : QString();
}

Result<QList<qint64>> parseRuns(QByteArrayView body, const QString &model)
{
    const Result<QJsonObject> top = jsonObject(body);
    if (!top)
        return failure(top.error());
    // The run list sits under the model name as a top-level key.
    const QJsonValue list = top->value(model);
    if (!list.isArray())
        return failure(QStringLiteral("no run list for %1").arg(model));
    QList<qint64> runs;
    for (const QJsonValue &v : list.toArray()) {
        // A fraction, a negative or a non-number fails the whole list.
        if (!isInteger(v) || v.toDouble() < 0)
            return failure(QStringLiteral("a run of %1 is not a time").arg(model));
        runs.append(qint64(v.toDouble()));
    }
    // Sorting and then erasing the adjacent duplicates turns [300, 100, 300] into [100, 300].
    std::sort(runs.begin(), runs.end());
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
    return runs;
}

Result<Forecast> parsePointForecast(QByteArrayView body)
{
    const QByteArray cleaned = withNullForNan(body);
    // A null cleaned means no nan was found, so the body is parsed as given, without a copy.
    const Result<QJsonObject> parsed = jsonObject(cleaned.isNull() ? body : cleaned);
    if (!parsed)
        return failure(parsed.error());
    const QJsonObject &top = *parsed;
    const QJsonValue dataValue = top.value(QLatin1String("data"));
    if (!dataValue.isObject())
        return failure(QStringLiteral("no data object"));
    const QJsonObject data = dataValue.toObject();

    Forecast f;
    // A top-level fstart wins; otherwise the first series with a valid one supplies it below.
    f.fstart = utcTime(top.value(QLatin1String("fstart")));
    // Set by the presence of any known key, even one holding null, so an answer whose known series
    // are all null is still accepted.
    bool anyKey = false;
    for (int i = 0; i < seriesCount; ++i) {
        const QString key = QLatin1String(keys[i]);
        const auto it = data.constFind(key);
        if (it == data.constEnd())
            continue;
        anyKey = true;
        const QJsonValue v = *it;
        // A null series stays absent without failing.
        if (v.isNull())
            continue;
        if (!v.isObject())
            return failure(QStringLiteral("%1 is not a series").arg(key));
        const QJsonObject o = v.toObject();
        auto series = parseSeries(o, key, possibleRange(Series(i)), f.dropped[size_t(i)]);
        if (!series)
            return failure(series.error());
        f.series[size_t(i)] = std::move(*series);
        // Only the first series with a point object sets it; later ones are not compared.
        if (!f.point) {
            const QJsonValue p = o.value(QLatin1String("point"));
            if (p.isObject())
                f.point = answerPoint(p.toObject());
        }
        if (!f.fstart.isValid())
            f.fstart = utcTime(o.value(QLatin1String("fstart")));
    }
    if (!anyKey)
        return failure(QStringLiteral("no known series"));
    // An invalid fstart is accepted; only a valid one outside the range fails.
    if (f.fstart.isValid() && !withinReason(f.fstart.toSecsSinceEpoch()))
        return failure(QStringLiteral("fstart %1 is not between 2000 and 2100")
                           .arg(f.fstart.toString(Qt::ISODate)));
    return f;
}

QStringList answerWarnings(const Forecast &forecast, qint64 run, qint64 nowSecs)
{
    QStringList warnings;
    // 0 gives "1970-01-01 00:00 UTC".
    const auto utcText = [](qint64 secs) {
        return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc())
                   .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
            + QStringLiteral(" UTC");
    };
    std::optional<qint64> furthest;
    for (int i = 0; i < seriesCount; ++i) {
        const auto &s = forecast.series[size_t(i)];
        if (forecast.dropped[size_t(i)] > 0) {
            const PossibleRange r = possibleRange(Series(i));
            // The message sets the dropped count against the series length, and %6 adds a space
            // and the unit only when the unit text is not empty.
            warnings << QStringLiteral("%1: %2 of %3 values outside the possible range %4..%5%6 "
                                       "are left out")
                            .arg(QLatin1String(keys[i]))
                            .arg(forecast.dropped[size_t(i)])
                            .arg(s ? s->values.size() : 0)
                            .arg(r.lo)
                            .arg(r.hi)
                            .arg(
                                *r.unit ? QLatin1Char(' ') + QString::fromUtf8(r.unit) : QString());
        }
        // Keeps the first timestamp farthest from now in either direction, over all present
        // series.
        if (s
            && (!furthest || std::abs(s->firstTimestamp - nowSecs) > std::abs(*furthest - nowSecs)))
            furthest = s->firstTimestamp;
    }
    constexpr qint64 tenDays = 10 * 24 * 3600;
    // A start 11 days before now is 950400 seconds away, more than 864000, and gives one warning.
    if (furthest && std::abs(*furthest - nowSecs) > tenDays) {
        warnings << QStringLiteral("The answer for run %1 starts at %2, more than 10 days from now")
                        .arg(run)
                        .arg(utcText(*furthest));
    }
    // Compared only when fstart is known; run is in unix seconds, like fstart's value.
    if (forecast.fstart.isValid() && forecast.fstart.toSecsSinceEpoch() != run) {
        warnings << QStringLiteral("The answer for run %1 is for the run of %2")
                        .arg(run)
                        .arg(utcText(forecast.fstart.toSecsSinceEpoch()));
    }
    return warnings;
}

} // namespace skyfold::point
