#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/hourlyforecast.h"
#include "meteogram/canvaslayout.h"
#include "meteogram/crisppainter.h"
#include "meteogram/meteogramdrawing.h"
#include "meteogram/timeframe.h"

// One meteogram being drawn: what every part of the drawing reads, and the
// painter they all paint with.
namespace skyfold::meteogram::paint {

inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A value to draw: the fill value stands for "none" where a parser has not
// already made it NaN.
inline bool present(double v)
{
    return hourly::isMeasurement(v);
}

struct MinMax
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();

    void take(double v)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool valid() const { return lo <= hi; }
};

// The forecast and the place drawn, where the parts go and over which hours,
// the image's painter, and what the drawing tells of itself so far.
struct Sheet
{
    Sheet(const hourly::Forecast &forecast, const Place &place, qreal dpr,
        const CanvasLayout &layout, const TimeFrame &frame, DrawnMeteogram &out, QPainter &painter);

    const hourly::Forecast &forecast;
    const Place &place; // with its zone
    const qreal dpr;
    const CanvasLayout &layout;
    const TimeFrame &frame;
    DrawnMeteogram &out;
    QPainter &painter;
    CrispPainter ink;
    const QFont tickFont;
    const QFontMetricsF tickMetrics;

    // Value i of the series, NaN where it is missing or off the axis.
    double at(const hourly::TimeSeries *s, qsizetype i) const;
    // The values of a series on the axis: the scales fit what is drawn.
    void extend(MinMax &range, const hourly::TimeSeries *s, double scale = 1.0) const;
    // The centre of the pixel column of a moment.
    double x(qint64 t) const
    {
        return out.axisX + double(t - frame.start()) / 3600.0 * out.hourWidth;
    }
};

} // namespace skyfold::meteogram::paint
