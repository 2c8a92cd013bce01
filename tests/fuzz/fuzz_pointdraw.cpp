// libFuzzer target: any bytes as the point API's answer, from the parser to
// the pixels of our meteogram (offscreen, on one of the window's canvases).
// Whatever parses holds only values within their possible ranges, and its
// drawing keeps clear of the buttons and costs less than a second of
// processor time, with few finite ticks on every axis; memory is bounded by
// libFuzzer's own limits (see tests/fuzz/README.md).
// Build and run: see tests/fuzz/README.md.

#include "data/pointanswer.h"
#include "meteogram/meteogramdrawing.h"
#include "tests/fuzz/drawnbounds.h"
#include "tests/fuzz/fuzzapp.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace skyfold;
    test::fuzzGuiApplication();
    static const meteogram::Place place
        = test::warmedPlace(QStringLiteral("Варшава (Польша)"), { 52.2298, 21.0117 });

    const test::CpuTimer took;
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto parsed = point::parsePointForecast(input);
    if (!parsed)
        return 0;
    test::holdsOnlyPossibleValues(*parsed);
    test::drawWithinBounds(*parsed, place, input, took);
    return 0;
}
