#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The point API's answers, made from the same synthetic weather as the
// pictures and written in the recorded answers' exact shape: key order,
// units, the string first_timestamp, the fill value and the "p5" of the two
// wind series.
namespace skyfold::demo::pointapi {

inline constexpr int hours = 60; // um4_60: run + 1 h .. run + 60 h
inline constexpr double fillValue = -327276480.0;

// The runs GET /meteorograms/available lists, unix seconds, oldest first:
// some days of history ending at the newest run.
QList<qint64> um4Runs(const QDateTime &newestRun);
QByteArray runsBody(const QDateTime &newestRun, bool emptyUm4);

struct Request
{
    double lat = 0;
    double lon = 0;
    qint64 date = 0;
};
// The body of POST /meteorograms/um4_60: {"point":{"lat":..,"lon":..},"date":..}
// with the coordinates as strings or numbers.
std::optional<Request> parseRequest(const QByteArray &body, QString *error);

enum class Variant {
    Normal,
    AllNull, // every series null: a run the server has not filled yet
    NullSeries, // the series a global model lacks are null
    FillValues, // many more cloud and visibility fill values
    NanTokens, // bare nan tokens in some arrays: not JSON
};
QByteArray meteogramBody(const Request &request, const QDateTime &run, Variant variant);

} // namespace skyfold::demo::pointapi
