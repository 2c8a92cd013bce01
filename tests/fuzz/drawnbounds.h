#pragma once

#include "data/grid.h"
#include "data/hourlyforecast.h"
#include "data/placetime.h"
#include "meteogram/meteogramdrawing.h"
#include "meteogram/meteogramstyle.h"

#include <QHashFunctions>

#include <array>
#include <cmath>
#include <ctime>

namespace skyfold::test {

// Stops the run unless every value parsed lies within its series' possible
// range and every series starts within 2000..2100.
inline void holdsOnlyPossibleValues(const hourly::Forecast &forecast)
{
    for (int s = 0; s < hourly::seriesCount; ++s) {
        const auto &series = forecast.series[size_t(s)];
        if (!series)
            continue;
        for (const double v : series->values) {
            if (!std::isnan(v) && !hourly::possibleRange(hourly::Series(s)).contains(v))
                __builtin_trap();
        }
        if (series->firstTimestamp < hourly::earliestTime
            || series->firstTimestamp >= hourly::latestTime)
            __builtin_trap();
    }
}

// The processor time an input has cost, in all the process's threads. Wall
// time would measure the machine: under other builds a 60 ms input has
// taken over a second.
class CpuTimer
{
public:
    CpuTimer() { m_start = now(); }
    qint64 elapsedMs() const { return (now() - m_start) / 1000000; }

private:
    static qint64 now()
    {
        timespec t {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    qint64 m_start;
};

struct FuzzCanvas
{
    meteogram::Canvas canvas;
    qreal ratio;
    QSize drawnSize; // logical
};

// The window's forecast areas, portrait with and without the floating
// buttons and landscape with them, a small area and one too small for any
// layout, which is drawn shrunk; at the scales of real screens, fractional
// ones included, but for the plain portrait: at half the size it costs an
// input only milliseconds.
inline const std::array<FuzzCanvas, 5> &fuzzCanvases()
{
    static const std::array<FuzzCanvas, 5> all { {
        { { meteogram::drawnSize, {} }, 0.5, meteogram::drawnSize },
        { { QSize(560, 831),
              { QRect(503, 16, 41, 41), QRect(484, 755, 56, 56), QRect(30, 382, 66, 66),
                  QRect(494, 382, 66, 66) } },
            1.25, QSize(560, 831) },
        { { QSize(960, 691),
              { QRect(903, 16, 41, 41), QRect(884, 615, 56, 56), QRect(894, 296, 66, 66) } },
            1.0, QSize(960, 691) },
        { { QSize(300, 260), {} }, 2.0, QSize(300, 260) },
        { { QSize(120, 90), {} }, 1.0, QSize(200, 160) },
    } };
    return all;
}

// The place the inputs are drawn for. Its first drawing on every canvas
// loads the fonts at every size and the zones, so that no input's time, and
// no leak check, includes them.
inline meteogram::Place warmedPlace(const QString &name, GeoPoint location)
{
    const meteogram::Place place { name, cellAt(location), location, zoneForPlace(name, location) };
    for (const FuzzCanvas &on : fuzzCanvases()) {
        if (meteogram::drawMeteogram(hourly::Forecast {}, place, on.ratio, on.canvas)
                .image.isNull())
            __builtin_trap();
    }
    return place;
}

// Draws what an input parsed to on a canvas the input's bytes pick, and
// stops the run unless the picture has its size, nothing but the background
// under the buttons, every axis at most 64 finite ticks, and the input,
// since `took` started, cost less than a second of processor time: tens of
// milliseconds under the sanitizer, so a second is a loop.
inline void drawWithinBounds(const hourly::Forecast &forecast, const meteogram::Place &place,
    QByteArrayView input, const CpuTimer &took)
{
    const FuzzCanvas &on
        = fuzzCanvases()[qHashBits(input.data(), size_t(input.size())) % fuzzCanvases().size()];
    const meteogram::DrawnMeteogram drawn
        = meteogram::drawMeteogram(forecast, place, on.ratio, on.canvas);
    if (drawn.size != on.drawnSize || drawn.image.size() != on.drawnSize * on.ratio)
        __builtin_trap();
    for (const QRect &button : on.canvas.covered) {
        // Every device pixel the button touches, within the picture.
        const QRect device
            = QRectF(QPointF(button.topLeft()) * on.ratio, QSizeF(button.size()) * on.ratio)
                  .toAlignedRect()
                  .intersected(drawn.image.rect());
        for (int y = device.top(); y <= device.bottom(); ++y) {
            for (int x = device.left(); x <= device.right(); ++x) {
                if (drawn.image.pixel(x, y) != meteogram::colors::background)
                    __builtin_trap();
            }
        }
    }
    for (const meteogram::DrawnPanel &panel : drawn.panels) {
        if (panel.ticks.size() > 64)
            __builtin_trap();
        for (const double tick : panel.ticks) {
            if (!std::isfinite(tick))
                __builtin_trap();
        }
    }
    if (took.elapsedMs() > 1000)
        __builtin_trap();
}

} // namespace skyfold::test
