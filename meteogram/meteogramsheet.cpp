/*
 * The sheet holds references to the drawing's inputs and output, so all of them must outlive it.
 * The `at` method filters a series to the drawn hours, and `extend` widens a range from what `at`
 * keeps.
 */
#include "meteogram/meteogramsheet.h"

namespace skyfold::meteogram::paint {

Sheet::Sheet(const hourly::Forecast &forecast, const Place &place, qreal dpr,
    const CanvasLayout &layout, const TimeFrame &frame, DrawnMeteogram &out, QPainter &painter)
    : forecast(forecast)
    , place(place)
    , dpr(dpr)
    , layout(layout)
    , frame(frame)
    , out(out)
    , painter(painter)
    , ink(painter, dpr)
    , tickFont(font(10))
    , tickMetrics(tickFont)
{ }

double Sheet::at(const hourly::TimeSeries *s, qsizetype i) const
{
    if (!s || i < 0 || i >= s->values.size())
        return nan;
    const qint64 t = s->timeAt(i);
    const double v = s->values[i];
    // The frame's start is excluded and its end included, so a value at the axis' first moment
    // yields NaN.
    return t > frame.start() && t <= frame.end() && present(v) ? v : nan;
}

void Sheet::extend(MinMax &range, const hourly::TimeSeries *s, double scale) const
{
    for (qsizetype i = 0; s && i < s->values.size(); ++i) {
        // Null or empty series leave the range untouched, possibly still invalid.
        if (const double v = at(s, i); present(v))
            range.take(v * scale);
    }
}

} // namespace skyfold::meteogram::paint
