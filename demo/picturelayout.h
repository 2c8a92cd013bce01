#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <array>

#include "meteogram/meteogramstyle.h"
#include "picture/servicepicture.h"

// Geometry of a meteogram as the weather service draws it, shared by the
// fake service (which paints pictures) and the asset generator (whose masks
// must land on the same panels when stretched over a real picture).
namespace skyfold::meteogram {

// The service's header (advertising) band on top of every meteogram.
inline constexpr int headerHeight = servicepicture::bandRows;
// Hours from the model run's start that the time axis spans.
inline constexpr int forecastHours = 48;

// Rectangles are in body coordinates (origin at the top-left corner of the
// part below the header band) unless a name says otherwise; that part is
// exactly what a mask covers.
class Layout
{
public:
    // The service's two widths (picture/servicepicture.h); any other width
    // gives an invalid layout.
    static Layout forWidth(int width);
    static bool isSupportedWidth(int width);

    bool isValid() const { return m_width > 0; }
    int width() const { return m_width; }
    QSize pictureSize() const { return { m_width, m_bodyHeight + headerHeight }; }
    QSize bodySize() const { return { m_width, m_bodyHeight }; }

    int plotLeft() const { return m_plotLeft; }
    int plotWidth() const { return m_plotWidth; }
    int plotRight() const { return m_plotLeft + m_plotWidth; }

    // The panel's full-width band (margins included) and its plot area.
    QRect panelBand(Panel panel) const;
    QRect plotRect(Panel panel) const;
    // The strip below the last panel that carries the hour labels.
    QRect timeAxisRect() const;

    // Height of the strip along the top of every panel where the mask lays
    // the panel's caption, over the left margin and the plot's first pixels.
    int captionHeight() const { return m_captionHeight; }

    // x of a moment given in hours from the run's start, on the plot area.
    double xForHour(double hour) const;

private:
    int m_width = 0;
    int m_bodyHeight = 0;
    int m_plotLeft = 0;
    int m_plotWidth = 0;
    std::array<int, panelCount> m_top {};
    std::array<int, panelCount> m_height {};
    int m_axisTop = 0;
    int m_captionHeight = 0;
};

} // namespace skyfold::meteogram
