#pragma once

#include <QRectF>
#include <QString>

#include <functional>

#include "meteogram/meteogramsheet.h"
#include "meteogram/valueaxis.h"

// What every panel has around its series: the night shading, the grid, the
// frame, the scales, the caption with its units, and the note of a panel
// the source gives nothing for.
namespace skyfold::meteogram::paint {

// A panel's plot and its value axis.
struct Plot
{
    DrawnPanel *panel;
    QRectF area; // the plot's pixels
    ValueAxis axis;
    double y(double v) const { return y(axis, v); }
    // Far off the axis a value stays just beyond the clipped plot, so
    // that paths never carry coordinates the rasteriser chokes on.
    double y(const ValueAxis &a, double v) const
    {
        const double share = std::clamp(a.share(v), -1.0, 2.0);
        return area.bottom() - 0.5 - (std::isnan(share) ? 0.0 : share) * (area.height() - 1);
    }
    Trace &trace(Mark m)
    {
        for (Trace &t : panel->traces) {
            if (t.mark == m)
                return t;
        }
        panel->traces.append(Trace { m, {} });
        return panel->traces.last();
    }
};

inline Plot plot(DrawnPanel &panel, ValueAxis axis)
{
    return Plot { &panel, QRectF(panel.plotRect), std::move(axis) };
}

void panelBackground(Sheet &sheet, DrawnPanel &panel);
// Grid lines of the axis and of every six local hours.
void grid(Sheet &sheet, const Plot &pl, bool horizontal = true);
void frame(Sheet &sheet, const DrawnPanel &panel);
// Tick labels beside the plot, kept within the plot's height and apart
// from each other; the ones that would collide are left out.
void labels(Sheet &sheet, const Plot &pl, const ValueAxis &axis, bool right,
    const std::function<QString(double)> &text = {});
// Whether the answer has any series the panel draws (all of them may
// still hold gaps only).
bool givesAny(const Sheet &sheet, Panel panel);
// A panel of quantities the source does not give says so, rather than
// look like a forecast of none.
void note(Sheet &sheet, DrawnPanel &panel);
// The caption as the masks draw it, and the units beside it.
void captionBox(Sheet &sheet, DrawnPanel &panel);
// The humidity shares the fog's percent scale where the plot is tall
// enough to tell a third line from the other two.
bool showsHumidity(const Sheet &sheet, const DrawnPanel &panel);

} // namespace skyfold::meteogram::paint
