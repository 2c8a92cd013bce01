/*
 * Paints the synthetic meteogram picture: a header band, then seven stacked panels and a time
 * axis, each placed in rectangles taken from Layout. paintMeteogram fills the background, paints
 * the header, then moves the painter down by the header height, so every panel rectangle counts
 * from below the band. Each panel function builds a PanelPainter with a value axis (lo, hi, step)
 * that is either fixed or computed from the forecast's range. It then calls background, grid, its
 * data marks, frame, ticks and unit in that order, so night bands lie under the grid and the frame
 * lies over the data.
 */
#include "demo/meteogrampainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "meteogram/meteogramstyle.h"
#include "meteogram/valueaxis.h"

namespace skyfold::demo {

using meteogram::Layout;
using meteogram::Mark;
using meteogram::markStyle;
using meteogram::Panel;

namespace {

using Axis = meteogram::AxisBounds;

// The service's steps start at half a unit, however many rows a panel has.
Axis niceAxis(double lo, double hi, double minSpan, int intervals)
{
    // If meteogram::niceAxis finds no axis, the fallback spans exactly lo to hi with one step
    // covering the whole span.
    static constexpr double steps[] = { 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000 };
    return meteogram::niceAxis(lo, hi, minSpan, intervals, steps)
        .value_or(Axis { lo, hi, hi - lo });
}

// About one labelled tick per 16 rows.
int intervalsFor(const Layout &layout, Panel panel)
{
    // A plot 130 rows tall gets 8 intervals (130 / 16). Any plot under 48 rows still gets 3.
    return std::max(3, layout.plotRect(panel).height() / 16);
}

QString tickText(double v)
{
    // Whole values print without decimals, so 5.0 gives "5" and 2.5 gives "2.5". The tolerance
    // absorbs the error left by adding a step many times.
    return std::abs(v - std::round(v)) < 1e-9 ? QString::number(qint64(std::lround(v)))
                                              : QString::number(v, 'f', 1);
}

QPen markPen(Mark m)
{
    const auto st = markStyle(m);
    QPen pen(QColor::fromRgba(st.color), st.width, st.pen, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

// Holds references to the painter, layout and forecast, so it must not outlive them. The panel's
// plot rectangle comes from the layout.
class PanelPainter
{
public:
    PanelPainter(QPainter &p, const Layout &layout, const Forecast &f, Panel panel, Axis axis)
        : m_p(p)
        , m_layout(layout)
        , m_f(f)
        , m_rect(layout.plotRect(panel))
        , m_axis(axis)
    { }

    double x(double hour) const { return m_layout.xForHour(hour); }
    double y(double v) const
    {
        // QRect::bottom is top + height - 1, so lo maps to the edge below the last row and hi to
        // the top. With top 0 and height 100, lo gives 100 and hi gives 0.
        return m_rect.bottom() + 1 - (v - m_axis.lo) / (m_axis.hi - m_axis.lo) * m_rect.height();
    }
    const QRect &rect() const { return m_rect; }

    void background()
    {
        m_p.fillRect(m_rect, QColor::fromRgba(meteogram::colors::background));
        const QColor night = QColor::fromRgba(markStyle(Mark::Night).color);
        // Hours run from 0 to forecastHours inclusive. Each night hour is shaded half an hour on
        // each side of it, trimmed to the plot so the end bands stay out of the margins.
        for (int h = 0; h <= meteogram::forecastHours; ++h) {
            if (!m_f.hours[h].night)
                continue;
            QRectF band(
                QPointF(x(h - 0.5), m_rect.top()), QPointF(x(h + 0.5), m_rect.bottom() + 1));
            m_p.fillRect(band.intersected(QRectF(m_rect)), night);
        }
    }

    void grid(bool horizontal = true)
    {
        m_p.save();
        // Without antialiasing, one-pixel lines fall on whole pixel rows instead of being smeared
        // over two.
        m_p.setRenderHint(QPainter::Antialiasing, false);
        const int runHour = m_f.runStart.time().hour();
        for (int h = 0; h <= meteogram::forecastHours; ++h) {
            // Lines fall on the forecast hours whose hour of day is a multiple of six. For a run
            // at 18, h = 6 is midnight and gets the midnight colour.
            const int hod = (runHour + h) % 24;
            if (hod % 6 != 0)
                continue;
            m_p.setPen(QColor::fromRgba(
                hod == 0 ? meteogram::colors::gridMidnight : meteogram::colors::grid));
            const int gx = int(std::lround(x(h)));
            m_p.drawLine(gx, m_rect.top(), gx, m_rect.bottom());
        }
        if (horizontal) {
            m_p.setPen(QColor::fromRgba(meteogram::colors::grid));
            // Only interior steps get lines, since the frame draws lo and hi.
            for (double v = m_axis.lo + m_axis.step; v < m_axis.hi - 1e-9; v += m_axis.step) {
                const int gy = int(std::lround(y(v)));
                m_p.drawLine(m_rect.left(), gy, m_rect.right(), gy);
            }
        }
        m_p.restore();
    }

    void frame()
    {
        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing, false);
        m_p.setPen(QColor::fromRgba(meteogram::colors::frame));
        m_p.setBrush(Qt::NoBrush);
        // A one-pixel outline drawn without antialiasing covers width + 1 pixels, hence the
        // smaller rectangle.
        m_p.drawRect(m_rect.adjusted(0, 0, -1, -1));
        m_p.restore();
    }

    // Tick labels of the axis on the left (or right) margin. On the left they
    // keep out of the strip where the application's mask puts the caption.
    void ticks(const std::function<QString(double)> &text, bool right = false,
        QRgb color = meteogram::colors::axisText, const Axis *other = nullptr)
    {
        // `other` lets a second scale, such as visibility, be labelled against the same plot.
        const Axis &a = other ? *other : m_axis;
        m_p.save();
        m_p.setFont(meteogram::font(9));
        m_p.setPen(QColor::fromRgba(color));
        // Bottom up, leaving out labels that would crowd the one below.
        double last = 1e9;
        for (double v = a.lo; v <= a.hi + 1e-9; v += a.step) {
            double ty = m_rect.bottom() + 1 - (v - a.lo) / (a.hi - a.lo) * m_rect.height();
            // Left labels that would fall within the caption strip at the top of the plot are
            // skipped.
            if (!right && ty - 4 < m_rect.top() + m_layout.captionHeight() - 1.5)
                continue;
            // The right margin has no caption; keep its end labels off the
            // neighbouring panels instead.
            if (right)
                ty = std::clamp(ty, m_rect.top() + 5.0, m_rect.bottom() + 1.0);
            const QString t = text(v);
            // An empty label is skipped without moving `last`. Otherwise a label is drawn only
            // when it is at least 11 pixels above the previous one.
            if (t.isEmpty() || last - ty < 11)
                continue;
            last = ty;
            const QRectF box = right ? QRectF(m_rect.right() + 5, ty - 6, 40, 12)
                                     : QRectF(m_rect.left() - 45, ty - 6, 40, 12);
            m_p.drawText(box, (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, t);
        }
        m_p.restore();
    }

    // The unit, read bottom to top, in the outer part of a margin.
    void unit(const QString &text, bool right = false, QRgb color = meteogram::colors::axisText)
    {
        m_p.save();
        m_p.setFont(meteogram::font(9));
        m_p.setPen(QColor::fromRgba(color));
        // The unit is centred in the part of the plot below the caption.
        const double top = m_rect.top() + m_layout.captionHeight();
        const double cy = (top + m_rect.bottom()) / 2;
        const double cx = right ? m_layout.width() - 9 : 9;
        m_p.translate(cx, cy);
        m_p.rotate(-90);
        m_p.drawText(QRectF(-30, -7, 60, 14), Qt::AlignCenter, text);
        m_p.restore();
    }

    // A value of nothing ends the current stroke, so gaps are not bridged. The path is clipped to
    // the plot.
    void line(Mark s, const std::function<std::optional<double>(const HourlyWeather &)> &value)
    {
        QPainterPath path;
        bool open = false;
        for (int h = 0; h <= meteogram::forecastHours; ++h) {
            const auto v = value(m_f.hours[h]);
            if (!v) {
                open = false;
                continue;
            }
            const QPointF pt(x(h), y(*v));
            if (open)
                path.lineTo(pt);
            else
                path.moveTo(pt);
            open = true;
        }
        m_p.save();
        m_p.setClipRect(m_rect);
        m_p.setPen(markPen(s));
        m_p.setBrush(Qt::NoBrush);
        m_p.drawPath(path);
        m_p.restore();
    }

private:
    QPainter &m_p;
    const Layout &m_layout;
    const Forecast &m_f;
    QRect m_rect;
    Axis m_axis;
};

// Collects every value that `value` returns for any hour into one minimum and maximum. The start
// values lie outside any real weather.
template <typename F> std::pair<double, double> range(const Forecast &f, F value)
{
    double lo = 1e9;
    double hi = -1e9;
    for (const auto &w : f.hours) {
        for (double v : value(w)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return { lo, hi };
}

void paintHeader(QPainter &p, const Forecast &f, const Layout &layout)
{
    const QRect band(0, 0, layout.width(), meteogram::headerHeight);
    QLinearGradient g(band.topLeft(), band.topRight());
    g.setColorAt(0, QColor(0x37, 0x47, 0x4F));
    g.setColorAt(1, QColor(0x19, 0x76, 0xD2));
    p.fillRect(band, g);

    p.setPen(Qt::white);
    p.setFont(meteogram::font(20, true));
    p.drawText(QRect(16, 12, layout.width() - 32, 28), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Meteogram — test data"));
    p.setFont(meteogram::font(12));
    const QString run
        = f.runStart.toString(QStringLiteral("yyyy-MM-dd HH")) + QStringLiteral(" UTC");
    p.drawText(QRect(16, 44, layout.width() - 32, 18), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("UM 4 km  ·  run %1  ·  %2 h").arg(run).arg(meteogram::forecastHours));
    // Latitude is y and longitude is x, each printed unsigned with its hemisphere letter: y =
    // -33.9 prints as "33.90° S".
    const QPointF c = f.coordinates;
    p.drawText(QRect(16, 64, layout.width() - 32, 18), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("row %1  ·  col %2  ·  %3° %4  %5° %6")
            .arg(f.row)
            .arg(f.col)
            .arg(std::abs(c.y()), 0, 'f', 2)
            .arg(c.y() >= 0 ? QLatin1Char('N') : QLatin1Char('S'))
            .arg(std::abs(c.x()), 0, 'f', 2)
            .arg(c.x() >= 0 ? QLatin1Char('E') : QLatin1Char('W')));

    // The service sells this strip; ours says so.
    p.setFont(meteogram::font(10));
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(QRect(16, 92, layout.width() - 32, 16), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("advertising band · %1 rows · not a forecast").arg(meteogram::headerHeight));
}

void paintTemperature(QPainter &p, const Layout &layout, const Forecast &f)
{
    // One axis serves both temperature and dew point, padded by a degree on each side and spanning
    // at least 6.
    const auto [lo, hi] = range(f, [](const HourlyWeather &w) {
        return std::array { w.temperature, w.dewPoint };
    });
    PanelPainter pp(p, layout, f, Panel::Temperature,
        niceAxis(lo - 1, hi + 1, 6, intervalsFor(layout, Panel::Temperature)));
    pp.background();
    const QRect r = pp.rect();
    const double zero = pp.y(0);
    // Frost fills from the zero line down to the bottom. When zero lies above the plot, max puts
    // the fill's top at the plot's top, so the whole panel is filled.
    if (zero < r.bottom()) {
        const QRectF frost(QPointF(r.left(), std::max<double>(zero, r.top())),
            QPointF(r.right() + 1, r.bottom() + 1));
        p.fillRect(frost, QColor::fromRgba(markStyle(Mark::Frost).color));
    }
    pp.grid();
    pp.line(Mark::DewPoint, [](const HourlyWeather &w) { return w.dewPoint; });
    pp.line(Mark::Temperature, [](const HourlyWeather &w) { return w.temperature; });
    pp.frame();
    pp.ticks(tickText);
    pp.unit(QStringLiteral("°C"));
}

void paintPrecipitation(QPainter &p, const Layout &layout, const Forecast &f)
{
    const auto [lo, hi]
        = range(f, [](const HourlyWeather &w) { return std::array { w.precipitation }; });
    Q_UNUSED(lo);
    // The top is rounded up, with 2 mm/h as the least. A top of 4 or less has steps of 1, up to 10
    // steps of 2, and beyond that steps of 5: a maximum of 7.5 gives top 8 with step 2.
    const double top = std::max(2.0, std::ceil(hi));
    PanelPainter pp(p, layout, f, Panel::Precipitation,
        { 0, top,
            top <= 4        ? 1.0
                : top <= 10 ? 2.0
                            : 5.0 });
    pp.background();
    pp.grid();
    p.save();
    p.setClipRect(pp.rect());
    // The amount for hour h is drawn as a bar over the hour before it, so hour 0 has no bar.
    for (int h = 1; h <= meteogram::forecastHours; ++h) {
        const HourlyWeather &w = f.hours[h];
        if (w.precipitation <= 0)
            continue;
        const QRectF bar(
            QPointF(pp.x(h - 1) + 1, pp.y(w.precipitation)), QPointF(pp.x(h) - 1, pp.y(0)));
        p.fillRect(bar, QColor::fromRgba(markStyle(w.snow ? Mark::Snow : Mark::Rain).color));
    }
    p.restore();
    pp.frame();
    pp.ticks(tickText);
    pp.unit(QStringLiteral("mm/h"));
}

void paintPressure(QPainter &p, const Layout &layout, const Forecast &f)
{
    const auto [lo, hi]
        = range(f, [](const HourlyWeather &w) { return std::array { w.pressure }; });
    PanelPainter pp(p, layout, f, Panel::Pressure,
        niceAxis(lo - 1, hi + 1, 10, intervalsFor(layout, Panel::Pressure)));
    pp.background();
    pp.grid();
    pp.line(Mark::Pressure, [](const HourlyWeather &w) { return w.pressure; });
    pp.frame();
    pp.ticks(tickText);
    pp.unit(QStringLiteral("hPa"));
}

void paintWindSpeed(QPainter &p, const Layout &layout, const Forecast &f)
{
    const auto [lo, hi]
        = range(f, [](const HourlyWeather &w) { return std::array { w.windGust }; });
    Q_UNUSED(lo);
    // Gusts set the top, rounded up to a multiple of 5 with 10 as the least. A gust of 17.3 gives
    // 20 with step 5; 27 gives 30 with step 10.
    const double top = std::max(10.0, std::ceil(hi / 5) * 5);
    PanelPainter pp(p, layout, f, Panel::WindSpeed, { 0, top, top <= 25 ? 5.0 : 10.0 });
    pp.background();
    pp.grid();
    pp.line(Mark::WindGust, [](const HourlyWeather &w) { return w.windGust; });
    // The mean wind is drawn after the gusts, so it lies on top where the two lines meet.
    pp.line(Mark::WindMean, [](const HourlyWeather &w) { return w.windMean; });
    pp.frame();
    pp.ticks(tickText);
    pp.unit(QStringLiteral("m/s"));
}

void paintWindDirection(QPainter &p, const Layout &layout, const Forecast &f)
{
    PanelPainter pp(p, layout, f, Panel::WindDirection, { 0, 360, 90 });
    pp.background();
    pp.grid();
    p.save();
    p.setClipRect(pp.rect());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(markStyle(Mark::WindDirection).color));
    for (int h = 0; h <= meteogram::forecastHours; ++h)
        p.drawEllipse(QPointF(pp.x(h), pp.y(f.hours[h].windDirection)), 2.2, 2.2);
    p.restore();
    pp.frame();
    // On the right, where no caption hides the upper letters.
    pp.ticks(
        [](double v) {
            static const char *names[] = { "N", "E", "S", "W", "" };
            // Ticks at 0, 90, 180, 270 and 360 index N, E, S, W and an empty label. ticks skips
            // the empty one, so 360 gets no label.
            return QString::fromLatin1(names[int(v / 90)]);
        },
        true);
}

void paintCloudBaseVisibility(QPainter &p, const Layout &layout, const Forecast &f)
{
    const Axis base { 0, 3000, 1000 };
    const Axis vis { 0, 25, 5 };
    PanelPainter pp(p, layout, f, Panel::CloudBaseVisibility, base);
    pp.background();
    pp.grid();
    // Visibility is scaled onto the cloud-base axis by 120 (3000 / 25): 10 km is drawn where 1200
    // m would be.
    const double scale = base.hi / vis.hi;
    pp.line(Mark::Visibility, [scale](const HourlyWeather &w) { return w.visibility * scale; });
    pp.line(Mark::CloudBase, [](const HourlyWeather &w) -> std::optional<double> {
        // A negative cloud base means none, and that hour is left out of the line. Bases above
        // 3000 m are drawn at the top.
        if (w.cloudBase < 0)
            return std::nullopt;
        return std::min(w.cloudBase, 3000.0);
    });
    p.save();
    p.setClipRect(pp.rect());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(markStyle(Mark::CloudBase).color));
    // Squares mark the cloud base every third hour.
    for (int h = 0; h <= meteogram::forecastHours; h += 3) {
        if (f.hours[h].cloudBase >= 0)
            p.drawRect(QRectF(pp.x(h) - 2, pp.y(std::min(f.hours[h].cloudBase, 3000.0)) - 2, 4, 4));
    }
    p.restore();
    pp.frame();
    const QRgb baseColor = markStyle(Mark::CloudBase).color;
    const QRgb visColor = markStyle(Mark::Visibility).color;
    pp.ticks(tickText, false, baseColor);
    pp.unit(QStringLiteral("m"), false, baseColor);
    pp.ticks(tickText, true, visColor, &vis);
    pp.unit(QStringLiteral("km"), true, visColor);
}

void paintCloudCoverFog(QPainter &p, const Layout &layout, const Forecast &f)
{
    PanelPainter pp(p, layout, f, Panel::CloudCoverFog, { 0, 4, 1 });
    pp.background();
    const QRect r = pp.rect();
    const QColor cloud = QColor::fromRgba(markStyle(Mark::Cloud).color);
    const QColor fog = QColor::fromRgba(markStyle(Mark::Fog).color);
    p.save();
    p.setClipRect(r);
    for (int h = 0; h <= meteogram::forecastHours; ++h) {
        const HourlyWeather &w = f.hours[h];
        const double values[] = { w.cloudHigh, w.cloudMid, w.cloudLow, w.fog };
        // Row 0 is high cloud at the top, from y(4) to y(3), and row 3 is fog at the bottom.
        // Opacity is the cover percentage scaled to at most 0.85, so 50 % gives 0.425.
        for (int row = 0; row < 4; ++row) {
            QColor c = row == 3 ? fog : cloud;
            c.setAlphaF(float(std::clamp(values[row] / 100.0, 0.0, 1.0) * 0.85));
            const QRectF cell(
                QPointF(pp.x(h - 0.5), pp.y(4 - row)), QPointF(pp.x(h + 0.5), pp.y(3 - row)));
            p.fillRect(cell, c);
        }
    }
    p.restore();
    // The grid is drawn after the cells, so its lines stay visible over dense cloud.
    pp.grid();
    pp.frame();
    p.save();
    p.setFont(meteogram::font(9));
    p.setPen(QColor::fromRgba(meteogram::colors::axisText));
    static const char *names[] = { "high", "mid", "low", "fog" };
    for (int row = 0; row < 4; ++row) {
        const QRectF box(
            QPointF(r.right() + 5, pp.y(4 - row)), QPointF(layout.width() - 2, pp.y(3 - row)));
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(names[row]));
    }
    p.restore();
}

void paintTimeAxis(QPainter &p, const Layout &layout, const Forecast &f)
{
    const QRect axis = layout.timeAxisRect();
    p.save();
    p.setPen(QColor::fromRgba(meteogram::colors::axisText));
    const int runHour = f.runStart.time().hour();
    for (int h = 0; h <= meteogram::forecastHours; ++h) {
        const int hod = (runHour + h) % 24;
        if (hod % 6 != 0)
            continue;
        const QDateTime when = f.runStart.addSecs(h * 3600);
        const bool midnight = hod == 0;
        p.setFont(meteogram::font(9, midnight));
        // Midnight labels show day and month in bold; the other six-hourly labels show the
        // two-digit hour.
        const QString text = midnight ? when.toString(QStringLiteral("dd.MM"))
                                      : QStringLiteral("%1").arg(hod, 2, 10, QLatin1Char('0'));
        p.drawText(QRectF(layout.xForHour(h) - 20, axis.top() + 2, 40, axis.height() - 4),
            Qt::AlignCenter, text);
    }
    p.setFont(meteogram::font(9));
    p.drawText(QRectF(layout.plotRight() + 22, axis.top() + 2, 40, axis.height() - 4),
        Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("UTC"));
    p.restore();
}

} // namespace

QImage paintMeteogram(const Forecast &forecast, const Layout &layout)
{
    // RGB32 has no alpha, so the background fill sets every pixel.
    QImage img(layout.pictureSize(), QImage::Format_RGB32);
    img.fill(QColor::fromRgba(meteogram::colors::background));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintHeader(p, forecast, layout);
    // From here on, layout rectangles count from below the header band.
    p.translate(0, meteogram::headerHeight);
    paintTemperature(p, layout, forecast);
    paintPrecipitation(p, layout, forecast);
    paintPressure(p, layout, forecast);
    paintWindSpeed(p, layout, forecast);
    paintWindDirection(p, layout, forecast);
    paintCloudBaseVisibility(p, layout, forecast);
    paintCloudCoverFog(p, layout, forecast);
    paintTimeAxis(p, layout, forecast);
    // The painter is ended before the image is returned.
    p.end();
    return img;
}

} // namespace skyfold::demo
