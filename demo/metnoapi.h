#pragma once

#include <QByteArray>
#include <QDateTime>

// MET Norway's Locationforecast 2.0 "complete" answer, made from the same
// synthetic weather as the point API's and the pictures, in the shape of the
// recorded answer: hourly steps for somewhat over two and a half days, then
// 6-hourly ones to nine days, the last without next_6_hours.
namespace skyfold::demo::metnoapi {

inline constexpr int hourlySteps = 66; // more than the 60 hours the client draws
inline constexpr int lastHour = 216;

// When the model run is published: updated_at and Last-Modified.
QDateTime updatedAt(const QDateTime &run);
QByteArray completeBody(double lat, double lon, const QDateTime &run);

} // namespace skyfold::demo::metnoapi
