/*
 * Turns logical-pixel fills and lines into rectangle fills with edges on device pixel boundaries,
 * rounding through the header's snap and deviceWidth with the given ratio.
 */
#include "meteogram/crisppainter.h"

namespace skyfold::meteogram::paint {

void CrispPainter::fill(const QRectF &r, const QColor &c)
{
    const double l = snap(r.left());
    const double t = snap(r.top());
    // Each side is kept at least one device pixel long, so a zero-height fill still shows.
    const double rr = std::max(snap(r.right()), l + 1 / m_dpr);
    const double b = std::max(snap(r.bottom()), t + 1 / m_dpr);
    m_p.fillRect(QRectF(QPointF(l, t), QPointF(rr, b)), c);
}

void CrispPainter::hline(double yCentre, double x0, double x1, const QColor &c, double w)
{
    const double dw = deviceWidth(w);
    // The top edge is rounded, not the centre, so the width stays whole: at ratio 1.5, y 10 gives
    // width 4/3 and top 28/3.
    const double top = std::round((yCentre - dw / 2) * m_dpr) / m_dpr;
    m_p.fillRect(QRectF(QPointF(snap(x0), top), QPointF(snap(x1), top + dw)), c);
}

void CrispPainter::vline(double xCentre, double y0, double y1, const QColor &c, double w)
{
    const double dw = deviceWidth(w);
    const double left = std::round((xCentre - dw / 2) * m_dpr) / m_dpr;
    m_p.fillRect(QRectF(QPointF(left, snap(y0)), QPointF(left + dw, snap(y1))), c);
}

} // namespace skyfold::meteogram::paint
