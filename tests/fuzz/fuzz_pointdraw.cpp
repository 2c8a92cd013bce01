// libFuzzer target: any bytes as the point API's answer, from the parser to
// the pixels of our meteogram (offscreen, at half the size). Whatever parses
// holds only values within their possible ranges, and its drawing ends
// within a second with few finite ticks on every axis; memory is bounded by
// libFuzzer's own limits (see tests/fuzz/README.md).
// Build and run: see tests/fuzz/README.md.

#include "forecast/meteogramdrawing.h"
#include "forecast/pointforecast.h"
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
    static const meteogram::Place place
        = test::warmedPlace(QStringLiteral("Варшава (Польша)"), { 52.2298, 21.0117 });

    QElapsedTimer took;
    took.start();
    const auto parsed = point::parsePointForecast(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!parsed)
        return 0;
    for (int s = 0; s < point::seriesCount; ++s) {
        const auto &series = parsed->series[size_t(s)];
        if (!series)
            continue;
        for (const double v : series->values) {
            if (!std::isnan(v) && !point::possibleRange(point::Series(s)).contains(v))
                __builtin_trap();
        }
        if (series->firstTimestamp < point::earliestTime
            || series->firstTimestamp >= point::latestTime)
            __builtin_trap();
    }
    test::drawWithinBounds(*parsed, place, took);
    return 0;
}
