#include "meteogram/canvaslayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace skyfold::meteogram::paint {

namespace {

constexpr int headerHeight = 40;
constexpr int headerTitleOnly = 22;
constexpr int headerGap = 2;
constexpr int panelGap = 6;
constexpr int axisHeight = 36;
// The plots' heights on the default canvas, and the least at which each
// still reads.
constexpr std::array<int, panelCount> nominalPlot = { 134, 96, 70, 80, 34, 96, 84 };
constexpr std::array<int, panelCount> leastPlot = { 64, 44, 36, 40, 22, 56, 40 };
constexpr double nominalHourWidth = 8;
constexpr int leastPlotWidth = 4 * horizonHours;
// A floating button's focus ring and shadow reach this far beyond it.
constexpr int clearance = 6;

static_assert(headerHeight + headerGap + panelCount * captionStrip + (panelCount - 1) * panelGap +
        [] {
            int s = 0;
            for (int h : nominalPlot)
                s += h;
            return s;
        }()
        + axisHeight
    == drawnSize.height());

// The rows top to bottom (header, panels, time axis) and the vertical
// stretches free of covered rectangles; the rows are spread over the
// stretches in order, each whole within one, and the panels share what is
// left of each stretch by their usual heights.
class RowPacker
{
public:
    struct Row
    {
        int fixed; // header, caption strip or axis
        int panel = -1; // the panel, whose plot takes the stretch's rest
    };

    RowPacker(QList<Row> rows, QList<std::pair<int, int>> stretches)
        : m_rows(std::move(rows))
        , m_stretches(std::move(stretches))
    { }

    // The best spread: the least share of its usual height any plot gets
    // (0 when none fits), and each row's top and height.
    struct Result
    {
        double quality = 0;
        QList<std::pair<int, int>> rows;
    };
    Result best()
    {
        if (m_stretches.isEmpty())
            return {};
        m_cuts.assign(size_t(m_stretches.size()) + 1, 0);
        m_cuts.back() = int(m_rows.size());
        spread(0, 0, std::numeric_limits<double>::infinity());
        return m_best;
    }

private:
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
        if (from < to && room < least)
            return -1;
        // Each plot its usual height times one share, but at least its
        // least: the share that fills the room.
        double share = usual > 0 ? room / usual : std::numeric_limits<double>::infinity();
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
            const double next = freeUsual > 0 ? (room - boundLeast) / freeUsual : share;
            if (std::abs(next - share) < 1e-9)
                break;
            share = next;
        }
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
            if (out)
                out->append({ y, h });
            y += h;
        }
        return quality;
    }

    void spread(qsizetype stretch, int from, double quality)
    {
        if (stretch == m_stretches.size() - 1) {
            const double q = std::min(quality, fit(from, int(m_rows.size()), m_stretches.last()));
            if (q > m_best.quality) {
                m_cuts[size_t(stretch)] = from;
                m_best.quality = q;
                m_best.rows.clear();
                for (qsizetype k = 0; k < m_stretches.size(); ++k)
                    fit(m_cuts[size_t(k)], m_cuts[size_t(k) + 1], m_stretches[k], &m_best.rows);
            }
            return;
        }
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
    std::vector<int> m_cuts;
    Result m_best;
};

// The stretches of [0, height) that no rectangle overlapping the columns
// [left, right) covers.
QList<std::pair<int, int>> freeStretches(
    const QList<QRect> &covered, int left, int right, int height)
{
    QList<std::pair<int, int>> blocked;
    for (const QRect &r : covered) {
        if (r.right() >= left && r.left() < right)
            blocked.append({ r.top(), r.bottom() + 1 });
    }
    std::sort(blocked.begin(), blocked.end());
    QList<std::pair<int, int>> out;
    int y = 0;
    for (const auto &[top, bottom] : blocked) {
        if (top > y)
            out.append({ y, top });
        y = std::max(y, bottom);
    }
    if (y < height)
        out.append({ y, height });
    return out;
}

} // namespace

CanvasLayout layOutCanvas(const Canvas &canvas)
{
    const QSize size = canvas.size;
    QList<QRect> covered;
    for (const QRect &r : canvas.covered) {
        const QRect c = r.adjusted(-clearance, -clearance, clearance, clearance)
                            .intersected(QRect(QPoint(0, 0), size));
        if (!c.isEmpty())
            covered.append(c);
    }
    // The columns may stop short of the rectangles at either side.
    QList<int> lefts { 0 };
    QList<int> rights { size.width() };
    for (const QRect &r : covered) {
        if (r.center().x() < size.width() / 2)
            lefts.append(r.right() + 1);
        else
            rights.append(r.left());
    }

    const auto attempt = [&](int givenWay, bool ignoreCovered) {
        CanvasLayout best;
        double bestScore = 0;
        double bestArea = 0;
        QList<RowPacker::Row> rows;
        const bool details = givenWay == 0;
        rows.append(RowPacker::Row { details ? headerHeight : headerTitleOnly });
        for (int i = 0; i < panelCount; ++i) {
            const auto gone = std::find(panelsGivingWay.begin(),
                panelsGivingWay.begin() + std::max(0, givenWay - 1), allPanels[size_t(i)]);
            if (gone == panelsGivingWay.begin() + std::max(0, givenWay - 1))
                rows.append(RowPacker::Row { captionStrip, i });
        }
        rows.append(RowPacker::Row { axisHeight });
        for (int left : ignoreCovered ? QList<int> { 0 } : lefts) {
            for (int right : ignoreCovered ? QList<int> { size.width() } : rights) {
                CanvasLayout l;
                l.size = size;
                l.left = left;
                l.right = right;
                l.headerDetails = details;
                l.rightScales = l.plotWidth() >= leastPlotWidth;
                if (l.plotWidth() < horizonHours)
                    continue;
                RowPacker packer(rows,
                    ignoreCovered ? QList<std::pair<int, int>> { { 0, size.height() } }
                                  : freeStretches(covered, left, right, size.height()));
                const RowPacker::Result spread = packer.best();
                if (spread.quality <= 0)
                    continue;
                const double score
                    = std::min(spread.quality, l.plotWidth() / (nominalHourWidth * horizonHours));
                double area = 0;
                for (qsizetype i = 1; i + 1 < rows.size(); ++i)
                    area += double(spread.rows[i].second - captionStrip) * l.plotWidth();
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
        return std::pair { best, bestScore > 0 };
    };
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
    return attempt(panelCount, true).first;
}

} // namespace skyfold::meteogram::paint
