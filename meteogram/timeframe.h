#pragma once

#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <utility>

#include "data/grid.h"
#include "data/hourlyforecast.h"

// The hours a meteogram spans, told in the place's local time.
namespace skyfold::meteogram {

class TimeFrame
{
public:
    // From the run, one interval before the first value of any series (or
    // the run's own start where no series has a value), for `hours` hours.
    // A zone that cannot tell the local time tells UTC. Without series and
    // run the frame has no time.
    TimeFrame(const hourly::Forecast &forecast, const QTimeZone &zone, int hours);

    bool isValid() const { return !m_local.isEmpty(); }
    qint64 start() const { return m_start; } // unix seconds
    qint64 end() const { return m_start + m_hours * 3600; }
    int hours() const { return m_hours; }
    const QTimeZone &zone() const { return m_zone; }
    // Every whole hour from start to end, both included, in local time;
    // empty without time.
    const QList<QDateTime> &localHours() const { return m_local; }
    QDateTime local(qint64 t) const;

    // Where the grid and the hour labels go: 00, 06, 12 and 18 local.
    static bool sixHourMark(const QDateTime &local);

    // The stretches of the frame (unix seconds, start before end) from
    // sunset to sunrise at the location, each whole across midnight.
    QList<std::pair<qint64, qint64>> nights(GeoPoint location) const;

private:
    QTimeZone m_zone;
    qint64 m_start = 0;
    int m_hours = 0;
    QList<QDateTime> m_local;
};

} // namespace skyfold::meteogram
