#pragma once

#include <QString>

// The weather service's meteogram picture: one of two widths, with the
// advertising band across its top.
namespace skyfold::servicepicture {

// Rows of the band on top of every picture, above the panels.
inline constexpr int bandRows = 120;
// The two widths the service draws: 540 (a 540x660 picture) and 630
// (630x700).
inline constexpr int narrowWidth = 540;
inline constexpr int wideWidth = 630;

inline constexpr bool isServiceWidth(qint64 width)
{
    return width == narrowWidth || width == wideWidth;
}

// The asset of the mask that names the panels of a picture of this width;
// a transparent one for any other width.
QString maskFor(qint64 width);

} // namespace skyfold::servicepicture
