#pragma once

// Point answers that parse but carry numbers no weather has: the recorded
// 60-hour answer with some values or time stamps replaced. Shared by the
// drawing's table test and its benchmark, so that the worst case measured is
// the one tested.
#include "data/pointanswer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <cmath>
#include <limits>

namespace skyfold::test {

struct HostileAnswer
{
    const char *name;
    QByteArray body; // the recorded answer so damaged
    // The same numbers handed to the drawing directly, past the parser's
    // range check; empty when the damage is to the time stamps.
    std::optional<hourly::Forecast> unchecked;
    bool parses = true;
    hourly::Series series = hourly::Series::AirTemperature; // where values were replaced
    int dropped = 0; // values of that series the parser leaves out
};

namespace hostile {

enum class Where { All, One, EverySeventh };

inline bool hits(Where where, qsizetype i)
{
    return where == Where::All || (where == Where::One && i == 30)
        || (where == Where::EverySeventh && i % 7 == 0);
}

// A number JSON can hold but QJsonDocument would not write as given (an
// overflow to infinity, a denormal): written as a marker, then replaced.
constexpr double marker = 123456.25;

inline QByteArray withValues(const QByteArray &recorded, const QList<hourly::Series> &series,
    Where where, const QByteArray &literal)
{
    QJsonObject top = QJsonDocument::fromJson(recorded).object();
    QJsonObject data = top.value(QLatin1String("data")).toObject();
    for (const hourly::Series s : series) {
        const QString key = point::seriesKey(s);
        QJsonObject o = data.value(key).toObject();
        QJsonArray values = o.value(QLatin1String("data")).toArray();
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (hits(where, i))
                values[i] = marker;
        }
        o.insert(QLatin1String("data"), values);
        data.insert(key, o);
    }
    top.insert(QLatin1String("data"), data);
    return QJsonDocument(top).toJson(QJsonDocument::Compact).replace("123456.25", literal);
}

inline hourly::Forecast uncheckedValues(const hourly::Forecast &recorded,
    const QList<hourly::Series> &series, Where where, double value)
{
    hourly::Forecast f = recorded;
    for (const hourly::Series s : series) {
        auto &values = f.series[size_t(s)]->values;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (hits(where, i))
                values[i] = value;
        }
    }
    return f;
}

} // namespace hostile

// The table. The recorded answer must parse and hold all 34 series.
inline QList<HostileAnswer> hostileAnswers(const QByteArray &answer)
{
    using namespace hostile;
    using S = hourly::Series;
    // Written as QJsonDocument writes it, so that the time stamps can be
    // found as text.
    const QByteArray recorded = QJsonDocument::fromJson(answer).toJson(QJsonDocument::Compact);
    const hourly::Forecast parsed = *point::parsePointForecast(recorded);
    QList<S> every;
    for (int s = 0; s < hourly::seriesCount; ++s)
        every << S(s);
    const auto values
        = [&](const char *name, const QList<S> &series, Where where, const QByteArray &literal,
              double value, int dropped, bool parses = true) {
              return HostileAnswer { name, withValues(recorded, series, where, literal),
                  uncheckedValues(parsed, series, where, value), parses, series.first(), dropped };
          };
    const auto times = [&](const char *name, const QByteArray &from, const QByteArray &to) {
        QByteArray body = recorded;
        return HostileAnswer { name, body.replace(from, to), std::nullopt, false };
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    return {
        values(
            "pressure 1e308 every hour", { S::SeaLevelPressure }, Where::All, "1e308", 1e308, 60),
        values(
            "pressure 1e306 every hour", { S::SeaLevelPressure }, Where::All, "1e306", 1e306, 60),
        values("one temperature of 1e308", { S::AirTemperature }, Where::One, "1e308", 1e308, 1),
        values("one temperature of 1e12", { S::AirTemperature }, Where::One, "1e12", 1e12, 1),
        values("NetCDF fill every seventh hour", every, Where::EverySeventh, "9.96921e36",
            9.96921e36, 9),
        values("temperatures of 1e9", { S::AirTemperature }, Where::All, "1e9", 1e9, 60),
        values("temperatures of -1e9", { S::AirTemperature }, Where::All, "-1e9", -1e9, 0),
        // Not JSON to Qt's reader; the drawing still meets the infinity.
        values("pressure overflowing to infinity", { S::SeaLevelPressure }, Where::All, "1e999",
            inf, 0, false),
        values("denormal pressure", { S::SeaLevelPressure }, Where::All, "4.9e-324", 4.9e-324, 60),
        values("denormal temperatures", { S::AirTemperature }, Where::All, "4.9e-324", 4.9e-324, 0),
        values("wind of 1e308", { S::WindSpeed, S::WindGust, S::WindDirection }, Where::All,
            "1e308", 1e308, 60),
        values("precipitation of 1e308", { S::Precipitation, S::PrecipitationMax }, Where::All,
            "1e308", 1e308, 60),
        values("every series -1e308", every, Where::All, "-1e308", -1e308, 0),
        values("every series 1e300", every, Where::All, "1e300", 1e300, 60),
        values("every series not a number", every, Where::All, "nan",
            std::numeric_limits<double>::quiet_NaN(), 0),
        times("first time stamp 0", "\"first_timestamp\":\"1793451600\"",
            "\"first_timestamp\":\"0\""),
        times("first time stamp 999999999999999", "\"first_timestamp\":\"1793451600\"",
            "\"first_timestamp\":\"999999999999999\""),
        times("run in 1970", "\"fstart\":\"2026-10-31T12:00:00Z\"}",
            "\"fstart\":\"1970-01-01T00:00:00Z\"}"),
    };
}

} // namespace skyfold::test
