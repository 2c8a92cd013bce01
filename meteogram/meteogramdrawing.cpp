#include "meteogram/meteogramdrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "data/placetime.h"
#include "meteogram/canvaslayout.h"
#include "meteogram/drawnstyle.h"
#include "meteogram/meteogramheader.h"
#include "meteogram/meteogramsheet.h"
#include "meteogram/panelchrome.h"
#include "meteogram/panelpainters.h"
#include "meteogram/timeaxislabels.h"
#include "meteogram/timeframe.h"

namespace skyfold::meteogram {

namespace {

// The last hour's dot or bar stays clear of the right frame by this much.
constexpr double lastHourInset = 4;
// Smaller areas show the drawing shrunk; larger ones are not drawn larger
// than a texture may be.
constexpr QSize leastCanvas { 200, 160 };
constexpr int mostDevicePixels = 8192;

// A place without a zone gets the one its name and location imply.
Place withZone(const Place &place)
{
    Place p = place;
    if (!p.zone.isValid())
        p.zone = zoneForPlace(p.name, p.location);
    return p;
}

// Where the header, the panels and the time axis went.
void layOut(DrawnMeteogram &out, const paint::CanvasLayout &layout)
{
    out.size = layout.size;
    out.headerRect = layout.header;
    out.rightScales = layout.rightScales;
    for (size_t i = 0; i < panelCount; ++i) {
        DrawnPanel &d = out.panels[i];
        d.panel = allPanels[i];
        d.caption = caption(d.panel);
        d.rect = layout.panels[i];
        if (d.rect.isNull())
            continue;
        d.plotRect = QRect(layout.plotLeft(), d.rect.top() + paint::captionStrip,
            layout.plotWidth(), d.rect.height() - paint::captionStrip);
    }
    out.timeAxisRect = layout.timeAxis;
    out.axisX = layout.plotLeft() + 0.5;
}

// The hours across the plots; the last one half an hour (at least a few
// pixels) inside the right frame.
void spanHours(DrawnMeteogram &out, const paint::CanvasLayout &layout, const TimeFrame &frame)
{
    if (!frame.isValid())
        return;
    const int hours = frame.hours();
    out.hours = hours;
    out.axisStart = frame.localHours().first();
    const double span = layout.plotWidth() - 1;
    out.hourWidth = std::min(span / (hours + 0.5), (span - lastHourInset) / hours);
}

// Merges the stretches a series inked, so that a gap in the data shows as a
// gap between ranges. Bars one pixel apart count as touching.
QList<XRange> merged(QList<XRange> ranges)
{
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

} // namespace

const Trace *DrawnPanel::trace(Mark m) const
{
    for (const Trace &t : traces) {
        if (t.mark == m)
            return &t;
    }
    return nullptr;
}

qreal DrawnMeteogram::xAt(const QDateTime &t) const
{
    return axisX + double(axisStart.secsTo(t)) / 3600.0 * hourWidth;
}

DrawnMeteogram drawMeteogram(const hourly::Forecast &forecast, const Place &place,
    qreal devicePixelRatio, const Canvas &canvas)
{
    DrawnMeteogram out;
    const qreal dpr
        = std::isfinite(devicePixelRatio) ? std::clamp(devicePixelRatio, 0.5, 4.0) : 1.0;
    Canvas fitted = canvas;
    const int most = int(mostDevicePixels / dpr);
    fitted.size = QSize(std::clamp(canvas.size.width(), leastCanvas.width(), most),
        std::clamp(canvas.size.height(), leastCanvas.height(), most));
    const Place located = withZone(place);
    const paint::CanvasLayout layout = paint::layOutCanvas(fitted);
    const TimeFrame frame(forecast, located.zone, horizonHours);
    layOut(out, layout);
    spanHours(out, layout, frame);
    out.image = QImage(layout.size * dpr, QImage::Format_ARGB32_Premultiplied);
    out.image.setDevicePixelRatio(dpr);
    out.image.fill(paint::rgba(colors::background));
    QPainter painter(&out.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint::Sheet sheet(forecast, located, dpr, layout, frame, out, painter);

    for (const auto &[from, to] : frame.nights(located.location))
        out.nights.append(XRange { sheet.x(from), sheet.x(to) });
    for (DrawnPanel &panel : out.panels) {
        if (!panel.shown())
            continue;
        paint::panelBackground(sheet, panel);
        paint::paintPanel(sheet, panel);
        if (!paint::givesAny(sheet, panel.panel))
            paint::note(sheet, panel);
        paint::frame(sheet, panel);
        paint::captionBox(sheet, panel);
        for (Trace &t : panel.traces)
            t.ranges = merged(t.ranges);
    }
    paint::paintTimeAxis(sheet);
    paint::paintHeader(sheet);
    painter.end();
    return out;
}

} // namespace skyfold::meteogram
