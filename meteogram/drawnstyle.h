#pragma once

#include <QColor>
#include <QPen>

#include "meteogram/meteogramstyle.h"

// How our drawing inks the shared styles.
namespace skyfold::meteogram::paint {

inline QColor rgba(QRgb c)
{
    return QColor::fromRgba(c);
}

inline QColor styleColor(Mark m)
{
    return rgba(markStyle(m).color);
}

inline QPen stylePen(Mark m)
{
    const MarkStyle st = markStyle(m);
    // Round joins cost a curve at every hour; at these widths a mitre looks
    // the same.
    QPen pen(rgba(st.color), st.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (st.pen == Qt::DashLine) {
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern({ 3.0, 2.0 });
    } else if (st.pen == Qt::DotLine) {
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern({ 1.0, 2.0 });
    }
    return pen;
}

} // namespace skyfold::meteogram::paint
