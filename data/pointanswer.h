#pragma once

#include "base/result.h"
#include "data/hourlyforecast.h"
#include "data/jsonanswer.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// The service's point API: its answers read into the hourly series.
namespace skyfold::point {

// The key of the series in the answer ("airtmp_point").
QString seriesKey(hourly::Series series);

// GET /meteorograms/available: the runs of the model (unix seconds, UTC),
// oldest first. A body that is not the expected JSON is a failure.
Result<QList<qint64>> parseRuns(
    QByteArrayView body, const QString &model = QStringLiteral("um4_60"));

// POST /meteorograms/um4_60: the series. Bare nan tokens stand for missing
// values, and so do values outside their possible range; anything else that
// is not the expected JSON, or a time stamp outside 2000..2100, is a failure.
Result<hourly::Forecast> parsePointForecast(QByteArrayView body);

// What a usable answer is still warned about, one text per finding: the
// values of a series left out as impossible, a start more than ten days
// from now, a run other than the one asked for (unix seconds).
QStringList answerWarnings(const hourly::Forecast &forecast, qint64 run, qint64 nowSecs);

} // namespace skyfold::point
