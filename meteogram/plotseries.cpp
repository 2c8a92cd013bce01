/*
 * Turns time series into shapes inside a plot. line joins runs of present values into one path,
 * split at gaps. band builds one polygon per unbroken run between two series or a series and a
 * base. barEdges gives the pixel span of an hour's bar. line and band both clip to the plot's area
 * inset by one pixel, restore the painter afterwards, and append each run's span to the plot's
 * trace for their Mark.
 */
#include "meteogram/plotseries.h"

#include <QPainterPath>
#include <QPolygonF>

#include "meteogram/drawnstyle.h"

namespace skyfold::meteogram::paint {

using hourly::TimeSeries;

void line(Sheet &sheet, Plot &pl, const TimeSeries *s, Mark style, double scale,
    const ValueAxis *axis, double clampHi)
{
    if (!s)
        return;
    const ValueAxis &ax = axis ? *axis : pl.axis;
    const QPen pen = stylePen(style);
    Trace &trace = pl.trace(style);
    QPainterPath path;
    QList<QPointF> lone;
    qsizetype runStart = -1;
    // Ends the run before index i. A run of exactly one point becomes a dot at the path's current
    // position, and every run records its span from its first to its last point's x.
    const auto close = [&](qsizetype i) {
        if (runStart < 0)
            return;
        if (i - runStart == 1)
            lone.append(path.currentPosition());
        trace.ranges.append({ sheet.x(s->timeAt(runStart)), sheet.x(s->timeAt(i - 1)) });
        runStart = -1;
    };
    for (qsizetype i = 0; i < s->values.size(); ++i) {
        // The scale is applied before the presence test. clampHi only caps from above; low values
        // are left to the clamp in Plot::y.
        double v = sheet.at(s, i) * scale;
        if (!present(v)) {
            close(i);
            continue;
        }
        if (present(clampHi))
            v = std::min(v, clampHi);
        const QPointF pt(sheet.x(s->timeAt(i)), pl.y(ax, v));
        if (runStart < 0) {
            path.moveTo(pt);
            runStart = i;
        } else {
            path.lineTo(pt);
        }
    }
    // Closing at the series' size ends a run still open at the last value.
    close(s->values.size());
    sheet.painter.save();
    sheet.painter.setClipRect(pl.area.adjusted(1, 1, -1, -1));
    sheet.painter.setPen(pen);
    sheet.painter.setBrush(Qt::NoBrush);
    sheet.painter.drawPath(path);
    sheet.painter.setPen(Qt::NoPen);
    sheet.painter.setBrush(pen.color());
    for (const QPointF &pt : lone)
        sheet.painter.drawEllipse(pt, pen.widthF() + 0.5, pen.widthF() + 0.5);
    sheet.painter.restore();
}

void band(Sheet &sheet, Plot &pl, const TimeSeries *lo, const TimeSeries *hi, Mark style,
    const std::function<double(qsizetype)> &base)
{
    if (!hi || (!lo && !base))
        return;
    Trace &trace = pl.trace(style);
    QList<QPointF> top;
    QList<QPointF> bottom;
    const auto flush = [&] {
        // A run of one hour becomes a sliver hourWidth - 2 wide: at 8 px an hour, it is 6 px wide.
        if (top.size() == 1) {
            // One hour alone: a sliver as wide as a bar.
            const double hw = sheet.out.hourWidth / 2 - 1;
            top = { top[0] - QPointF(hw, 0), top[0] + QPointF(hw, 0) };
            bottom = { bottom[0] - QPointF(hw, 0), bottom[0] + QPointF(hw, 0) };
        }
        if (!top.isEmpty()) {
            // The outline follows the top edge left to right and the bottom edge back, so it
            // closes without crossing itself.
            QPolygonF poly(top);
            for (auto it = bottom.crbegin(); it != bottom.crend(); ++it)
                poly.append(*it);
            sheet.painter.drawPolygon(poly);
            trace.ranges.append({ top.first().x(), top.last().x() });
        }
        top.clear();
        bottom.clear();
    };
    sheet.painter.save();
    sheet.painter.setClipRect(pl.area.adjusted(1, 1, -1, -1));
    sheet.painter.setPen(Qt::NoPen);
    sheet.painter.setBrush(styleColor(style));
    for (qsizetype i = 0; i < hi->values.size(); ++i) {
        const double a = base ? base(i) : sheet.at(lo, i);
        const double b = sheet.at(hi, i);
        if (!present(a) || !present(b)) {
            flush();
            continue;
        }
        const double px = sheet.x(hi->timeAt(i));
        // max and min fill the band whichever series is higher at that hour.
        top.append(QPointF(px, pl.y(std::max(a, b))));
        bottom.append(QPointF(px, pl.y(std::min(a, b))));
    }
    flush();
    sheet.painter.restore();
}

std::pair<double, double> barEdges(const Sheet &sheet, qint64 t, qint64 interval)
{
    // A bar spans from the previous interval's end to t, inset half a pixel on each side. At 8 px
    // an hour with a 3600 s interval, it is 7 px wide.
    return { sheet.x(t - interval) + 0.5, sheet.x(t) - 0.5 };
}

} // namespace skyfold::meteogram::paint
