// libFuzzer target: any bytes as MET Norway's answer, from the parser to the
// pixels of our meteogram (offscreen, at half the size). What parses holds
// at most the hourly steps drawn, and its drawing ends within a second with
// few finite ticks on every axis; memory is bounded by libFuzzer's own
// limits (see tests/fuzz/README.md).
// Build and run: see tests/fuzz/README.md.

#include "forecast/grid.h"
#include "forecast/meteogramdrawing.h"
#include "forecast/metnoforecast.h"
#include "forecast/placetime.h"
#include "tests/fuzz/drawnbounds.h"
#include "tests/fuzz/fuzzapp.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace skyfold;
    test::fuzzGuiApplication();
    static const GeoPoint oslo { 59.9139, 10.7522 };
    static const meteogram::Place place { QStringLiteral("Осло (Норвегия)"), cellAt(oslo), oslo,
        zoneForPlace(QStringLiteral("Осло (Норвегия)"), oslo) };
    // Fonts and zones are loaded by the first drawing: not the input's time.
    [[maybe_unused]] static const bool warm
        = !meteogram::drawMeteogram(point::PointForecast {}, place, 0.5).image.isNull();

    QElapsedTimer took;
    took.start();
    const auto parsed = metno::parseForecast(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!parsed)
        return 0;
    for (const auto &series : parsed->series) {
        if (series && series->values.size() > metno::maxHours + 1)
            __builtin_trap();
    }
    test::drawWithinBounds(*parsed, place, took);
    return 0;
}
