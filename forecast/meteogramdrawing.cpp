/*
 * Renders a point forecast into a meteogram image of stacked panels, with a header and a time
 * axis, and records where each part landed. drawMeteogram clamps the pixel ratio and canvas size,
 * and Drawing computes its layout once with layOutCanvas. layOutCanvas tries column ranges around
 * the covered rectangles and uses RowPacker to spread the header, the panels and the axis over the
 * free vertical stretches, giving up the header details and then panels until something fits.
 * Drawing::run then fills DrawnMeteogram in a fixed order: geometry, the hour scale, night
 * shading, each shown panel through its painter, the time axis and finally the header. The panel
 * painters share Plot to turn values into pixels, and record the x ranges they inked as Traces,
 * which are merged once a panel is done.
 */
#include "forecast/meteogramdrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "forecast/hourvalues.h"
#include "forecast/placetime.h"
#include "forecast/timeframe.h"
#include "forecast/valueaxis.h"

namespace skyfold::meteogram {

using point::PointForecast;
using point::TimeSeries;
using PS = point::Series;

namespace {

// Returned for values that are missing or outside the frame; arithmetic on it stays NaN, so
// present() rejects anything computed from it.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// --- layout (logical pixels) ---------------------------------------------------

constexpr int leftScale = 40; // the tick labels left of a plot
constexpr int rightScale = 39; // and right of it
// Layout::plotWidth reserves this instead of rightScale once rightScales is false, so the plot
// reaches closer to the right edge.
constexpr int bareRight = 8; // right of a plot without its right scales
// The header's height with its details line; headerTitleOnly replaces it once the details give
// way.
constexpr int headerHeight = 40;
constexpr int headerTitleOnly = 22;
constexpr int headerGap = 2;
// A panel's caption strip sits above its plot and counts in the panel's row, so the plot's height
// is the row height minus this.
constexpr int captionStrip = 16;
constexpr int panelGap = 6;
constexpr int axisHeight = 36;
// The plots' heights on the default canvas, and the least at which each
// still reads.
constexpr std::array<int, panelCount> nominalPlot = { 134, 96, 70, 80, 34, 96, 84 };
// A panel whose plot cannot get at least this height in its stretch makes that spread fail in
// RowPacker::fit.
constexpr std::array<int, panelCount> leastPlot = { 64, 44, 36, 40, 22, 56, 40 };
// At this many pixels an hour a plot counts as full width: a layout's width share is plotWidth /
// (nominalHourWidth * horizonHours).
constexpr double nominalHourWidth = 8;
// The least plot of clouds and fog that also shows the humidity.
constexpr int humidityPlotHeight = 60;
// The last hour's dot or bar stays clear of the right frame by this much.
constexpr double lastHourInset = 4;
// Below four pixels an hour the right scales and the right-hand units are dropped to give the plot
// that width.
constexpr int leastPlotWidth = 4 * horizonHours;
// A floating button's focus ring and shadow reach this far beyond it.
constexpr int clearance = 6;
// Smaller areas show the drawing shrunk; larger ones are not drawn larger
// than a texture may be.
constexpr QSize leastCanvas { 200, 160 };
// drawMeteogram caps each logical side at this divided by the pixel ratio, e.g. 4096 logical
// pixels at ratio 2.
constexpr int mostDevicePixels = 8192;

// The header, its gap, every caption strip, the gaps between panels, the nominal plots and the
// axis must add up to drawnSize's height; changing one of these heights without another stops the
// build here.
static_assert(headerHeight + headerGap + panelCount * captionStrip + (panelCount - 1) * panelGap +
        [] {
            int s = 0;
            for (int h : nominalPlot)
                s += h;
            return s;
        }()
        + axisHeight
    == drawnSize.height());

// Where everything goes on a canvas: the columns drawn in, and the rows.
struct Layout
{
    // The clamped canvas size, copied to the output and used for the image.
    QSize size;
    int left = 0; // the columns drawn in: left .. right - 1
    int right = 0;
    // False when the header shrinks to its title row; header() then leaves the details undrawn and
    // clears them in the output.
    bool headerDetails = true;
    // Decided per column range: false when plotWidth with the right scales would be under
    // leastPlotWidth, which also makes labels() and captionBox() skip the right side.
    bool rightScales = true;
    QRect header;
    std::array<QRect, panelCount> panels {}; // null where a panel gave way
    QRect timeAxis;

    // The left tick labels take leftScale columns at the left of the drawn columns, so every plot
    // starts that far in.
    int plotLeft() const { return left + leftScale; }
    // Example: columns 0 to 400 with right scales give 400 − 39 − 40 = 321 plot columns.
    int plotWidth() const { return right - (rightScales ? rightScale : bareRight) - plotLeft(); }
};

// The rows top to bottom (header, panels, time axis) and the vertical
// stretches free of covered rectangles; the rows are spread over the
// stretches in order, each whole within one, and the panels share what is
// left of each stretch by their usual heights.
class RowPacker
{
public:
    // One row of the stack: a fixed height, plus for a panel a plot that grows with the stretch.
    struct Row
    {
        int fixed; // header, caption strip or axis
        int panel = -1; // the panel, whose plot takes the stretch's rest
    };

    // Rows stay in the given order and are handed to the stretches in sequence, so the stretches
    // must run top to bottom, as freeStretches returns them.
    RowPacker(QList<Row> rows, QList<std::pair<int, int>> stretches)
        : m_rows(std::move(rows))
        , m_stretches(std::move(stretches))
    { }

    // The best spread: the least share of its usual height any plot gets
    // (0 when none fits), and each row's top and height.
    struct Result
    {
        double quality = 0;
        // Top and height of each row in row order; empty when no spread fits.
        QList<std::pair<int, int>> rows;
    };
    // Tries every way to cut the rows into consecutive groups, one group per stretch, and keeps
    // the cut whose worst plot share is largest; with no stretches it returns quality 0 and no
    // rows.
    Result best()
    {
        if (m_stretches.isEmpty())
            return {};
        // m_cuts[k] is the first row of stretch k and the last entry marks the end of the rows, so
        // stretch k holds rows m_cuts[k] up to m_cuts[k + 1].
        m_cuts.assign(size_t(m_stretches.size()) + 1, 0);
        m_cuts.back() = int(m_rows.size());
        // Starting at infinity lets the first stretch's own share decide the minimum.
        spread(0, 0, std::numeric_limits<double>::infinity());
        return m_best;
    }

private:
    // Two pixels after the header, six between two panels, and none before the axis, which only
    // ever follows a panel.
    static int gapBefore(const Row &previous, const Row &row)
    {
        if (previous.panel < 0)
            return headerGap; // after the header
        return row.panel < 0 ? 0 : panelGap;
    }

    // Rows [from, to) in one stretch: the least share, or -1 when they do
    // not fit; with `out`, their places.
    double fit(int from, int to, std::pair<int, int> stretch,
        QList<std::pair<int, int>> *out = nullptr) const
    {
        // fixed sums the fixed heights and the gaps between the rows; least and usual sum the
        // least and nominal plot heights of the panels among them.
        int fixed = 0;
        int least = 0;
        double usual = 0;
        for (int i = from; i < to; ++i) {
            const Row &r = m_rows[i];
            fixed += r.fixed + (i > from ? gapBefore(m_rows[i - 1], r) : 0);
            if (r.panel >= 0) {
                least += leastPlot[size_t(r.panel)];
                usual += nominalPlot[size_t(r.panel)];
            }
        }
        const int room = stretch.second - stretch.first - fixed;
        // An empty range always fits and reports infinity, so a stretch may hold no rows without
        // lowering the quality.
        if (from < to && room < least)
            return -1;
        // Each plot its usual height times one share, but at least its
        // least: the share that fills the room.
        double share = usual > 0 ? room / usual : std::numeric_limits<double>::infinity();
        // Panels that would fall under their least height at the current share are pinned there,
        // and the rest divide the remaining room by nominal height, until the share settles.
        // Example: room 100 for panels of nominal 134 (least 64) and 34 (least 22): share 100/168
        // ≈ 0.595 gives the second 20.2 < 22, so it is pinned at 22 and the first gets (100 −
        // 22)/134 ≈ 0.582, i.e. 78 pixels; the next round changes nothing.
        for (int round = 0; round < panelCount && usual > 0; ++round) {
            double boundLeast = 0;
            double freeUsual = 0;
            for (int i = from; i < to; ++i) {
                const int p = m_rows[i].panel;
                if (p < 0)
                    continue;
                if (share * nominalPlot[size_t(p)] < leastPlot[size_t(p)])
                    boundLeast += leastPlot[size_t(p)];
                else
                    freeUsual += nominalPlot[size_t(p)];
            }
            // With every panel pinned, the share is left as it was and the loop stops at the next
            // check.
            const double next = freeUsual > 0 ? (room - boundLeast) / freeUsual : share;
            if (std::abs(next - share) < 1e-9)
                break;
            share = next;
        }
        // The least share any panel gets, infinity for a range without panels.
        double quality = std::numeric_limits<double>::infinity();
        double placed = 0;
        int y = stretch.first;
        for (int i = from; i < to; ++i) {
            const Row &r = m_rows[i];
            if (i > from)
                y += gapBefore(m_rows[i - 1], r);
            int h = r.fixed;
            if (r.panel >= 0) {
                const double plot = std::max<double>(
                    leastPlot[size_t(r.panel)], share * nominalPlot[size_t(r.panel)]);
                quality = std::min(quality, plot / nominalPlot[size_t(r.panel)]);
                // Whole pixels that add up to the room.
                h += int(std::lround(placed + plot) - std::lround(placed));
                placed += plot;
            }
            // Places are appended in row order, so calling fit once per stretch in order builds a
            // single list for all rows.
            if (out)
                out->append({ y, h });
            y += h;
        }
        return quality;
    }

    // Recursive search: stretch is the one being filled, from its first row, and quality the worst
    // share of the stretches before it.
    void spread(qsizetype stretch, int from, double quality)
    {
        // The last stretch takes every remaining row, which completes one cut.
        if (stretch == m_stretches.size() - 1) {
            const double q = std::min(quality, fit(from, int(m_rows.size()), m_stretches.last()));
            // Only a strictly better spread replaces the best, so among equal ones the first found
            // is kept, and that is the one whose earlier stretches hold fewer rows.
            if (q > m_best.quality) {
                m_cuts[size_t(stretch)] = from;
                m_best.quality = q;
                m_best.rows.clear();
                // Places are rebuilt only for an improving cut, by re-running fit with the output
                // list over every stretch.
                for (qsizetype k = 0; k < m_stretches.size(); ++k)
                    fit(m_cuts[size_t(k)], m_cuts[size_t(k) + 1], m_stretches[k], &m_best.rows);
            }
            return;
        }
        // to starts at from, so each stretch may also be left empty.
        for (int to = from; to <= m_rows.size(); ++to) {
            const double q = fit(from, to, m_stretches[stretch]);
            if (q < 0)
                break; // more rows fit no better
            m_cuts[size_t(stretch)] = from;
            m_cuts[size_t(stretch) + 1] = to;
            spread(stretch + 1, to, std::min(quality, q));
        }
    }

    QList<Row> m_rows;
    QList<std::pair<int, int>> m_stretches;
    // Cut points of the spread being explored; entries are overwritten as the search backtracks,
    // while m_best keeps its own copy of the rows.
    std::vector<int> m_cuts;
    Result m_best;
};

// The stretches of [0, height) that no rectangle overlapping the columns
// [left, right) covers.
QList<std::pair<int, int>> freeStretches(
    const QList<QRect> &covered, int left, int right, int height)
{
    // Only rectangles that reach into the columns block rows; each blocks the half-open span [top,
    // bottom + 1).
    QList<std::pair<int, int>> blocked;
    for (const QRect &r : covered) {
        if (r.right() >= left && r.left() < right)
            blocked.append({ r.top(), r.bottom() + 1 });
    }
    // Sorting by top lets overlapping spans be swept in one pass.
    std::sort(blocked.begin(), blocked.end());
    QList<std::pair<int, int>> out;
    int y = 0;
    // Example: height 400 with blocked spans [100, 150) and [120, 200) leaves [0, 100) and [200,
    // 400).
    for (const auto &[top, bottom] : blocked) {
        if (top > y)
            out.append({ y, top });
        // max keeps a span nested inside an earlier one from moving y back up.
        y = std::max(y, bottom);
    }
    if (y < height)
        out.append({ y, height });
    return out;
}

// The layout of a canvas: the columns and rows that give every plot the
// most of its usual width and height, around the covered rectangles, with
// the fewest parts given up.
Layout layOutCanvas(const Canvas &canvas)
{
    const QSize size = canvas.size;
    QList<QRect> covered;
    for (const QRect &r : canvas.covered) {
        // Each rectangle grows by the clearance on every side and is cut to the canvas; one left
        // empty is dropped.
        const QRect c = r.adjusted(-clearance, -clearance, clearance, clearance)
                            .intersected(QRect(QPoint(0, 0), size));
        if (!c.isEmpty())
            covered.append(c);
    }
    // The columns may stop short of the rectangles at either side.
    QList<int> lefts { 0 };
    QList<int> rights { size.width() };
    for (const QRect &r : covered) {
        // A rectangle in the left half offers its right edge as a start for the columns, one in
        // the right half its left edge as an end; every pairing of start and end is tried.
        if (r.center().x() < size.width() / 2)
            lefts.append(r.right() + 1);
        else
            rights.append(r.left());
    }

    // Tries every start and end column against one list of rows and returns the best-scoring
    // layout and whether any scored above zero. givenWay 0 keeps everything, 1 drops the header
    // details, and each step beyond also drops the next panel in panelsGivingWay.
    const auto attempt = [&](int givenWay, bool ignoreCovered) {
        Layout best;
        double bestScore = 0;
        double bestArea = 0;
        QList<RowPacker::Row> rows;
        const bool details = givenWay == 0;
        rows.append(RowPacker::Row { details ? headerHeight : headerTitleOnly });
        for (int i = 0; i < panelCount; ++i) {
            // The first givenWay − 1 entries of panelsGivingWay are left out of the rows; the
            // others keep allPanels' order.
            const auto gone = std::find(panelsGivingWay.begin(),
                panelsGivingWay.begin() + std::max(0, givenWay - 1), allPanels[size_t(i)]);
            if (gone == panelsGivingWay.begin() + std::max(0, givenWay - 1))
                rows.append(RowPacker::Row { captionStrip, i });
        }
        rows.append(RowPacker::Row { axisHeight });
        // With ignoreCovered the whole width is one column range and the whole height one stretch,
        // so the drawing may lie under the rectangles.
        for (int left : ignoreCovered ? QList<int> { 0 } : lefts) {
            for (int right : ignoreCovered ? QList<int> { size.width() } : rights) {
                Layout l;
                l.size = size;
                l.left = left;
                l.right = right;
                l.headerDetails = details;
                // rightScales is settled before the width check, so a plot too narrow for the
                // right scales is measured with the smaller bareRight margin.
                l.rightScales = l.plotWidth() >= leastPlotWidth;
                // With fewer columns than hours the hours cannot be told apart, so this column
                // range is skipped.
                if (l.plotWidth() < horizonHours)
                    continue;
                RowPacker packer(rows,
                    ignoreCovered ? QList<std::pair<int, int>> { { 0, size.height() } }
                                  : freeStretches(covered, left, right, size.height()));
                const RowPacker::Result spread = packer.best();
                if (spread.quality <= 0)
                    continue;
                // The layout scores the worse of its height share and its width share; a plot half
                // as wide as nominalHourWidth * horizonHours scores at most 0.5.
                const double score
                    = std::min(spread.quality, l.plotWidth() / (nominalHourWidth * horizonHours));
                double area = 0;
                // The plot area of the panel rows, caption strips excluded, breaks ties between
                // equal scores.
                for (qsizetype i = 1; i + 1 < rows.size(); ++i)
                    area += double(spread.rows[i].second - captionStrip) * l.plotWidth();
                // An equal score needs strictly more area to win, so among fully equal layouts the
                // earlier column pairing stays.
                if (score < bestScore || (score == bestScore && area <= bestArea))
                    continue;
                bestScore = score;
                bestArea = area;
                const auto rect = [&](qsizetype row) {
                    return QRect(
                        left, spread.rows[row].first, right - left, spread.rows[row].second);
                };
                l.header = rect(0);
                for (qsizetype i = 1; i + 1 < rows.size(); ++i)
                    l.panels[size_t(rows[i].panel)] = rect(i);
                l.timeAxis = rect(rows.size() - 1);
                best = l;
            }
        }
        // When nothing scored above zero, best is still a default Layout and ok is false.
        return std::pair { best, bestScore > 0 };
    };
    // Levels are tried in order, so the first level that fits anywhere wins, even if a deeper one
    // would score higher.
    for (int givenWay = 0; givenWay <= panelCount; ++givenWay) {
        if (auto [l, ok] = attempt(givenWay, false); ok)
            return l;
    }
    // Too small even for the temperature beside the rectangles: it goes
    // under them rather than nowhere.
    for (int givenWay = 0; givenWay <= panelCount; ++givenWay) {
        if (auto [l, ok] = attempt(givenWay, true); ok)
            return l;
    }
    // Whatever the full-canvas attempt with the most given way returns, which is a default Layout
    // if even that fails.
    return attempt(panelCount, true).first;
}

// --- helpers ------------------------------------------------------------------

QColor rgba(QRgb c)
{
    return QColor::fromRgba(c);
}

QColor styleColor(Series s)
{
    return rgba(seriesStyle(s).color);
}

QPen stylePen(Series s)
{
    const SeriesStyle st = seriesStyle(s);
    // Round joins cost a curve at every hour; at these widths a mitre looks
    // the same.
    QPen pen(rgba(st.color), st.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt measures dash patterns in pen widths: dashes are 3 on and 2 off, dots 1 on and 2 off.
    if (st.pen == Qt::DashLine) {
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern({ 3.0, 2.0 });
    } else if (st.pen == Qt::DotLine) {
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern({ 1.0, 2.0 });
    }
    return pen;
}

// The service's fill value (about -3.3e8) stands for "none" where a parser
// has not already made it NaN.
bool present(double v)
{
    return std::isfinite(v) && v > -1e6;
}

// Tick labels and coordinates drop the zeros a fixed count of decimals
// would add.
QString number(double v, int decimals = 0)
{
    return hours::number(v, decimals, hours::Decimals::Trimmed);
}

QString weekday(int dayOfWeek)
{
    static const char16_t *const names[] = { u"пн", u"вт", u"ср", u"чт", u"пт", u"сб", u"вс" };
    // QDate numbers the days 1 for Monday to 7 for Sunday; clamping keeps any other value inside
    // the table.
    return QString::fromUtf16(names[std::clamp(dayOfWeek, 1, 7) - 1]);
}

// Merges the stretches a series inked, so that a gap in the data shows as a
// gap between ranges. Bars one pixel apart count as touching.
QList<XRange> merged(QList<XRange> ranges)
{
    // Sorted by start so one pass merges; [10, 13] and [15, 18] become [10, 18] because 15 ≤ 13 +
    // 2, while a range starting at 15.5 stays apart.
    std::sort(ranges.begin(), ranges.end(),
        [](const XRange &a, const XRange &b) { return a.from < b.from; });
    QList<XRange> out;
    for (const XRange &r : ranges) {
        if (!out.isEmpty() && r.from <= out.last().to + 2.0)
            out.last().to = std::max(out.last().to, r.to);
        else
            out.append(r);
    }
    return out;
}

// Starts empty, with lo at infinity and hi at minus infinity, so valid() is false until take has
// seen a value.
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

// --- the painter ----------------------------------------------------------------

class Drawing
{
public:
    // Members are initialised in declaration order: m_place gets its zone before m_frame reads it,
    // and m_tickFont exists before m_tickMetrics measures it. The forecast and the output are held
    // by reference and must outlive the Drawing.
    Drawing(const PointForecast &f, const Place &place, qreal dpr, const Canvas &canvas,
        DrawnMeteogram &out)
        : m_f(f)
        , m_place(withZone(place))
        , m_dpr(dpr)
        , m_layout(layOutCanvas(canvas))
        , m_out(out)
        , m_tickFont(font(10))
        , m_tickMetrics(m_tickFont)
        , m_frame(f, m_place.zone, horizonHours)
    { }

    // The order matters: layOut gives the plot width that timeFrame divides into hours, nights
    // needs x() and must come before the panel backgrounds, and the painter pointer is only valid
    // until p.end().
    void run()
    {
        layOut();
        timeFrame();
        // The image is sized in device pixels; with the ratio set, everything below is drawn in
        // logical pixels.
        m_out.image = QImage(m_layout.size * m_dpr, QImage::Format_ARGB32_Premultiplied);
        m_out.image.setDevicePixelRatio(m_dpr);
        m_out.image.fill(rgba(colors::background));
        QPainter p(&m_out.image);
        // m_p points at this local painter, so no drawing method may be called outside run().
        m_p = &p;
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);

        nights();
        using Painter = void (Drawing::*)(DrawnPanel &);
        // Indexed like allPanels and m_out.panels, so the painters must stay in that panel order.
        static constexpr std::array<Painter, panelCount> painters
            = { &Drawing::temperature, &Drawing::precipitation, &Drawing::pressure, &Drawing::wind,
                  &Drawing::windDirection, &Drawing::cloudBase, &Drawing::cloudCover };
        for (size_t i = 0; i < panelCount; ++i) {
            DrawnPanel &panel = m_out.panels[i];
            // Panels that gave way have a null rect and are neither drawn nor traced.
            if (!panel.shown())
                continue;
            panelBackground(panel);
            (this->*painters[i])(panel);
            // The note goes over the plot before its frame and caption, and only when the source
            // has none of the panel's series.
            if (!givesAny(panel.panel))
                note(panel);
            frame(panel);
            captionBox(panel);
            // Merging after the panel is painted joins per-hour ranges into the continuous spans
            // each series inked.
            for (Trace &t : panel.traces)
                t.ranges = merged(t.ranges);
        }
        timeAxis();
        header();
        p.end();
    }

private:
    // --- layout and time ---

    void layOut()
    {
        m_out.size = m_layout.size;
        m_out.headerRect = m_layout.header;
        m_out.rightScales = m_layout.rightScales;
        for (size_t i = 0; i < panelCount; ++i) {
            DrawnPanel &d = m_out.panels[i];
            d.panel = allPanels[i];
            d.caption = caption(d.panel);
            d.rect = m_layout.panels[i];
            // A panel that gave way keeps its id and caption but gets no plot rect.
            if (d.rect.isNull())
                continue;
            // The plot is the panel's row below its caption strip, across the columns every plot
            // shares.
            d.plotRect = QRect(m_layout.plotLeft(), d.rect.top() + captionStrip,
                m_layout.plotWidth(), d.rect.height() - captionStrip);
        }
        m_out.timeAxisRect = m_layout.timeAxis;
        // Half a pixel in, so that x() lands on the centres of pixel columns.
        m_out.axisX = m_layout.plotLeft() + 0.5;
    }

    void timeFrame()
    {
        // With an invalid frame the hour scale stays unset; grid and timeAxis also skip their hour
        // lines in that case.
        if (!m_frame.isValid())
            return;
        // The last hour half an hour (at least a few pixels) inside the
        // right frame.
        const int hours = m_frame.hours();
        m_out.hours = hours;
        m_out.axisStart = m_frame.localHours().first();
        const double span = m_layout.plotWidth() - 1;
        // Example: a span of 480 over 48 hours gives min(480/48.5, 476/48) ≈ 9.90; a span of 100
        // gives min(2.06, 2.0) = 2.0, where the four-pixel inset decides.
        m_out.hourWidth = std::min(span / (hours + 0.5), (span - lastHourInset) / hours);
    }

    // Value i of the series, NaN where it is missing or off the axis.
    double at(const TimeSeries *s, qsizetype i) const
    {
        if (!s || i < 0 || i >= s->values.size())
            return nan;
        const qint64 t = s->timeAt(i);
        const double v = s->values[i];
        // A value stamped exactly at the frame's start is left out, one stamped at its end is
        // kept.
        return t > m_frame.start() && t <= m_frame.end() && present(v) ? v : nan;
    }

    // The values of a series on the axis: the scales fit what is drawn.
    void extend(MinMax &range, const TimeSeries *s, double scale = 1.0) const
    {
        // Scaled after filtering, so the range matches what line() draws with the same scale.
        for (qsizetype i = 0; s && i < s->values.size(); ++i) {
            if (const double v = at(s, i); present(v))
                range.take(v * scale);
        }
    }

    // The centre of the pixel column of a moment.
    double x(qint64 t) const
    {
        // Example: a moment 90 minutes after the frame's start lies 1.5 hour widths right of
        // axisX.
        return m_out.axisX + double(t - m_frame.start()) / 3600.0 * m_out.hourWidth;
    }

    // --- crisp primitives ---

    double snap(double v) const { return std::round(v * m_dpr) / m_dpr; }
    // At least one device pixel: a one-pixel line at ratio 1.5 becomes 2 device pixels, 1.33
    // logical.
    double deviceWidth(double logical) const
    {
        return std::max(1.0, std::round(logical * m_dpr)) / m_dpr;
    }

    void fill(const QRectF &r, const QColor &c)
    {
        // Edges snap to device pixels, and the right and bottom are pushed out so the fill keeps
        // at least one device pixel each way.
        const double l = snap(r.left());
        const double t = snap(r.top());
        const double rr = std::max(snap(r.right()), l + 1 / m_dpr);
        const double b = std::max(snap(r.bottom()), t + 1 / m_dpr);
        m_p->fillRect(QRectF(QPointF(l, t), QPointF(rr, b)), c);
    }
    // A line whose centre is at the given logical coordinate.
    void hline(double yCentre, double x0, double x1, const QColor &c, double w = 1)
    {
        const double dw = deviceWidth(w);
        // The top is rounded to a device row so the line covers whole rows: a one-pixel line
        // centred at 10.5 at ratio 1 fills row 10.
        const double top = std::round((yCentre - dw / 2) * m_dpr) / m_dpr;
        m_p->fillRect(QRectF(QPointF(snap(x0), top), QPointF(snap(x1), top + dw)), c);
    }
    void vline(double xCentre, double y0, double y1, const QColor &c, double w = 1)
    {
        const double dw = deviceWidth(w);
        // As in hline, the left edge is rounded to a device column so the line covers whole
        // columns.
        const double left = std::round((xCentre - dw / 2) * m_dpr) / m_dpr;
        m_p->fillRect(QRectF(QPointF(left, snap(y0)), QPointF(left + dw, snap(y1))), c);
    }

    // --- panels ---

    struct Plot
    {
        // The output panel that trace() appends to; a Plot is made per painter call and lives no
        // longer.
        DrawnPanel *panel;
        QRectF area; // the plot's pixels
        ValueAxis axis;
        // Maps a value on the plot's own axis; the overload below takes a second axis, such as a
        // percent scale, that shares the same pixels.
        double y(double v) const { return y(axis, v); }
        // Far off the axis a value stays just beyond the clipped plot, so
        // that paths never carry coordinates the rasteriser chokes on.
        double y(const ValueAxis &a, double v) const
        {
            // Example: in a plot 100 high at top 0, share 0 maps to 99.5 and share 1 to 0.5; a
            // share clamped to −1 or 2 lands about one plot height beyond, and NaN lands on the
            // bottom edge.
            const double share = std::clamp(a.share(v), -1.0, 2.0);
            return area.bottom() - 0.5 - (std::isnan(share) ? 0.0 : share) * (area.height() - 1);
        }
        // Finds the series' trace or appends one; an append may move the existing traces, so a
        // reference from an earlier call stays valid only until another series is added.
        Trace &trace(Series s)
        {
            for (Trace &t : panel->traces) {
                if (t.series == s)
                    return t;
            }
            panel->traces.append(Trace { s, {} });
            return panel->traces.last();
        }
    };

    Plot plot(DrawnPanel &panel, ValueAxis axis)
    {
        // Converting the integer rect keeps its edges; the QRectF's bottom is top + height.
        return Plot { &panel, QRectF(panel.plotRect), std::move(axis) };
    }

    void nights()
    {
        // Each night the frame reports for the place's location becomes an x range on the hour
        // scale.
        for (const auto &[from, to] : m_frame.nights(m_place.location))
            m_out.nights.append(XRange { x(from), x(to) });
    }

    void panelBackground(DrawnPanel &panel)
    {
        const QRectF area(panel.plotRect);
        const QColor night = styleColor(Series::Night);
        // Night shading goes down first, so every other mark lies on top of it.
        for (const XRange &n : m_out.nights)
            fill(QRectF(QPointF(n.from, area.top()), QPointF(n.to, area.bottom())), night);
    }

    // Grid lines of the axis and of every six local hours, then the labels.
    void grid(const Plot &pl, bool horizontal = true)
    {
        const QRectF &a = pl.area;
        if (horizontal) {
            // The axis' ticks go to the output whether or not their labels later find room.
            pl.panel->ticks = pl.axis.ticks;
            for (double v : pl.axis.ticks)
                hline(pl.y(v), a.left() + 1, a.right() - 1, rgba(colors::grid));
        }
        if (!m_frame.isValid())
            return;
        // h runs up to hours inclusive, so a six-hour mark at the frame's end is drawn too.
        for (int h = 0; h <= m_frame.hours(); ++h) {
            const QDateTime &local = m_frame.localHours()[h];
            if (!TimeFrame::sixHourMark(local))
                continue;
            const bool midnight = local.time().hour() == 0;
            // Midnight lines use the darker midnight colour, the other six-hour lines the grid
            // colour.
            vline(x(m_frame.start() + h * 3600), a.top(), a.bottom(),
                rgba(midnight ? colors::gridMidnight : colors::grid));
        }
    }

    void frame(const DrawnPanel &panel)
    {
        const QRectF a(panel.plotRect);
        const QColor c = rgba(colors::frame);
        // Centres half a pixel inside the plot, so each edge fills its outermost pixel row or
        // column.
        hline(a.top() + 0.5, a.left(), a.right(), c);
        hline(a.bottom() - 0.5, a.left(), a.right(), c);
        vline(a.left() + 0.5, a.top(), a.bottom(), c);
        vline(a.right() - 0.5, a.top(), a.bottom(), c);
    }

    // Tick labels beside the plot, kept within the plot's height and apart
    // from each other; the ones that would collide are left out.
    void labels(const Plot &pl, const ValueAxis &axis, bool right,
        const std::function<QString(double)> &text = {})
    {
        // Right-hand labels disappear together with the right scales.
        if (right && !m_layout.rightScales)
            return;
        m_p->setFont(m_tickFont);
        m_p->setPen(rgba(colors::axisText));
        // Digits are placed by their ink, the cap height, so that the end
        // labels stay level with the plot's edges and neighbours can be close.
        const double cap = m_tickMetrics.capHeight();
        QList<QRectF> placed;
        for (double v : axis.ticks) {
            const QString s = text ? text(v) : number(v, axis.decimals);
            if (s.isEmpty())
                continue;
            const double w = m_tickMetrics.horizontalAdvance(s);
            // Clamping the centre to half a cap height inside the plot keeps the digits of the end
            // ticks level with the plot's edges.
            const double cy
                = std::clamp(pl.y(axis, v), pl.area.top() + cap / 2, pl.area.bottom() - cap / 2);
            // Left labels end three pixels before the plot, right labels start three pixels after
            // it.
            const QRectF ink = right ? QRectF(pl.area.right() + 3, cy - cap / 2, w, cap)
                                     : QRectF(pl.area.left() - 3 - w, cy - cap / 2, w, cap);
            // Neighbours need three pixels between their ink vertically; a clashing tick is
            // skipped, so earlier ticks in axis.ticks win.
            const bool clash = std::any_of(placed.begin(), placed.end(),
                [&](const QRectF &o) { return o.adjusted(0, -3, 0, 3).intersects(ink); });
            if (clash)
                continue;
            placed.append(ink);
            // The ink box's bottom is the baseline, so the cap height fills the box.
            m_p->drawText(QPointF(ink.left(), ink.bottom()), s);
        }
    }

    // Whether the answer has any series the panel draws (all of them may
    // still hold gaps only).
    bool givesAny(Panel panel) const
    {
        const auto any = [this](std::initializer_list<PS> keys) {
            // A non-null pointer from get means the series is in the answer, even if every value
            // is missing.
            return std::any_of(keys.begin(), keys.end(), [this](PS k) { return m_f.get(k); });
        };
        switch (panel) {
        case Panel::Temperature:
            // The temperature panel also counts the source's likely-range bands as data.
            return any({ PS::AirTemperature, PS::AirTemperatureMin, PS::AirTemperatureMax,
                       PS::DewPoint, PS::FeelsLike, PS::GroundTemperatureMin,
                       PS::GroundTemperatureMax })
                || m_f.temperatureBandLow || m_f.temperatureBandHigh;
        case Panel::Precipitation:
            return any({ PS::Precipitation, PS::PrecipitationMax, PS::PrecipitationProbability,
                PS::Storm });
        case Panel::Pressure:
            return any({ PS::SeaLevelPressure });
        case Panel::WindSpeed:
            return any({ PS::WindSpeed, PS::WindGust });
        case Panel::WindDirection:
            return any({ PS::WindDirection });
        case Panel::CloudBaseVisibility:
            return any({ PS::Visibility, PS::CloudBase01, PS::CloudBase25, PS::CloudBase45,
                PS::CloudBase65, PS::CloudBase79, PS::CloudTop });
        case Panel::CloudCoverFog:
            return any({ PS::CloudHigh, PS::CloudMid, PS::CloudLow, PS::CloudVeryLow,
                PS::CloudTotal, PS::Fog });
        }
        // Only reached for a value outside the listed panels, which is treated as having data.
        return true;
    }

    // A panel of quantities the source does not give says so, rather than
    // look like a forecast of none.
    void note(DrawnPanel &panel)
    {
        // Kept in the output as well as drawn centred in the plot.
        panel.note = QStringLiteral("Источник не даёт этих данных");
        m_p->setFont(font(12));
        m_p->setPen(QColor(0x60, 0x60, 0x60));
        m_p->drawText(QRectF(panel.plotRect), Qt::AlignCenter, panel.note);
    }

    // The caption as the masks draw it, and the units beside it.
    void captionBox(DrawnPanel &panel)
    {
        const QFont f = font(10, true);
        const QFontMetricsF fm(f);
        // The box is ten pixels wider than the caption, rounded up to a whole pixel.
        const double w = std::ceil(fm.horizontalAdvance(panel.caption)) + 10;
        // The half-pixel offsets put the one-pixel border on pixel centres.
        const QRectF box(m_layout.left + 2.5, panel.rect.top() + 1.5, w, captionStrip - 3);
        m_p->setFont(f);
        m_p->setPen(QPen(QColor(0x60, 0x7D, 0x8B, 150), 1));
        m_p->setBrush(QColor(255, 255, 255, 165));
        m_p->drawRoundedRect(box, 3, 3);
        m_p->setPen(QColor(0x26, 0x32, 0x38, 235));
        m_p->drawText(box, Qt::AlignCenter, panel.caption);
        panel.captionRect = box.toAlignedRect();

        auto [left, right] = units(panel.panel);
        // When the humidity line is drawn, the right-hand unit names fog and humidity together.
        if (showsHumidity(panel))
            right = QStringLiteral("туман, влажность, %");
        m_p->setFont(m_tickFont);
        m_p->setPen(rgba(colors::axisText));
        const QRectF strip(panel.rect.left(), panel.rect.top(), panel.rect.width(), captionStrip);
        // The left unit starts six pixels after the caption box; the right unit is drawn only with
        // the right scales and only if it stays eight pixels clear of what is already on the left.
        double used = box.right() + 6;
        if (!left.isEmpty()) {
            const QRectF r(
                used, strip.top(), m_tickMetrics.horizontalAdvance(left), strip.height());
            m_p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, left);
            used = r.right();
        }
        if (!right.isEmpty() && m_layout.rightScales) {
            const double rw = m_tickMetrics.horizontalAdvance(right);
            const QRectF r(strip.right() - 4 - rw, strip.top(), rw, strip.height());
            if (r.left() > used + 8)
                m_p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, right);
        }
    }

    // The first string is the left scale's unit, the second the right scale's; an empty string
    // draws nothing.
    static std::pair<QString, QString> units(Panel panel)
    {
        switch (panel) {
        case Panel::Temperature:
            return { QStringLiteral("°C"), {} };
        case Panel::Precipitation:
            return { QStringLiteral("мм/ч"), QStringLiteral("вероятность, %") };
        case Panel::Pressure:
            return { QStringLiteral("гПа"), QStringLiteral("мм рт. ст.") };
        case Panel::WindSpeed:
            return { QStringLiteral("м/с"), QStringLiteral("км/ч") };
        case Panel::WindDirection:
            return { QStringLiteral("стрелка — куда дует ветер"), {} };
        case Panel::CloudBaseVisibility:
            return { QStringLiteral("км"), QStringLiteral("видимость, км") };
        case Panel::CloudCoverFog:
            return { QStringLiteral("октанты"), QStringLiteral("туман, %") };
        }
        return {};
    }

    // --- series ---

    // A line through the hourly values, broken where a value is missing; a
    // value alone between gaps is a dot.
    void line(Plot &pl, const TimeSeries *s, Series style, double scale = 1.0,
        const ValueAxis *axis = nullptr, double clampHi = nan)
    {
        if (!s)
            return;
        // Another axis lets a series use the right-hand scale, as the precipitation probability
        // does with percent.
        const ValueAxis &ax = axis ? *axis : pl.axis;
        const QPen pen = stylePen(style);
        Trace &trace = pl.trace(style);
        QPainterPath path;
        QList<QPointF> lone;
        // Index of the first value of the current unbroken run, −1 between runs.
        qsizetype runStart = -1;
        const auto close = [&](qsizetype i) {
            if (runStart < 0)
                return;
            // A run of one value leaves the path at its moveTo point, so currentPosition is that
            // value's point and it gets a dot.
            if (i - runStart == 1)
                lone.append(path.currentPosition());
            // The trace covers the run from its first to its last present hour.
            trace.ranges.append({ x(s->timeAt(runStart)), x(s->timeAt(i - 1)) });
            runStart = -1;
        };
        for (qsizetype i = 0; i < s->values.size(); ++i) {
            // A value at() rejects stays NaN after scaling, so present() catches it here.
            double v = at(s, i) * scale;
            if (!present(v)) {
                close(i);
                continue;
            }
            // clampHi is NaN unless given, and then nothing is capped; probability is capped at
            // 100, wind at the axis top.
            if (present(clampHi))
                v = std::min(v, clampHi);
            const QPointF pt(x(s->timeAt(i)), pl.y(ax, v));
            if (runStart < 0) {
                path.moveTo(pt);
                runStart = i;
            } else {
                path.lineTo(pt);
            }
        }
        // Closes a run that reaches the last value.
        close(s->values.size());
        m_p->save();
        // Clipped one pixel inside the plot, so lines never paint over the frame.
        m_p->setClipRect(pl.area.adjusted(1, 1, -1, -1));
        m_p->setPen(pen);
        m_p->setBrush(Qt::NoBrush);
        m_p->drawPath(path);
        m_p->setPen(Qt::NoPen);
        m_p->setBrush(pen.color());
        for (const QPointF &pt : lone)
            m_p->drawEllipse(pt, pen.widthF() + 0.5, pen.widthF() + 0.5);
        m_p->restore();
    }

    // The area between two series, stopping where either is missing.
    void band(Plot &pl, const TimeSeries *lo, const TimeSeries *hi, Series style,
        const std::function<double(qsizetype)> &base = {})
    {
        // Needs the upper series and either a lower series or a base function.
        if (!hi || (!lo && !base))
            return;
        Trace &trace = pl.trace(style);
        QList<QPointF> top;
        QList<QPointF> bottom;
        const auto flush = [&] {
            // Example: at 8 pixels an hour hw is 3, so a lone hour becomes a sliver 6 pixels wide.
            if (top.size() == 1) {
                // One hour alone: a sliver as wide as a bar.
                const double hw = m_out.hourWidth / 2 - 1;
                top = { top[0] - QPointF(hw, 0), top[0] + QPointF(hw, 0) };
                bottom = { bottom[0] - QPointF(hw, 0), bottom[0] + QPointF(hw, 0) };
            }
            if (!top.isEmpty()) {
                QPolygonF poly(top);
                // The top edge left to right, then the bottom right to left, closes the outline.
                for (auto it = bottom.crbegin(); it != bottom.crend(); ++it)
                    poly.append(*it);
                m_p->drawPolygon(poly);
                trace.ranges.append({ top.first().x(), top.last().x() });
            }
            top.clear();
            bottom.clear();
        };
        m_p->save();
        m_p->setClipRect(pl.area.adjusted(1, 1, -1, -1));
        m_p->setPen(Qt::NoPen);
        m_p->setBrush(styleColor(style));
        for (qsizetype i = 0; i < hi->values.size(); ++i) {
            // The lower series is read at the same index as the upper one, so the two are paired
            // by position.
            const double a = base ? base(i) : at(lo, i);
            const double b = at(hi, i);
            if (!present(a) || !present(b)) {
                flush();
                continue;
            }
            const double px = x(hi->timeAt(i));
            // max and min keep the fill right where the two series cross.
            top.append(QPointF(px, pl.y(std::max(a, b))));
            bottom.append(QPointF(px, pl.y(std::min(a, b))));
        }
        flush();
        m_p->restore();
    }

    // Left and right edge of the bar of the hour that ends at t.
    std::pair<double, double> barEdges(qint64 t, qint64 interval) const
    {
        // Example: a one-hour interval at 8 pixels an hour gives a bar 7 pixels wide, ending half
        // a pixel before x(t).
        return { x(t - interval) + 0.5, x(t) - 0.5 };
    }

    void temperature(DrawnPanel &panel)
    {
        const TimeSeries *air = m_f.get(PS::AirTemperature);
        // A source's likely range, where it gives one, in place of the hour's.
        const bool likely = m_f.temperatureBandLow && m_f.temperatureBandHigh;
        const TimeSeries *airMin
            = likely ? &*m_f.temperatureBandLow : m_f.get(PS::AirTemperatureMin);
        const TimeSeries *airMax
            = likely ? &*m_f.temperatureBandHigh : m_f.get(PS::AirTemperatureMax);
        const TimeSeries *dew = m_f.get(PS::DewPoint);
        const TimeSeries *feels = m_f.get(PS::FeelsLike);
        const TimeSeries *groundMin = m_f.get(PS::GroundTemperatureMin);
        const TimeSeries *groundMax = m_f.get(PS::GroundTemperatureMax);
        MinMax mm;
        // The scale fits every series drawn, dew point and ground temperatures included.
        for (const TimeSeries *s : { air, airMin, airMax, dew, feels, groundMin, groundMax })
            extend(mm, s);
        const bool any = mm.valid();
        static constexpr double steps[] = { 2, 5, 10, 20 };
        // Widened by a degree each way; without any value the axis runs from −5 to 10 in steps of
        // 5.
        const auto nice = any ? niceAxis(mm.lo - 1, mm.hi + 1, 10, 8, steps) : std::nullopt;
        Plot pl = plot(panel,
            nice ? ValueAxis::linear(nice->lo, nice->hi, nice->step)
                 : ValueAxis::linear(-5, 10, 5));

        // Only with data and an axis below zero; the shading runs from the 0 °C line down to the
        // bottom.
        if (any && pl.axis.lo() < 0) {
            // Frost: multiplied so that night stays visible beneath it.
            m_p->save();
            m_p->setCompositionMode(QPainter::CompositionMode_Multiply);
            fill(QRectF(QPointF(pl.area.left(), std::round(pl.y(0))), pl.area.bottomRight()),
                styleColor(Series::Frost));
            m_p->restore();
        }
        grid(pl);
        // The zero line only when the axis spans zero.
        if (pl.axis.lo() < 0 && pl.axis.hi() > 0)
            hline(pl.y(0), pl.area.left() + 1, pl.area.right() - 1, rgba(colors::gridMidnight));

        // Drawn back to front: range band, ground whiskers, dew point, feels-like, and the air
        // temperature last, on top.
        band(pl, airMin, airMax, Series::TemperatureRange);
        groundWhiskers(pl, groundMin, groundMax);
        line(pl, dew, Series::DewPoint);
        line(pl, feels, Series::FeelsLike);
        line(pl, air, Series::Temperature);
        labels(pl, pl.axis, false);
        labels(pl, pl.axis, true);
    }

    void groundWhiskers(Plot &pl, const TimeSeries *lo, const TimeSeries *hi)
    {
        // lo decides the hours when present, and hi is read at the same index.
        const TimeSeries *any = lo ? lo : hi;
        if (!any)
            return;
        Trace &trace = pl.trace(Series::GroundTemperature);
        const QColor c = styleColor(Series::GroundTemperature);
        for (qsizetype i = 0; i < any->values.size(); ++i) {
            const double a = at(lo, i);
            const double b = at(hi, i);
            if (!present(a) && !present(b))
                continue;
            const double cx = x(any->timeAt(i));
            // With one bound missing both ends use the other, which draws a short tick at that
            // value.
            const double ya = pl.y(present(a) ? a : b);
            const double yb = pl.y(present(b) ? b : a);
            vline(cx, std::min(ya, yb) - 0.5, std::max(ya, yb) + 0.5, c);
            hline(ya, cx - 1.5, cx + 1.5, c);
            hline(yb, cx - 1.5, cx + 1.5, c);
            trace.ranges.append({ cx - 1.5, cx + 1.5 });
        }
    }

    void precipitation(DrawnPanel &panel)
    {
        const TimeSeries *mean = m_f.get(PS::Precipitation);
        const TimeSeries *most = m_f.get(PS::PrecipitationMax);
        const TimeSeries *type = m_f.get(PS::PrecipitationType);
        const TimeSeries *prob = m_f.get(PS::PrecipitationProbability);
        const TimeSeries *storm = m_f.get(PS::Storm);
        const TimeSeries *flash = m_f.get(PS::Flash);

        // Scale from 0 to a cap the mean fits under; the maximum may lift
        // it by one cap at most, anything above is clipped and marked.
        static constexpr double caps[] = { 1, 2, 5, 10, 20, 50 };
        static constexpr double steps[] = { 0.25, 0.5, 1, 2, 5, 10 };
        MinMax m1;
        extend(m1, mean);
        MinMax m2;
        extend(m2, most);
        // Example: a mean peaking at 3.2 stops at k = 2 (cap 5), and a maximum of 7.5 lifts it to
        // k = 3 (cap 10, step 2); a maximum of 12 still gets cap 10 and is clipped. k never
        // exceeds 5, so the cap is at most 50.
        int k = 0;
        while (k < 5 && m1.valid() && m1.hi > caps[k])
            ++k;
        if (k < 5 && m2.valid() && m2.hi > caps[k])
            ++k;
        Plot pl = plot(panel, ValueAxis::linear(0, caps[k], steps[k], 2));
        const ValueAxis percent = ValueAxis::linear(0, 100, 50);
        grid(pl);

        // Bars take their width from the mean's interval, else the maximum's, else one hour.
        const qint64 interval = mean ? mean->interval : most ? most->interval : 3600;
        // Bars of no known kind are rain's.
        const auto kindOf = [&](qsizetype i) {
            switch (point::precipitationKind(at(type, i))) {
            case point::PrecipitationKind::Snow:
                return Series::Snow;
            case point::PrecipitationKind::Sleet:
                return Series::Sleet;
            case point::PrecipitationKind::Rain:
            case point::PrecipitationKind::None:
                break;
            }
            return Series::Rain;
        };
        const auto color = [&](qsizetype i) { return styleColor(kindOf(i)); };
        const double top = pl.area.top() + 1;
        const double bottom = pl.area.bottom() - 1;
        const QColor over = styleColor(Series::Lightning);
        // A bar rises from the bottom frame by its amount, to the fraction
        // of a pixel; an amount under one device pixel gets a thin ring
        // instead, which no bar can be taken for.
        const double base = snap(bottom);
        const double deviceRow = 1 / m_dpr;
        const auto bar = [&](qint64 t, double v, QColor c, Series traceAs) {
            // Amounts under 0.005 draw nothing.
            if (!present(v) || v < 0.005)
                return;
            const auto [l, r] = barEdges(t, interval);
            const double left = snap(l);
            const double right = std::max(snap(r), left + deviceRow);
            // The bar's height is capped at the distance from the bottom to one pixel under the
            // top frame.
            const double h = std::min(pl.y(0) - pl.y(v), base - top);
            // The ring's radius follows half the bar width, clamped between 1 and 2.5, and the
            // ring sits on the bottom frame.
            if (h < deviceRow) {
                const double radius = std::clamp((right - left) / 2 - 0.5, 1.0, 2.5);
                m_p->save();
                m_p->setBrush(Qt::NoBrush);
                m_p->setPen(QPen(c, deviceRow));
                m_p->drawEllipse(QPointF((left + right) / 2, base - 1 - radius),
                    radius - deviceRow / 2, radius - deviceRow / 2);
                m_p->restore();
                // Rings are traced under their own series, apart from the bar kinds.
                pl.trace(Series::PrecipitationTrace).ranges.append({ l, r });
                return;
            }
            m_p->fillRect(QRectF(QPointF(left, base - h), QPointF(right, base)), c);
            // Amounts above the cap get a two-pixel mark along the top in the lightning colour.
            if (v > pl.axis.hi())
                fill(QRectF(QPointF(l, top), QPointF(r, top + 2)), over);
            pl.trace(traceAs).ranges.append({ l, r });
        };
        if (mean) {
            for (qsizetype i = 0; i < mean->values.size(); ++i)
                bar(mean->timeAt(i), at(mean, i), color(i), kindOf(i));
        }
        // The least amount the hour may bring, as a line across its bar.
        if (const TimeSeries *least = m_f.precipitationMin ? &*m_f.precipitationMin : nullptr) {
            Trace &trace = pl.trace(Series::PrecipitationMin);
            for (qsizetype i = 0; i < least->values.size(); ++i) {
                const double v = at(least, i);
                // Only where the least amount is below the mean: the background-coloured line cuts
                // the bar there; a missing mean makes the comparison false and skips the hour.
                if (!present(v) || v < 0.005 || !(v < at(mean, i)))
                    continue;
                const auto [l, r] = barEdges(least->timeAt(i), interval);
                hline(std::max(top, pl.y(v)), l, r, rgba(colors::background));
                trace.ranges.append({ l, r });
            }
        }
        // The largest amount around as a stem over the mean's bar.
        if (most) {
            Trace &trace = pl.trace(Series::PrecipitationMax);
            for (qsizetype i = 0; i < most->values.size(); ++i) {
                const double v = at(most, i);
                // This base is the mean's amount at that hour; std::max(0.0, NaN) yields 0, so
                // with no mean the stem rises from the bottom.
                const double base = std::max(0.0, at(mean, i));
                if (!present(v) || v < 0.005 || v <= base)
                    continue;
                const auto [l, r] = barEdges(most->timeAt(i), interval);
                // The stem is centred on a pixel column's centre so one-pixel lines stay sharp.
                const double cx = std::floor((l + r) / 2) + 0.5;
                QColor c = color(i);
                c.setAlphaF(float(precipitationMaxOpacity));
                const double yv = std::max(top, pl.y(v));
                // The stem runs from the maximum, kept below the top frame, down to the top of the
                // mean's bar, with a five-pixel cap across it.
                vline(cx, std::round(yv), std::round(pl.y(base)), c);
                hline(std::round(yv) + 0.5, cx - 2, cx + 2, c);
                if (v > pl.axis.hi())
                    fill(QRectF(QPointF(l, top), QPointF(r, top + 2)), over);
                trace.ranges.append({ cx - 2, cx + 2 });
            }
        }
        // Drawn after the bars so it reads over them, on the percent scale and capped at 100.
        line(pl, prob, Series::PrecipitationProbability, 1.0, &percent, 100);

        // Storms along the top: a triangle over the hour.
        if (storm) {
            m_p->save();
            m_p->setPen(QPen(rgba(colors::markerOutline), 0.75));
            for (qsizetype i = 0; i < storm->values.size(); ++i) {
                const double s = at(storm, i);
                if (!present(s) || s <= 0)
                    continue;
                // Ten or more flashes count as lightning; without a flash series at() gives NaN,
                // the comparison is false and the storm style is used.
                const bool lightning = at(flash, i) >= 10;
                const Series st = lightning ? Series::Lightning : Series::Storm;
                const auto [l, r] = barEdges(storm->timeAt(i), storm->interval);
                const double cx = (l + r) / 2;
                const double ty = pl.area.top() + 3;
                m_p->setBrush(styleColor(st));
                // A downward triangle 7 pixels wide and 6 high, 3 pixels below the top frame.
                m_p->drawPolygon(QPolygonF(
                    { QPointF(cx - 3.5, ty), QPointF(cx + 3.5, ty), QPointF(cx, ty + 6) }));
                pl.trace(st).ranges.append({ cx - 3.5, cx + 3.5 });
            }
            m_p->restore();
        }
        labels(pl, pl.axis, false);
        labels(pl, percent, true);
    }

    void pressure(DrawnPanel &panel)
    {
        const TimeSeries *slp = m_f.get(PS::SeaLevelPressure);
        MinMax mm;
        // Scaled by 0.01 to the hPa the left scale is labelled in.
        extend(mm, slp, 0.01);
        ValueAxis axis = ValueAxis::linear(1005, 1025, 5);
        if (mm.valid()) {
            // At least 10 hPa, in steps of 5, 10 or 20; values too far from
            // zero for that precision keep the usual axis.
            double lo = std::floor((mm.lo - 1) / 5) * 5;
            double hi = std::max(std::ceil((mm.hi + 1) / 5) * 5, lo + 10);
            const double step = hi - lo <= 20 ? 5 : hi - lo <= 40 ? 10 : 20;
            lo = std::floor(lo / step) * step;
            hi = std::ceil(hi / step) * step;
            if (std::isfinite(hi - lo) && hi - lo >= 10)
                axis = ValueAxis::linear(lo, hi, step);
        }
        Plot pl = plot(panel, axis);
        grid(pl);
        line(pl, slp, Series::Pressure, 0.01);
        labels(pl, pl.axis, false);
        // The same heights in millimetres of mercury, at round values.
        constexpr double mmHg = 0.750062;
        ValueAxis mercury = pl.axis;
        mercury.ticks.clear();
        // Example: an axis of 1005 to 1020 hPa spans 753.8 to 765.1 mmHg, so marks fall at 755,
        // 760 and 765, placed back at their hPa heights.
        const double firstMark = std::ceil(pl.axis.lo() * mmHg / 5) * 5;
        // ValueAxis::maxTicks bounds the count whatever the span.
        for (int i = 0; i < ValueAxis::maxTicks && firstMark + i * 5 <= pl.axis.hi() * mmHg; ++i)
            mercury.ticks.append((firstMark + i * 5) / mmHg);
        labels(pl, mercury, true, [](double hPa) { return number(std::round(hPa * mmHg)); });
    }

    void wind(DrawnPanel &panel)
    {
        const TimeSeries *speed = m_f.get(PS::WindSpeed);
        const TimeSeries *gust = m_f.get(PS::WindGust);
        static constexpr double tops[] = { 5, 10, 15, 20, 25, 30, 40, 50 };
        MinMax mm;
        extend(mm, speed);
        extend(mm, gust);
        double top = 10;
        if (mm.valid()) {
            // Above 50 the top stays at 50, and both lines are clamped to it.
            top = tops[std::size(tops) - 1];
            for (double t : tops) {
                if (mm.hi <= t) {
                    top = t;
                    break;
                }
            }
        }
        // Steps of 5 up to a top of 25, steps of 10 above.
        Plot pl = plot(panel, ValueAxis::linear(0, top, top <= 25 ? 5 : 10));
        grid(pl);
        line(pl, gust, Series::WindGust, 1.0, nullptr, top);
        line(pl, speed, Series::WindMean, 1.0, nullptr, top);
        labels(pl, pl.axis, false);
        ValueAxis kmh = pl.axis;
        kmh.ticks.clear();
        // Example: top 15 gives km/h ticks at 0, 20 and 40 (the axis reaches 54), placed at 0, 5.6
        // and 11.1 m/s.
        const double kmhStep = top <= 10 ? 10 : top <= 25 ? 20 : 50;
        for (double v = 0; v <= top * 3.6 + 1e-9; v += kmhStep)
            kmh.ticks.append(v / 3.6);
        labels(pl, kmh, true, [](double ms) { return number(std::round(ms * 3.6)); });
    }

    void windDirection(DrawnPanel &panel)
    {
        const TimeSeries *dir = m_f.get(PS::WindDirection);
        // A unit axis only so Plot can be built; arrows sit on the plot's vertical centre, not on
        // values.
        Plot pl = plot(panel, ValueAxis::linear(0, 1, 1));
        // Vertical hour lines only; there are no value ticks to draw.
        grid(pl, false);
        if (!dir)
            return;
        // As often as arrows fit (every other hour at 8 pixels an hour), on
        // local hours off the six-hour lines.
        const QColor c = styleColor(Series::WindDirection);
        Trace &trace = pl.trace(Series::WindDirection);
        const double cy = pl.area.center().y();
        // Arrows are at most 13 pixels long and shorter in low plots, leaving four pixels above
        // and below.
        const double len = std::min(13.0, pl.area.height() - 8);
        static constexpr std::pair<int, int> everyAndOffset[]
            = { { 1, 0 }, { 2, 1 }, { 3, 1 }, { 6, 3 }, { 12, 3 }, { 24, 3 } };
        auto [every, offset] = everyAndOffset[std::size(everyAndOffset) - 1];
        // The first spacing whose gap fits an arrow plus three pixels wins. Example: at 8 pixels
        // an hour with 13-pixel arrows, every hour gives 8 < 16 and every two hours 16 ≥ 16, so
        // arrows go on odd local hours.
        for (const auto &[e, o] : everyAndOffset) {
            if (e * m_out.hourWidth >= len + 3) {
                every = e;
                offset = o;
                break;
            }
        }
        m_p->save();
        m_p->setPen(QPen(c, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        for (qsizetype i = 0; i < dir->values.size(); ++i) {
            const double from = at(dir, i);
            if (!present(from))
                continue;
            const QTime at = m_frame.local(dir->timeAt(i)).time();
            // Only whole local hours on the chosen spacing and offset get an arrow.
            if (at.minute() != 0 || at.hour() % every != offset)
                continue;
            const double cx = x(dir->timeAt(i));
            // Arrows that would cross the frame are skipped rather than clipped.
            if (cx - len / 2 < pl.area.left() + 1 || cx + len / 2 > pl.area.right() - 1)
                continue;
            // The value is where the wind comes from; adding 180° points the arrow where it goes,
            // with 0° up the screen. Example: from 270° gives d = (1, 0), an arrow pointing right.
            const double to = qDegreesToRadians(from + 180.0);
            const QPointF d(std::sin(to), -std::cos(to));
            const QPointF head = QPointF(cx, cy) + d * (len / 2);
            const QPointF tail = QPointF(cx, cy) - d * (len / 2);
            const QPointF n(-d.y(), d.x());
            m_p->setBrush(Qt::NoBrush);
            // The shaft stops two pixels short of the tip so its flat end is hidden under the
            // head.
            m_p->drawLine(tail, head - d * 2.0);
            m_p->setBrush(c);
            m_p->setPen(Qt::NoPen);
            m_p->drawPolygon(
                QPolygonF({ head + d * 0.5, head - d * 5.0 + n * 3.2, head - d * 5.0 - n * 3.2 }));
            // The pen is restored for the next shaft because the head was filled without one.
            m_p->setPen(QPen(c, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            trace.ranges.append({ cx - len / 2, cx + len / 2 });
        }
        m_p->restore();
    }

    void cloudBase(DrawnPanel &panel)
    {
        ValueAxis heights;
        // Heights in km on an axis through these knots, with a tick at every knot; visibility gets
        // its own knotted axis on the right.
        heights.knots = { 0, 0.5, 2, 7, 15 };
        heights.ticks = heights.knots;
        heights.decimals = 1;
        ValueAxis visibility;
        visibility.knots = { 0, 1, 5, 20, 100 };
        visibility.ticks = visibility.knots;
        Plot pl = plot(panel, heights);
        grid(pl);

        // Scaled by 0.001 to the km the right scale is labelled in, capped at 100.
        line(pl, m_f.get(PS::Visibility), Series::Visibility, 0.001, &visibility, 100);
        static constexpr std::pair<PS, Series> bases[] = {
            { PS::CloudBase01, Series::CloudBase01 },
            { PS::CloudBase25, Series::CloudBase25 },
            { PS::CloudBase45, Series::CloudBase45 },
            { PS::CloudBase65, Series::CloudBase65 },
            { PS::CloudBase79, Series::CloudBase79 },
            { PS::CloudTop, Series::CloudTop },
        };
        for (const auto &[key, style] : bases) {
            const TimeSeries *s = m_f.get(key);
            if (!s)
                continue;
            Trace &trace = pl.trace(style);
            // Cloud tops get smaller dots than the bases.
            const double r = style == Series::CloudTop ? 1.8 : 2.4;
            // Hundreds of dots: each shade is drawn once and copied.
            const QImage dot = dotSprite(r, styleColor(style));
            const double half = dot.width() / m_dpr / 2;
            for (qsizetype i = 0; i < s->values.size(); ++i) {
                const double km = at(s, i);
                // The service writes a large negative number for "none".
                if (!present(km) || km < 0 || km > heights.hi())
                    continue;
                const double cx = x(s->timeAt(i));
                const double cy
                    = std::clamp(pl.y(km), pl.area.top() + r + 1, pl.area.bottom() - r - 1);
                // The sprite's corner is placed so its centre lands on the hour, snapped to device
                // pixels.
                m_p->drawImage(QPointF(snap(cx - half), snap(cy - half)), dot);
                trace.ranges.append({ cx - r, cx + r });
            }
        }
        labels(pl, heights, false);
        labels(pl, visibility, true);
    }

    QImage dotSprite(double r, const QColor &fill) const
    {
        // An odd side in device pixels puts the centre on a pixel centre: r = 2.4 gives 7 at ratio
        // 1 and round(14.6) = 15, kept odd, at ratio 2.
        const int side = int(std::round((2 * r + 2.5) * m_dpr)) | 1;
        QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        img.setDevicePixelRatio(m_dpr);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(rgba(colors::markerOutline), 0.75));
        p.setBrush(fill);
        // The centre in the sprite's logical coordinates, half the side.
        const double c = side / m_dpr / 2;
        p.drawEllipse(QPointF(c, c), r, r);
        return img;
    }

    void cloudCover(DrawnPanel &panel)
    {
        Plot pl = plot(panel, ValueAxis::linear(0, 8, 2));
        const ValueAxis percent = ValueAxis::linear(0, 100, 50);
        grid(pl);
        // Cloud bands rise from zero instead of from a lower series.
        const auto zero = [](qsizetype) { return 0.0; };
        // Higher levels first: the low cloud that hides the sky is drawn last.
        static constexpr std::pair<PS, Series> levels[] = {
            { PS::CloudHigh, Series::CloudHigh },
            { PS::CloudMid, Series::CloudMid },
            { PS::CloudLow, Series::CloudLow },
            { PS::CloudVeryLow, Series::CloudVeryLow },
        };
        for (const auto &[key, style] : levels) {
            const TimeSeries *s = m_f.get(key);
            if (!s)
                continue;
            // Copied because the values are rewritten: fractions clamped to 0..1 and scaled to
            // 0..8 oktas.
            TimeSeries oktas = *s;
            for (double &v : oktas.values)
                v = std::clamp(v, 0.0, 1.0) * 8;
            // No lower series: the zero base takes its place.
            band(pl, nullptr, &oktas, style, zero);
        }
        if (const TimeSeries *fog = m_f.get(PS::Fog)) {
            Trace &trace = pl.trace(Series::Fog);
            const QColor c = styleColor(Series::Fog);
            for (qsizetype i = 0; i < fog->values.size(); ++i) {
                const double v = at(fog, i);
                // Fog below 1% draws nothing; the value is a fraction, shown on the percent scale.
                if (!present(v) || v < 0.01)
                    continue;
                const double cx = x(fog->timeAt(i));
                const double yv = pl.y(percent, std::min(v, 1.0) * 100);
                // A three-pixel bar from the fog's percent down to just above the bottom frame.
                fill(QRectF(QPointF(cx - 1.5, std::round(yv)),
                         QPointF(cx + 1.5, pl.area.bottom() - 1)),
                    c);
                trace.ranges.append({ cx - 1.5, cx + 1.5 });
            }
        }
        if (showsHumidity(panel))
            line(pl, m_f.get(PS::Humidity), Series::Humidity, 1.0, &percent, 100);
        // The total is a fraction scaled to oktas, capped at 8, and drawn last, over the level
        // bands.
        line(pl, m_f.get(PS::CloudTotal), Series::CloudTotal, 8.0, nullptr, 8);
        labels(pl, pl.axis, false);
        labels(pl, percent, true);
    }

    // The humidity shares the fog's percent scale where the plot is tall
    // enough to tell a third line from the other two.
    bool showsHumidity(const DrawnPanel &panel) const
    {
        // All three must hold: humidity exists, this is the cloud and fog panel, and its plot is
        // at least humidityPlotHeight tall.
        return m_f.get(PS::Humidity) && panel.panel == Panel::CloudCoverFog
            && panel.plotRect.height() >= humidityPlotHeight;
    }

    // --- time axis and header ---

    void timeAxis()
    {
        if (!m_frame.isValid())
            return;
        const QRectF axis(m_out.timeAxisRect);
        const QFont hourFont = font(10);
        const QFont dateFont = font(10, true);
        const QFontMetricsF hm(hourFont);
        const QFontMetricsF dm(dateFont);
        // Hours go in the first row, dates in a second one below it.
        const double row1 = axis.top() + 2;
        const double row2 = row1 + hm.height() + 2;
        QList<QRectF> placed;
        // A label must lie within the axis horizontally and keep three pixels from labels already
        // placed.
        const auto free = [&placed, &axis](const QRectF &r) {
            return r.left() >= axis.left() && r.right() <= axis.right()
                && std::none_of(placed.begin(), placed.end(),
                    [&](const QRectF &o) { return o.adjusted(-3, 0, 3, 0).intersects(r); });
        };
        m_p->setPen(rgba(colors::axisText));
        QList<TimeLabel> dates;
        for (int h = 0; h <= m_frame.hours(); ++h) {
            const qint64 t = m_frame.start() + h * 3600;
            const QDateTime &local = m_frame.localHours()[h];
            if (!TimeFrame::sixHourMark(local))
                continue;
            const double cx = x(t);
            const QString text = local.toString(QStringLiteral("HH"));
            const double w = hm.horizontalAdvance(text);
            const QRectF box(cx - w / 2, row1, w, hm.height());
            // At midnight the line runs down through the date row and the day's date starts three
            // pixels right of it; other six-hour marks get a two-pixel tick.
            if (local.time().hour() == 0) {
                vline(cx, axis.top(), row2 + dm.height(), rgba(colors::gridMidnight));
                dates.append(TimeLabel { local, dateText(local.date()), cx + 3, {} });
            } else {
                vline(cx, axis.top(), axis.top() + 2, rgba(colors::frame));
            }
            // An hour label that would overlap or leave the axis is skipped, while its tick is
            // still drawn.
            if (!free(box))
                continue;
            placed.append(box);
            m_p->setFont(hourFont);
            m_p->drawText(box, Qt::AlignCenter, text);
            m_out.hourLabels.append(TimeLabel { local, text, cx, box.toAlignedRect() });
        }
        // The first, partial day is named at the axis' start if there is room
        // before the next date.
        const QDateTime first = m_out.axisStart;
        // When the axis does not start at midnight, the partial first day gets a date at the axis'
        // start.
        if (first.time() != QTime(0, 0))
            dates.prepend(TimeLabel { first, dateText(first.date()), m_out.axisX + 2.5, {} });
        // The date row is checked only against dates.
        placed.clear();
        m_p->setFont(dateFont);
        for (qsizetype i = 0; i < dates.size(); ++i) {
            TimeLabel &d = dates[i];
            const QRectF box(d.x, row2, dm.horizontalAdvance(d.text), dm.height());
            // A date needs six pixels before the next date's position; the earlier one yields, so
            // a crowded first partial day gives way to the next date.
            const bool crowds = i + 1 < dates.size() && box.right() + 6 > dates[i + 1].x;
            if (crowds || !free(box))
                continue;
            placed.append(box);
            m_p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, d.text);
            d.rect = box.toAlignedRect();
            m_out.dateLabels.append(d);
        }
    }

    static QString dateText(QDate d)
    {
        // The weekday abbreviation, a space and the day and month as dd.MM.
        return weekday(d.dayOfWeek()) + QLatin1Char(' ') + d.toString(QStringLiteral("dd.MM"));
    }

    void header()
    {
        const QRectF r(m_out.headerRect);
        const QFont titleFont = font(14, true);
        const QFont runFont = font(11);
        const QFont detailFont = font(10);
        const QFontMetricsF tm(titleFont);
        const QFontMetricsF rm(runFont);
        const QFontMetricsF dm(detailFont);

        // Another source is named with its credit and the time it last
        // updated the forecast; the point API by its run and the cell.
        const std::optional<point::Attribution> &credit = m_f.attribution;
        const QDateTime updated = credit && credit->updatedAt.isValid()
            ? credit->updatedAt.toTimeZone(m_place.zone)
            : QDateTime();
        // The run time is the forecast's start, else the credit's update time, else the axis
        // start, all in the place's zone.
        const QDateTime run = m_f.fstart.isValid() ? m_f.fstart.toTimeZone(m_place.zone)
            : updated.isValid()                    ? updated
                                                   : m_out.axisStart;
        // With a credit the text names the update time, or nothing without one; otherwise it names
        // the forecast's start.
        const QString runText = !run.isValid() ? QString()
            : credit
            ? (updated.isValid()
                    ? QStringLiteral("обновлён ") + updated.toString(QStringLiteral("dd.MM HH:mm"))
                    : QString())
            : QStringLiteral("прогноз от ") + run.toString(QStringLiteral("dd.MM HH:mm"));
        const double runWidth = rm.horizontalAdvance(runText);
        // The title keeps 8 pixels of margin each side and 12 before the run text.
        const double titleRoom = r.width() - 16 - runWidth - 12;
        m_out.headerTitle = tm.elidedText(m_place.name, Qt::ElideRight, titleRoom);

        const QColor ink(0x26, 0x32, 0x38);
        m_p->setPen(ink);
        m_p->setFont(titleFont);
        const QRectF line1(r.left() + 8, r.top() + 3, r.width() - 16, tm.height());
        m_p->drawText(line1, Qt::AlignLeft | Qt::AlignVCenter, m_out.headerTitle);
        m_p->setFont(runFont);
        m_p->drawText(line1, Qt::AlignRight | Qt::AlignVCenter, runText);

        // Details as far as they fit: the cell, the coordinates, the sun.
        QStringList parts;
        // The details are the credit and licence, or else the grid cell's row and column; then the
        // coordinates with their hemispheres; then, with a run time, the sun and the UTC offset.
        if (credit)
            parts << credit->credit + QStringLiteral(", ") + credit->licence;
        else
            parts << QStringLiteral("ячейка %1/%2").arg(m_place.cell.row).arg(m_place.cell.col);
        parts << QStringLiteral("%1° %2, %3° %4")
                     .arg(number(std::abs(m_place.location.lat), 2),
                         m_place.location.lat < 0 ? QStringLiteral("ю. ш.")
                                                  : QStringLiteral("с. ш."),
                         number(std::abs(m_place.location.lon), 2),
                         m_place.location.lon < 0 ? QStringLiteral("з. д.")
                                                  : QStringLiteral("в. д."));
        if (run.isValid()) {
            // Sunrise and sunset for the run's date; polar day or night replaces them.
            const SunTimes sun = sunTimes(m_place.location, run.date(), m_place.zone);
            if (sun.kind == SunTimes::Kind::Normal)
                parts << QStringLiteral("восход %1, заход %2")
                             .arg(sun.sunrise.toString(QStringLiteral("HH:mm")),
                                 sun.sunset.toString(QStringLiteral("HH:mm")));
            else
                parts << (sun.kind == SunTimes::Kind::PolarDay ? QStringLiteral("полярный день")
                                                               : QStringLiteral("полярная ночь"));
            // Example: an offset of 10800 seconds gives UTC+3 and 19800 gives UTC+5:30; a negative
            // offset uses the minus sign.
            const int offset = run.offsetFromUtc();
            parts << QStringLiteral("время местное, UTC%1%2")
                         .arg(offset < 0 ? QStringLiteral("\u2212") : QStringLiteral("+"))
                         .arg(QTime(0, 0)
                                  .addSecs(std::abs(offset))
                                  .toString(std::abs(offset) % 3600 ? QStringLiteral("H:mm")
                                                                    : QStringLiteral("H")));
        }
        QString details;
        const QString sep = QStringLiteral(" · ");
        // Parts are added while the whole line fits; the first that does not stops the loop, so
        // later parts are dropped too.
        for (const QString &part : parts) {
            const QString next = details.isEmpty() ? part : details + sep + part;
            if (dm.horizontalAdvance(next) > r.width() - 16)
                break;
            details = next;
        }
        m_out.headerDetails = details;
        m_p->setFont(detailFont);
        m_p->setPen(QColor(0x60, 0x7D, 0x8B));
        // The details line is drawn only in a full-height header; otherwise it is cleared from the
        // output.
        if (m_layout.headerDetails)
            m_p->drawText(QRectF(r.left() + 8, line1.bottom() + 2, r.width() - 16, dm.height()),
                Qt::AlignLeft | Qt::AlignVCenter, details);
        else
            m_out.headerDetails.clear();
        // A grid-coloured line along the header's bottom edge.
        hline(r.bottom() - 0.5, r.left(), r.right() + 1, rgba(colors::grid));
    }

    // A place without a zone gets the one its name and location imply.
    static Place withZone(const Place &place)
    {
        // A copy, so the caller's place is left as given.
        Place p = place;
        if (!p.zone.isValid())
            p.zone = zoneForPlace(p.name, p.location);
        return p;
    }

    // Held by reference: the forecast must outlive the Drawing.
    const PointForecast &m_f;
    const Place m_place;
    const qreal m_dpr;
    const Layout m_layout;
    // run() fills this in place; it is the caller's result.
    DrawnMeteogram &m_out;
    // Set only during run(), null before and dangling after.
    QPainter *m_p = nullptr;
    const QFont m_tickFont;
    const QFontMetricsF m_tickMetrics;
    // The hour scale every x() and grid line uses, built from the forecast, the place's zone and
    // horizonHours.
    const TimeFrame m_frame;
};

} // namespace

// The first trace of the series, or null; after drawing, its ranges are the merged ones.
const Trace *DrawnPanel::trace(Series s) const
{
    for (const Trace &t : traces) {
        if (t.series == s)
            return &t;
    }
    return nullptr;
}

// Maps a moment to x with the stored scale, counting hours from axisStart.
qreal DrawnMeteogram::xAt(const QDateTime &t) const
{
    return axisX + double(axisStart.secsTo(t)) / 3600.0 * hourWidth;
}

// The only entry point: it fits the ratio and canvas, draws, and returns the result by value.
DrawnMeteogram drawMeteogram(const point::PointForecast &forecast, const Place &place,
    qreal devicePixelRatio, const Canvas &canvas)
{
    DrawnMeteogram out;
    const qreal dpr
        = std::isfinite(devicePixelRatio) ? std::clamp(devicePixelRatio, 0.5, 4.0) : 1.0;
    Canvas fitted = canvas;
    const int most = int(mostDevicePixels / dpr);
    // Example: at ratio 2 each side is held between the least canvas (200 × 160) and 4096 logical
    // pixels, i.e. 8192 device pixels.
    fitted.size = QSize(std::clamp(canvas.size.width(), leastCanvas.width(), most),
        std::clamp(canvas.size.height(), leastCanvas.height(), most));
    // The temporary Drawing references forecast and out only while run() executes.
    Drawing(forecast, place, dpr, fitted, out).run();
    return out;
}

} // namespace skyfold::meteogram
