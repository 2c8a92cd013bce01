/*
 * Paints the inside of each of the seven meteogram panels. Each painter picks its series from the
 * sheet's forecast and derives a value axis from their range. It builds a Plot, draws the grid,
 * then its marks in stacking order, then the tick labels on the left and right. Every mark appends
 * the horizontal pixel span it covers to the panel's trace for its Mark through Plot::trace, so
 * the sheet keeps a record of what lies where. paintPanel picks the painter by the panel's index
 * in a fixed table, so that table's order follows the Panel values.
 */
#include "meteogram/panelpainters.h"

#include <QPainter>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

#include "meteogram/drawnstyle.h"
#include "meteogram/hourvalues.h"
#include "meteogram/panelchrome.h"
#include "meteogram/plotseries.h"

namespace skyfold::meteogram::paint {

using hourly::Series;
using hourly::TimeSeries;

namespace {

// For each hour where either ground bound is present, draws a vertical whisker from the low to the
// high value, with a 3 px tick at each end. It walks the series that exists, preferring lo, and
// reads the other at the same index.
void groundWhiskers(Sheet &sheet, Plot &pl, const TimeSeries *lo, const TimeSeries *hi)
{
    const TimeSeries *any = lo ? lo : hi;
    if (!any)
        return;
    Trace &trace = pl.trace(Mark::GroundTemperature);
    const QColor c = styleColor(Mark::GroundTemperature);
    for (qsizetype i = 0; i < any->values.size(); ++i) {
        const double a = sheet.at(lo, i);
        const double b = sheet.at(hi, i);
        if (!present(a) && !present(b))
            continue;
        const double cx = sheet.x(any->timeAt(i));
        // With one bound missing, both ends get the present value's y, so the whisker shrinks to a
        // one-pixel stub with two coinciding ticks.
        const double ya = pl.y(present(a) ? a : b);
        const double yb = pl.y(present(b) ? b : a);
        sheet.ink.vline(cx, std::min(ya, yb) - 0.5, std::max(ya, yb) + 0.5, c);
        sheet.ink.hline(ya, cx - 1.5, cx + 1.5, c);
        sheet.ink.hline(yb, cx - 1.5, cx + 1.5, c);
        trace.ranges.append({ cx - 1.5, cx + 1.5 });
    }
}

void temperature(Sheet &sheet, DrawnPanel &panel)
{
    const TimeSeries *air = sheet.forecast.get(Series::AirTemperature);
    // A source's likely range, where it gives one, in place of the hour's.
    const bool likely = sheet.forecast.temperatureBandLow && sheet.forecast.temperatureBandHigh;
    const TimeSeries *airMin = likely ? &*sheet.forecast.temperatureBandLow
                                      : sheet.forecast.get(Series::AirTemperatureMin);
    const TimeSeries *airMax = likely ? &*sheet.forecast.temperatureBandHigh
                                      : sheet.forecast.get(Series::AirTemperatureMax);
    const TimeSeries *dew = sheet.forecast.get(Series::DewPoint);
    const TimeSeries *feels = sheet.forecast.get(Series::FeelsLike);
    const TimeSeries *groundMin = sheet.forecast.get(Series::GroundTemperatureMin);
    const TimeSeries *groundMax = sheet.forecast.get(Series::GroundTemperatureMax);
    MinMax mm;
    // The axis spans all seven temperature series with a degree of margin on each side, so a line
    // never runs along the frame.
    for (const TimeSeries *s : { air, airMin, airMax, dew, feels, groundMin, groundMax })
        sheet.extend(mm, s);
    const bool any = mm.valid();
    static constexpr double steps[] = { 2, 5, 10, 20 };
    // niceAxis rounds the range with steps of 2, 5, 10 or 20. With no values, or when it finds no
    // axis, the fallback is -5 to 10 in steps of 5.
    const auto nice = any ? niceAxis(mm.lo - 1, mm.hi + 1, 10, 8, steps) : std::nullopt;
    Plot pl = plot(panel,
        nice ? ValueAxis::linear(nice->lo, nice->hi, nice->step) : ValueAxis::linear(-5, 10, 5));

    // Frost shading runs from the rounded y of zero down to the plot's bottom. It is drawn only
    // with data and an axis that dips below zero. If the whole axis is below zero, y(0) lies above
    // the plot's top.
    if (any && pl.axis.lo() < 0) {
        // Frost: multiplied so that night stays visible beneath it.
        sheet.painter.save();
        sheet.painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        sheet.ink.fill(QRectF(QPointF(pl.area.left(), std::round(pl.y(0))), pl.area.bottomRight()),
            styleColor(Mark::Frost));
        sheet.painter.restore();
    }
    grid(sheet, pl);
    // The zero line is drawn only when zero lies strictly inside the axis.
    if (pl.axis.lo() < 0 && pl.axis.hi() > 0)
        sheet.ink.hline(
            pl.y(0), pl.area.left() + 1, pl.area.right() - 1, rgba(colors::gridMidnight));

    // Draw order sets the stacking: the range band at the back, then the ground whiskers, dew
    // point and feels-like, with the air temperature on top.
    band(sheet, pl, airMin, airMax, Mark::TemperatureRange);
    groundWhiskers(sheet, pl, groundMin, groundMax);
    line(sheet, pl, dew, Mark::DewPoint);
    line(sheet, pl, feels, Mark::FeelsLike);
    line(sheet, pl, air, Mark::Temperature);
    labels(sheet, pl, pl.axis, false);
    labels(sheet, pl, pl.axis, true);
}

void precipitation(Sheet &sheet, DrawnPanel &panel)
{
    const TimeSeries *mean = sheet.forecast.get(Series::Precipitation);
    const TimeSeries *most = sheet.forecast.get(Series::PrecipitationMax);
    const TimeSeries *type = sheet.forecast.get(Series::PrecipitationType);
    const TimeSeries *prob = sheet.forecast.get(Series::PrecipitationProbability);
    const TimeSeries *storm = sheet.forecast.get(Series::Storm);
    const TimeSeries *flash = sheet.forecast.get(Series::Flash);

    // Scale from 0 to a cap the mean fits under; the maximum may lift
    // it by one cap at most, anything above is clipped and marked.
    static constexpr double caps[] = { 1, 2, 5, 10, 20, 50 };
    static constexpr double steps[] = { 0.25, 0.5, 1, 2, 5, 10 };
    MinMax m1;
    sheet.extend(m1, mean);
    MinMax m2;
    sheet.extend(m2, most);
    // Worked example: the mean peaks at 3 and the maximum at 12. The loop stops at k = 2 (cap 5).
    // The maximum exceeds 5, so k becomes 3 (cap 10, step 2), and 12 is clipped and marked. k
    // never passes 5, the last index of both tables.
    int k = 0;
    while (k < 5 && m1.valid() && m1.hi > caps[k])
        ++k;
    if (k < 5 && m2.valid() && m2.hi > caps[k])
        ++k;
    Plot pl = plot(panel, ValueAxis::linear(0, caps[k], steps[k], 2));
    const ValueAxis percent = ValueAxis::linear(0, 100, 50);
    grid(sheet, pl);

    // Bar width comes from the mean's interval, else the maximum's, else one hour.
    const qint64 interval = mean ? mean->interval : most ? most->interval : 3600;
    // Bars of no known kind are rain's.
    const auto kindOf = [&](qsizetype i) {
        switch (hourly::precipitationKind(sheet.at(type, i))) {
        case hourly::PrecipitationKind::Snow:
            return Mark::Snow;
        case hourly::PrecipitationKind::Sleet:
            return Mark::Sleet;
        case hourly::PrecipitationKind::Rain:
        case hourly::PrecipitationKind::None:
            break;
        }
        return Mark::Rain;
    };
    const auto color = [&](qsizetype i) { return styleColor(kindOf(i)); };
    const double top = pl.area.top() + 1;
    const double bottom = pl.area.bottom() - 1;
    const QColor over = styleColor(Mark::Lightning);
    // A bar rises from the bottom frame by its amount, to the fraction
    // of a pixel; an amount under one device pixel gets a thin ring
    // instead, which no bar can be taken for.
    const double base = sheet.ink.snap(bottom);
    const double deviceRow = 1 / sheet.dpr;
    // Amounts under 0.005 are not drawn. The height is capped at the room between the plot's inner
    // top and the snapped base, so clipped amounts stop at the top.
    const auto bar = [&](qint64 t, double v, QColor c, Mark traceAs) {
        if (!present(v) || v < 0.005)
            return;
        const auto [l, r] = barEdges(sheet, t, interval);
        const double left = sheet.ink.snap(l);
        // A bar stays at least one device pixel wide, however narrow its hour.
        const double right = std::max(sheet.ink.snap(r), left + deviceRow);
        const double h = std::min(pl.y(0) - pl.y(v), base - top);
        if (h < deviceRow) {
            // The ring's radius is half the bar width less half a pixel, kept within 1 to 2.5. A 6
            // px bar gives 2.5, and a 3 px bar gives 1.0.
            const double radius = std::clamp((right - left) / 2 - 0.5, 1.0, 2.5);
            sheet.painter.save();
            sheet.painter.setBrush(Qt::NoBrush);
            sheet.painter.setPen(QPen(c, deviceRow));
            sheet.painter.drawEllipse(QPointF((left + right) / 2, base - 1 - radius),
                radius - deviceRow / 2, radius - deviceRow / 2);
            sheet.painter.restore();
            // A ring is traced under PrecipitationTrace, not under the bar's kind.
            pl.trace(Mark::PrecipitationTrace).ranges.append({ l, r });
            return;
        }
        sheet.painter.fillRect(QRectF(QPointF(left, base - h), QPointF(right, base)), c);
        // An amount above the axis gets a 2 px strip in the lightning colour across the bar's
        // unsnapped edges at the top.
        if (v > pl.axis.hi())
            sheet.ink.fill(QRectF(QPointF(l, top), QPointF(r, top + 2)), over);
        pl.trace(traceAs).ranges.append({ l, r });
    };
    if (mean) {
        for (qsizetype i = 0; i < mean->values.size(); ++i)
            bar(mean->timeAt(i), sheet.at(mean, i), color(i), kindOf(i));
    }
    // The least amount the hour may bring, as a line across its bar.
    if (const TimeSeries *least
        = sheet.forecast.precipitationMin ? &*sheet.forecast.precipitationMin : nullptr) {
        Trace &trace = pl.trace(Mark::PrecipitationMin);
        for (qsizetype i = 0; i < least->values.size(); ++i) {
            const double v = sheet.at(least, i);
            // The !(v < mean) form skips every hour where the comparison fails, including a NaN
            // mean, so the line is only drawn inside a taller bar.
            if (!present(v) || v < 0.005 || !(v < sheet.at(mean, i)))
                continue;
            const auto [l, r] = barEdges(sheet, least->timeAt(i), interval);
            // The line is drawn in the background colour, so it reads as a notch cut across the
            // bar. It never rises above the plot's inner top.
            sheet.ink.hline(std::max(top, pl.y(v)), l, r, rgba(colors::background));
            trace.ranges.append({ l, r });
        }
    }
    // The largest amount around as a stem over the mean's bar.
    if (most) {
        Trace &trace = pl.trace(Mark::PrecipitationMax);
        for (qsizetype i = 0; i < most->values.size(); ++i) {
            const double v = sheet.at(most, i);
            // The stem starts at the mean, or at 0 for a negative mean. A NaN mean also gives 0,
            // since std::max returns its first argument when the comparison fails.
            const double base = std::max(0.0, sheet.at(mean, i));
            if (!present(v) || v < 0.005 || v <= base)
                continue;
            const auto [l, r] = barEdges(sheet, most->timeAt(i), interval);
            // The stem is centred on a pixel centre, so its one-pixel line stays crisp.
            const double cx = std::floor((l + r) / 2) + 0.5;
            QColor c = color(i);
            c.setAlphaF(float(precipitationMaxOpacity));
            const double yv = std::max(top, pl.y(v));
            sheet.ink.vline(cx, std::round(yv), std::round(pl.y(base)), c);
            sheet.ink.hline(std::round(yv) + 0.5, cx - 2, cx + 2, c);
            if (v > pl.axis.hi())
                sheet.ink.fill(QRectF(QPointF(l, top), QPointF(r, top + 2)), over);
            trace.ranges.append({ cx - 2, cx + 2 });
        }
    }
    // Probability goes on the percent axis, capped at 100.
    line(sheet, pl, prob, Mark::PrecipitationProbability, 1.0, &percent, 100);

    // Storms along the top: a triangle over the hour.
    if (storm) {
        sheet.painter.save();
        sheet.painter.setPen(QPen(rgba(colors::markerOutline), 0.75));
        for (qsizetype i = 0; i < storm->values.size(); ++i) {
            const double s = sheet.at(storm, i);
            if (!present(s) || s <= 0)
                continue;
            // Lightning colour replaces the storm colour where the flash series reads 10 or more
            // at the same index.
            const bool lightning = sheet.at(flash, i) >= 10;
            const Mark st = lightning ? Mark::Lightning : Mark::Storm;
            // Triangles use the storm series' own interval, not the bars' interval.
            const auto [l, r] = barEdges(sheet, storm->timeAt(i), storm->interval);
            const double cx = (l + r) / 2;
            const double ty = pl.area.top() + 3;
            sheet.painter.setBrush(styleColor(st));
            sheet.painter.drawPolygon(
                QPolygonF({ QPointF(cx - 3.5, ty), QPointF(cx + 3.5, ty), QPointF(cx, ty + 6) }));
            pl.trace(st).ranges.append({ cx - 3.5, cx + 3.5 });
        }
        sheet.painter.restore();
    }
    labels(sheet, pl, pl.axis, false);
    labels(sheet, pl, percent, true);
}

void pressure(Sheet &sheet, DrawnPanel &panel)
{
    const TimeSeries *slp = sheet.forecast.get(Series::SeaLevelPressure);
    MinMax mm;
    // Values are scaled by 0.01 both for the range and, below, for the line, so the axis and the
    // curve agree.
    sheet.extend(mm, slp, 0.01);
    ValueAxis axis = ValueAxis::linear(1005, 1025, 5);
    if (mm.valid()) {
        // At least 10 hPa, in steps of 5, 10 or 20; values too far from
        // zero for that precision keep the usual axis.
        double lo = std::floor((mm.lo - 1) / 5) * 5;
        double hi = std::max(std::ceil((mm.hi + 1) / 5) * 5, lo + 10);
        const double step = hi - lo <= 20 ? 5 : hi - lo <= 40 ? 10 : 20;
        lo = std::floor(lo / step) * step;
        hi = std::ceil(hi / step) * step;
        // Non-finite spans, from non-finite values, keep the default axis of 1005 to 1025.
        if (std::isfinite(hi - lo) && hi - lo >= 10)
            axis = ValueAxis::linear(lo, hi, step);
    }
    Plot pl = plot(panel, axis);
    grid(sheet, pl);
    line(sheet, pl, slp, Mark::Pressure, 0.01);
    labels(sheet, pl, pl.axis, false);
    // The same heights in millimetres of mercury, at round values.
    constexpr double mmHg = 0.750062;
    ValueAxis mercury = pl.axis;
    mercury.ticks.clear();
    // Ticks fall on every 5 mmHg from the first multiple at or above the axis bottom, converted
    // back to hPa so they sit at the plot's heights. For 1005 to 1025 hPa (753.8 to 768.8 mmHg)
    // they are 755, 760 and 765. At most maxTicks are made.
    const double firstMark = std::ceil(pl.axis.lo() * mmHg / 5) * 5;
    for (int i = 0; i < ValueAxis::maxTicks && firstMark + i * 5 <= pl.axis.hi() * mmHg; ++i)
        mercury.ticks.append((firstMark + i * 5) / mmHg);
    labels(
        sheet, pl, mercury, true, [](double hPa) { return hours::number(std::round(hPa * mmHg)); });
}

void wind(Sheet &sheet, DrawnPanel &panel)
{
    const TimeSeries *speed = sheet.forecast.get(Series::WindSpeed);
    const TimeSeries *gust = sheet.forecast.get(Series::WindGust);
    // The top is the smallest entry at or above the highest speed or gust. It is 50 when all are
    // exceeded, and 10 with no data.
    static constexpr double tops[] = { 5, 10, 15, 20, 25, 30, 40, 50 };
    MinMax mm;
    sheet.extend(mm, speed);
    sheet.extend(mm, gust);
    double top = 10;
    if (mm.valid()) {
        top = tops[std::size(tops) - 1];
        for (double t : tops) {
            if (mm.hi <= t) {
                top = t;
                break;
            }
        }
    }
    Plot pl = plot(panel, ValueAxis::linear(0, top, top <= 25 ? 5 : 10));
    grid(sheet, pl);
    // Both lines are clamped to the top. Gusts are drawn first, so the mean wind lies over them.
    line(sheet, pl, gust, Mark::WindGust, 1.0, nullptr, top);
    line(sheet, pl, speed, Mark::WindMean, 1.0, nullptr, top);
    labels(sheet, pl, pl.axis, false);
    ValueAxis kmh = pl.axis;
    kmh.ticks.clear();
    // Example: a top of 15 m/s is 54 km/h, step 20, giving ticks at 0, 20 and 40 km/h. The 1e-9
    // keeps an exact end such as 36 for a top of 10 from being lost to rounding.
    const double kmhStep = top <= 10 ? 10 : top <= 25 ? 20 : 50;
    for (double v = 0; v <= top * 3.6 + 1e-9; v += kmhStep)
        kmh.ticks.append(v / 3.6);
    labels(sheet, pl, kmh, true, [](double ms) { return hours::number(std::round(ms * 3.6)); });
}

void windDirection(Sheet &sheet, DrawnPanel &panel)
{
    const TimeSeries *dir = sheet.forecast.get(Series::WindDirection);
    // The unit axis serves only the grid, which is drawn without horizontal lines.
    Plot pl = plot(panel, ValueAxis::linear(0, 1, 1));
    grid(sheet, pl, false);
    if (!dir)
        return;
    // As often as arrows fit (every other hour at 8 pixels an hour), on
    // local hours off the six-hour lines.
    const QColor c = styleColor(Mark::WindDirection);
    Trace &trace = pl.trace(Mark::WindDirection);
    const double cy = pl.area.center().y();
    // Arrows are 13 px long, shorter in a panel too low for them, with 8 px of margin.
    const double len = std::min(13.0, pl.area.height() - 8);
    static constexpr std::pair<int, int> everyAndOffset[]
        = { { 1, 0 }, { 2, 1 }, { 3, 1 }, { 6, 3 }, { 12, 3 }, { 24, 3 } };
    // With no spacing wide enough, arrows fall once a day at 03 local time.
    auto [every, offset] = everyAndOffset[std::size(everyAndOffset) - 1];
    for (const auto &[e, o] : everyAndOffset) {
        // The first spacing is taken where that many hours span the arrow plus 3 px. At 4 px an
        // hour with 13 px arrows, 1, 2 and 3 hours are too narrow, so arrows fall every six hours
        // at 03, 09, 15 and 21.
        if (e * sheet.out.hourWidth >= len + 3) {
            every = e;
            offset = o;
            break;
        }
    }
    sheet.painter.save();
    sheet.painter.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    for (qsizetype i = 0; i < dir->values.size(); ++i) {
        const double from = sheet.at(dir, i);
        if (!present(from))
            continue;
        const QTime at = sheet.frame.local(dir->timeAt(i)).time();
        // Only whole local hours on the chosen spacing and offset get an arrow.
        if (at.minute() != 0 || at.hour() % every != offset)
            continue;
        const double cx = sheet.x(dir->timeAt(i));
        // Arrows that would cross the plot's side edges are skipped.
        if (cx - len / 2 < pl.area.left() + 1 || cx + len / 2 > pl.area.right() - 1)
            continue;
        // The value is where the wind comes from; adding 180° points the arrow where it blows.
        // With y pointing down, a wind from 0° gives d = (0, 1), an arrow pointing down the page.
        const double to = qDegreesToRadians(from + 180.0);
        const QPointF d(std::sin(to), -std::cos(to));
        const QPointF head = QPointF(cx, cy) + d * (len / 2);
        const QPointF tail = QPointF(cx, cy) - d * (len / 2);
        const QPointF n(-d.y(), d.x());
        sheet.painter.setBrush(Qt::NoBrush);
        // The shaft ends 2 px short of the tip, inside the filled head, so its flat cap stays
        // hidden under the head.
        sheet.painter.drawLine(tail, head - d * 2.0);
        sheet.painter.setBrush(c);
        sheet.painter.setPen(Qt::NoPen);
        sheet.painter.drawPolygon(
            QPolygonF({ head + d * 0.5, head - d * 5.0 + n * 3.2, head - d * 5.0 - n * 3.2 }));
        // Drawing the head set NoPen, so the shaft pen is set again for the next arrow.
        sheet.painter.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        trace.ranges.append({ cx - len / 2, cx + len / 2 });
    }
    sheet.painter.restore();
}

QImage dotSprite(double r, const QColor &fill, qreal dpr)
{
    // The side is made odd, so the dot's centre falls on a pixel centre. With r 2.4 and dpr 2,
    // round(14.6) gives 15. With r 1.8 and dpr 1, round(6.1) gives 6, and the | 1 makes it 7.
    const int side = int(std::round((2 * r + 2.5) * dpr)) | 1;
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(dpr);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(rgba(colors::markerOutline), 0.75));
    p.setBrush(fill);
    // The centre is in logical units, because the image's device pixel ratio is set.
    const double c = side / dpr / 2;
    p.drawEllipse(QPointF(c, c), r, r);
    return img;
}

void cloudBase(Sheet &sheet, DrawnPanel &panel)
{
    // Both are piecewise axes whose ticks are their knots: cloud heights 0 to 15 on the left,
    // visibility 0 to 100 on the right.
    ValueAxis heights;
    heights.knots = { 0, 0.5, 2, 7, 15 };
    heights.ticks = heights.knots;
    heights.decimals = 1;
    ValueAxis visibility;
    visibility.knots = { 0, 1, 5, 20, 100 };
    visibility.ticks = visibility.knots;
    Plot pl = plot(panel, heights);
    grid(sheet, pl);

    // Visibility is scaled by 0.001 onto the visibility knots and clamped to 100.
    line(sheet, pl, sheet.forecast.get(Series::Visibility), Mark::Visibility, 0.001, &visibility,
        100);
    static constexpr std::pair<Series, Mark> bases[] = {
        { Series::CloudBase01, Mark::CloudBase01 },
        { Series::CloudBase25, Mark::CloudBase25 },
        { Series::CloudBase45, Mark::CloudBase45 },
        { Series::CloudBase65, Mark::CloudBase65 },
        { Series::CloudBase79, Mark::CloudBase79 },
        { Series::CloudTop, Mark::CloudTop },
    };
    for (const auto &[key, style] : bases) {
        const TimeSeries *s = sheet.forecast.get(key);
        if (!s)
            continue;
        Trace &trace = pl.trace(style);
        // Cloud-top dots are smaller than cloud-base dots.
        const double r = style == Mark::CloudTop ? 1.8 : 2.4;
        // Hundreds of dots: each shade is drawn once and copied.
        const QImage dot = dotSprite(r, styleColor(style), sheet.dpr);
        const double half = dot.width() / sheet.dpr / 2;
        for (qsizetype i = 0; i < s->values.size(); ++i) {
            const double km = sheet.at(s, i);
            // The service writes a large negative number for "none".
            if (!present(km) || km < 0 || km > heights.hi())
                continue;
            const double cx = sheet.x(s->timeAt(i));
            // The clamp keeps the whole dot inside the plot, even for heights at the axis ends.
            const double cy = std::clamp(pl.y(km), pl.area.top() + r + 1, pl.area.bottom() - r - 1);
            // The snapped top-left corner lines the sprite's pixels up with device pixels.
            sheet.painter.drawImage(
                QPointF(sheet.ink.snap(cx - half), sheet.ink.snap(cy - half)), dot);
            trace.ranges.append({ cx - r, cx + r });
        }
    }
    labels(sheet, pl, heights, false);
    labels(sheet, pl, visibility, true);
}

void cloudCover(Sheet &sheet, DrawnPanel &panel)
{
    Plot pl = plot(panel, ValueAxis::linear(0, 8, 2));
    const ValueAxis percent = ValueAxis::linear(0, 100, 50);
    grid(sheet, pl);
    // Layer bands rise from zero, not from another series.
    const auto zero = [](qsizetype) { return 0.0; };
    // Higher levels first: the low cloud that hides the sky is drawn last.
    static constexpr std::pair<Series, Mark> levels[] = {
        { Series::CloudHigh, Mark::CloudHigh },
        { Series::CloudMid, Mark::CloudMid },
        { Series::CloudLow, Mark::CloudLow },
        { Series::CloudVeryLow, Mark::CloudVeryLow },
    };
    for (const auto &[key, style] : levels) {
        const TimeSeries *s = sheet.forecast.get(key);
        if (!s)
            continue;
        // Fractions are converted on a copy, clamped to 0..1 and turned into oktas: 0.6 becomes
        // 4.8. A NaN stays NaN, since both comparisons in the clamp fail, so gaps survive.
        TimeSeries oktas = *s;
        for (double &v : oktas.values)
            v = std::clamp(v, 0.0, 1.0) * 8;
        band(sheet, pl, nullptr, &oktas, style, zero);
    }
    if (const TimeSeries *fog = sheet.forecast.get(Series::Fog)) {
        Trace &trace = pl.trace(Mark::Fog);
        const QColor c = styleColor(Mark::Fog);
        for (qsizetype i = 0; i < fog->values.size(); ++i) {
            const double v = sheet.at(fog, i);
            if (!present(v) || v < 0.01)
                continue;
            const double cx = sheet.x(fog->timeAt(i));
            // Fog fractions under 0.01 are skipped. The rest are capped at 1 and drawn as 3 px
            // columns from their height on the percent axis down to the plot's inner bottom.
            const double yv = pl.y(percent, std::min(v, 1.0) * 100);
            sheet.ink.fill(
                QRectF(QPointF(cx - 1.5, std::round(yv)), QPointF(cx + 1.5, pl.area.bottom() - 1)),
                c);
            trace.ranges.append({ cx - 1.5, cx + 1.5 });
        }
    }
    if (showsHumidity(sheet, panel))
        line(sheet, pl, sheet.forecast.get(Series::Humidity), Mark::Humidity, 1.0, &percent, 100);
    // Total cloud is scaled by 8 into oktas and capped at 8.
    line(sheet, pl, sheet.forecast.get(Series::CloudTotal), Mark::CloudTotal, 8.0, nullptr, 8);
    labels(sheet, pl, pl.axis, false);
    labels(sheet, pl, percent, true);
}

} // namespace

void paintPanel(Sheet &sheet, DrawnPanel &panel)
{
    using Painter = void (*)(Sheet &, DrawnPanel &);
    static constexpr std::array<Painter, panelCount> painters = { &temperature, &precipitation,
        &pressure, &wind, &windDirection, &cloudBase, &cloudCover };
    // The index is the panel's value, so the table has one painter per panel, panelCount in all.
    painters[size_t(panel.panel)](sheet, panel);
}

} // namespace skyfold::meteogram::paint
