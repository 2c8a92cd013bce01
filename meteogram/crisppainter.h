#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>

// Fills and lines on whole device pixels, so that a line of one pixel is one
// sharp row or column at any device pixel ratio.
namespace skyfold::meteogram::paint {

class CrispPainter
{
public:
    CrispPainter(QPainter &painter, qreal dpr)
        : m_p(painter)
        , m_dpr(dpr)
    { }

    // The nearest device pixel's edge, in logical pixels.
    double snap(double v) const { return std::round(v * m_dpr) / m_dpr; }
    // Whole device pixels, at least one.
    double deviceWidth(double logical) const
    {
        return std::max(1.0, std::round(logical * m_dpr)) / m_dpr;
    }

    void fill(const QRectF &r, const QColor &c);
    // Lines whose centre is at the given logical coordinate.
    void hline(double yCentre, double x0, double x1, const QColor &c, double w = 1);
    void vline(double xCentre, double y0, double y1, const QColor &c, double w = 1);

private:
    QPainter &m_p;
    qreal m_dpr;
};

} // namespace skyfold::meteogram::paint
