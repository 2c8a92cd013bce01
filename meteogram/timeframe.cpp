/*
 * Fixes the frame's start instant and caches the local time of each whole hour in it, for
 * labelling and night shading. The start is one interval before the earliest first timestamp of
 * any non-empty series, else the forecast's start. With neither, the frame has no start and no
 * local hours.
 */
#include "meteogram/timeframe.h"

#include <algorithm>
#include <limits>

#include "data/placetime.h"

namespace skyfold::meteogram {

TimeFrame::TimeFrame(const hourly::Forecast &forecast, const QTimeZone &zone, int hours)
    : m_zone(zone.isValid() ? zone : QTimeZone::utc())
    , m_hours(hours)
{
    qint64 start = std::numeric_limits<qint64>::max();
    for (const auto &s : forecast.series) {
        if (s && !s->values.isEmpty() && s->interval > 0)
            start = std::min(start, s->firstTimestamp - s->interval);
    }
    if (start == std::numeric_limits<qint64>::max()) {
        if (!forecast.fstart.isValid())
            return;
        start = forecast.fstart.toSecsSinceEpoch();
    }
    m_start = start;
    // Zone conversions are not cheap: once per hour of the frame.
    for (qint64 h = 0; h <= m_hours; ++h)
        m_local.append(QDateTime::fromSecsSinceEpoch(m_start + h * 3600, m_zone));
}

QDateTime TimeFrame::local(qint64 t) const
{
    // Only exact whole-hour offsets inside the frame come from the cache. Any other instant,
    // before or after the frame, is converted directly.
    const qint64 h = (t - m_start) / 3600;
    if ((t - m_start) % 3600 != 0 || h < 0 || h >= m_local.size())
        return QDateTime::fromSecsSinceEpoch(t, m_zone);
    return m_local[h];
}

bool TimeFrame::sixHourMark(const QDateTime &local)
{
    return local.time().minute() == 0 && local.time().hour() % 6 == 0;
}

QList<std::pair<qint64, qint64>> TimeFrame::nights(GeoPoint location) const
{
    QList<std::pair<qint64, qint64>> out;
    if (!isValid())
        return out;
    // The daylight of every local day the frame touches; nights are the
    // rest of the frame.
    QList<std::pair<qint64, qint64>> days;
    // One extra day on each side covers sunrises and sunsets around the frame's edges.
    const QDate first = m_local.first().date().addDays(-1);
    const QDate last = m_local.last().date().addDays(1);
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const SunTimes sun = sunTimes(location, d, m_zone);
        // Only normal days and polar days add daylight. Any other kind leaves that day dark
        // throughout.
        if (sun.kind == SunTimes::Kind::Normal) {
            days.append({ sun.sunrise.toSecsSinceEpoch(), sun.sunset.toSecsSinceEpoch() });
        } else if (sun.kind == SunTimes::Kind::PolarDay) {
            const QDateTime from(d, QTime(0, 0), m_zone);
            days.append({ from.toSecsSinceEpoch(), from.addDays(1).toSecsSinceEpoch() });
        }
    }
    qint64 dark = m_start;
    const auto addNight = [&](qint64 from, qint64 to) {
        from = std::max(from, m_start);
        to = std::min(to, end());
        if (to > from)
            out.append({ from, to });
    };
    // Days are in date order. Each night runs from the last sunset to the next sunrise, clipped to
    // the frame. Taking the max keeps overlapping daylight from reopening a night.
    for (const auto &[rise, set] : days) {
        addNight(dark, rise);
        dark = std::max(dark, set);
    }
    addNight(dark, end());
    return out;
}

} // namespace skyfold::meteogram
