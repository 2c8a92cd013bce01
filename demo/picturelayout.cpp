#include "demo/picturelayout.h"

#include <cmath>

namespace skyfold::meteogram {

namespace {

// The 540-wide picture as measured: panel tops and heights within its
// 540-row body, six rows of air between panels, the hour labels below.
constexpr int refWidth = servicepicture::narrowWidth;
constexpr int refBodyHeight = 540;
constexpr int refPlotLeft = 64;
constexpr int refPlotWidth = 412;
constexpr std::array<int, panelCount> refTop = { 6, 102, 174, 242, 310, 380, 456 };
constexpr std::array<int, panelCount> refHeight = { 90, 66, 62, 62, 64, 70, 66 };
constexpr int refAxisTop = 522;
constexpr int refCaptionHeight = 16;

} // namespace

bool Layout::isSupportedWidth(int width)
{
    return servicepicture::isServiceWidth(width);
}

Layout Layout::forWidth(int width)
{
    Layout l;
    if (!isSupportedWidth(width))
        return l;
    // The other model's picture is the same drawing on a larger canvas:
    // scale the panel edges rather than the heights so that rounding never
    // opens or closes a gap.
    const int bodyHeight = width == servicepicture::narrowWidth ? 540 : 580;
    const double sx = double(width) / refWidth;
    const double sy = double(bodyHeight) / refBodyHeight;
    auto y = [sy](int v) { return int(std::lround(v * sy)); };
    l.m_width = width;
    l.m_bodyHeight = bodyHeight;
    l.m_plotLeft = int(std::lround(refPlotLeft * sx));
    l.m_plotWidth = int(std::lround(refPlotWidth * sx));
    for (int i = 0; i < panelCount; ++i) {
        l.m_top[i] = y(refTop[i]);
        l.m_height[i] = y(refTop[i] + refHeight[i]) - l.m_top[i];
    }
    l.m_axisTop = y(refAxisTop);
    l.m_captionHeight = y(refCaptionHeight);
    return l;
}

QRect Layout::panelBand(Panel panel) const
{
    const int i = int(panel);
    return QRect(0, m_top[i], m_width, m_height[i]);
}

QRect Layout::plotRect(Panel panel) const
{
    const int i = int(panel);
    return QRect(m_plotLeft, m_top[i], m_plotWidth, m_height[i]);
}

QRect Layout::timeAxisRect() const
{
    return QRect(0, m_axisTop, m_width, m_bodyHeight - m_axisTop);
}

double Layout::xForHour(double hour) const
{
    return m_plotLeft + hour * m_plotWidth / forecastHours;
}

} // namespace skyfold::meteogram
