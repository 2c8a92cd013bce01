#pragma once

#include <QRect>
#include <QSize>

#include <array>

#include "meteogram/meteogramdrawing.h"

// Where the parts of a drawn meteogram go on its canvas, in logical pixels.
namespace skyfold::meteogram::paint {

inline constexpr int leftScale = 40; // the tick labels left of a plot
inline constexpr int rightScale = 39; // and right of it
inline constexpr int bareRight = 8; // right of a plot without its right scales
inline constexpr int captionStrip = 16; // above each plot

// The columns drawn in, and the rows.
struct CanvasLayout
{
    QSize size;
    int left = 0; // the columns drawn in: left .. right - 1
    int right = 0;
    bool headerDetails = true;
    bool rightScales = true;
    QRect header;
    std::array<QRect, panelCount> panels {}; // null where a panel gave way
    QRect timeAxis;

    int plotLeft() const { return left + leftScale; }
    int plotWidth() const { return right - (rightScales ? rightScale : bareRight) - plotLeft(); }
};

// The columns and rows that give every plot the most of its usual width and
// height, around the covered rectangles, with the fewest parts given up.
CanvasLayout layOutCanvas(const Canvas &canvas);

} // namespace skyfold::meteogram::paint
